// The three openers against a real station: rights, link, forward notices, the lock, the
// server's answer, the take decided by the database, and the card that follows.
#include "EventOpener.h"
#include "RoadFixture.h"

#include <QtTest>

namespace {

// What the main window, the session, the server link and the lists would do, recorded.
struct FakeWindow : IEventDesk,
                    IDeskSession,
                    IEventServerLink,
                    IEventWarnings,
                    IEventLists,
                    IForwardNotices,
                    IEventRequester {
    // The defaults describe an opening that succeeds; a test changes only the one condition it is
    // about.
    bool mayOpen = true;
    int userType = 0;
    bool link = true;
    QString shown;
    bool single = false;
    QStringList notices;
    // CanRead compares with "Yes" alone, so a refusal and a missing answer both reach the opener
    // as false.
    QString canRead = "Yes"; // "Yes", "No", "" (no answer)
    // When false, an active event that is already on the card refuses to close.
    bool repeatEnabled = true;
    bool cardFails = false; // the card cannot be read (the database went away meanwhile)
    TFormState state = TFormState::Empty;
    // Runs inside CanRead, before the answer is returned, so a test can change things while the
    // opener is waiting.
    std::function<void()> duringWait;
    // One list for every recorded call, which lets the tests check the order across interfaces and
    // the last thing that happened.
    QStringList calls;

    // The same object stands in for five services. The desk is passed to the opener separately,
    // and the requester is connected through Requests.
    TEventRoadServices services() { return {this, this, this, this, this}; }

    // ---- the desk ----
    TFormState FormState() const override { return state; }
    void SetFormState(TFormState s) override { state = s; }
    QString ShownEventId() const override { return shown; }
    // A refusal leaves the state as it is and records nothing, so the call before it stays the
    // last one in the list.
    bool CloseOpenEvent() override {
        if (state == TFormState::ActiveEvent && !repeatEnabled)
            return false;
        calls << "close";
        state = TFormState::Empty;
        return true;
    }
    bool ShowEvent(const QString& id, const QString& prefix) override {
        // Recorded before the failure check, so a failed attempt also shows up in calls. The shown
        // id changes only on success.
        calls << "card " + id + " " + prefix;
        if (cardFails)
            return false;
        shown = id;
        return true;
    }
    void StartLateTest(const QString& id) override { calls << "late test " + id; }
    bool ObjectCardEditing() const override { return false; }
    void OpenNewEvent(const TEventRow&) override {}

    // ---- the session ----
    bool MayOpenEvents() const override { return mayOpen; }
    int UserType() const override { return userType; }
    QString UserId() const override { return QStringLiteral("1"); }
    bool LockSingleEvent() const override { return single; }
    bool AutoOpenEnabled() const override { return false; }
    int AutoOpenIdleSeconds() const override { return 0; }

    // ---- the server link ----
    bool Connected() const override { return link; }
    bool CanRead(const QString& id) override {
        calls << "CanRead_" + id;
        if (duringWait)
            duringWait();
        return canRead == "Yes";
    }
    // Accepts the line without recording it. The Refresh lines that the tests look for are found
    // in the desk's Sent list.
    bool Send(const QString&) override { return true; }
    void SendConfirmed(const QString&) override {}
    QDateTime ServerNow() const override { return QDateTime::currentDateTime(); }

    // ---- messages, lists, notices, requests ----
    void Warn(const QString& key, const QString& arg) override { calls << key + ":" + arg; }
    void Log(const QString& line) override { calls << "log " + line; }
    sql::Connection* MainConnection() override { return nullptr; }
    bool DatabaseOpen() override { return true; }
    std::vector<TEventRow> NewRows() const override { return {}; }
    void SelectNewRow(int) override {}
    void RefreshOpenLists() override { calls << "refresh lists"; }
    void StopSound() override { calls << "stop sound"; }
    void ArmSound(const QString&) override { calls << "arm sound"; }
    // An exact match, so a notice is found only if the opener asks with the object number in the
    // same form, without its subgroup.
    bool Contains(const QString& key) const override { return notices.contains(key); }
    void RequestPath(const TEventRow& row) override { calls << "request " + row.Id; }
};

} // namespace

// A FakeWindow plays everything around the opener, while the taking of an event runs against a
// real desk database. The tests therefore check two sides: the calls made to the window, and the
// status and holder stored in the events table.
class TestEventOpener : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void openNew_data();
    void openNew();
    void approvedRowIsTaken();
    void openActiveAndArchive_data();
    void openActiveAndArchive();
    void objectNumber();
    void cardThatCannotBeReadGivesTheEventBack_data();
    void cardThatCannotBeReadGivesTheEventBack();

