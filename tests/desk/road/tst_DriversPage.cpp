// The Drivers page of the event card against the stand-in monitoring server's drivers: the
// list drawn by state, acquiring a driver (accepted, refused, no answer), messages in chunks
// with their answers, the terminal's log, the popup's items and the release.
#include "CardDeskFixture.h"
#include "DriverFleet.h"
#include "InputBoxFrm.h"
#include "TestTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using monitoring_server::DriverAnswer;
using monitoring_server::SimulatedDriver;

namespace {

// Runs the Drivers page of the event card end to end against a simulated monitoring server: a test
// sets up the fleet, opens an alarm, works the page's widgets, then checks the page, the commands
// the server received and the server's own driver records. DriverDesk carries the shared steps,
// and their order matters: start, Prepare, OpenDrivers, then Acquire before anything that needs a
// held driver. Answers arrive through the event loop, so checks that depend on one poll with QTRY_
// or qWaitFor. The station fixture is created once for the tests, while each test builds its own
// desk.
const QString Free = monitoring_server::DriverFleet::FreeState;
const QString Busy = monitoring_server::DriverFleet::BusyState;

// One that takes any event, one whose crew refuses, one whose terminal is off.
QList<SimulatedDriver> Fleet(qint64 secondOn = 0) {
    // Only the first driver is given coordinates; popupItems relies on his 54.69 turning up as the
    // object's latitude.
    QList<SimulatedDriver> drivers{{"111", "Crew A", "", DriverAnswer::Accepts, 54.69, 25.28},
                                   {"222", "Crew B", "", DriverAnswer::Refuses},
                                   {"333", "Crew C", "", DriverAnswer::Silent}};
    // With 0 the second driver is free; a non-zero id such as 999999 puts him on that event, and
    // his line then reads busy.
    drivers[1].eventId = secondOn;
    return drivers;
}

// The main window wired as the program wires the driver store and the server's driver log.
struct DriverDesk : CardDesk {
    // Has to run before the other helpers, because they use the card, the server and the station
    // data that the base start brings up. If the base start fails, it returns false before
    // touching any of them.
    bool start(StationFixture& fixture, const QList<SimulatedDriver>& fleet = Fleet()) {
        if (!CardDesk::start(fixture))
            return false;
        server->drivers().setDrivers(fleet);
        // Both times are in milliseconds and far below the 3000 ms that the waits in this struct
        // allow.
        server->drivers().answerDelayMs = 30;
        server->drivers().chunkWaitMs = 200;
        TDriversPageFra* page = road->Card()->DriversPage();
        // Each connection names its receiver object, so Qt drops it by itself when either end is
        // destroyed.
        QObject::connect(stationData.get(), &TStationData::DriverListChanged, page,
                         &TDriversPageFra::DriverListChanged);
        QObject::connect(stationData.get(), &TStationData::DriverAcquiredByOther, page,
                         &TDriversPageFra::DriverAcquiredByOther);
        QObject::connect(stationData.get(), &TStationData::DriverAcquired, page,
                         &TDriversPageFra::DriverAcquired);
        QObject::connect(stationData.get(), &TStationData::DriverNotAcquired, page,
                         &TDriversPageFra::DriverNotAcquired);
        QObject::connect(stationData.get(), &TStationData::DriverReleased, page,
                         &TDriversPageFra::DriverReleased);
        QObject::connect(stationData.get(), &TStationData::DriverAction, page,
                         &TDriversPageFra::DriverAction);
        QObject::connect(commands, &TClientCommandHandler::DriverActionReceived, road,
                         &TEventRoad::DriverActionReceived);
        return true;
    }
    TDriversPageFra* page() const { return card()->DriversPage(); }
    QListWidget* list() const { return W<QListWidget>(card(), "DriversLbx"); }
    QPushButton* button(const char* name) const { return W<QPushButton>(card(), name); }
    QTableWidget* history() const { return W<QTableWidget>(card(), "cxGrid2"); }
    QListWidget* answers() const { return W<QListWidget>(card(), "CustomResponsesClb"); }

