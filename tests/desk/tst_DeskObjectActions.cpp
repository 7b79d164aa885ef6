// The event's object from the desk, in the real main window with the stand-in server: the grids'
// "Go to object" and the card's Object button hand the objects tab the object they name (or
// nothing), and the card's O and E buttons send the right new events to the archive, keep the
// open one and tell the other clients, or change nothing when the operator says No.
#include "CardDeskFixture.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventNotes.h"
#include "Helpers.h"
#include "TestTexts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// Key and text pairs that TestTexts installs in the tests pressing the O and E buttons or hovering
// over them. The expected questions and hints are spelled out again in those tests, so a wording
// changed here has to change there too. The %s is where the object number or the event code goes.
const QList<QPair<QString, QString>> Texts{
    {"QuestionMoveAllFromObject", "Move every new event of %s?"},
    {"QuestionMoveAllThisEvent", "Move every new event %s?"},
    {"MoveFromObject", "New events of this object to the archive"},
    {"MoveThisEvent", "New events with this code to the archive"}};

// The objects tab as the window drives it: records the objects it is asked to show.
struct RecordingObjectsTab : IObjectsTab {
    QWidget Widget;
    QList<TDeskObject> Shown;
    QStringList Notes;

    QWidget* Frame() override { return &Widget; }
    // Prepared and FilterInitialized both answer true, so the window finds a tab that is ready and
    // the empty set-up methods have nothing to make good.
    bool Prepared() const override { return true; }
    void PrepareForUse() override {}
    bool FilterInitialized() const override { return true; }
    void InitFilterFrame() override {}
    void ApplyLayout() override {}
    int CustomObjectRelationId() const override { return 0; }
    void SelectFirstObject() override {}
    void SetEditSuppressed(bool) override {}
    void EnableList(bool) override {}
    bool OfferWheel(QWheelEvent*) override { return false; }
    void BlockEdit() override {}
    // Both lists grow together, so the note at an index belongs to the object at the same index. A
    // test that checks Shown.size() may then read Notes.first() without checking its size as well.
    void ShowDeskObject(const TDeskObject& object, const QString& note) override {
        Shown << object;
        Notes << note;
    }
    void RefreshDataLists() override {}
};

// Adds to the card desk a recording objects tab, a scripted operator and helpers that write and
// read the events table directly, past the window. Rows written that way reach the grid only with
// a refresh of the new list, which OpenEvent does itself and the other paths have to ask for.
struct ObjectsDesk : CardDesk {
    RecordingObjectsTab tab;
    // Read at the moment a question is shown, not when the desk starts, so a test may still set it
    // after start(), as the No test does.
    int answer = mrYes;
    QStringList questions;