private:
    StationFixture fixture;
};

void TestEventOpener::openNew_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("result");
    // Read back from the table, not from the list row: 0 means the event was left untouched, 3
    // that somebody holds it.
    QTest::addColumn<int>("status"); // of the event afterwards
    // The last recorded call, with @ for the event id. An empty text means that no call was made
    // at all.
    QTest::addColumn<QString>("lastCall");
    // The sound is stopped last, after the event is taken and its card shown.
    QTest::newRow("taken and shown") << "" << int(TOpenResult::Opened) << 3 << "stop sound";
    QTest::newRow("no right") << "noright" << int(TOpenResult::Ignored) << 0
                              << "log Tried to open event (NEW) without activated user right.";
    QTest::newRow("technician") << "technician" << int(TOpenResult::Ignored) << 0
                                << "log Technician tried to open the event (NEW).";
    // From the new list a missing link is reported by the result alone, whereas the active list
    // and the archive also give a warning.
    QTest::newRow("no link") << "nolink" << int(TOpenResult::NoLink) << 0 << "";
    // CanRead is the last call, so the operator gets no message and the event is not taken.
    QTest::newRow("CanReadNo") << "no" << int(TOpenResult::Refused) << 0 << "CanRead_@";
    QTest::newRow("no answer") << "silent" << int(TOpenResult::Refused) << 0 << "CanRead_@";
    // The row's number is "1 - 1 - 2329 - 0"; it is looked up and reported without the last part.
    QTest::newRow("forward notice")
        << "notice" << int(TOpenResult::Forwarding) << 0 << "ObjectIsBeingForwarded:1 - 1 - 2329";
    QTest::newRow("marked locked: request path")
        << "locked" << int(TOpenResult::Requested) << 0 << "request @";
    // The server has already agreed here, but the open card will not close. The new event must not
    // be taken in that case, so its status stays 0.
    QTest::newRow("reminder blocks the open card")
        << "reminder" << int(TOpenResult::Ignored) << 0 << "CanRead_@";
    // The list row is out of date and the database decides. The status 3 belongs to the other
    // holder, and the lists are refreshed to show it.
    QTest::newRow("held meanwhile by another")
        << "stolen" << int(TOpenResult::NotTaken) << 3 << "refresh lists";
    // The dialog follows later; the alarm is handled as for any opened event.
    QTest::newRow("late test") << "late" << int(TOpenResult::LateTest) << 3 << "stop sound";
}

void TestEventOpener::openNew() {
    QFETCH(QString, setup);
    QFETCH(int, result);
    QFETCH(int, status);
    QFETCH(QString, lastCall);
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db);
    // Filled by hand and not read from the table, so in the "stolen" case it knows nothing of the
    // change made in the database.
    TEventRow row;
    row.Id = QString::number(id);
    row.ObjectNr = "1 - 1 - 2329 - 0";
    // Needed for the expected "stop sound"; without it the opener leaves the sound alone.
    row.PlaySound = true;
    FakeWindow window;
    if (setup == "noright")
        window.mayOpen = false;
    else if (setup == "technician")
        window.userType = 1;
    else if (setup == "nolink")
        window.link = false;
    else if (setup == "no")
        window.canRead = "No";
    else if (setup == "silent")
        window.canRead = "";
    else if (setup == "notice")
        window.notices << "1 - 1 - 2329";
    else if (setup == "locked")
        row.Locked = true;
    else if (setup == "late")
        row.EventSource = 6;
    else if (setup == "reminder") {
        // All three belong together: an active event is on the card, its id is known, and
        // CloseOpenEvent will refuse.
        window.state = TFormState::ActiveEvent;
        window.repeatEnabled = false;
        window.shown = "1";
    } else if (setup == "stolen")
        desk.Db.exec("UPDATE events SET status = 3, lockedby = 1 WHERE id = :id", {{"id", id}});
    TEventOpener opener(&desk.Changer, &window, window.services());
    // Must come before Open, otherwise the request for a locked event would not reach the window.
    opener.Requests.Connect(&window);
    QCOMPARE(int(opener.Open(TEventOpener::FromNew, row, true)), result);
    // A late test keeps the opening busy until its dialog has closed.
    QCOMPARE(opener.OpeningEvent, result == int(TOpenResult::LateTest));
    if (result == int(TOpenResult::LateTest)) {
        QVERIFY(window.calls.contains("late test " + row.Id));
        QVERIFY(!window.calls.filter("card ").size());
        // The repeated attempt must also add no call, because the check of the last call comes
        // after it.
        QCOMPARE(opener.Open(TEventOpener::FromNew, row, false), TOpenResult::Ignored);
    }
    // value() gives an empty string for index -1, which covers the case where nothing was called.
    QCOMPARE(window.calls.value(window.calls.size() - 1), lastCall.replace("@", row.Id));
    // The helper returns the first column of the first row, so here it delivers the status and not
    // a number of rows.
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), status);
    if (result == int(TOpenResult::Opened)) {
        QVERIFY(window.calls.contains("card " + row.Id + " nedu.dbo."));
        QCOMPARE(window.state, TFormState::ActiveEvent);
        // Taking an event refreshes the first two lists only; the window's own Send records
        // nothing.
        QCOMPARE(desk.Sent, QStringList({"Refresh0", "Refresh1"}));
    } else if (setup != "reminder") {
        // The "reminder" case is left out above because its window starts with an active event and
        // keeps it.
        QVERIFY(window.state != TFormState::ActiveEvent || result == int(TOpenResult::LateTest));
        QVERIFY(!window.calls.filter("card ").size());
    }
    // A second open of the shown event does nothing.
    if (result == int(TOpenResult::Opened))
        QCOMPARE(opener.Open(TEventOpener::FromNew, row, false), TOpenResult::Ignored);
}