    // Opens the alarm and shows its Drivers page once the driver list has come.
    bool OpenDrivers(const QString& id) {
        if (!Open(id))
            return false;
        // Click sends mouse events to the list's viewport, so the Drivers tab has to be the
        // current one before a line is clicked.
        W<QTabWidget>(card(), "EventInformationPageControl")
            ->setCurrentWidget(W<QWidget>(card(), "DriversSht"));
        // Three is the size of Fleet(); a fleet of another size needs its own wait, as in
        // screenshot() with four.
        return QTest::qWaitFor([this] { return list()->count() == 3; }, 3000);
    }
    // Finds a line by the driver id stored with the item, since the caption changes with the
    // driver's state and name. Gives null when no line has that id. Look the line up again after a
    // new driver list instead of keeping the pointer, because the item may be gone.
    QListWidgetItem* Line(const QString& driverId) const {
        for (int r = 0; r < list()->count(); ++r)
            if (TDriversPageFra::StateOf(list()->item(r)).DriverId == driverId)
                return list()->item(r);
        return nullptr;
    }
    // The operator clicks the driver's line.
    void Click(const QString& driverId) {
        // The check macros return from this helper only: on a failure the test is marked as
        // failed, but the caller carries on with its next statement.
        QListWidgetItem* line = Line(driverId);
        QVERIFY(line);
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(line).center());
        QCOMPARE(list()->currentItem(), line);
    }
    // The history's action texts, in order.
    QStringList Actions() const {
        // The action text is in column 2, and row 0 is the oldest entry: after an acquire it is
        // the "sent" line, followed by "navigating".
        QStringList actions;
        for (int r = 0; r < history()->rowCount(); ++r)
            actions << history()->item(r, 2)->text();
        return actions;
    }
    // Acquires the driver; true once he is on his way and the lists the acquire brought
    // have come.
    bool Acquire(const QString& driverId) {
        Click(driverId);
        // Counted before the request, so the wait below is for two new rows, the destination sent
        // and the driver navigating, even if the history was not empty.
        const int rows = history()->rowCount();
        button("SendGPSBtn")->click();
        // The held driver and the history rows are waited for separately; seeing one does not
        // prove that the other has arrived.
        if (!QTest::qWaitFor([&] { return stationData->AcquiredDriver() == driverId; }, 3000) ||
            !QTest::qWaitFor([&] { return history()->rowCount() >= rows + 2; }, 3000))
            return false;
        // Lets the event loop run a little longer, so that late list updates are handled before
        // the caller clicks lines or buttons.
        QTest::qWait(50);
        return true;
    }
    // The fields of the last line of a command the server received.
    QStringList LastFields(const QString& command) const {
        // The ^ keeps a line that merely contains the command's text further on from matching.
        const QStringList lines = server->received().filter(QRegularExpression("^" + command));
        // An empty list means that no such command has arrived yet, which lets a caller poll on
        // it.
        return lines.isEmpty()
                   ? QStringList()
                   : monitoring_server::Server::splitFields(lines.last().mid(command.size()));
    }
};

// agent.ini in a folder of its own: the operator's telephone agent number.
struct AgentFile {
    // The folder and its content are removed when this object goes, so it must outlive the desk
    // that reads it; popupItems declares it before the desk for that reason.
    QTemporaryDir dir;
    explicit AgentFile(const QByteArray& number) {
        // A local, so the file is flushed and closed by the end of the constructor, before
        // anything can look for it.
        QFile file(dir.filePath("agent.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write("[agent]\nnumber=" + number + "\n");
    }
};

// Keys are their own texts, as an English table would have them.
const QList<QPair<QString, QString>> Texts{
    {"Destination \"%s\" sent", "Destination \"%s\" sent"},
    {"Driver is navigating to destination \"%s\"", "Driver is navigating to destination \"%s\""},
    {"Sent message \"%s\"", "Sent message \"%s\""},
    {"Driver has read the message \"%s\"", "Driver has read the message \"%s\""},
    {"Driver responded \"%s\" to message \"%s\"", "Driver responded \"%s\" to message \"%s\""},
    {"Destination \"%s\" deleted", "Destination \"%s\" deleted"},
    {"Driver name set to %s", "Driver name set to %s"},
    {"AcquireTimeout", "No answer from the driver"},
    {"Are you sure you want release the driver?", "Release the driver?"},
    {"DriverIsNotAquired", "Not acquired"},
    {"Ok", "OK"},
    {"Yes/No", "Yes/No"}};

} // namespace

// Qt Test runs the slots in the order of their declaration, with initTestCase first. A slot ending
// in _data supplies the rows for the slot of the same name, which then runs once per row with a
// fresh desk.
class TestDriversPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void driversDrawnByState();
    void listGroupsOfFive();
    void acquire_data();
    void acquire();
    void messageInChunksArrivesWhole();
    void answersStandAloneOrCombine();
    void release_data();
    void release();
    void reopenedEventFindsItsDriver();
    void popupItems();
    void screenshot();

private:
    StationFixture fixture;
};

