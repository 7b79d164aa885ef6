#pragma once
// The real main window on a station copy with the stand-in server (RoadWindowFixture.h), and
// an alarm made ready for the card's notes and requests: its object has the test's own contact
// persons, its event description an SMS and an e-mail template.
#include "CardWidgets.h"
#include "RoadWindowFixture.h"
#include "TimeoutBuffer.h"

#include <QTabWidget>
#include <QTableWidget>

struct CardDesk : WindowDesk {
    std::unique_ptr<TTimeoutBuffer> buffer;
    qint64 objectId = 0;
    qint64 descriptionId = 0;

    bool start(StationFixture& fixture) {
        if (!WindowDesk::start(fixture))
            return false;
        // Confirmed commands are numbered and kept until the server's "OK".
        buffer = std::make_unique<TTimeoutBuffer>(
            [m = module.get()](const QString& l) { return m->SendCommand(l); });
        module->SetTimeoutBuffer(buffer.get());
        return true;
    }
    ~CardDesk() {
        if (module)
            module->SetTimeoutBuffer(nullptr);
    }

    TEventCardFra* card() const { return road->Card(); }

    // A new alarm named eventName, listed and not yet opened; its id.
    QString Prepare(const QString& eventName = QStringLiteral("Burglary")) {
        const QString id = Alarm();
        objectId = StationFixture::scalar(db,
                                          QStringLiteral("SELECT objectdbid FROM events "
                                                         "WHERE id = :id"),
                                          {{"id", id}})
                       .toLongLong();
        db.exec(QStringLiteral("UPDATE objects SET MainSubPersons = 'No', MainSubInfo = 'No' "
                               "WHERE Id = :o"),
                {{"o", objectId}});
        db.exec(QStringLiteral("DELETE FROM corresppersons WHERE objectid = :o"),
                {{"o", objectId}});
        db.exec(QStringLiteral(
                    "INSERT INTO eventsdescription (objectnr, name, clasificator, value, zonenr, "
                    "SendSMS, SendMail, SMSsender, SMSid, eMailId) VALUES (:o, 'Alarm', 'E', "
                    "'130', '001', 'Yes', 'Yes', 0, (SELECT ID FROM smsmessages WHERE Name = "
                    "'Alarm'), (SELECT ID FROM smsmessages WHERE Name = 'Not closed'))"),
                {{"o", objectId}});
        descriptionId =
            StationFixture::scalar(db, QStringLiteral("SELECT MAX(Id) FROM eventsdescription"))
                .toLongLong();
        db.exec(QStringLiteral("UPDATE events SET eventname = :n, eventdescid = :d WHERE id = :id"),
                {{"n", eventName}, {"d", descriptionId}, {"id", id}});
        db.exec(QStringLiteral("DELETE FROM variables WHERE title = 'eMailGeneral'"));
        db.exec(QStringLiteral("INSERT INTO variables (title, val1, val2) VALUES "
                               "('eMailGeneral', 'Yes', 'smtp.example')"));
        return id;
    }

    // A contact person of the prepared object; its id.
    qint64 AddPerson(const QString& name, const QString& phone, const QString& phone2 = {},
                     const QString& phone3 = {}, int position = 1) {
        db.exec(QStringLiteral("INSERT INTO corresppersons (objectid, name, phone, phone2, phone3, "
                               "position, SendSMS) VALUES (:o, :n, :p1, :p2, :p3, :pos, 'Yes')"),
                {{"o", objectId},
                 {"n", name},
                 {"p1", phone.isEmpty() ? QVariant() : QVariant(phone)},
                 {"p2", phone2.isEmpty() ? QVariant() : QVariant(phone2)},
                 {"p3", phone3.isEmpty() ? QVariant() : QVariant(phone3)},
                 {"pos", position}});
        return StationFixture::scalar(db, QStringLiteral("SELECT MAX(id) FROM corresppersons"))
            .toLongLong();
    }

    // Opens the event from the new list; true once the server has the opening's refreshes and
    // the Drivers page's requests, so that what the card sends later follows them.
    bool Open(const QString& id) {
        const auto refreshes = [this] { return server->received().count("Refresh1"); };
        const qsizetype before = refreshes();
        return Select(id) && road->OpenFrom(TEventOpener::FromNew, true) == TOpenResult::Opened &&
               QTest::qWaitFor([&] { return refreshes() > before; }, 3000) &&
               QTest::qWaitFor(
                   [&] { return server->received().contains("DriverHistoryReq_" + id); }, 3000);
    }

    // The event's notes in a database ("nedu" or "nedu_archive"), oldest first: eventid,
    // objectid, note, UserName, type, ref.
    QList<QVariantList> Notes(const QString& id, const QString& database = QStringLiteral("nedu")) {
        return db
            .queryFirst(QStringLiteral("SELECT eventid, objectid, note, UserName, type, ref FROM "
                                       "%1.dbo.eventsnotes WHERE eventid = :id ORDER BY noteid")
                            .arg(database),
                        {{"id", id}})
            .rowLists();
    }

    // The contacts page with the person of `row` selected.
    void SelectPerson(int row) {
        W<QTabWidget>(card(), "EventInformationPageControl")
            ->setCurrentWidget(W<QWidget>(card(), "ContactsSht"));
        W<QTableWidget>(card(), "ContactsDbg")->setCurrentCell(row, 1);
    }
};
