// The main window's part of the road without a station: the notices of requested events and
// their cancel, the forward-notice refusals of the openers, and logging out.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventDeskAssembly.h"
#include "EventForwarding.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "InfoStackPanel.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "OrvexNavManager.h"
#include "PlayedDialogs.h"
#include "RequestEventFrm.h"
#include "Session.h"
#include "TestTexts.h"
#include "sql/Connection.h"

#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Texts with %s let the tests check the object, event and operator filled in. The doubled
// backslash stores a backslash and an n, which the message box is expected to show as a real line
// break.
QList<QPair<QString, QString>> Texts() {
    return {
        {"requestingEvent", "Events of object %s requested from %s"},
        {"requestingSingleEvent", "Event %s requested from %s"},
        {"alreadyRequestingEvents", "Already requested.\\nWait or cancel."},
        {"UserCanceledEventRequest", "The request of %s was declined."},
        {"ObjectIsBeingForwarded", "Object %s is being forwarded."},
        {"EventIsBeingForwarded", "Event %s is being forwarded."},
        // Shown as their keys here.
        {"CanNotClose.FinishEvent", "CanNotClose.FinishEvent"},
        {"exit", "exit"},
        {"Ar tikrai norite atsijungti?", "Ar tikrai norite atsijungti?"},
        {"Logout", "Logout"},
        {"RequestEventQuestion", "RequestEventQuestion"},
    };
}

// The patrol window as the main window closes it.
struct FakePatrolWindow : IPatrolWindow {
    // Not owned. ShutDown() writes through it without a check, so it must be set before the window
    // can be asked to close.
    QStringList* Seen = nullptr;
    bool Opened() const override { return true; }
    void ShutDown() override { *Seen << "navShutDown"; }
};

// A window on an event module without a station, its server link on a raw peer that answers
// "ForwardEvent_" lines when told to.
struct Shell {
    // Listens on a port the system picks, so test programs running side by side do not collide.
    QTcpServer raw;
    // Null until start() accepts the connection; the socket belongs to the listening server and is
    // freed with it.
    QTcpSocket* peer = nullptr;
    std::unique_ptr<TConnectionsModule> module;
    std::unique_ptr<TClientCommandHandler> table;
    TOptions options;        // the station's
    TAnsweredBoxes answered; // the operator's message boxes
    TSession session;        // operator 4, "ona"
    TProgramListSession listSession{session, options};
    std::unique_ptr<TEventsControlDM> dm;
    std::unique_ptr<TMainFrm> window;
    TEventRoad* road = nullptr;
    // While false the peer still records the lines but acknowledges none. Like the answer below,
    // it is looked up at the moment of use, so a test sets it after start().
    bool confirm = true;
    // For example 6 counts as yes and 7 as no in the rows of requestPath_data().
    int answer = 6;       // the message box's answer; 6 presses the request dialog's request
                          // button, another its OK
    QByteArray withOk;    // a line the peer writes together with the acknowledgement
    // Filled from the event loop, so a test has to wait for a line that was just sent.
    QStringList received; // lines the peer got
    QStringList boxes;    // "text|icon|buttons", or "request|message" for the request dialog
    QTimer operatorAtDialogs;
    QStringList messages; // the road's messages
    TestTexts texts{Texts()};