void TestDriversPage::driversDrawnByState() {
    TestTexts texts(Texts);
    DriverDesk d;
    // 999999 stands for an event other than the one on the card, so the second driver is busy
    // elsewhere.
    QVERIFY(d.start(fixture, Fleet(999999)));
    const QString id = d.Prepare();
    // The driver of the open event, with his phone among the station's terminals.
    QList<SimulatedDriver> fleet = Fleet(999999);
    // The event's id is known only after Prepare, so the fleet is given to the server a second
    // time, before the card asks for it.
    fleet[2].eventId = id.toLongLong();
    d.server->drivers().setDrivers(fleet);
    // The imei matches the driver's id, which is how the call button can end up with this phone
    // number as its tooltip.
    d.db.exec("INSERT INTO TelvanoDrivers (imei, name, phone) VALUES ('333', 'Crew C', '+37061')");
    QVERIFY(d.OpenDrivers(id));
    QCOMPARE(d.Line("111")->text(), "Crew A (" + Free + ")");
    QCOMPARE(d.Line("222")->text(), "Crew B (" + Busy + ")");
    // A default QColor is invalid and means no colour of its own. The three lines cover the three
    // cases: no event gives none, another event gives grey, the open event gives red.
    QCOMPARE(d.page()->DriverLineColor(TDriversPageFra::StateOf(d.Line("111")).EventId), QColor());
    QCOMPARE(d.page()->DriverLineColor(TDriversPageFra::StateOf(d.Line("222")).EventId),
             QColor(192, 192, 192));
    QCOMPARE(d.page()->DriverLineColor(TDriversPageFra::StateOf(d.Line("333")).EventId),
             QColor(Qt::red));
    // He is this operator's without a request.
    QTRY_COMPARE(d.stationData->AcquiredDriver(), QString("333"));
    QVERIFY(d.button("ReleaseDriverBtn")->isEnabled());
    QVERIFY(W<QLineEdit>(d.card(), "DriverMessageMmo")->isEnabled());
    QVERIFY(d.button("callDriverBtn")->isEnabled());
    QCOMPARE(d.button("callDriverBtn")->toolTip(), QString("+37061"));
    // Another driver's line takes the acquire panel away; his own line gives it back.
    d.Click("111");
    QVERIFY(!d.button("SendGPSBtn")->isEnabled());
    d.Click("333");
    QVERIFY(d.button("SendGPSBtn")->isEnabled());
}

void TestDriversPage::listGroupsOfFive() {
    DriverDesk d;
    QVERIFY(d.start(fixture));
    QVERIFY(d.OpenDrivers(d.Prepare()));
    // Selects a line that the next driver list lacks, so the check for a lost selection further
    // down has something to lose.
    d.Click("222");
    // Eleven texts: two drivers, the last text ignored; an empty state shows the bare name.
    d.stationData->SetDrivers({"1", "One", "0", "", "busy", "2", "Two", "x", "free", "", "3"});
    // Eleven texts make two whole groups of five; the eleventh, "3", would begin a third group
    // that never fills, so no line is made for it.
    QCOMPARE(d.list()->count(), 2);
    QStringList captions;
    for (int r = 0; r < d.list()->count(); ++r)
        captions << d.list()->item(r)->text();
    QCOMPARE(captions, (QStringList{"One", "Two"}));
    QCOMPARE(TDriversPageFra::StateOf(d.Line("2")).EventId, 0); // "x" is no event
    QCOMPARE(d.list()->currentItem(), nullptr);                 // the selected driver is gone
    // No driver holds the open event: any line leaves the acquire panel on.
    d.Click("1");
    QVERIFY(d.button("SendGPSBtn")->isEnabled());
}

void TestDriversPage::acquire_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("message"); // what the operator is told; empty: acquired
    QTest::newRow("accepted") << "111" << QString();
    QTest::newRow("refused") << "222"
                             << "Driver acquire failed";
    QTest::newRow("timed out") << "333"
                               << "No answer from the driver";
}