void TestEventOpener::cardThatCannotBeReadGivesTheEventBack_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // The event does not return to status 0: once taken from the new list it goes back as 1, to
    // the active list.
    QTest::newRow("new list") << int(TEventOpener::FromNew) << 0 << 1;
    QTest::newRow("active list") << int(TEventOpener::FromActive) << 1 << 1;
    // An event from the archive is not taken, so there is nothing to give back and its status does
    // not change.
    QTest::newRow("archive") << int(TEventOpener::FromArchive) << 0 << 0;
}

// Taken, but the card could not be filled: the event goes back to the active list as Repeat
// would leave it, and the desk is free for the next one.
void TestEventOpener::cardThatCannotBeReadGivesTheEventBack() {
    QFETCH(int, source);
    QFETCH(int, before);
    QFETCH(int, after);
    RoadDesk desk(fixture.copy());
    const qint64 id = InsertEvent(desk.Db, before);
    TEventRow row;
    row.Id = QString::number(id);
    // The row carries the same status as the table, as a freshly loaded list would.
    row.Status = before;
    row.ObjectNr = "1 - 1 - 2329 - 0";
    FakeWindow window;
    window.cardFails = true;
    TEventOpener opener(&desk.Changer, &window, window.services());
    opener.Requests.Connect(&window);
    // The take itself succeeds, and only the card fails, which sets this result apart from
    // NotTaken.
    QCOMPARE(opener.Open(TEventOpener::TSource(source), row, true), TOpenResult::CardFailed);
    QCOMPARE(window.state, TFormState::Empty);
    QVERIFY(!opener.OpeningEvent);
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", id}}), after);
    // The live lists change only when an event was taken and given back, so the archive case is
    // exempt.
    if (source != int(TEventOpener::FromArchive))
        QCOMPARE(window.calls.last(), QStringLiteral("refresh lists"));
    // The next opening is not held up.
    window.cardFails = false;
    // The row is passed unchanged. For the new list it still has the old status 0 while the table
    // now holds 1, and the opening must succeed all the same.
    QCOMPARE(opener.Open(TEventOpener::TSource(source), row, true), TOpenResult::Opened);
}

// A refresh during the server's answer moves the list: the approved event is still the one
// taken.
void TestEventOpener::approvedRowIsTaken() {
    RoadDesk desk(fixture.copy());
    const qint64 first = InsertEvent(desk.Db);
    // A second event that could be taken just as well, so a mix-up would show as a wrong status
    // and not as an error.
    const qint64 second = InsertEvent(desk.Db, 0, 0, 9002);
    TEventRow current;
    current.Id = QString::number(first);
    current.ObjectNr = "1 - 1 - 2329 - 0";
    FakeWindow window;
    // Swaps the id in the very row that was handed to Open, while Open is waiting in CanRead.
    // Reading the row again after the answer would take the second event.
    window.duringWait = [&] { current.Id = QString::number(second); };
    TEventOpener opener(&desk.Changer, &window, window.services());
    opener.Requests.Connect(&window);
    QCOMPARE(opener.Open(TEventOpener::FromNew, current, false), TOpenResult::Opened);
    // Both events are checked: the approved one is held with 3, and the other must still be new
    // with 0.
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", first}}), 3);
    QCOMPARE(Count(desk.Db, "SELECT status FROM events WHERE id = :id", {{"id", second}}), 0);
    QCOMPARE(window.shown, QString::number(first));
    QVERIFY(!window.calls.contains("stop sound")); // playsound_ was not "Yes"
}

