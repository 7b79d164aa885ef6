// The dialogs of forwarding between operators on a station copy: the user chooser and its
// eligibility, the queue of questions and their answers, the request dialog with its note
// frame, the window of notes from other operators and the event summary frame.
#include "CardWidgets.h"
#include "CommandHandler.h"
#include "ConnectedUsersFrm.h"
#include "ConnectionsModule.h"
#include "ForwardRequestFrm.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "ProgramLogLines.h"
#include "RequestEventFrm.h"
#include "RoadFixture.h"
#include "Session.h"
#include "ShowEventFram.h"
#include "TestTexts.h"
#include "addNoteFram.h"
#include "addedNotesFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <optional>

namespace {
// What the module tried to send (the link is down: the log tells).
QStringList Sent(const QStringList& log) {
    QStringList lines;
    // The mark is looked for anywhere in a line, so whatever the log puts before it does not
    // matter, and lines without it add nothing.
    const QString mark = QStringLiteral("TCP Offline. [");
    for (const QString& l : log) {
        const qsizetype at = l.indexOf(mark);
        // Takes what follows the mark without the last character, the closing bracket: "TCP
        // Offline. [EventNoteAdded_jonas_5]" gives "EventNoteAdded_jonas_5".
        if (at >= 0)
            lines << l.mid(at + mark.size()).chopped(1);
    }
    return lines;
}
} // namespace

// Each test works on its own station copy, made in init and let go in cleanup. Three channels show
// what the code under test did: the database, the texts of message boxes in messages, and the
// commands the module tried to send, which Sent picks out of log. Modal dialogs block their
// caller, so a test registers its handler with WhenModal before the call that opens the dialog,
// and the handler must close it or that call does not return.
class TestForwardingDialogs : public QObject {
    Q_OBJECT
    StationFixture fixture;
    QString dir;
    sql::Connection db;
    TAnsweredBoxes boxes; // the operator's message boxes
    TSession session;     // the operator choosing
    // Gets the address of session, which is declared earlier and so outlives it.
    std::unique_ptr<TConnectionsModule> module;
    // Texts of the boxes shown in the running row, in order; an empty list means the operator was
    // told nothing.
    QStringList messages;
    // Bound to logLines in init and read through Sent. It is not emptied within a test, so a later
    // check also sees the commands of earlier steps.
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs

    qint64 Scalar(const QString& statement, const sql::Params& params = {}) {
        return StationFixture::scalar(db, statement, params).toLongLong();
    }
    // Writes a note by jonas straight into the table, past every dialog. An empty time is passed
    // as null, and ISNULL then puts in the database server's own clock time. Type 0 is an
    // operator's note; notesFromOthers uses type 1 for one that must not be listed.
    qint64 AddNote(qint64 eventId, const QString& text, int type = 0,
                   const QString& time = QString()) {
        db.exec(QStringLiteral("INSERT INTO eventsnotes (eventid, note, UserName, type, notetime) "
                               "VALUES (:e, :n, 'jonas', :t, ISNULL(:time, GETDATE()))"),
                {{"e", eventId}, {"n", text}, {"t", type},
                 {"time", time.isEmpty() ? QVariant() : QVariant(time)}});
        return Scalar(QStringLiteral("SELECT MAX(id) FROM eventsnotes"));
    }

private slots:
    void initTestCase() { fixture.create(); }
    // Runs before every test function and before every row of a data-driven one, so no row sees
    // the notes, messages or commands of another.
    void init() {
        dir = fixture.copy();
        db = StationFixture::open(dir, QStringLiteral("dialogs"));
        // A second operator in the group that receives events. Without him the chooser would have
        // nobody but the operator himself to offer.
        db.exec(QStringLiteral("INSERT INTO users (firstname, lastname, username, password, "
                               "usergroup) VALUES ('Jonas', 'J', 'jonas', '', 1)"));
        module = std::make_unique<TConnectionsModule>(&session);
        module->Messages.Connect(&boxes);
        session.Messages.Connect(&boxes);
        // The module works through a connection of its own, opened with the settings of db, so
        // that both see the same station copy: tests write through one and read through the other.
        module->MSConnection.open(db.settings());
        session.SetUserName(QStringLiteral("operator"));
        session.SetUserId(QString::number(
            Scalar(QStringLiteral("SELECT id FROM users WHERE username = 'operator'"))));
        messages.clear();
        log.clear();
        // Answers each box with OK at once, so that none waits for a click, and keeps its text for
        // the checks.
        boxes.Answer = [this](const TShownMessage& m) {
            messages << m.Text;
            return int(mrOk);
        };
        // Started last, so that log holds what the test causes and nothing from the setup above.
        logLines.emplace(log);
    }
    // Also runs after a failed row, where a check has left the test function early, so what init
    // opened is released here and not at the end of the tests.
    void cleanup() {
        boxes.Answer = nullptr;
        logLines.reset();
        module.reset();
        db.close();
        session.ClearOperator();
    }