    // The base start comes first because the session, the boxes and the window used below are set
    // up there. False means the desk is unusable, so callers wrap the call in QVERIFY.
    bool start(StationFixture& fixture) {
        if (!CardDesk::start(fixture))
            return false;
        // The bit is OR-ed into the rights the base start gave, so the desk keeps those and gains
        // the objects window.
        session.SetPermissions(session.Permissions() | (1u << pcSeeObjectsWindow));
        // Every box is recorded, but only a Yes/No box gets the scripted answer; others get mrOk.
        // A test comparing the whole list therefore also notices an unexpected message. The lambda
        // holds this, so the desk has to stay where it was built.
        boxes.Answer = [this](const TShownMessage& m) {
            questions << m.Text;
            return m.Buttons == (mbYes | mbNo) ? answer : int(mrOk);
        };
        window->ObjectsTab.Connect(&tab);
        window->PlaceObjectsTab(&tab.Widget);
        return true;
    }
    QWidget* objectsPage() const {
        return window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
    }
    // The column name is pasted into the statement, since SQL parameters can stand for values
    // only; pass nothing but literal column names. The id is bound as a parameter.
    QVariant Column(const QString& id, const char* column) {
        return StationFixture::scalar(
            db, QStringLiteral("SELECT %1 FROM events WHERE id = :id").arg(QLatin1String(column)),
            {{"id", id}});
    }
    // A new event like `id`, with the columns of `changes` set; its id.
    QString Copy(const QString& id, const QVariantMap& changes = {}) {
        // The row is copied inside the database, except that status, selectable and lockedby
        // become 0 and the time is the server's now. The source row has to exist: otherwise
        // nothing is inserted and the id read next belongs to some other event.
        db.exec(QStringLiteral(
                    "INSERT INTO events (receivernr, linenr, objectnr, groupnr, clasificator, "
                    "eventcode, zonenumber, status, receivedtime, priority, selectable, lockedby, "
                    "eventname, ObjectName, objectdbid, relationid, playsound, repeated, Reminder, "
                    "Remind) SELECT receivernr, linenr, objectnr, groupnr, clasificator, "
                    "eventcode, zonenumber, 0, GETDATE(), priority, 0, 0, eventname, ObjectName, "
                    "objectdbid, relationid, playsound, repeated, Reminder, Remind FROM events "
                    "WHERE id = :id"),
                {{"id", id}});
        // The highest id is taken for the copy's, which holds as long as ids rise and nothing else
        // inserts between the two statements.
        const QString copy =
            StationFixture::scalar(db, QStringLiteral("SELECT MAX(id) FROM events")).toString();
        // One UPDATE for each changed column, after the insert, so a change wins over the copied
        // value. A change may also replace one of the fixed values, such as status. An empty
        // QVariant stands for no value, as the event with an unknown object uses it.
        for (auto c = changes.begin(); c != changes.end(); ++c)
            db.exec(QStringLiteral("UPDATE events SET %1 = :v WHERE id = :id").arg(c.key()),
                    {{"v", c.value()}, {"id", copy}});
        return copy;
    }
    // Where the event is: 0..3 in the current database, 2 archived ("archived"), -1 gone.
    QString Place(const QString& id) {
        // The current table is asked first, so an event found in both databases counts as current.
        // The result is a word with the status: "status 0" for a new event, "archived 2" for one
        // moved to the archive, "gone" when neither has the row.
        const QVariant current = Column(id, "status");
        if (current.isValid() && !current.isNull())
            return QStringLiteral("status %1").arg(current.toInt());
        const QVariant archived = StationFixture::scalar(
            db, QStringLiteral("SELECT status FROM nedu_archive.dbo.events WHERE id = :id"),
            {{"id", id}});
        return archived.isValid() && !archived.isNull()
                   ? QStringLiteral("archived %1").arg(archived.toInt())
                   : QStringLiteral("gone");
    }
    // Opens the event from the new list; true once the server has the opening's refreshes,
    // so that what the card sends later follows them.
    bool OpenEvent(const QString& id) {
        // Events the test has just inserted or changed by SQL are not in the grid until this
        // refresh, and Select needs them there.
        dm->RefreshNewEvents(false);
        const auto refreshes = [this] { return server->received().count("Refresh1"); };
        // Counted before the opening, so a Refresh1 left from an earlier step does not pass for
        // this one. With 2 received before, the wait ends at the third.
        const qsizetype before = refreshes();
        // The chain stops at the first failure, so nothing is opened unless the row was selected,
        // and the three-second wait runs only for an event that really opened.
        return Select(id) && road->OpenFrom(TEventOpener::FromNew, true) == TOpenResult::Opened &&
               road->CurrentEventId() == id &&
               QTest::qWaitFor([&] { return refreshes() > before; }, 3000);
    }
    // An object row other than `id`.
    qint64 OtherObject(qint64 id) {
        // Takes the lowest matching id, so the choice is repeatable. Objects with a MainSubId are
        // left out, which gives a main object and not a subgroup of the one passed in. With no
        // such row the result is 0.
        return StationFixture::scalar(db,
                                      QStringLiteral("SELECT MIN(Id) FROM objects WHERE Id "
                                                     "<> :id AND MainSubId IS NULL"),
                                      {{"id", id}})
            .toLongLong();
    }
};

} // namespace

// The station fixture is created once and shared, while each test builds its own ObjectsDesk on
// it. The tests insert their own events and compare by id, or by counts taken just before the
// click.
class TestDeskObjectActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void goToObjectFromTheGrids_data();
    void goToObjectFromTheGrids();
    void objectButtonShowsTheOpenEventsObject();
    void moveObjectsArchivesTheObjectsNewEvents_data();
    void moveObjectsArchivesTheObjectsNewEvents();
    void moveEventsArchivesTheCodesNewEvents();
    void noAnswerChangesNothing_data();
    void noAnswerChangesNothing();
    void hoverShowsWhatTheButtonDoes_data();
    void hoverShowsWhatTheButtonDoes();

private:
    StationFixture fixture;
};

// "main" has no branch of its own in the test: the alarm is used as it comes. The other three
// names each change the event or its object first.
void TestDeskObjectActions::goToObjectFromTheGrids_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("shown");
    QTest::newRow("object") << "main" << true;
    QTest::newRow("subgroup of an object") << "subgroup" << true;
    QTest::newRow("no object") << "none" << false;
    QTest::newRow("object deleted meanwhile") << "deleted" << false;
}

