#pragma once

#include "Wiring.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>

// One entry of a patrol driver's terminal log; Time counts seconds from 30 December 1899.
struct TLogEntry {
    qint64 Time = 0;
    int EntryType = 0;
    QString Text1;
    QString Text2;
    QStringList Params;

    // Fields as the server sends them after the event id: time, type, first text, second text,
    // then the parameters. False when the time or the type is not a number.
    static bool FromFields(const QStringList& fields, TLogEntry& entry);
    // The time as a local date-time (whole seconds), and the count for a local date-time.
    QDateTime DateTime() const;
    static qint64 TimeOf(const QDateTime& local);
    // The translation key of the entry's kind ("" above the known kinds) and the texts it is
    // filled with, in order; GetText is the translated, filled text.
    QString TextKey() const;
    QStringList TextArguments() const;
    QString GetText() const;
    // The picture and the weight of the entry's kind (-1: no picture; 0 to 4), which mark an
    // event in the active list when the entry is for an event not open on this card.
    int GetImageIndex() const;
    int GetSeverity() const;
};

// Station state announced by the server: the patrol drivers and the driver this operator holds.
// Handlers of the server link fill it; the main window listens to its events.
class TStationData : public TWiredObject {
    Q_OBJECT
public:
    using TWiredObject::TWiredObject;

    void SetDrivers(const QStringList& drivers);
    QStringList GetDrivers() const;
    QString AcquiredDriver() const;

    void SetAcquiredDriver(const QString& driverId);
    // Forgets the held driver without an event (a new driver list names it again).
    void ClearAcquiredDriver();
    void DoDriverAcquiredByOther(const QString& driverId);
    void DoDriverNotAcquired();
    void DoDriverReleased(const QString& text);
    void DoDriverAction(const TLogEntry& entry);

signals:
    void DriverListChanged();
    void DriverAcquiredByOther(const QString& driverId);
    void DriverAcquired(const QString& driverId);
    void DriverNotAcquired();
    void DriverReleased(const QString& text);
    void DriverAction(const TLogEntry& entry);

private:
    mutable QMutex FLock;
    QStringList FDrivers;
    QString FAcquiredDriver;
};

// The operator's telephone agent number from agent.ini beside the program, read on every call.
class TCallFileManager {
public:
    explicit TCallFileManager(QString programDir = QString());
    // True and the number when the file gives a number of 0 or more; else False and the number
    // read (-1 when there is none).
    bool GetAgentNumber(int& number) const;

private:
    QString FProgramDir;
};