    void chooserEligibility_data();
    void chooserEligibility();
    void chooserRefusals_data();
    void chooserRefusals();
    void chooserTakesTheServersList();
    void questionsAreAskedOneAfterTheOther();
    void eachDeskAsksItsOwnQuestions();
    void questionTexts_data();
    void questionTexts();
    void requestDialogWritesNotes();
    void noteOnAnArchivedEventIsRefused();
    void notesFromOthers();
    void notesAfterClearing();
    void eventSummary();
};

void TestForwardingDialogs::chooserEligibility_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("eligible");
    // Operators receive the first two object groups; technicians receive nothing and may not
    // see events; the administrator belongs to no group.
    QTest::newRow("group received") << "1" << QStringList{"jonas", "operator"};
    // Operators receive groups 1 and 2 only, so for an object of group 3 nobody is left.
    QTest::newRow("group not received") << "3" << QStringList{};
    // With "0" there is no object group to check, yet the list is the same as for group 1:
    // technicians and the administrator do not come in by this way.
    QTest::newRow("no group") << "0" << QStringList{"jonas", "operator"};
}

void TestForwardingDialogs::chooserEligibility() {
    QFETCH(QString, group);
    QFETCH(QStringList, eligible);
    // The chooser knows the operator's own name, but "operator" still counts as eligible here.
    // That he may not choose himself is a separate check, made when OK is pressed; see
    // chooserRefusals.
    TConnectedUsersFrm chooser(nullptr, module.get(), group, {pcSeeEventsWindow},
                               session.UserName(), &boxes);
    chooser.show();
    QStringList got = chooser.EligibleUsers();
    // Sorted because only the members of the list are tested, not their order.
    got.sort();
    QCOMPARE(got, eligible);
}

void TestForwardingDialogs::chooserRefusals_data() {
    // The row number points into the list that chooserRefusals sets: 0 is the operator himself, 1
    // jonas, 2 the technician.
    QTest::addColumn<int>("row"); // -1 none selected
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody selected") << -1 << "UserNotSelected";
    QTest::newRow("oneself") << 0 << "CannotForwardToSelf";
    QTest::newRow("may not receive") << 2 << "ObjectGroupNotInSelectedUser";
    // An empty message stands for success: the chooser closes, returns true and names jonas, with
    // no box shown.
    QTest::newRow("eligible") << 1 << QString();
}

void TestForwardingDialogs::chooserRefusals() {
    QFETCH(int, row);
    QFETCH(QString, message);
    bool chosen = false;
    QString user;
    QStringList colours;
    TConnectedUsersChooser users;
    // The handler runs while SelectUser below is blocked in the chooser. It only gathers the
    // colours; they are compared after the chooser has closed.
    WhenModal<TConnectedUsersFrm>([&](TConnectedUsersFrm* chooser) {
        // The users are put in by hand, since no server answers in this test. Their order fixes
        // the row numbers of the data table.
        chooser->SetUsers({"operator", "jonas", "technician"});
        auto* list = W<QListWidget>(chooser, "UsersLsb");
        for (int i = 0; i < list->count(); ++i)
            colours << list->item(i)->foreground().color().name();
        // For -1 the selection is left alone; the expected "UserNotSelected" shows that the
        // chooser selects nobody by itself.
        if (row >= 0)
            list->setCurrentRow(row);
        // OK closes the chooser only when the choice is accepted. After a refusal the test has to
        // cancel it, or SelectUser would not return.
        W<QPushButton>(chooser, "OkBtn")->click();
        // A refusal keeps the chooser open.
        if (QApplication::activeModalWidget() == chooser)
            W<QPushButton>(chooser, "CancelBtn")->click();
    });
    chosen = users.SelectUser(nullptr, module.get(), "1", user, {pcSeeEventsWindow},
                              session.UserName(), &boxes);
    QCOMPARE(chosen, message.isEmpty());
    // A refused choice leaves the caller's variable empty, even though a row was selected when OK
    // was pressed.
    QCOMPARE(user, message.isEmpty() ? QStringLiteral("jonas") : QString());
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    // Oneself and those who may not receive are drawn silver.
    QCOMPARE(colours.value(0), QStringLiteral("#c0c0c0"));
    // Compared only for being different, because the normal text colour depends on the style and
    // palette of the machine.
    QVERIFY(colours.value(1) != QStringLiteral("#c0c0c0"));
    QCOMPARE(colours.value(2), QStringLiteral("#c0c0c0"));
    QVERIFY(!users.Showing());
}

