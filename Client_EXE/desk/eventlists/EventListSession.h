#pragma once

#include <QDateTime>
#include <QString>

// The operator's session and options as the event lists read them.
class IEventListSession {
public:
    virtual ~IEventListSession() = default;
    virtual bool LoggedIn() const = 0;
    // users.id as decimal text; "0" when nobody is logged in.
    virtual QString CurrentUserId() const = 0;
    // The operator's user name (empty when nobody is logged in) and type (0 operator,
    // 1 technician, -1 none).
    virtual QString UserName() const = 0;
    virtual int UserType() const = 0;
    // The archive list counts its events from here (invalid: from the beginning).
    virtual QDateTime ArchiveStart() const = 0;
};

class TOptions;
class TSession;

// The program's session and options, as the log-in and the options dialog keep them.
class TProgramListSession : public IEventListSession {
public:
    TProgramListSession(const TSession& session, const TOptions& options)
        : FSession(session), FOptions(options) {}
    bool LoggedIn() const override;
    QString CurrentUserId() const override;
    QString UserName() const override;
    int UserType() const override;
    QDateTime ArchiveStart() const override;

private:
    const TSession& FSession;
    const TOptions& FOptions;
};

// A session whose answers are set by hand: lists made without the program around them.
class TFixedListSession : public IEventListSession {
public:
    bool In = false;
    QString UserId = QStringLiteral("0");
    QString Name;
    int Type = -1;
    QDateTime Start;

    bool LoggedIn() const override { return In; }
    QString CurrentUserId() const override { return UserId; }
    QString UserName() const override { return Name; }
    int UserType() const override { return Type; }
    QDateTime ArchiveStart() const override { return Start; }
};
