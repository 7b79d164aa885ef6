#pragma once

#include "EventRoadServices.h"
#include "EventStatus.h"
#include "StationFixture.h"

#include <QStringList>

#include <functional>

struct RoadDesk;

// The desk a test's status engine works for: its own connection and operator, recording what it
// sends to the server and what it reports.
struct RoadStatusDesk : IEventStatusDesk {
    explicit RoadStatusDesk(RoadDesk* desk) : Desk(desk) {}
    sql::Connection* Connection() override;
    bool Send(const QString& line) override;
    QString UserId() const override;
    QString UserName() const override;
    bool LockSingleEvent() const override;
    QList<qint64> KeptLocks() const override { return {}; }
    void Report(const QString& kind, const QString& message) override;
    RoadDesk* Desk;
};

// A station copy with the desk's status engine on its own connection, recording what it
// sends to the server and what it reports.
struct RoadDesk {
    explicit RoadDesk(const QString& path, int userId = 2, QString userName = "operator")
        : Db(StationFixture::open(path, QStringLiteral("desk%1").arg(userId))), UserId(userId),
          UserName(std::move(userName)) {
        // Tests need no durability against power loss; the locking stays as it is.
        const sql::ResultSet databases =
            Db.nativeQuery(QStringLiteral("PRAGMA database_list")).value(0);
        for (const sql::ResultSet::Row row : databases.rows())
            Db.nativeQuery(
                QStringLiteral("PRAGMA \"%1\".synchronous = OFF").arg(row.value(1).toString()));
    }

    sql::Connection Db;
    int UserId;
    QString UserName;
    bool Single = false;
    QStringList Sent;
    QStringList Reports;
    RoadStatusDesk StatusSide{this};
    TEventStatusChanger Changer{&StatusSide};
};

inline sql::Connection* RoadStatusDesk::Connection() {
    return &Desk->Db;
}
inline bool RoadStatusDesk::Send(const QString& line) {
    Desk->Sent << line;
    return true;
}
inline QString RoadStatusDesk::UserId() const {
    return QString::number(Desk->UserId);
}
inline QString RoadStatusDesk::UserName() const {
    return Desk->UserName;
}
inline bool RoadStatusDesk::LockSingleEvent() const {
    return Desk->Single;
}
inline void RoadStatusDesk::Report(const QString& kind, const QString& message) {
    Desk->Reports << kind + QStringLiteral(": ") + message;
}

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

// The road's services as a test gives them: the desk showing events, the session, the server
// link, the messages, the lists' connection and the notices. Lines sent are recorded unless a
// hook of the test takes them.
struct RoadServices : IEventDesk,
                      IDeskSession,
                      IEventServerLink,
                      IEventWarnings,
                      IEventLists,
                      IForwardNotices,
                      IEventRequester {
    sql::Connection* Db = nullptr;
    QString User = QStringLiteral("2");
    bool Single = false;
    QDateTime Now;                                               // invalid: the workstation's clock
    std::function<bool()> OnConnected;                           // default: connected
    std::function<bool(const QString& id)> OnCanRead;            // default: approved
    std::function<bool(const QString& line)> OnSend;             // default: recorded in Sent
    std::function<void(const QString& command)> OnSendConfirmed; // default: in Confirmed
    TFormState State = TFormState::Empty;
    QString Shown;
    QStringList Sent, Confirmed, Requested, Warnings;

    TEventRoadServices Services() { return {this, this, this, this, this}; }

    TFormState FormState() const override { return State; }
    void SetFormState(TFormState s) override { State = s; }
    QString ShownEventId() const override { return Shown; }
    bool CloseOpenEvent() override { return true; }
    bool ShowEvent(const QString& id, const QString&) override {
        Shown = id;
        return true;
    }
    void StartLateTest(const QString&) override {}
    bool ObjectCardEditing() const override { return false; }
    void OpenNewEvent(const TEventRow&) override {}

    bool MayOpenEvents() const override { return true; }
    int UserType() const override { return 0; }
    QString UserId() const override { return User; }
    bool LockSingleEvent() const override { return Single; }
    bool AutoOpenEnabled() const override { return false; }
    int AutoOpenIdleSeconds() const override { return 0; }

    bool Connected() const override { return !OnConnected || OnConnected(); }
    bool CanRead(const QString& id) override { return !OnCanRead || OnCanRead(id); }
    bool Send(const QString& line) override {
        if (OnSend)
            return OnSend(line);
        Sent << line;
        return true;
    }
    void SendConfirmed(const QString& command) override {
        if (OnSendConfirmed)
            OnSendConfirmed(command);
        else
            Confirmed << command;
    }
    QDateTime ServerNow() const override {
        return Now.isValid() ? Now : QDateTime::currentDateTime();
    }

    void Warn(const QString& key, const QString& argument) override {
        Warnings << key + u':' + argument;
    }
    void Log(const QString&) override {}
    sql::Connection* MainConnection() override { return Db; }
    bool DatabaseOpen() override { return Db && Db->isOpen(); }
    std::vector<TEventRow> NewRows() const override { return {}; }
    void SelectNewRow(int) override {}
    void RefreshOpenLists() override {}
    void StopSound() override {}
    void ArmSound(const QString&) override {}
    bool Contains(const QString&) const override { return false; }
    void RequestPath(const TEventRow& row) override { Requested << row.Id; }
};
