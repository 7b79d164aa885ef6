#pragma once
// The other operator's desk on the same station, for the tests that show one operator's edit
// keeps nobody waiting.
#include "EventStatus.h"
#include "Runtime.h"

#include "sql/Connection.h"

#include <QString>

#include <exception>

// The other operator's desk: its own session, a short busy time-out so that waiting on a lock
// shows as a failure instead of a pause.
struct OtherDesk {
    explicit OtherDesk(const QString& path) {
        stationdb::registerExtensions();
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + path;
        settings.name = QStringLiteral("other");
        settings.busyTimeoutMs = 400;
        Db.open(settings);
    }
    sql::Connection Db;
    // Operator 3's status engine, on its own connection; it sends and reports nowhere.
    struct StatusDesk : IEventStatusDesk {
        explicit StatusDesk(sql::Connection* db) : Db(db) {}
        sql::Connection* Connection() override { return Db; }
        bool Send(const QString&) override { return true; }
        QString UserId() const override { return QStringLiteral("3"); }
        QString UserName() const override { return QStringLiteral("other"); }
        bool LockSingleEvent() const override { return false; }
        QList<qint64> KeptLocks() const override { return {}; }
        void Report(const QString&, const QString&) override {}
        sql::Connection* Db;
    } Side{&Db};
    TEventStatusChanger Changer{&Side};

    QString NewEvent() {
        Db.exec(QStringLiteral(
            "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
            "zonenumber, status, receivedtime, priority, lockedby, eventname) VALUES (2, 2, 43, "
            "0, 'E', '130', '001', 0, GETDATE(), 5, 0, 'Test alarm')"));
        return Db.queryFirst(QStringLiteral("SELECT MAX(id) FROM events")).value(0, 0).toString();
    }
    // A new event (as the monitoring server writes it), taken and finished into the archive.
    bool TakeAndFinish() {
        try {
            const QString id = NewEvent();
            return Changer.SetEventStatus(id, 3, 3) == TStatusResult::Ok &&
                   Changer.SetEventStatus(id, 2, 7) == TStatusResult::Ok;
        } catch (const std::exception& e) {
            Changer.LastError = QString::fromUtf8(e.what());
            return false;
        }
    }
};