void TestForwardingDialogs::chooserTakesTheServersList() {
    // The server's answer comes through the command table while the chooser is open.
    TClientCommandHandler table(module.get(), &session);
    QStringList shown;
    TConnectedUsersChooser users;
    WhenModal<TConnectedUsersFrm>([&](TConnectedUsersFrm* chooser) {
        QVERIFY(users.Showing() == chooser);
        // The chooser is the receiver of the connection, so Qt drops it when the chooser is
        // destroyed, and a later answer cannot reach a chooser that is gone.
        QObject::connect(&table, &TClientCommandHandler::ConnectedUsersReceived, chooser,
                         &TConnectedUsersFrm::SetUsers);
        // The names come in one quoted field with a space between them, so "operator jonas" must
        // become two rows. The id in the command is that of the operator who asked.
        table.ProcessCommand(
            QStringLiteral("ConnectedUsers_%1_\"operator jonas\"").arg(session.UserId()));
        auto* list = W<QListWidget>(chooser, "UsersLsb");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        chooser->reject();
    });
    QString user;
    QVERIFY(!users.SelectUser(nullptr, module.get(), "1", user, {pcSeeEventsWindow},
                              session.UserName(), &boxes));
    QCOMPARE(shown, (QStringList{"operator", "jonas"}));
    // Opening the chooser asks for the list without any action of the operator; with the link down
    // the request is seen in the log.
    QVERIFY(Sent(log).contains(QStringLiteral("GetConnectedUsers_") + session.UserId()));
}

void TestForwardingDialogs::questionsAreAskedOneAfterTheOther() {
    const TOptions options; // whole-object locking
    TForwardRequestQueue queue;
    // Queueing shows nothing yet. The questions wait until ShowRequests takes them one by one, in
    // the order they came.
    queue.QueueRequest("jonas", "0", "1 - 1 - 101", "E 130 001", "forwarding", "11");
    queue.QueueRequest("petras", "0", "1 - 1 - 102", "E 130 001", "forwarding", "12");
    QStringList asked;
    // The first question: meanwhile a third comes and is cancelled before it is asked; the
    // answer is No.
    WhenModal<TForwardRequestFrm>([&](TForwardRequestFrm* d) {
        asked << d->Request().EventId;
        queue.ShowRequests(nullptr, module.get(), options, &boxes); // already asking: nothing more
        queue.QueueRequest("ona", "0", "1 - 1 - 103", "E 130 001", "forwarding", "13");
        // The result tells whether a question on screen was closed. "13" is only waiting, so it
        // leaves the queue and the result is false.
        QVERIFY(!queue.RemoveRequest("13"));
        // The question on screen is no longer counted: of 12 and 13 waiting, only 12 is left.
        QCOMPARE(queue.QueuedCount(), 1);
        // The second question: its asker cancels it while it is on screen.
        WhenModal<TForwardRequestFrm>([&](TForwardRequestFrm* second) {
            asked << second->Request().EventId;
            // Cancelled by its object number this time, where 13 went by its event id. This one is
            // on screen, so the result is true and the dialog closes.
            QVERIFY(queue.RemoveRequest("1 - 1 - 102"));
        });
        // The handler for the second question is registered before this click, because the running
        // ShowRequests opens the next dialog as soon as this one has closed.
        W<QPushButton>(d, "NoBtn")->click();
    });
    queue.ShowRequests(nullptr, module.get(), options, &boxes);
    // 13 was taken off before its turn and so never reached the screen.
    QCOMPARE(asked, (QStringList{"11", "12"}));
    QCOMPARE(queue.QueuedCount(), 0);
    QVERIFY(!queue.Showing());
    // Only the No was answered; the cancelled question got no answer.
    QCOMPARE(Sent(log), QStringList{"ForwardEventDeclined_jonas_\"1 - 1 - 101\"_forwarding"});

    // The close box answers nothing either.
    queue.QueueRequest("jonas", "0", "1 - 1 - 101", "E 130 001", "forwarding", "11");
    WhenModal<TForwardRequestFrm>([](TForwardRequestFrm* d) { d->reject(); });
    queue.ShowRequests(nullptr, module.get(), options, &boxes);
    // Still the one decline from the first part; the log was not cleared in between.
    QCOMPARE(Sent(log).size(), 1);
}