    // Builds from the bottom up: module with database and link, command table, event lists,
    // window, and last the desk that joins them. A false return leaves the shell half built, so
    // callers stop there.
    bool start() {
        session.SetUserName(QStringLiteral("ona"));
        session.SetUserId(QStringLiteral("4"));
        session.SetUserType(0);
        session.SetPermissions(1u << pcSeeEventsWindow);
        // Plain messages are the road's; the others are questions and errors.
        answered.Answer = [this](const TShownMessage& m) {
            if (m.Icon == miNone)
                messages << m.Text;
            else
                boxes << QStringLiteral("%1|%2|%3").arg(m.Text).arg(m.Icon).arg(m.Buttons);
            return answer;
        };
        if (!raw.listen(QHostAddress::LocalHost, 0))
            return false;
        session.Messages.Connect(&answered);
        module = std::make_unique<TConnectionsModule>(&session);
        module->Messages.Connect(&answered);
        // The server's lines are handled only while the module's database is up: an empty one.
        sql::ConnectionSettings settings;
        // The database lives in the directory of the texts, which spares the shell a second
        // temporary place.
        settings.host = QStringLiteral("file:") + texts.Dir.path();
        settings.createIfMissing = true;
        module->MSConnection.open(settings);
        table = std::make_unique<TClientCommandHandler>(module.get(), &session, nullptr, &options);
        table->Messages.Connect(&answered);
        // The link can connect before the peer is accepted, because the system completes the
        // handshake for a listening socket. Both ends therefore fit in one thread, one after the
        // other.
        if (!module->ConnectServerLink(QStringLiteral("127.0.0.1"), raw.serverPort(), 2000))
            return false;
        if (!raw.waitForNewConnection(2000))
            return false;
        peer = raw.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] {
            // Several lines can arrive in one read, with no further signal for the rest, so all
            // complete ones are taken. A partial line stays buffered until its end comes.
            while (peer->canReadLine()) {
                const QString l = QString::fromUtf8(peer->readLine()).trimmed();
                received << l;
                // One write carries the acknowledgement and withOk, so that both can reach the
                // desk in the same read. The lines in withOk must bring their own line ends.
                if (confirm && l.startsWith(QLatin1String("ForwardEvent_")))
                    peer->write("ForwardEventOk_ona\r\n" + withOk);
            }
        });
        TEventListsContext lists{.Module = module.get()};
        lists.Options = &options;
        dm = std::make_unique<TEventsControlDM>(lists);
        dm->Operator.Connect(&listSession);
        window = std::make_unique<TMainFrm>(session, nullptr, dm.get());
        const TStationLink link{module.get(), nullptr, nullptr};
        // The window gets the link before the desk is assembled over the same link.
        window->UseLink(link);
        TEventDesk* desk = AssembleEventDesk(window.get(), dm.get(), session, link);
        // The parts of the program's wiring this shell uses.
        QObject::connect(table.get(), &TClientCommandHandler::ForwardNoticeRemoved, window.get(),
                         &TMainFrm::RemoveForwardNotice);
        // PerformLogoff() reaches the window's notices through this signal;
        // logoffCancelsEverything() depends on it.
        QObject::connect(&session, &TSession::LogoffStoring, window.get(),
                         &TMainFrm::LogoffStoreDesk);
        road = window->Road();
        dm->ForwardLocks.Connect(desk->Forwarding());
        // The request dialog is answered as a question box would be.
        operatorAtDialogs.setInterval(10);
        // The request dialog is modal and keeps Open() from returning, so the press has to come
        // from a timer running inside the dialog's own event loop.
        QObject::connect(&operatorAtDialogs, &QTimer::timeout, [this] {
            auto* d = qobject_cast<TRequestEventFrm*>(QApplication::activeModalWidget());
            // With no modal window, another kind of dialog or one not yet shown, this tick does
            // nothing and a later one tries again.
            if (!d || !d->isVisible())
                return;
            // Noted before the click, which closes the dialog.
            boxes << QStringLiteral("request|") + d->Message();
            d->findChild<QPushButton*>(answer == 6 ? QStringLiteral("requestEventBtn")
                                                   : QStringLiteral("okBtn"))
                ->click();
        });
        operatorAtDialogs.start();
        return road != nullptr;
    }
    // The order matters. The window uses the lists, and the lists and the command table use the
    // module, so users go before what they use. Left to the members' own order, the session would
    // be destroyed before the table and the module, which hold pointers to it.
    ~Shell() {
        operatorAtDialogs.stop();
        window.reset();
        dm.reset();
        table.reset();
        module.reset();
    }
    // The one notice's label text, empty when there is none.
    QString NoticeText() const {
        // Two or more notices give an empty text as well, so a matching text also proves that
        // there is exactly one.
        const auto labels = window->InfoPanel->findChildren<QLabel*>();
        return labels.size() == 1 ? labels.first()->text() : QString();
    }
};

// An event held by another operator, which leads the opener to ask for it. Its fields supply the
// values the tests look for: "1 - 2 - 3" is the notice key under object locking, "55" under
// single-event locking.
TEventRow LockedRow() {
    TEventRow row;
    row.Id = "55";
    row.Locked = true;
    row.LockedBy = "petras";
    row.ObjectNr = "1 - 2 - 3 - 0";
    row.ObjectNrNoSub = "1 - 2 - 3";
    row.EventCode = "E 130 001";
    return row;
}

} // namespace