// The steps up to the sent command are the same for the three drivers. After that an empty message
// column marks the accepted case, and any other text is the one message expected after a failure.
void TestDriversPage::acquire() {
    QFETCH(QString, driver);
    QFETCH(QString, message);
    TestTexts texts(Texts);
    DriverDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    // Done before the alarm is opened, so the command has known coordinates to carry; they return
    // below as its last two fields.
    d.db.exec("UPDATE objects SET latitude = 54.7, longitude = 25.2863 WHERE Id = :o",
              {{"o", d.objectId}});
    QVERIFY(d.OpenDrivers(id));
    auto* title = W<QLineEdit>(d.card(), "CoordsTitleEdt");
    // The card proposes a title that begins with the object's number; the test then replaces it.
    QVERIFY(title->text().startsWith(d.card()->Shown().Field("objectnr") + ", "));
    // Holds both characters that a title may not keep: double quotes become single ones and the
    // underscore becomes a space, so the server gets Gate 'B' north.
    title->setText("Gate \"B\"_north");
    QVERIFY(W<QCheckBox>(d.card(), "SendCoordsChk")->isChecked());
    d.Click(driver);
    d.button("SendGPSBtn")->click();
    // The operator waits for the driver.
    QVERIFY(!d.button("SendGPSBtn")->isEnabled());
    QCOMPARE(W<QComboBox>(d.card(), "ActionTakenCmb")->currentIndex(), 1);
    // Sent as the server reads it.
    QTRY_VERIFY(!d.LastFields("AcquireDriver_").isEmpty());
    // The object goes out twice, once as the number shown on the card and once as its database id,
    // so mixing up the two would fail here.
    QCOMPARE(d.LastFields("AcquireDriver_"),
             (QStringList{"1", "administrator", d.card()->Shown().Field("objectnr"), id, driver,
                          "Gate 'B' north", QString::number(d.objectId), "54.7", "25.2863"}));
    if (message.isEmpty()) {
        QTRY_COMPARE(d.stationData->AcquiredDriver(), driver);
        QVERIFY(d.button("ReleaseDriverBtn")->isEnabled());
        QVERIFY(d.button("SendBtn")->isEnabled());
        // The history shows the title in the form that was sent, not as it was typed.
        QTRY_COMPARE(d.Actions(), (QStringList{"Destination \"Gate 'B' north\" sent",
                                               "Driver is navigating to destination \"Gate 'B' "
                                               "north\""}));
        QTRY_COMPARE(d.page()->DriverLineColor(TDriversPageFra::StateOf(d.Line(driver)).EventId),
                     QColor(Qt::red));
        // No time-out follows: the wait for the driver, whose end it would be, is over.
        QVERIFY(!d.page()->WaitingForDriver());
        QVERIFY2(d.messages.isEmpty(), qPrintable(d.messages.join(u'\n')));
    } else {
        // The refusal is an answer from the driver, while the silent driver's row passes only once
        // a time-out has run its course, hence the explicit limit of 3000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(d.messages.contains(message), 3000);
        // After a failure the page is back where it was: nobody is held, messages stay disabled
        // and the operator may ask again.
        QVERIFY(d.button("SendGPSBtn")->isEnabled());
        QVERIFY(d.stationData->AcquiredDriver().isEmpty());
        QVERIFY(!d.button("SendBtn")->isEnabled());
        // The failure is reported once; a refusal followed by a time-out message would make it
        // two.
        QCOMPARE(d.messages.size(), 1);
    }
}