void TestForwardingDialogs::eachDeskAsksItsOwnQuestions() {
    // Two desks in one process: a question queued at one is neither asked nor cancelled by the
    // other, and the other asks while the first one's dialog is on screen.
    const TOptions options;
    TForwardRequestQueue mine, other;
    mine.QueueRequest("jonas", "0", "1 - 1 - 101", "E 130 001", "forwarding", "11");
    // Has to return without opening a dialog: no handler is registered yet that would close one.
    other.ShowRequests(nullptr, module.get(), options, &boxes); // nothing of its own to ask
    QVERIFY(!other.RemoveRequest("11"));
    QCOMPARE(mine.QueuedCount(), 1);
    QStringList asked;
    WhenModal<TForwardRequestFrm>([&](TForwardRequestFrm* d) {
        asked << d->Request().EventId;
        QVERIFY(mine.Showing() == d && !other.Showing());
        other.QueueRequest("petras", "0", "1 - 1 - 102", "E 130 001", "forwarding", "12");
        WhenModal<TForwardRequestFrm>([&](TForwardRequestFrm* second) {
            asked << second->Request().EventId;
            W<QPushButton>(second, "NoBtn")->click();
        });
        // Opens the second dialog on top of the first and returns once it is answered; only then
        // is the first one answered.
        other.ShowRequests(nullptr, module.get(), options, &boxes);
        W<QPushButton>(d, "NoBtn")->click();
    });
    mine.ShowRequests(nullptr, module.get(), options, &boxes);
    QCOMPARE(asked, (QStringList{"11", "12"}));
    // The declines come in the reverse order of the questions: 11 was asked first, but 12 was
    // answered while 11 still stood on screen.
    QCOMPARE(Sent(log), (QStringList{"ForwardEventDeclined_petras_\"1 - 1 - 102\"_forwarding",
                                     "ForwardEventDeclined_jonas_\"1 - 1 - 101\"_forwarding"}));
    // Each desk has its own notes window.
    TAddedNotesWindow myNotes, otherNotes;
    const qint64 a = InsertEvent(db, 3, 5, 9001);
    TaddedNotesFrm* window = myNotes.ShowEventNotes(nullptr, QString::number(a), &db);
    QVERIFY(window && !otherNotes.Instance());
    // The same event at the other desk gives a window of its own, although the first desk already
    // shows that note source.
    TaddedNotesFrm* second = otherNotes.ShowEventNotes(nullptr, QString::number(a), &db);
    QVERIFY(second && second != window);
    QCOMPARE(myNotes.Instance(), window);
    delete window;
    delete second;
    // Deleting the window empties Instance, so the holder does not keep a pointer to a window that
    // is gone.
    QVERIFY(!myNotes.Instance());
}

void TestForwardingDialogs::questionTexts_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("declined");
    QTest::newRow("forward, whole object")
        << false << "forwarding" << "jonas forwards the events of 1 - 1 - 101"
        << "ForwardEventDeclined_jonas_\"1 - 1 - 101\"_forwarding";
    // The operator reads the event code, but the answer carries the event id, 11: a code like E
    // 130 001 can belong to many events and does not tell which one is meant.
    QTest::newRow("forward, single event")
        << true << "forwarding" << "jonas forwards event E 130 001"
        << "ForwardEventDeclined_jonas_\"11\"_forwarding";
    QTest::newRow("request, whole object")
        << false << "requesting" << "jonas asks for the events of 1 - 1 - 101"
        << "ForwardEventDeclined_jonas_\"1 - 1 - 101\"_requesting";
    QTest::newRow("request, single event")
        << true << "requesting" << "jonas asks for event E 130 001"
        << "ForwardEventDeclined_jonas_\"11\"_requesting";
}

