// The road through the real main window: the server pushes an alarm, the new list shows it,
// a double click on its row takes it into the card, Finish archives it and empties the card.
#include "CardWidgets.h"
#include "CommandHandler.h"
#include "ConnectedUsersFrm.h"
#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "InfoStackPanel.h"
#include "Language.h"
#include "MainFrm.h"
#include "MonitoringServer.h"
#include "Options.h"
#include "RoadWindowFixture.h"
#include "TestTexts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QtTest>

class TestRoadWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void openAndFinish();
    void archivedEventOnlyCloses();
    void topEventOpensByItself();
    void cardSpeaksTheProgramsLanguage();
    void forwardDeclinedWithTheAcknowledgement_data();
    void forwardDeclinedWithTheAcknowledgement();

private:
    StationFixture fixture;
};

using Desk = WindowDesk;

void TestRoadWindow::forwardDeclinedWithTheAcknowledgement_data() {
    QTest::addColumn<bool>("single");
    QTest::newRow("whole object") << false;
    QTest::newRow("single event") << true;
}

// The other operator's desk declines at once: the decline comes in the same read as the
// server's acknowledgement. The forward ends there: the event goes back to the active list,
// no notice waits for an answer already given and no lock is kept for it.
void TestRoadWindow::forwardDeclinedWithTheAcknowledgement() {
    QFETCH(bool, single);
    Desk d;
    QVERIFY(d.start(fixture));
    d.options.SetLockSingleEvent(single);
    // The program's wiring of the conversation's lines.
    QObject::connect(d.commands, &TClientCommandHandler::ForwardNoticeRemoved, d.window.get(),
                     &TMainFrm::RemoveForwardNotice);
    QObject::connect(d.commands, &TClientCommandHandler::ConnectedUsersReceived,
                     d.desk->Forwarding(), &TEventForwarding::ConnectedUsersReceived);
    StationFixture::addUser(d.db, QStringLiteral("jonas"));
    d.module->SendCommand(QStringLiteral("CheckIfConnectedadministrator_0"));
    QTRY_VERIFY(d.server->received().contains(QStringLiteral("CheckIfConnectedadministrator_0")));
    QTcpSocket jonas;
    jonas.connectToHost(QHostAddress::LocalHost, d.server->port());
    QVERIFY(jonas.waitForConnected(2000));
    jonas.write("CheckIfConnectedjonas_0\r\n");
    QByteArray heard;
    QObject::connect(&jonas, &QTcpSocket::readyRead, &jonas, [&] {
        heard += jonas.readAll();
        const qsizetype at = heard.indexOf("ForwardEvent_administrator_jonas_");
        if (at < 0)
            return;
        const QByteArray question = heard.mid(at, heard.indexOf('\n', at) - at).trimmed();
        heard.clear();
        const QByteArray id = question.mid(question.lastIndexOf('_') + 1);
        jonas.write("ForwardEventOk_administrator\r\nForwardEventDeclined_administrator_\"" + id +
                    "\"_forwarding\r\n");
    });

    const QString id = d.Alarm();
    QVERIFY(d.Select(id));
    const int row = d.dm->NewEvents->RowOfId(id);
    emit d.window->NewEventsDbg->doubleClicked(d.window->NewEventsDbg->model()->index(row, 0));
    QTRY_COMPARE_WITH_TIMEOUT(d.road->CurrentEventId(), id, 3000);
    WhenModal<TConnectedUsersFrm>([](TConnectedUsersFrm* chooser) {
        auto* list = chooser->findChild<QListWidget*>(QStringLiteral("UsersLsb"));
        QTRY_VERIFY(!list->findItems(QStringLiteral("jonas"), Qt::MatchExactly).isEmpty());
        list->setCurrentItem(list->findItems(QStringLiteral("jonas"), Qt::MatchExactly).first());
        chooser->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    });
    W<QPushButton>(d.road->Card(), "ForwardThisEventBtn")->click();

    QTRY_VERIFY(d.server->received().contains(QStringLiteral("ForwardEventDeclined_administrator_\"%1\"_forwarding").arg(id)));
    QTRY_COMPARE(d.messages.size(), 1); // the other operator's no
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    QCOMPARE(d.window->InfoStack->Count(), 0);
    QCOMPARE(Count(d.db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), 1);
    // Single-event locking kept the event locked only while the forward was open.
    if (single)
        QCOMPARE(Count(d.db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}), 0);
}

