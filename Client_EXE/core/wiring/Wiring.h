#pragma once

#include <QObject>
#include <QStringList>

#ifndef Q_MOC_RUN
#define ORVEX_NOTICE
#endif

// Where a lower library of the program reaches a higher one. A lower library declares either
// Qt signals on a TWiredObject, or a TPort to a small interface; the program's assembly connects
// every one of them in one place. Each live wiring point is listed, so a test of the assembled
// program finds any point left unconnected.

// A QObject whose own signals are wiring points: once the program is assembled, each must have
// a receiver, except a notice: a signal declared with the tag ORVEX_NOTICE (defined empty for
// the compiler, seen by moc) that anyone may listen to and nobody has to.
class TWiredObject : public QObject {
    Q_OBJECT
public:
    explicit TWiredObject(QObject* parent = nullptr);
    ~TWiredObject() override;

    // "Class.signal" for every signal of this object's own classes (below TWiredObject) that
    // has no receiver.
    QStringList UnconnectedSignals() const;
};

// An interface pointer that the assembly connects.
class TPortBase {
public:
    explicit TPortBase(const char* name);
    virtual ~TPortBase();
    TPortBase(const TPortBase&) = delete;
    TPortBase& operator=(const TPortBase&) = delete;

    QString Name() const { return QLatin1String(FName); }
    virtual bool IsConnected() const = 0;

protected:
    // Logs once per port that it was used while unconnected (into the program log).
    void ReportUnconnected() const;

private:
    const char* FName;
    mutable bool FReported = false;
};

template <class I> class TPort : public TPortBase {
public:
    using TPortBase::TPortBase;
    void Connect(I* target) { FTarget = target; }
    bool IsConnected() const override { return FTarget != nullptr; }
    // The connected interface; nullptr (logged once) while nothing is connected, so a point
    // waiting for a feature not yet built is skipped instead of failing.
    I* Get() const {
        if (!FTarget)
            ReportUnconnected();
        return FTarget;
    }

private:
    I* FTarget = nullptr;
};

namespace Wiring {
// Every unconnected signal and port of the live wiring points, sorted.
QStringList Unconnected();
} // namespace Wiring