void TestForwardingDialogs::questionTexts() {
    QFETCH(bool, single);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, declined);
    // In each template the first %s takes the name of the other operator, the second the object
    // number or the event code.
    TestTexts texts({{"UserForwardsInfo", "%s forwards the events of %s"},
                     {"UserSingleEventForwardInfo", "%s forwards event %s"},
                     {"RequestEventInfo", "%s asks for the events of %s"},
                     {"RequestSingleEventInfo", "%s asks for event %s"}});
    TOptions options;
    // This one option decides both the wording of the question and what the answer names: the
    // object, or the single event.
    options.SetLockSingleEvent(single);
    TForwardRequestQueue queue;
    queue.QueueRequest("jonas", kind == "requesting" ? "7" : "0", "1 - 1 - 101", "E 130 001", kind,
                       "11");
    QString shown;
    WhenModal<TForwardRequestFrm>([&](TForwardRequestFrm* d) {
        shown = d->MessageText();
        W<QPushButton>(d, "NoBtn")->click();
    });
    queue.ShowRequests(nullptr, module.get(), options, &boxes);
    QCOMPARE(shown, text);
    QCOMPARE(Sent(log), QStringList{declined});
}

void TestForwardingDialogs::requestDialogWritesNotes() {
    const qint64 id = InsertEvent(db, 1, 5);
    TestTexts texts({{"ObjectsEventsAreLockedBy", "Events of %s are handled by %s."},
                     {"addNote", "Note"}});
    // Starts as true, so that the false expected below can only come from ShowRequestEvent itself.
    bool requested = true;
    QString message;
    // Minus one tells a handler that never got as far as counting from a frame that counted no
    // notes.
    int notes = -1;
    WhenModal<TRequestEventFrm>([&](TRequestEventFrm* d) {
        message = d->Message();
        auto* add = W<QPushButton>(d, "addNoteBtn");
        auto* request = W<QPushButton>(d, "requestEventBtn");
        QCOMPARE(add->text(), QStringLiteral("Note >>"));
        const int collapsed = d->height();
        // The first click opens the note frame and makes the dialog taller; the request button is
        // off as long as the frame is there. The second click, further down, removes the frame and
        // turns the button on again.
        add->click();
        QVERIFY(d->NoteFrame());
        QCOMPARE(d->NoteFrame()->height(), TRequestEventFrm::NoteFrameHeight);
        QVERIFY(d->height() > collapsed);
        QVERIFY(!request->isEnabled());
        QCOMPARE(add->text(), QStringLiteral("Note <<"));
        auto* combo = W<QComboBox>(d->NoteFrame(), "NewNoteLookupCombo");
        // The frame is whole: its note line lies above the dialog's buttons.
        const int comboBottom = combo->mapTo(d, QPoint(0, combo->height())).y();
        // Both positions are turned into the dialog's own coordinates first; the combo box and the
        // button have different parents, so their plain positions could not be compared.
        QVERIFY2(comboBottom <= W<QPushButton>(d, "okBtn")->mapTo(d, QPoint(0, 0)).y(),
                 qPrintable(QString::number(comboBottom)));
        // The action templates of the card are not offered.
        for (int i = 0; i < combo->count(); ++i)
            QVERIFY2(!combo->itemText(i).startsWith(u':'), qPrintable(combo->itemText(i)));
        QTest::keyClicks(combo->lineEdit(), "Keys are at the neighbour");
        // The keys reach the combo box, which has the focus (its line is only its proxy).
        QCOMPARE(combo->lineEdit()->focusProxy(), combo);
        QTest::keyClick(combo, Qt::Key_Return);
        // Enter saves the note; the dialog stays for the request.
        QVERIFY(d->isVisible());
        // Counted before the next click, which destroys the frame.
        notes = d->NoteFrame()->NoteCount();
        add->click();
        QVERIFY(!d->NoteFrame());
        QVERIFY(request->isEnabled());
        W<QPushButton>(d, "okBtn")->click();
    });
    // Closing with okBtn gives false: the note is written, but the event is not asked for.
    requested = ShowRequestEvent("E 130 001", "1 - 1 - 2329", "jonas", QString::number(id),
                                 QVariant(), false, "nedu.dbo.", "operator", module.get(), &boxes);
    QVERIFY(!requested);
    QCOMPARE(message, QStringLiteral("Events of 1 - 1 - 2329 are handled by jonas."));
    QCOMPARE(notes, 1);
    // The note is filed under the operator who wrote it, not under jonas, who holds the event.
    QCOMPARE(Scalar("SELECT COUNT(*) FROM eventsnotes WHERE eventid = :e AND UserName = "
                    "'operator' AND note = 'Keys are at the neighbour'",
                    {{"e", id}}),
             1);
    // The holder's client is told.
    QCOMPARE(Sent(log), QStringList{QStringLiteral("EventNoteAdded_jonas_%1").arg(id)});

    // The same dialog again, left by the request button: now the result is true and the caller may
    // ask for the event.
    WhenModal<TRequestEventFrm>(
        [](TRequestEventFrm* d) { W<QPushButton>(d, "requestEventBtn")->click(); });
    QVERIFY(ShowRequestEvent("E 130 001", "1 - 1 - 2329", "jonas", QString::number(id), QVariant(),
                             true, "nedu.dbo.", "operator", module.get(), &boxes));
}