void TestRoadWindow::openAndFinish() {
    Desk d;
    QVERIFY(d.start(fixture));
    QString error;
    QVERIFY2(d.server->writeDemoAlarm(&error), qPrintable(error));
    const QString id =
        StationFixture::scalar(d.db, QStringLiteral("SELECT MAX(id) FROM events")).toString();
    // The push re-reads the list (throttled); a direct re-read keeps the test short.
    d.dm->RefreshNewEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->NewEvents->RowOfId(id) >= 0, 3000);
    const int row = d.dm->NewEvents->RowOfId(id);
    d.dm->NewEvents->SetCurrentRow(row);
    // A double click on the row (the view's signal, as the mouse gives it).
    emit d.window->NewEventsDbg->doubleClicked(d.window->NewEventsDbg->model()->index(row, 0));
    QTRY_COMPARE_WITH_TIMEOUT(d.road->CurrentEventId(), id, 3000);
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
    QCOMPARE(d.dm->Form().Get(), TMainFormState::ActiveEvent);
    QVERIFY(d.road->Card()->isVisible());
    QCOMPARE(Count(d.db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}), 1);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->ActiveEvents->RowOfId(id) >= 0, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->NewEvents->RowOfId(id) < 0, 3000);

    // A further event of the object arrives: the card follows the new list and marks it.
    QVERIFY(!d.road->Card()->NewEventBlinking());
    const qint64 further = InsertEvent(d.db);
    d.db.exec("UPDATE events SET objectdbid = (SELECT objectdbid FROM events WHERE id = :open), "
              "repeated = (SELECT repeated FROM events WHERE id = :open2) WHERE id = :id",
              {{"open", id}, {"open2", id}, {"id", further}});
    d.dm->RefreshNewEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.road->Card()->NewEventBlinking(), 3000);

    W<QPushButton>(d.road->Card(), "FinishBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    QVERIFY(d.road->CurrentEventId().isEmpty());
    QCOMPARE(Count(d.db,
                   "SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id = :id AND "
                   "closedby = 'administrator'",
                   {{"id", id}}),
             1);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->ActiveEvents->RowOfId(id) < 0, 3000);
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join('\n')));
}

void TestRoadWindow::archivedEventOnlyCloses() {
    Desk d;
    QVERIFY(d.start(fixture));
    d.dm->RefreshArchiveEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->ArchiveEvents->RowCount() > 0, 3000);
    d.dm->ArchiveEvents->SetCurrentRow(0);
    const QString id = d.dm->ArchiveEvents->IdAt(0);
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromArchive, true), TOpenResult::Opened);
    QCOMPARE(d.dm->Form().Get(), TMainFormState::ArchiveEvent);
    QCOMPARE(d.road->CurrentEventId(), id);
    QVERIFY(W<QPushButton>(d.road->Card(), "RepeatBtn")->isHidden());
    W<QPushButton>(d.road->Card(), "FinishBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    QCOMPARE(
        Count(d.db, "SELECT COUNT(*) FROM nedu_archive.dbo.events WHERE id = :id", {{"id", id}}),
        1);
}

QTEST_MAIN(TestRoadWindow)
#include "tst_RoadWindow.moc"

void TestRoadWindow::topEventOpensByItself() {
    Desk d;
    QVERIFY(d.start(fixture));
    QString error;
    QVERIFY2(d.server->writeDemoAlarm(&error), qPrintable(error));
    d.dm->RefreshNewEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->NewEvents->RowCount() > 0, 3000);
    d.options.SetShowEventAfter(true);
    d.options.SetShowEventAfterTime(0);
    // The window's timer tick, as the timer would give it.
    d.road->AutoOpen().Tick();
    d.options.SetShowEventAfter(false);
    QCOMPARE(d.dm->Form().Get(), TMainFormState::ActiveEvent);
    QVERIFY(!d.road->CurrentEventId().isEmpty());
    QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
}

// With no translation hook installed (as in the program), the card's texts come from the
// program's own language table.
void TestRoadWindow::cardSpeaksTheProgramsLanguage() {
    ProgramLanguage language;
    QVERIFY(language.Load());
    Desk d;
    QVERIFY(d.start(fixture));
    d.dm->RefreshArchiveEvents(false);
    QTRY_VERIFY_WITH_TIMEOUT(d.dm->ArchiveEvents->RowCount() > 0, 3000);
    d.dm->ArchiveEvents->SetCurrentRow(0);
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromArchive, true), TOpenResult::Opened);
    TEventCardFra* card = d.road->Card();
    QVERIFY(language.Translate("actionTaken") != QLatin1String("actionTaken"));
    QCOMPARE(W<QLabel>(card, "actionTakenLbl")->text(), language.Translate("actionTaken"));
    QCOMPARE(W<QTableWidget>(card, "EventNotesDbg")->horizontalHeaderItem(0)->text(),
             language.Translate("NoteTime"));
    W<QPushButton>(card, "FinishBtn")->click();
}