void TestDeskObjectActions::goToObjectFromTheGrids() {
    QFETCH(QString, event);
    QFETCH(bool, shown);
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    QString id = d.Alarm();
    QVERIFY(!id.isEmpty());
    if (event == QLatin1String("subgroup")) {
        // The object has to have a main object other than itself, or the later check that
        // MainSubId differs from Id would prove nothing.
        const sql::ResultSet sub = d.db.queryFirst(QStringLiteral(
            "SELECT TOP 1 Id FROM objects WHERE MainSubId IS NOT NULL AND MainSubId <> Id"));
        QVERIFY(sub.rowCount() == 1);
        // Group 3 is written to the event so that the check of Subgroup has a known value to find.
        d.db.exec(QStringLiteral("UPDATE events SET objectdbid = :o, groupnr = 3 WHERE id = :id"),
                  {{"o", sub.value(0, 0)}, {"id", id}});
    } else if (event == QLatin1String("none")) {
        id = QString::number(InsertEvent(d.db, 0, 0, 9301));
    }
    d.dm->RefreshNewEvents(false);
    QVERIFY(d.Select(id));
    // Read before the deletion below. An event without an object gives 0 here, and that value is
    // used no further.
    const qint64 objectId = d.Column(id, "objectdbid").toLongLong();
    // Deleted only after the refresh and the selection, so the grid still offers an event whose
    // object has gone, as when another client removes it in the meantime.
    if (event == QLatin1String("deleted"))
        d.db.exec(QStringLiteral("DELETE FROM objects WHERE Id = :o"), {{"o", objectId}});

    // The signal stands in for a right click and lets the window prepare its menu. The menu is
    // then hidden and the action triggered directly, so no mouse is needed.
    emit d.window->NewEventsDbg->customContextMenuRequested(QPoint(5, 5));
    d.window->eventMenuPop->hide();
    // The entry is enabled in all four cases, so an event without a usable object is dealt with
    // after the click and not by greying the entry.
    QVERIFY(d.window->gotoObjectPmi->isEnabled());
    d.window->gotoObjectPmi->trigger();

    if (!shown) {
        QVERIFY(d.tab.Shown.isEmpty());
        QCOMPARE(d.window->MainPGC->currentWidget(), d.window->EventsTBS);
        return;
    }
    QCOMPARE(d.window->MainPGC->currentWidget(), d.objectsPage());
    QCOMPARE(d.tab.Shown.size(), 1);
    // The expected values come straight from the object's row. ISNULL gives the main object: a row
    // with Id 12 and no MainSubId yields 12, one with MainSubId 5 yields 5.
    const sql::ResultSet row = d.db.queryFirst(
        QStringLiteral("SELECT ISNULL(MainSubId, Id), relationid, receivernr, linenr, objectid "
                       "FROM objects WHERE Id = :o"),
        {{"o", objectId}});
    const TDeskObject& object = d.tab.Shown.first();
    QCOMPARE(object.Id, int(objectId));
    QCOMPARE(object.MainSubId, row.value(0, 0).toInt());
    if (event == QLatin1String("subgroup"))
        QVERIFY(object.MainSubId != object.Id);
    QCOMPARE(object.RelationId, row.value(0, 1).toInt());
    // The subgroup is the event's own groupnr, unlike the other values, which are the object's. In
    // the subgroup case it is the 3 written above.
    QCOMPARE(object.Subgroup, d.Column(id, "groupnr").toInt());
    QCOMPARE(object.NumberText,
             ObjectNumberTextNoSubgroup(row.value(0, 2).toString(), row.value(0, 3).toString(),
                                        row.value(0, 4).toLongLong(), QStringLiteral("-")));
    // The note names the way the object was reached, which tells this path from the card's Object
    // button.
    QCOMPARE(d.tab.Notes.first(),
             QStringLiteral(
                 "Custom object will be opened by clicking context menu at the event grids."));
}