void TestForwardingDialogs::noteOnAnArchivedEventIsRefused() {
    const qint64 id = InsertEvent(db, 1, 5);
    TaddNoteFram frame;
    frame.Boxes = &boxes;
    frame.Connection = &module->MSConnection;
    frame.EventId = id;
    frame.UserName = QStringLiteral("operator");
    // Loaded while the event still exists, so the frame starts out usable and the refusal has to
    // come when the note is written.
    frame.LoadNotes();
    // The event leaves the current database before the note is written.
    db.exec(QStringLiteral("DELETE FROM events WHERE id = :id"), {{"id", id}});
    int added = 0;
    // NoteAdded may be emitted only for a note that was really stored, since listeners tell others
    // about it.
    connect(&frame, &TaddNoteFram::NoteAdded, this, [&] { ++added; });
    auto* combo = W<QComboBox>(&frame, "NewNoteLookupCombo");
    combo->setEditText(QStringLiteral("Too late"));
    W<QPushButton>(&frame, "NoTextBtn")->click();
    QCOMPARE(messages, QStringList{"cannotAddNoteEventInArchive"});
    QCOMPARE(added, 0);
    QCOMPARE(Scalar("SELECT COUNT(*) FROM eventsnotes WHERE eventid = :e", {{"e", id}}), 0);
    // After the refusal the whole frame is switched off: a further note on this event could not be
    // stored either.
    QVERIFY(!combo->isEnabled());
    QVERIFY(!W<QPushButton>(&frame, "NoTextBtn")->isEnabled());
    QVERIFY(!W<QTableWidget>(&frame, "NotesExamplesGrb")->isEnabled());
}

void TestForwardingDialogs::notesFromOthers() {
    const qint64 a = InsertEvent(db, 3, 5, 9001);
    const qint64 b = InsertEvent(db, 3, 5, 9002);
    TaddedNotesFrm window;
    window.Source = &db;
    // A note before the window's first load, and two notes on two events at nearly the same
    // moment; the second one's time lies before the first load's (another workstation's clock).
    AddNote(a, "first on A", 0, "2024-01-01 10:00:00.000");
    window.AddEventNotes(QString::number(a));
    QCOMPARE(window.NoteCount(), 1);
    AddNote(a, "second on A", 0, "2024-01-01 10:00:05.000");
    // A minute earlier than the note already listed. A window that asked only for notes later than
    // the last one it had seen would miss this one.
    AddNote(b, "first on B", 0, "2024-01-01 09:59:00.000");
    AddNote(b, "contact on B", 1); // not an operator note
    // B is loaded before A although A's note is the newer one, so the order checked below cannot
    // come from the order of loading.
    window.AddEventNotes(QString::number(b));
    window.AddEventNotes(QString::number(a));
    // The same commands again, as a repeated line would bring them.
    window.AddEventNotes(QString::number(b));
    window.AddEventNotes(QString::number(a));
    QStringList texts;
    for (const TAddedNote& n : window.Notes())
        texts << n.NoteText;
    // Each once, newest first.
    QCOMPARE(texts, (QStringList{"second on A", "first on A", "first on B"}));
    const TAddedNote top = window.Notes().first();
    QCOMPARE(top.EventCode, QStringLiteral("E 130 001"));
    // The object number is shown in hexadecimal: 9001 is 2329.
    QCOMPARE(top.ObjectNumber, QStringLiteral("1-1-2329-0"));
    QCOMPARE(top.UserName, QStringLiteral("jonas"));
    QVERIFY(window.SlideText(0).contains(QStringLiteral("username: jonas")));
    QVERIFY(window.SlideText(0).contains(QStringLiteral("note: second on A")));
    QVERIFY(window.SlideText(0).contains(QStringLiteral("object: ")));
    // An event no longer in the current database adds nothing; nor does a bad id.
    window.AddEventNotes(QStringLiteral("999999"));
    window.AddEventNotes(QStringLiteral("1; DELETE FROM eventsnotes"));
    // Two notes on A and one on B; neither the unknown id nor the text that merely begins with a
    // number changed the list.
    QCOMPARE(window.NoteCount(), 3);
}

