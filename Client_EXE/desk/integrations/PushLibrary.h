#pragma once
// The outside library that notifies patrol drivers' devices of an event, loaded from the
// program's folder on first use. It exports "LoadMe" (never called: its presence marks the
// library as the right one) and "Push" (event id, user id, object id; true when pushed).

#include <QLibrary>
#include <QString>

#include <memory>

class TPushLibrary {
public:
    enum TBindResult { brLoaded, brNoLibrary, brNoLoadMe, brNoPush };

    // path: the library's file without its platform suffix ("<program folder>/Pellmor").
    explicit TPushLibrary(const QString& path);
    TPushLibrary(const TPushLibrary&) = delete;
    TPushLibrary& operator=(const TPushLibrary&) = delete;

    const QString& Path() const { return FPath; }
    // A library file is there (the button that uses it is offered).
    bool Present() const;
    // Loads the library and finds both entry points; a failure is tried again at the next call.
    TBindResult Bind();
    bool Loaded() const { return FPush != nullptr; }
    // Calls "Push"; false when it says the push failed or the library is not loaded.
    bool Push(qint32 eventId, qint32 userId, qint32 objectId) const;
    // The translation key that tells the operator what went wrong.
    static QString FailureKey(TBindResult result);
    QString ErrorString() const { return FError; }

private:
    using TPushFunction = bool (*)(qint32, qint32, qint32);
    QString FPath;
    // Made anew for each try: a library that once failed to load is not looked for again.
    std::unique_ptr<QLibrary> FLibrary;
    QString FError;
    TPushFunction FPush = nullptr;
};