void TestDeskObjectActions::objectButtonShowsTheOpenEventsObject() {
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Alarm();
    QVERIFY(d.OpenEvent(id));
    auto* button = W<QPushButton>(d.card(), "ObjectBtn");
    QVERIFY(button->isVisible());
    button->click();

    QCOMPARE(d.window->MainPGC->currentWidget(), d.objectsPage());
    QCOMPARE(d.tab.Shown.size(), 1);
    const TDeskObject& object = d.tab.Shown.first();
    const qint64 objectId = d.Column(id, "objectdbid").toLongLong();
    QCOMPARE(object.Id, int(objectId));
    QCOMPARE(object.MainSubId,
             StationFixture::scalar(
                 d.db, QStringLiteral("SELECT ISNULL(MainSubId, Id) FROM objects WHERE Id = :o"),
                 {{"o", objectId}})
                 .toInt());
    // Here the relation is compared with the event's row, while the grid test compares it with the
    // object's.
    QCOMPARE(object.RelationId, d.Column(id, "relationid").toInt());
    QCOMPARE(object.Subgroup, d.Column(id, "groupnr").toInt());
    // The card's number without the subgroup, as the card shows it.
    QCOMPARE(object.NumberText, d.card()->Shown().Field("objectnr_no_sub_"));
    // The spaced separator shows that a real number was built; two empty texts would also have
    // passed the comparison above.
    QVERIFY(object.NumberText.contains(QStringLiteral(" - ")));
    QCOMPARE(d.tab.Notes.first(),
             QStringLiteral(
                 "Custom object will be opened by clicking Object button at the event card."));
    // The event stays open on the card.
    QCOMPARE(d.road->CurrentEventId(), id);
}

void TestDeskObjectActions::moveObjectsArchivesTheObjectsNewEvents_data() {
    QTest::addColumn<bool>("withObject");
    QTest::newRow("event with object") << true;
    QTest::newRow("event without object: by its number") << false;
}

void TestDeskObjectActions::moveObjectsArchivesTheObjectsNewEvents() {
    QFETCH(bool, withObject);
    // Declared before the desk, so the texts are still installed while the desk is being
    // destroyed.
    TestTexts texts(Texts);
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    QString open;
    QStringList moving, staying;
    if (withObject) {
        open = d.Alarm();
        const qint64 object = d.Column(open, "objectdbid").toLongLong();
        // The second copy is in group 5: the button takes the events of the whole object, whatever
        // their subgroup.
        moving << d.Copy(open) << d.Copy(open, {{"groupnr", 5}});
        // Another object's event, and an unknown one that happens to carry the same number.
        staying << d.Copy(open, {{"objectdbid", d.OtherObject(object)}, {"objectnr", 4711}})
                << d.Copy(open, {{"objectdbid", QVariant()}});
    } else {
        open = QString::number(InsertEvent(d.db, 0, 0, 9301, 2));
        // Without an object the event is matched by its number. The events to move share 0, 0,
        // 9301 and 2 with the open one and may differ in code; those to stay differ in just one
        // figure, 3 for 2 or 9302 for 9301.
        moving << QString::number(InsertEvent(d.db, 0, 0, 9301, 2))
               << QString::number(InsertEvent(d.db, 0, 0, 9301, 2, QStringLiteral("131")));
        staying << QString::number(InsertEvent(d.db, 0, 0, 9301, 3))
                << QString::number(InsertEvent(d.db, 0, 0, 9302, 2));
    }
    QVERIFY(d.OpenEvent(open));
    // Taken after the opening's refreshes have arrived, so what follows this position was caused
    // by the click. The check that no Refresh1 was sent depends on it.
    const int from = d.server->received().size();

    W<QPushButton>(d.card(), "MoveObjectsBtn")->click();

    QCOMPARE(d.questions, QStringList{FormatText(QStringLiteral("Move every new event of %s?"),
                                                 {d.card()->Shown().Field("objectnr")})});
    for (const QString& id : moving)
        QCOMPARE(d.Place(id), QStringLiteral("archived 2"));
    for (const QString& id : staying)
        QCOMPARE(d.Place(id), QStringLiteral("status 0"));
    // The open event is taken: it stays, on the card.
    QCOMPARE(d.Place(open), QStringLiteral("status 3"));
    QCOMPARE(d.road->CurrentEventId(), open);
    // Refresh2 is the last of the two lines, so once it is there Refresh0 has to be there as well,
    // and the list can be read without more waiting.
    QTRY_VERIFY_WITH_TIMEOUT(d.Sent(from).contains(QStringLiteral("Refresh2")), 3000);
    const QStringList sent = d.Sent(from);
    // Checked before the order, because a missing line has index -1, which would count as coming
    // before Refresh2.
    QVERIFY(sent.indexOf(QStringLiteral("Refresh0")) >= 0);
    QVERIFY(sent.indexOf(QStringLiteral("Refresh0")) < sent.indexOf(QStringLiteral("Refresh2")));
    QVERIFY(!sent.contains(QStringLiteral("Refresh1")));
}