// Apart from logOut(), which needs a bare window and session, the tests run on a Shell. Most of
// them open LockedRow() or put a notice on the stack, then check the panel, the boxes and the
// lines the peer received.
class TestRoadShell : public QObject {
    Q_OBJECT
private slots:
    void requestPath_data();
    void requestPath();
    void closeButtonCancels();
    void logoffCancelsEverything();
    void answersRemoveTheNotice();
    void answerWithTheAcknowledgement_data();
    void answerWithTheAcknowledgement();
    void forwardNoticeRefuses_data();
    void forwardNoticeRefuses();
    void logOut_data();
    void logOut();
};

// The locking mode decides both the wording and the key: the object number without the subgroup,
// or the event's id. An empty notice text also means that the key must not be found.
void TestRoadShell::requestPath_data() {
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("pending"); // key of a notice already shown
    QTest::addColumn<QString>("notice");  // the one notice's text afterwards, empty: none
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("error"); // the error box, empty: none
    QTest::newRow("object locking") << false << true << 6 << ""
                                    << "Events of object 1 - 2 - 3 "
                                       "requested from petras"
                                    << "1 - 2 - 3"
                                    << "";
    QTest::newRow("single-event locking") << true << true << 6 << ""
                                          << "Event E 130 001 requested from petras"
                                          << "55"
                                          << "";
    // The operator agreed and the line was sent, but the peer stays silent, so no notice may claim
    // that a request is pending.
    QTest::newRow("no confirmation: nothing shown") << false << false << 6 << ""
                                                    << ""
                                                    << "1 - 2 - 3"
                                                    << "";
    // 7 presses the dialog's other button; nothing is sent at all.
    QTest::newRow("operator said no") << false << true << 7 << ""
                                      << ""
                                      << "1 - 2 - 3"
                                      << "";
    // The earlier notice stays the single one and keeps its text. The request line still goes out
    // once, and the error box follows the question.
    QTest::newRow("already requested") << false << true << 6 << "1 - 2 - 3"
                                       << "earlier"
                                       << "1 - 2 - 3"
                                       << "Already requested.\nWait or cancel.|1|4";
    QTest::newRow("already requested, single") << true << true << 6 << "55"
                                               << "earlier"
                                               << "55"
                                               << "Already requested.\nWait or cancel.|1|4";
}

void TestRoadShell::requestPath() {
    QFETCH(bool, single);
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(QString, pending);
    QFETCH(QString, notice);
    QFETCH(QString, key);
    QFETCH(QString, error);
    Shell s;
    QVERIFY(s.start());
    s.confirm = confirm;
    s.answer = answer;
    s.options.SetLockSingleEvent(single);
    // The earlier notice carries both the object number and the event id, so the same one is found
    // under either locking mode; the column's value just tells whether to add it.
    if (!pending.isEmpty()) {
        TForwardInfo earlier{"petras", "1 - 2 - 3", "E 130 001", "55", true};
        s.window->InfoStack->Add("earlier", earlier, {});
    }
    // From the active list: the new list refuses an object with a pending notice before it
    // would ask (forwardNoticeRefuses).
    const TOpenResult result = s.road->Opener().Open(TEventOpener::FromActive, LockedRow(), true);
    // Requested is returned in each row, even for a refusal or a missing confirmation: it says
    // that the request path was taken, not that it succeeded.
    QCOMPARE(result, TOpenResult::Requested);
    // The opener must be free again after each outcome, or the desk could open nothing more.
    QVERIFY(!s.road->Opener().OpeningEvent);
    QCOMPARE(s.NoticeText(), notice);
    // The panel and the key are checked against the same condition, so a visible but empty panel
    // fails as much as a hidden notice.
    QCOMPARE(s.window->InfoStack->Contains(key), !notice.isEmpty());
    QCOMPARE(s.window->InfoPanel->isVisibleTo(s.window.get()), !notice.isEmpty());
    QCOMPARE(s.boxes.size(), error.isEmpty() ? 1 : 2); // the question, then the error
    if (!error.isEmpty())
        QCOMPARE(s.boxes.last(), error);
    // The peer reads in this same event loop, so the line is waited for; the loop has to run
    // before it can be recorded.
    if (answer == 6)
        QTRY_COMPARE(s.received.filter("ForwardEvent_").size(), 1);
    else
        QVERIFY(s.received.isEmpty());
}

