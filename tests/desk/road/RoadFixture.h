#pragma once

#include "EventStatus.h"
#include "StationFixture.h"

#include <QStringList>

// A station copy with the desk's status engine on its own connection, recording what it
// sends to the server and what it reports.
struct RoadDesk {
    explicit RoadDesk(const QString& path, int userId = 2, QString userName = "operator")
        : Db(StationFixture::open(path, QStringLiteral("desk%1").arg(userId))), UserId(userId),
          UserName(std::move(userName)), Changer(TEventStatusChanger::TContext{
                                             [this] { return &Db; },
                                             [this](const QString& line) {
                                                 Sent << line;
                                                 return true;
                                             },
                                             [this] { return QString::number(UserId); },
                                             [this] { return UserName; },
                                             [this] { return Single; },
                                             [this](const QString& kind, const QString& message) {
                                                 Reports << kind + QStringLiteral(": ") + message;
                                             },
                                             {},
                                             {}}) {
        // Tests need no durability against power loss; the locking stays as it is.
        for (const QVariantList& row :
             Db.nativeQuery(QStringLiteral("PRAGMA database_list")).value(0).rows)
            Db.nativeQuery(
                QStringLiteral("PRAGMA \"%1\".synchronous = OFF").arg(row.value(1).toString()));
    }

    sql::Connection Db;
    int UserId;
    QString UserName;
    bool Single = false;
    QStringList Sent;
    QStringList Reports;
    TEventStatusChanger Changer;
};

// A new event of the test object (receiver 1, line 1, object number objectNr, no relation id).
inline qint64 InsertEvent(sql::Connection& c, int status = 0, int lockedBy = 0, int objectNr = 9001,
                          int subgroup = 0, const QString& code = QStringLiteral("130")) {
    c.exec(
        QStringLiteral(
            "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, eventcode, "
            "zonenumber, status, receivedtime, priority, lockedby, eventname) VALUES (1, 1, :nr, "
            ":gr, 'E', :code, '001', :status, GETDATE(), 5, :lockedby, 'Test alarm')"),
        {{"nr", objectNr},
         {"gr", subgroup},
         {"code", code},
         {"status", status},
         {"lockedby", lockedBy}});
    return StationFixture::scalar(c, QStringLiteral("SELECT MAX(id) FROM events")).toLongLong();
}

inline int Count(sql::Connection& c, const QString& statement, const sql::Params& params = {}) {
    return StationFixture::scalar(c, statement, params).toInt();
}