void TestDeskObjectActions::moveEventsArchivesTheCodesNewEvents() {
    TestTexts texts(Texts);
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    const QString open = d.Alarm();
    // Fixes all three parts of the code before the copies are made, so they inherit E 130 001 and
    // the question's text is known in advance.
    d.db.exec(QStringLiteral("UPDATE events SET clasificator = 'E', eventcode = '130', "
                             "zonenumber = '001' WHERE id = :id"),
              {{"id", open}});
    const qint64 object = d.Column(open, "objectdbid").toLongLong();
    const qint64 other = d.OtherObject(object);
    // The code alone decides: a copy, an event of another object and one without an object all go.
    // The last relies on InsertEvent giving the same code when none is passed.
    const QStringList moving{d.Copy(open),
                             d.Copy(open, {{"objectdbid", other}, {"objectnr", 4711}}),
                             QString::number(InsertEvent(d.db, 0, 0, 9301))};
    // The first three differ from the open event in exactly one part of the code, so a match that
    // ignored that part would move one of them. The fourth has zone 010, another arrangement of
    // the same digits.
    const QStringList staying{
        d.Copy(open, {{"zonenumber", QStringLiteral("002")}}),
        d.Copy(open, {{"eventcode", QStringLiteral("131")}}),
        d.Copy(open, {{"clasificator", QStringLiteral("R")}}),
        d.Copy(open, {{"objectdbid", other}, {"zonenumber", QStringLiteral("010")}})};
    QVERIFY(d.OpenEvent(open));
    const int from = d.server->received().size();

    W<QPushButton>(d.card(), "MoveEventsBtn")->click();

    QCOMPARE(d.questions, QStringList{QStringLiteral("Move every new event E 130 001?")});
    for (const QString& id : moving)
        QCOMPARE(d.Place(id), QStringLiteral("archived 2"));
    for (const QString& id : staying)
        QCOMPARE(d.Place(id), QStringLiteral("status 0"));
    QCOMPARE(d.Place(open), QStringLiteral("status 3"));
    QTRY_VERIFY_WITH_TIMEOUT(d.Sent(from).contains(QStringLiteral("Refresh2")), 3000);
    QVERIFY(d.Sent(from).contains(QStringLiteral("Refresh0")));
}

void TestDeskObjectActions::noAnswerChangesNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("O") << "MoveObjectsBtn";
    QTest::newRow("E") << "MoveEventsBtn";
}

void TestDeskObjectActions::noAnswerChangesNothing() {
    QFETCH(QString, button);
    TestTexts texts(Texts);
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    const QString open = d.Alarm();
    // A copy with the same object and the same code, which either button would archive after a
    // Yes.
    const QString sibling = d.Copy(open);
    d.dm->RefreshNewEvents(false);
    QVERIFY(d.Open(open));
    const int events = Count(d.db, QStringLiteral("SELECT COUNT(*) FROM events"));
    const int archived =
        Count(d.db, QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events"));
    const int from = d.server->received().size();
    d.answer = mrNo;

    W<QPushButton>(d.card(), button.toLatin1().constData())->click();

    // The question did appear, so nothing changed because of the No and not because the button did
    // nothing.
    QCOMPARE(d.questions.size(), 1);
    QCOMPARE(d.Place(sibling), QStringLiteral("status 0"));
    QCOMPARE(Count(d.db, QStringLiteral("SELECT COUNT(*) FROM events")), events);
    QCOMPARE(Count(d.db, QStringLiteral("SELECT COUNT(*) FROM nedu_archive.dbo.events")), archived);
    // A later line proves that nothing was sent before it.
    d.module->SendCommand(QStringLiteral("Marker"));
    QVERIFY(QTest::qWaitFor([&] { return d.Sent(from).contains(QStringLiteral("Marker")); }, 3000));
    QCOMPARE(d.Sent(from), QStringList{QStringLiteral("Marker")});
}

void TestDeskObjectActions::hoverShowsWhatTheButtonDoes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("O") << "MoveObjectsBtn"
                       << "New events of this object to the archive";
    QTest::newRow("E") << "MoveEventsBtn"
                       << "New events with this code to the archive";
}

void TestDeskObjectActions::hoverShowsWhatTheButtonDoes() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    TestTexts texts(Texts);
    ObjectsDesk d;
    QVERIFY(d.start(fixture));
    auto* b = W<QPushButton>(d.card(), button.toLatin1().constData());
    // The hint is set when the mouse enters, not when the card is built, so it has to be empty up
    // to then.
    QVERIFY(b->toolTip().isEmpty());
    // A made-up enter event sent straight to the button; sendEvent returns after it has been
    // handled, so the hint can be read at once without moving the real pointer.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    QCOMPARE(b->toolTip(), hint);
}

QTEST_MAIN(TestDeskObjectActions)
#include "tst_DeskObjectActions.moc"