void TestEventOpener::openActiveAndArchive_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("mayOpen");
    QTest::addColumn<int>("result");
    // The database prefix the card is read with; empty when no card may appear.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("setup");
    QTest::newRow("active: repeated event taken") << int(TEventOpener::FromActive) << 1 << true
                                                  << true << int(TOpenResult::Opened) << "nedu.dbo."
                                                  << "";
    // Status 3 in the list row is enough to ignore the opening, although link and right are both
    // there.
    QTest::newRow("active: taken event never reopened")
        << int(TEventOpener::FromActive) << 3 << true << true << int(TOpenResult::Ignored) << ""
        << "";
    QTest::newRow("active: no link")
        << int(TEventOpener::FromActive) << 1 << false << true << int(TOpenResult::NoLink) << ""
        << "";
    // Reading from the archive works without the right to open events, and the card comes from the
    // archive database.
    QTest::newRow("archive: no right needed")
        << int(TEventOpener::FromArchive) << 1 << true << false << int(TOpenResult::Opened)
        << "nedu_archive.dbo."
        << "";
    QTest::newRow("archive: link needed")
        << int(TEventOpener::FromArchive) << 1 << false << true << int(TOpenResult::NoLink) << ""
        << "";
    QTest::newRow("active: CanReadNo")
        << int(TEventOpener::FromActive) << 1 << true << true << int(TOpenResult::Refused) << ""
        << "no";
    // The list row still says 1, but the table has moved on to 3, so the take fails even though
    // the server agreed.
    QTest::newRow("active: held meanwhile by another")
        << int(TEventOpener::FromActive) << 1 << true << true << int(TOpenResult::NotTaken) << ""
        << "stolen";
}

void TestEventOpener::openActiveAndArchive() {
    QFETCH(int, source);
    QFETCH(int, status);
    QFETCH(bool, link);
    QFETCH(bool, mayOpen);
    QFETCH(int, result);
    QFETCH(QString, card);
    QFETCH(QString, setup);
    RoadDesk desk(fixture.copy());
    // The event starts with 2 in lockedby, a value that the check after a refusal can recognise.
    const qint64 id = InsertEvent(desk.Db, status, 2);
    TEventRow row;
    row.Id = QString::number(id);
    row.Status = status;
    FakeWindow window;
    window.link = link;
    window.mayOpen = mayOpen;
    if (setup == "no")
        window.canRead = "No";
    else if (setup == "stolen")
        desk.Db.exec("UPDATE events SET status = 3, lockedby = 1 WHERE id = :id", {{"id", id}});
    TEventOpener opener(&desk.Changer, &window, window.services());
    opener.Requests.Connect(&window);
    QCOMPARE(int(opener.Open(TEventOpener::TSource(source), row, true)), result);
    if (result == int(TOpenResult::Refused) || result == int(TOpenResult::NotTaken)) {
        // Nothing of this operator's is left on the row and no card is shown.
        QVERIFY(window.state != TFormState::ActiveEvent);
        // After a refusal the original 2 must remain. In the "stolen" case it is the 1 written by
        // the test, so the opener has overwritten neither.
        QCOMPARE(Count(desk.Db, "SELECT lockedby FROM events WHERE id = :id", {{"id", id}}),
                 setup == "stolen" ? 1 : 2);
    }
    // For id 5 from the active list the expected entry is "card 5 nedu.dbo.", so the database is
    // checked together with the id.
    QCOMPARE(window.calls.contains("card " + row.Id + " " + card), !card.isEmpty());
    if (!link)
        QVERIFY(window.calls.contains("ConnectToServerToContinue:"));
    if (source == TEventOpener::FromArchive) {
        // The archive needs a connection, but the server is not asked for permission to read.
        QVERIFY(!window.calls.contains("CanRead_" + row.Id));
        // An archived card has a state of its own, and a failed opening leaves the window empty.
        QCOMPARE(window.state,
                 result == int(TOpenResult::Opened) ? TFormState::ArchiveEvent : TFormState::Empty);
    }
}

void TestEventOpener::objectNumber() {
    // The fourth part is dropped, and "3F" shows that the parts are handled as text and not as
    // numbers.
    QCOMPARE(TEventOpener::ObjectNumberWithoutSubgroup("1 - 2 - 3F - 0"), QString("1 - 2 - 3F"));
    // With only three parts nothing is dropped, but the separators are brought to the spaced form
    // that the forward notices use.
    QCOMPARE(TEventOpener::ObjectNumberWithoutSubgroup("1-2-3"), QString("1 - 2 - 3"));
}

// Runs without a GUI application, since the window is only a recording object.
QTEST_GUILESS_MAIN(TestEventOpener)
#include "tst_EventOpener.moc"