void TestDriversPage::messageInChunksArrivesWhole() {
    TestTexts texts(Texts);
    DriverDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.OpenDrivers(id));
    QVERIFY(d.Acquire("111"));
    // The opening puts a non-ASCII letter, an underscore and double quotes into the message, to
    // see what each becomes on the way.
    QString text = QStringLiteral("Žalgirio g. 5_\"A\" ");
    while (text.size() < 450)
        text += QStringLiteral("the gate code is 1234, ");
    // The loop stops past the mark: 18 characters plus 19 repeats of 23 make 455, which is cut to
    // exactly 450.
    text = text.left(450);
    W<QLineEdit>(d.card(), "DriverMessageMmo")->setText(text);
    d.answers()->item(0)->setCheckState(Qt::Checked); // "Ok"
    // Marks where the server's log stands, so that the chunks counted below are those of this
    // message.
    const int from = int(d.server->received().size());
    d.button("SendBtn")->click();
    QString expected = text;
    // Only the double quotes change. Unlike in a destination title, the underscore survives, and
    // so does the accented letter.
    expected.replace(u'"', u'\'');
    QTRY_COMPARE(d.server->drivers().messages().size(), 1);
    QCOMPARE(d.server->drivers().messages().first().text, expected);
    // Mode 1 is what the page gives for a ticked "Ok" answer, as answersStandAloneOrCombine shows.
    QCOMPARE(d.server->drivers().messages().first().mode, 1);
    // The client sent three commands, yet the server recorded a single message, so the chunks were
    // joined before they counted.
    QCOMPARE(d.Sent(from).filter("SendDriverMsg_").size(), 3);
    // The terminal's log comes back to the card.
    QTRY_COMPARE(d.Actions().mid(2),
                 (QStringList{"Sent message \"" + expected + u'"',
                              "Driver has read the message \"" + expected + u'"',
                              "Driver responded \"Ok\" to message \"" + expected + u'"'}));
}

void TestDriversPage::answersStandAloneOrCombine() {
    TestTexts texts(Texts);
    DriverDesk d;
    QVERIFY(d.start(fixture));
    // Both answers are added before the card is opened, so that its list can include them.
    d.db.exec("INSERT INTO TelvanoCustomResponses (response) VALUES ('Coming')");
    d.db.exec("INSERT INTO TelvanoCustomResponses (response) VALUES ('Busy')");
    // The smallest id belongs to 'Coming' and the next one to 'Busy'; this holds because the table
    // has no other rows.
    const qint64 first =
        StationFixture::scalar(d.db, "SELECT MIN(id) FROM TelvanoCustomResponses").toLongLong();
    QVERIFY(d.OpenDrivers(d.Prepare()));
    QListWidget* answers = d.answers();
    // Two standing answers, OK and Yes/No, come first, followed by the two from the table in rows
    // 2 and 3.
    QCOMPARE(answers->count(), 4);
    const auto ticked = [answers] {
        QStringList lines;
        for (int r = 0; r < answers->count(); ++r)
            if (answers->item(r)->checkState() == Qt::Checked)
                lines << answers->item(r)->text();
        return lines;
    };
    // The mode follows the ticks: 0 for none, 1 for OK, 2 for Yes/No and 3 for answers from the
    // table.
    QCOMPARE(d.page()->GetResponseMode(), 0);
    // Answers from the table can be ticked together, and their ids are then returned in list
    // order.
    answers->item(2)->setCheckState(Qt::Checked);
    answers->item(3)->setCheckState(Qt::Checked);
    QCOMPARE(ticked(), (QStringList{"Coming", "Busy"}));
    QCOMPARE(d.page()->GetResponseMode(), 3);
    QCOMPARE(d.page()->GetCheckedResponseIds(),
             (QStringList{QString::number(first), QString::number(first + 1)}));
    // A standing answer excludes the others: ticking it clears both table answers, so no ids are
    // left to send.
    answers->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(ticked(), QStringList{"OK"});
    QCOMPARE(d.page()->GetResponseMode(), 1);
    QVERIFY(d.page()->GetCheckedResponseIds().isEmpty());
    answers->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(ticked(), QStringList{"Yes/No"});
    QCOMPARE(d.page()->GetResponseMode(), 2);
    // The exclusion works the other way too: a table answer clears Yes/No. "Coming" stays off, as
    // ticks cleared earlier are not brought back.
    answers->item(3)->setCheckState(Qt::Checked);
    QCOMPARE(ticked(), QStringList{"Busy"});
}

void TestDriversPage::release_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("not confirmed") << false;
}