// Follows one notice through its life: asked for, cancelled by its button, reported to the server,
// and asked for once more.
void TestRoadShell::closeButtonCancels() {
    Shell s;
    QVERIFY(s.start());
    QCOMPARE(s.road->Opener().Open(TEventOpener::FromNew, LockedRow(), true),
             TOpenResult::Requested);
    QCOMPARE(s.window->InfoStack->Count(), 1);
    auto* close = s.window->InfoPanel->findChild<QPushButton*>("NoLangCloseBtn");
    QVERIFY(close);
    // A guarded pointer turns null when the panel is deleted, which is how the deferred freeing
    // becomes visible. The button is the panel's child and must not be used after that.
    QPointer<QWidget> panel = close->parentWidget();
    close->click();
    QCOMPARE(s.window->InfoStack->Count(), 0);
    QVERIFY(!s.window->InfoStack->Contains("1 - 2 - 3"));
    QVERIFY(s.window->InfoPanel->isHidden());
    QTRY_VERIFY(panel.isNull()); // freed after the click's handler returned
    // The notice is kept under the object number, yet the cancel names the event, because the
    // request had an event id.
    QTRY_VERIFY(s.received.contains("ForwardEventCanceled_petras_\"55\""));
    // The object opens again: the request path runs anew instead of the refusal.
    QCOMPARE(s.road->Opener().Open(TEventOpener::FromNew, LockedRow(), true),
             TOpenResult::Requested);
}

// The log-off reaches the window through the LogoffStoring signal and runs each notice's own
// cancel callback, so the server hears of both requests.
void TestRoadShell::logoffCancelsEverything() {
    Shell s;
    QVERIFY(s.start());
    s.window->InfoStack->Add("a", {"petras", "1 - 2 - 3", "E 130 001", "55", true},
                             [&s](const TForwardInfo& i) { s.window->CancelForward(i); });
    // The id "0" stands for no event, which makes the cancel line fall back to the object number.
    s.window->InfoStack->Add("b", {"jonas", "1 - 2 - 4", "E 130 002", "0", true},
                             [&s](const TForwardInfo& i) { s.window->CancelForward(i); });
    // Nobody went through the log-in dialog here, so the state is set by hand.
    s.session.SetLoggedIn(true);
    s.session.PerformLogoff();
    // The notices are gone as soon as the call returns; their lines reach the peer later, through
    // the event loop.
    QCOMPARE(s.window->InfoStack->Count(), 0);
    QTRY_COMPARE(s.received.filter("ForwardEventCanceled_").size(), 2);
    QVERIFY(s.received.contains("ForwardEventCanceled_petras_\"55\""));
    // Without an event id the object number is the key.
    QVERIFY(s.received.contains("ForwardEventCanceled_jonas_\"1 - 2 - 4\""));
}

void TestRoadShell::answersRemoveTheNotice() {
    Shell s;
    QVERIFY(s.start());
    QCOMPARE(s.road->Opener().Open(TEventOpener::FromNew, LockedRow(), true),
             TOpenResult::Requested);
    // Handed straight to the command table rather than sent by the peer, so the effect can be
    // checked on the next line without waiting.
    s.table->ProcessCommand(R"(ForwardEventAccepted_jonas_"1 - 2 - 3"_requesting)");
    QCOMPARE(s.window->InfoStack->Count(), 1); // another operator's answer
    // The name now matches this desk's operator, "ona", and the object is the notice's key, so it
    // is removed.
    s.table->ProcessCommand(R"(ForwardEventAccepted_ona_"1 - 2 - 3"_requesting)");
    QCOMPARE(s.window->InfoStack->Count(), 0);
}

// The other operator's desk can answer at once: the answer then reaches this desk in the same
// read as the server's acknowledgement, before the notice would be added. A question already
// answered leaves no notice waiting for ever, and the next question shows its notice again.
void TestRoadShell::answerWithTheAcknowledgement_data() {
    // An answer counts when both its operator and its object match the request; the last two rows
    // break one of these each and so keep the notice.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("notices");
    QTest::newRow("declined") << QByteArray(R"(ForwardEventDeclined_ona_"1 - 2 - 3"_requesting)")
                              << 0;
    QTest::newRow("accepted") << QByteArray(R"(ForwardEventAccepted_ona_"1 - 2 - 3"_requesting)")
                              << 0;
    QTest::newRow("another operator's answer")
        << QByteArray(R"(ForwardEventAccepted_jonas_"1 - 2 - 3"_requesting)") << 1;
    QTest::newRow("an answer about another object")
        << QByteArray(R"(ForwardEventDeclined_ona_"1 - 2 - 4"_requesting)") << 1;
}