void TestForwardingDialogs::notesAfterClearing() {
    const qint64 a = InsertEvent(db, 3, 5, 9001);
    AddNote(a, "old");
    // The command through the program's route: the window is made, filled and shown.
    TAddedNotesWindow notes;
    TaddedNotesFrm* window =
        notes.ShowEventNotes(nullptr, QString::number(a), &module->MSConnection);
    QVERIFY(window && window->isVisible());
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window->NoteCount(), 1);
    // Clearing empties the list but not the memory of what was listed: "old" is still in the table
    // and must not come back with the next load.
    W<QPushButton>(window, "clearScreenBtn")->click();
    QCOMPARE(window->NoteCount(), 0);
    AddNote(a, "new");
    W<QPushButton>(window, "okBtn")->click();
    QVERIFY(!window->isVisible());
    // OK has only hidden the window, so the next command shows the same one again, with its memory
    // intact.
    QCOMPARE(notes.ShowEventNotes(nullptr, QString::number(a), &module->MSConnection), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->NoteCount(), 1);
    QCOMPARE(window->Notes().first().NoteText, QStringLiteral("new"));
    // The window was made without a parent, so no other widget deletes it.
    delete window;
}

void TestForwardingDialogs::eventSummary() {
    const qint64 id = InsertEvent(db, 0, 0, 0x2A5);
    // The values are chosen so that each conversion shows: levels 255 and 16 must appear in
    // hexadecimal as FF and 10, and the single-digit month, day and hour must keep their leading
    // zeros.
    db.exec(QStringLiteral("UPDATE events SET receivedtime = '2024-03-05 07:08:09', "
                           "receivedlevel = 255, retranslatorlevel = 16, retranslator = 2, "
                           "ObjectName = 'Shop' WHERE id = :id"),
            {{"id", id}});
    TShowEventFram frame;
    QVERIFY(TShowEventFram::ShowEvent(&frame, QString::number(id), &db));
    // The object was stored as 0x2A5, which is 677, and appears in hexadecimal here too.
    QCOMPARE(frame.Value("ObjectID"), QStringLiteral("1 - 1 - 2A5 - 0"));
    QCOMPARE(frame.Value("ObjectName"), QStringLiteral("Shop"));
    QCOMPARE(frame.Value("Date"), QStringLiteral("2024.03.05"));
    QCOMPARE(frame.Value("Time"), QStringLiteral("07:08:09"));
    QCOMPARE(frame.Value("EventCode"), QStringLiteral("E 130 001"));
    QCOMPARE(frame.Value("Event"), QStringLiteral("Test alarm"));
    QCOMPARE(frame.Value("Level"), QStringLiteral("FF"));
    QCOMPARE(frame.Value("RetranslatorLevel"), QStringLiteral("10"));
    // The frame shows the name that belongs to retranslator 2, not the number stored with the
    // event.
    QCOMPARE(frame.Value("Retranslator"), QStringLiteral("Radio south"));
    QCOMPARE(W<QLabel>(&frame, "DateLab")->text(), QStringLiteral("Date"));
    // For an event that is not found the result is false and the frame is emptied, so that the
    // previous event's data does not stay under the new one.
    QVERIFY(!TShowEventFram::ShowEvent(&frame, QStringLiteral("999999"), &db));
    QVERIFY(frame.Value("ObjectID").isEmpty());
}

// These tests need widgets and so a full QApplication, unlike the conversation test, whose dialogs
// live in other processes.
QTEST_MAIN(TestForwardingDialogs)
#include "tst_ForwardingDialogs.moc"