void TestDriversPage::release() {
    QFETCH(bool, confirmed);
    TestTexts texts(Texts);
    DriverDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.OpenDrivers(id));
    QVERIFY(d.Acquire("111"));
    QStringList asked;
    // Set after the acquire, so only boxes shown by the release are recorded. The Yes/No question
    // gets the row's reply, and a box with other buttons gets OK.
    d.boxes.Answer = [&](const TShownMessage& m) {
        asked << m.Text;
        return m.Buttons == (mbYes | mbNo) ? int(confirmed ? mrYes : mrNo) : int(mrOk);
    };
    const int from = int(d.server->received().size());
    d.button("ReleaseDriverBtn")->click();
    // No wait is needed: the question is asked and answered inside click().
    QCOMPARE(asked, QStringList{"Release the driver?"});
    if (!confirmed) {
        // Gives a wrongly sent command time to reach the server; without the pause the check for
        // its absence would prove nothing.
        QTest::qWait(100);
        QVERIFY(d.Sent(from).filter("ReleaseDriver_").isEmpty());
        QCOMPARE(d.stationData->AcquiredDriver(), QString("111"));
        return;
    }
    // The waits follow the release along its way: the command arrives, the server frees the
    // driver, the station data lets go of him, and his line is drawn as free.
    QTRY_COMPARE(d.Sent(from).filter("ReleaseDriver_"), QStringList{"ReleaseDriver_" + id});
    QTRY_COMPARE(d.server->drivers().drivers().first().eventId, 0);
    QTRY_VERIFY(d.stationData->AcquiredDriver().isEmpty());
    QTRY_COMPARE(d.Line("111")->text(), "Crew A (" + Free + ")");
    // The buttons that need a held driver are off again, and the one that acquires is on.
    QVERIFY(!d.button("ReleaseDriverBtn")->isEnabled());
    QVERIFY(!d.button("SendBtn")->isEnabled());
    QVERIFY(!d.button("callDriverBtn")->isEnabled());
    QVERIFY(d.button("SendGPSBtn")->isEnabled());
}

// The event goes back to the active list with its driver; opened again, the driver is held
// and his log so far is shown.
void TestDriversPage::reopenedEventFindsItsDriver() {
    TestTexts texts(Texts);
    DriverDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.OpenDrivers(id));
    QVERIFY(d.Acquire("111"));
    // Both rows must be in before the texts are copied, since the copy is compared with the
    // history after reopening.
    QTRY_COMPARE(d.history()->rowCount(), 2);
    const QStringList before = d.Actions();
    // Closes the event without a release, so the driver stays on it at the server.
    QCOMPARE(d.road->RepeatBtnClick(), TCloseResult::Closed);
    // RowOfId is negative while the event is not in the active list, so that is tested before the
    // row's status is read.
    const auto repeated = [&] {
        const int row = d.dm->ActiveEvents->RowOfId(id);
        return row >= 0 && d.dm->ActiveEvents->Value(row, "status_").toInt() == 1;
    };
    QVERIFY(QTest::qWaitFor(repeated, 3000));
    // OpenFrom takes no event id, so the wanted event has to be made the current row first.
    d.dm->ActiveEvents->SetCurrentRow(d.dm->ActiveEvents->RowOfId(id));
    // Compared with the count at the end: an equal number shows that the driver was recognised as
    // held and not requested a second time.
    const int acquires = int(d.server->received().filter("AcquireDriver_").size());
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromActive, true), TOpenResult::Opened);
    QTRY_COMPARE(d.stationData->AcquiredDriver(), QString("111"));
    QTRY_COMPARE(d.Actions(), before);
    QVERIFY(d.button("ReleaseDriverBtn")->isEnabled());
    QCOMPARE(d.server->received().filter("AcquireDriver_").size(), acquires);
}