// The answer may be handled while Open() is still waiting for the acknowledgement, when there is
// no notice to remove yet. The opener must then add none, instead of leaving one that no later
// answer would clear.
void TestRoadShell::answerWithTheAcknowledgement() {
    QFETCH(QByteArray, answer);
    QFETCH(int, notices);
    Shell s;
    QVERIFY(s.start());
    // A decline about an object nobody asked for comes last: its message shows that every
    // line before it was handled, in the wait or after it.
    s.withOk = answer + "\r\n" + R"(ForwardEventDeclined_ona_"9 - 9 - 9"_requesting)" + "\r\n";
    QCOMPARE(s.road->Opener().Open(TEventOpener::FromActive, LockedRow(), true),
             TOpenResult::Requested);
    // Waiting for this message matters most where a notice is expected to stay: counted earlier,
    // it might just not have been removed yet.
    QTRY_VERIFY(s.messages.filter("9 - 9 - 9").size() == 1);
    QCOMPARE(s.window->InfoStack->Count(), notices);
    QCOMPARE(s.window->InfoPanel->isVisibleTo(s.window.get()), notices > 0);
    // The rest asks again, which makes sense just where the first question was settled.
    if (notices > 0)
        return;
    // The second request gets a bare acknowledgement. A notice must appear now, which shows that
    // the earlier answer was used up and is not applied to the new question.
    s.withOk.clear();
    QCOMPARE(s.road->Opener().Open(TEventOpener::FromActive, LockedRow(), true),
             TOpenResult::Requested);
    QCOMPARE(s.window->InfoStack->Count(), 1);
    QVERIFY(s.window->InfoStack->Contains("1 - 2 - 3"));
}

// From the new list an object notice refuses in both locking modes. From the active list the mode
// picks the key: the object number, or the event id under single-event locking. A result of -1
// stands for any outcome except Forwarding.
void TestRoadShell::forwardNoticeRefuses_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("noticeKey");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const int n = TEventOpener::FromNew, a = TEventOpener::FromActive;
    const int refused = int(TOpenResult::Forwarding);
    QTest::newRow("new: object notice")
        << n << false << "1 - 2 - 3" << refused << "Object 1 - 2 - 3 is being forwarded.";
    QTest::newRow("new: object notice, single locking")
        << n << true << "1 - 2 - 3" << refused << "Object 1 - 2 - 3 is being forwarded.";
    QTest::newRow("active: object notice names the subgroup")
        << a << false << "1 - 2 - 3" << refused << "Object 1 - 2 - 3 - 0 is being forwarded.";
    QTest::newRow("active: event notice, single locking")
        << a << true << "55" << refused << "Event E 130 001 is being forwarded.";
    // The same row with a key one digit off, to show that the refusal compares the whole key and
    // not just the presence of a notice.
    QTest::newRow("active: other object") << a << false << "1 - 2 - 4" << -1 << "";
    QTest::newRow("active: other event, single locking") << a << true << "56" << -1 << "";
}

void TestRoadShell::forwardNoticeRefuses() {
    QFETCH(int, source);
    QFETCH(bool, single);
    QFETCH(QString, noticeKey);
    QFETCH(int, result);
    QFETCH(QString, message);
    Shell s;
    QVERIFY(s.start());
    s.options.SetLockSingleEvent(single);
    // A key without a dash, such as "55", is an event id. The notice's other field gets a value
    // that cannot match the row, an unrelated object or the id "0", so a refusal can come from the
    // intended key alone.
    const bool byEvent = !noticeKey.contains('-');
    const TForwardInfo info{"petras", byEvent ? QStringLiteral("9 - 9 - 9") : noticeKey,
                            "E 130 001", byEvent ? noticeKey : QStringLiteral("0"), true};
    s.window->InfoStack->Add("pending", info, {});
    TEventRow row = LockedRow();
    // Unlocked, so the opener does not turn to the request path, which would ask a question
    // instead of refusing.
    row.Locked = false;
    row.Status = 3; // an active row that would otherwise be ignored: the refusal comes first
    const TOpenResult r = s.road->Opener().Open(TEventOpener::TSource(source), row, true);
    if (result >= 0) {
        QCOMPARE(int(r), result);
        QCOMPARE(s.messages, QStringList{message});
    } else {
        // What else the opener returns is left open; it just must not refuse because of the
        // unrelated notice, nor show a message.
        QVERIFY(r != TOpenResult::Forwarding);
        QVERIFY(s.messages.isEmpty());
    }
}