void TestDriversPage::popupItems() {
    TestTexts texts(Texts);
    AgentFile agent("12");
    DriverDesk d;
    QVERIFY(d.start(fixture));
    // The folder's agent.ini supplies the 12 that appears in the call command at the end.
    d.module->AgentDir = agent.dir.path();
    const QString id = d.Prepare();
    QVERIFY(d.OpenDrivers(id));
    QVERIFY(d.Acquire("111"));
    auto item = [&](const char* name) { return W<QAction>(d.card(), name); };
    // Coordinates and the description only for the open event's driver.
    d.Click("222");
    // The second driver is selected while the first one holds the event, so the items that concern
    // the open event are disabled.
    QVERIFY(!item("setObjectCoordsMmi")->isEnabled());
    QVERIFY(!item("SendObjectDescriptionPmi")->isEnabled());
    // Releasing stays possible to choose for a driver who is not held, but it only tells the
    // operator so.
    item("ReleaseDriverMmi")->trigger();
    QCOMPARE(d.messages.last(), QString("Not acquired"));
    d.Click("111");
    QVERIFY(item("setObjectCoordsMmi")->isEnabled());
    // Copies the selected driver's position to the object; the 54.69 waited for below is Crew A's
    // latitude from Fleet().
    item("setObjectCoordsMmi")->trigger();
    QTRY_COMPARE(StationFixture::scalar(d.db, "SELECT latitude FROM objects WHERE Id = :o",
                                        {{"o", d.objectId}})
                     .toDouble(),
                 54.69);
    // The driver's new name, through the input box.
    WhenModal<TInputBoxFrm>([](TInputBoxFrm* box) {
        box->findChild<QLineEdit*>()->setText("Crew \"Alpha\"_1");
        box->accept();
    });
    // The input box is modal, so its handler has to be in place before this call.
    item("ChangeNamePmi")->trigger();
    // A name follows the same rule as a message: quotes become single, the underscore stays.
    QTRY_COMPARE(d.server->drivers().drivers().first().name, QString("Crew 'Alpha'_1"));
    // The new name is 14 characters long; cutting there leaves out the state shown in brackets
    // after it.
    QTRY_COMPARE(d.Line("111")->text().left(14), QString("Crew 'Alpha'_1"));
    // The object's description goes to the driver as a plain message.
    d.db.exec("UPDATE objects SET NotesText = 'Dog in the yard' WHERE Id = :o",
              {{"o", d.objectId}});
    // Selects the driver again, because the renamed list may have been drawn anew. The description
    // changed while the card was already open, so the message shows that the new text is used.
    d.Click("111");
    item("SendObjectDescriptionPmi")->trigger();
    QTRY_COMPARE(d.server->drivers().messages().size(), 1);
    QCOMPARE(d.server->drivers().messages().first().text, QString("Dog in the yard"));
    // No answer was ticked, so the driver is not asked to reply.
    QCOMPARE(d.server->drivers().messages().first().mode, 0);
    // The call goes through the operator's telephone agent.
    d.button("callDriverBtn")->setEnabled(true);
    // click() does nothing on a disabled button, which is why it is enabled first.
    d.button("callDriverBtn")->click();
    QTRY_COMPARE(d.server->drivers().calls(), QStringList{"CallDriver_12_" + id + "_1"});
}

void TestDriversPage::screenshot() {
    // ORVEX_DRIVERS_SCREENSHOT names a folder for a picture of the Drivers page.
    const QString folder = qEnvironmentVariable("ORVEX_DRIVERS_SCREENSHOT");
    if (folder.isEmpty())
        QSKIP("no screenshot asked for");
    ProgramLanguage language;
    // The picture shows the program's own English texts, not the short table the other tests use.
    QVERIFY(language.LoadEnglish());
    DriverDesk d;
    QList<SimulatedDriver> fleet = monitoring_server::DriverFleet::demoDrivers();
    fleet[2].eventId = 999999;
    QVERIFY(d.start(fixture, fleet));
    d.db.exec("INSERT INTO TelvanoCustomResponses (response) VALUES ('On my way')");
    d.db.exec("INSERT INTO TelvanoCustomResponses (response) VALUES ('Need help')");
    d.window->resize(1280, 960);
    const QString id = d.Prepare("Burglary, back door");
    QVERIFY(d.Open(id));
    TEventCardFra* card = d.card();
    card->setMinimumWidth(640);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "DriversSht"));
    // The demonstration fleet has four drivers, so OpenDrivers, which waits for three, cannot be
    // used here.
    QVERIFY(QTest::qWaitFor([&] { return d.list()->count() == 4; }, 3000));
    QVERIFY(d.Acquire(fleet[0].id));
    auto* message = W<QLineEdit>(card, "DriverMessageMmo");
    message->setText("The owner waits at the gate");
    // Row 2 is the first answer from the table, "On my way".
    d.answers()->item(2)->setCheckState(Qt::Checked);
    d.button("SendBtn")->click();
    // Two rows come from the acquire and three from the message: sent, read and answered.
    QTRY_COMPARE(d.history()->rowCount(), 5);
    // Typed after the first message has gone, so that the picture shows the field filled in.
    message->setText("Call me when you arrive");
    d.history()->resizeColumnsToContents();
    QVERIFY(card->grab().save(QDir(folder).filePath("event-card-drivers.png")));
}

QTEST_MAIN(TestDriversPage)
#include "tst_DriversPage.moc"