// The expected calls are an exact sequence. After a yes, the patrol window closes before the
// session is reset, the log-in dialog follows, and the completed log-in comes last.
void TestRoadShell::logOut_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("after");
    const int empty = int(TMainFormState::Empty), active = int(TMainFormState::ActiveEvent),
              archive = int(TMainFormState::ArchiveEvent);
    // The parts are text, caption, icon, buttons, and then the form's state while the box is on
    // the screen. From an empty form that state is Closing, and a no brings Empty back.
    const QString question = "box:Ar tikrai norite atsijungti?|Logout|3|3";
    QTest::newRow("event open: refused")
        << active << 6 << QStringList{"box:CanNotClose.FinishEvent|exit|1|4|ActiveEvent"} << active;
    QTest::newRow("yes") << empty << 6
                         << QStringList{question + "|Closing", "navShutDown", "logoff", "login",
                                        "complete"}
                         << empty;
    QTest::newRow("no") << empty << 7 << QStringList{question + "|Closing"} << empty;
    // An archive event on the screen keeps its state through the question, and after a no it is
    // still shown.
    QTest::newRow("archive event shown: asked as it is")
        << archive << 7 << QStringList{question + "|ArchiveEvent"} << archive;
}

void TestRoadShell::logOut() {
    QFETCH(int, state);
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    QFETCH(int, after);
    // The real log-off and after-log-in routines, seen through the session's steps; the
    // operator accepts the log-in dialog.
    TAnsweredBoxes boxes;
    TSession session;
    session.Messages.Connect(&boxes);
    TMainFrm frm(session);
    QStringList seen;
    // Evaluated inside the box handler, so it catches a state that lasts just as long as the
    // question and is gone once the call returns.
    const auto name = [&frm] {
        switch (frm.Form().Get()) {
        case TMainFormState::ActiveEvent:
            return QStringLiteral("ActiveEvent");
        case TMainFormState::ArchiveEvent:
            return QStringLiteral("ArchiveEvent");
        case TMainFormState::Closing:
            return QStringLiteral("Closing");
        default:
            return QStringLiteral("Empty");
        }
    };
    TestTexts texts{Texts()};
    boxes.Answer = [&](const TShownMessage& m) {
        seen << QStringLiteral("box:%1|%2|%3|%4|%5")
                    .arg(m.Text, m.Caption)
                    .arg(m.Icon)
                    .arg(m.Buttons)
                    .arg(name());
        return answer;
    };
    FakePatrolWindow patrol;
    patrol.Seen = &seen;
    frm.Navigator.Connect(&patrol);
    // These two record the session's own signals in the same list as the boxes and windows, which
    // is what makes the order between them checkable.
    connect(&session, &TSession::LogoffReset, this, [&] { seen << "logoff"; });
    connect(&session, &TSession::LoginCompleted, this, [&] { seen << "complete"; });
    TPlayedDialog<TLoginFrm> played;
    TLoginDialog login(session, &played);
    frm.Login.Connect(&login);
    // Runs in place of an operator at the dialog: it is noted, then accepted with no name or
    // password typed.
    played.Play = [&](TLoginFrm& dialog) {
        seen << "login";
        dialog.accept();
    };
    // Set directly, so no event has to be opened for the active and archive rows.
    frm.Form().Set(TMainFormState(state));
    // The File menu's item runs it.
    auto* item = frm.findChild<QAction*>("LogOutMmi");
    QVERIFY(item);
    // Boxes and dialogs are answered by the callbacks above, so the whole log-out has run when
    // this returns and the list can be compared at once.
    item->trigger();
    QCOMPARE(seen, calls);
    QCOMPARE(int(frm.Form().Get()), after);
    // The handler refers to this test's locals and the comparisons are done, so it is dropped
    // before the closing log-off, which then cannot call it.
    boxes.Answer = nullptr;
    session.PerformLogoff();
}

QTEST_MAIN(TestRoadShell)
#include "tst_RoadShell.moc"
