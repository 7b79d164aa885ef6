// orvex-forward-client: one operator's main window in a process of its own, for the tests in
// which two operators forward and request events through the monitoring server. It opens the
// station as its operator, logs in to the server's line link under its name and wires the
// forwarding as the program does. The dialogs are answered by a plan the test sets; what the
// operator is told comes back as "message <text>". Lines on stdin:
//   "chooser <name>"      the next user chooser picks <name> and presses OK (Cancel if it stays)
//   "question yes|no|close|hold"  how the next questions of other operators are answered
//   "request yes|no"      the request dialog for an event held elsewhere: request it, or OK
//   "request note <text>" the request dialog: the note written through its add-note frame, OK
//   "open <id>"           opens the event from the new list, else the active one
//                          -> "open <id> <TOpenResult> <shown id or ->"
//   "forward"             the card's forward button -> "forward <shown id or -> <notices>"
//   "cancel"              the first notice's X button -> "cancel <notices>"
//   "state"               -> "state <shown id or -> <notices> <asking 0/1> <queued>"
//   "notes"               -> "notes <count> <texts joined by |>" of the added-notes window
// With ORVEX_SCREENSHOT_DIR set, the first question and the added-notes window at "notes" are
// saved there as pictures.
//   "quit"
// Usage: orvex-forward-client <station folder> <server port> <user id> <user name>
#include "CommandHandler.h"
#include "ConnectedUsersFrm.h"
#include "ConnectionsModule.h"
#include "DeskProcessMain.h"
#include "DeskProcessStation.h"
#include "EventCardFra.h"
#include "EventDeskAssembly.h"
#include "EventForwarding.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "ForwardRequestFrm.h"
#include "InfoStackPanel.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "RequestEventFrm.h"
#include "Session.h"
#include "StationData.h"
#include "TimeoutBuffer.h"
#include "addNoteFram.h"
#include "addedNotesFrm.h"

#include "sound/Player.h"
#include "sql/Connection.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

struct SilentPlayer : sound::Player {
    bool isPlaying() const override { return false; }
    void play(const QString&) override {}
    void beep() override {}
};

class TForwardDesk : public QObject {
public:
    TForwardDesk(const QString& station, quint16 port, QString userId, QString userName) {
        Operator.SetUserId(userId);
        Operator.SetUserName(userName);
        Operator.SetUserType(0);
        Operator.SetPermissions(1u << pcSeeEventsWindow);
        Boxes.Answer = [](const TShownMessage& m) {
            Answer(QStringLiteral("message ") + m.Text);
            return int(mrOk);
        };
        Operator.Messages.Connect(&Boxes);

        const sql::ConnectionSettings settings = OpenDeskStation(Db, station);

        Data = std::make_unique<TStationData>();
        Module = std::make_unique<TConnectionsModule>(&Operator);
        Module->Messages.Connect(&Boxes);
        Buffer = std::make_unique<TTimeoutBuffer>(
            [m = Module.get()](const QString& l) { return m->SendCommand(l); },
            [] { return qint64(0); });
        Module->SetTimeoutBuffer(Buffer.get());
        Module->MSConnection.open(settings);
        Commands = new TClientCommandHandler(Module.get(), &Operator, Data.get(), &Options);
        Commands->Messages.Connect(&Boxes);
        Linked = Module->ConnectServerLink(QStringLiteral("127.0.0.1"), port, 3000) &&
                 Module->CheckIfConnected(Operator.UserName(), 0);

        TEventListsContext lists{.Connection = &Db, .Module = Module.get()};
        lists.Options = &Options;
        Events = std::make_unique<TEventsControlDM>(lists);
        Events->Operator.Connect(&ListSession);
        Events->SetThrottleInterval(50);
        Events->SetSoundPlayer(std::make_unique<SilentPlayer>());
        Events->ReloadEventLocking();
        Window = std::make_unique<TMainFrm>(Operator, nullptr, Events.get());
        const TStationLink link{Module.get(), nullptr, Data.get(), Commands};
        Window->UseLink(link);
        TEventDesk* desk = AssembleEventDesk(Window.get(), Events.get(), Operator, link);
        TEventRoad* road = desk->Road();
        Events->ForwardLocks.Connect(desk->Forwarding());
        // The program's wiring of the road and of the forwarding.
        TClientCommandHandler* commands = Commands;
        connect(commands, &TClientCommandHandler::RefreshEventListRequested, Events.get(),
                [this](TEventList list) { Events->RefreshList(list, true); });
        connect(commands, &TClientCommandHandler::ReloadEventLockingRequested, road,
                &TEventRoad::ReloadEventLocking);
        connect(commands, &TClientCommandHandler::ForwardNoticeRemoved, Window.get(),
                &TMainFrm::RemoveForwardNotice);
        TEventForwarding* forwarding = desk->Forwarding();
        Forwarding = forwarding;
        Module->ForwardAcceptance.Connect(forwarding);
        connect(commands, &TClientCommandHandler::ForwardRequested, forwarding,
                &TEventForwarding::ForwardRequested);
        connect(commands, &TClientCommandHandler::ForwardRequestRemoved, forwarding,
                &TEventForwarding::ForwardRequestRemoved);
        connect(commands, &TClientCommandHandler::ConnectedUsersReceived, forwarding,
                &TEventForwarding::ConnectedUsersReceived);
        connect(commands, &TClientCommandHandler::EventNoteAdded, forwarding,
                &TEventForwarding::EventNoteAdded);
        Window->show();

        // The operator at the dialogs.
        Poll.setInterval(10);
        connect(&Poll, &QTimer::timeout, this, [this] { Operate(); });
        Poll.start();
    }

    ~TForwardDesk() override {
        Poll.stop();
        Window.reset();
        Events.reset();
        delete Commands;
        Commands = nullptr;
        Module.reset();
        Buffer.reset();
    }

    bool Ready() const { return Linked && Db.isOpen() && Window && Window->Road(); }

    void Command(const QString& line) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString verb = words.value(0), arg = words.value(1);
        TEventRoad* road = Window->Road();
        if (verb == QLatin1String("quit")) {
            // Not quit(): that closes the main window first, which asks whether to end the
            // program and is told no by the message seam, so the desk stayed until killed.
            QCoreApplication::exit(0);
        } else if (verb == QLatin1String("chooser")) {
            ChooseUser = arg;
        } else if (verb == QLatin1String("question")) {
            QuestionAnswer = arg;
        } else if (verb == QLatin1String("request")) {
            RequestAnswer = arg;
            RequestNote = line.section(u' ', 2);
        } else if (verb == QLatin1String("notes")) {
            QStringList texts;
            TaddedNotesFrm* notes = Forwarding->NotesWindow();
            if (notes)
                for (const TAddedNote& n : notes->Notes())
                    texts << n.NoteText;
            if (notes && notes->isVisible() && !Shots.isEmpty())
                notes->grab().save(QDir(Shots).filePath(QStringLiteral("added-notes-window.png")));
            Answer(QStringLiteral("notes %1 %2").arg(texts.size()).arg(texts.join(u'|')));
        } else if (verb == QLatin1String("open")) {
            // A desk still busy with the answer it just gave ignores the opening, and the server
            // refuses it while the giver's desk still reads the event: the operator would click
            // again a moment later, and so does the driver (for up to 12 s).
            TOpenResult result = TOpenResult::Ignored;
            QElapsedTimer patience;
            patience.start();
            for (;;) {
                Events->RefreshNewEvents(false);
                Events->RefreshActiveEvents(false);
                if (const int row = Events->NewEvents->RowOfId(arg); row >= 0) {
                    Events->NewEvents->SetCurrentRow(row);
                    result = road->OpenFrom(TEventOpener::FromNew, false);
                } else if (const int active = Events->ActiveEvents->RowOfId(arg); active >= 0) {
                    Events->ActiveEvents->SetCurrentRow(active);
                    result = road->OpenFrom(TEventOpener::FromActive, false);
                }
                const bool again = result == TOpenResult::Ignored || result == TOpenResult::Refused;
                if (!again)
                    break;
                if (patience.elapsed() > 12000) {
                    // Why it never opened, for the test's log.
                    const int active = Events->ActiveEvents->RowOfId(arg);
                    std::fprintf(
                        stderr,
                        "open %s %s: new row %d, active row %d, status %s, "
                        "holder %s, form state %d, shown %s\n",
                        qPrintable(arg), result == TOpenResult::Refused ? "refused" : "ignored",
                        Events->NewEvents->RowOfId(arg), active,
                        qPrintable(Events->ActiveEvents->Value(active, QStringLiteral("status_"))
                                       .toString()),
                        qPrintable(Events->ActiveEvents->Value(active, QStringLiteral("lockedby_"))
                                       .toString()),
                        int(Events->Form().Get()), qPrintable(Shown()));
                    break;
                }
                QEventLoop pause;
                QTimer::singleShot(100, &pause, &QEventLoop::quit);
                pause.exec();
            }
            Answer(QStringLiteral("open %1 %2 %3").arg(arg).arg(int(result)).arg(Shown()));
        } else if (verb == QLatin1String("forward")) {
            if (auto* b =
                    road->Card()->findChild<QPushButton*>(QStringLiteral("ForwardThisEventBtn")))
                b->click();
            Answer(QStringLiteral("forward %1 %2").arg(Shown()).arg(Window->InfoStack->Count()));
        } else if (verb == QLatin1String("cancel")) {
            const QList<QPushButton*> buttons = Window->InfoPanel->findChildren<QPushButton*>();
            for (QPushButton* b : buttons)
                if (b->text() == QLatin1String("X") && b->isVisible()) {
                    b->click();
                    break;
                }
            Answer(QStringLiteral("cancel %1").arg(Window->InfoStack->Count()));
        } else if (verb == QLatin1String("state")) {
            Answer(QStringLiteral("state %1 %2 %3 %4")
                       .arg(Shown())
                       .arg(Window->InfoStack->Count())
                       .arg(Forwarding->Requests().Showing() ? 1 : 0)
                       .arg(Forwarding->Requests().QueuedCount()));
        } else {
            Answer(QStringLiteral("unknown ") + line);
        }
    }

private:
    QString Shown() const {
        const QString id = Window->Road()->CurrentEventId();
        return id.isEmpty() ? QStringLiteral("-") : id;
    }

    void Operate() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == Handled)
            return;
        if (auto* chooser = qobject_cast<TConnectedUsersFrm*>(modal)) {
            // The server's list of connected operators comes first: the operator waits until
            // the one he is to choose is listed (or gives up after a long while).
            auto* list = chooser->findChild<QListWidget*>(QStringLiteral("UsersLsb"));
            if (chooser != Waiting) {
                Waiting = chooser;
                ChooserWait = QDeadlineTimer(20000);
            }
            if (list->findItems(ChooseUser, Qt::MatchExactly).isEmpty() &&
                !ChooserWait.hasExpired())
                return;
            Handled = modal;
            const QList<QListWidgetItem*> found = list->findItems(ChooseUser, Qt::MatchExactly);
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            chooser->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            if (QApplication::activeModalWidget() == chooser)
                chooser->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        } else if (auto* question = qobject_cast<TForwardRequestFrm*>(modal)) {
            if (QuestionAnswer == QLatin1String("hold"))
                return;
            Handled = modal;
            Answer(QStringLiteral("asked ") + question->MessageText());
            if (!Shots.isEmpty() && !Shot) {
                Shot = question->grab().save(
                    QDir(Shots).filePath(QStringLiteral("forward-request-dialog.png")));
            }
            // The dialog is used again for the next question: it is handled once more then.
            Handled = nullptr;
            if (QuestionAnswer == QLatin1String("yes"))
                question->findChild<QPushButton*>(QStringLiteral("YesBtn"))->click();
            else if (QuestionAnswer == QLatin1String("no"))
                question->findChild<QPushButton*>(QStringLiteral("NoBtn"))->click();
            else
                question->reject();
        } else if (auto* request = qobject_cast<TRequestEventFrm*>(modal)) {
            Handled = modal;
            Answer(QStringLiteral("requesting ") + request->Message());
            if (RequestAnswer == QLatin1String("note")) {
                request->findChild<QPushButton*>(QStringLiteral("addNoteBtn"))->click();
                if (TaddNoteFram* frame = request->NoteFrame()) {
                    frame->findChild<QComboBox*>(QStringLiteral("NewNoteLookupCombo"))
                        ->setEditText(RequestNote);
                    frame->findChild<QPushButton*>(QStringLiteral("NoTextBtn"))->click();
                    Answer(QStringLiteral("noted %1").arg(frame->NoteCount()));
                }
            }
            request
                ->findChild<QPushButton*>(RequestAnswer == QLatin1String("yes")
                                              ? QStringLiteral("requestEventBtn")
                                              : QStringLiteral("okBtn"))
                ->click();
        }
    }

    TOptions Options;  // the station's locking mode, read at the start
    TAnsweredBoxes Boxes; // this desk's message boxes, told to the test
    TSession Operator;    // this desk's operator
    sql::Connection Db;
    std::unique_ptr<TStationData> Data;
    std::unique_ptr<TConnectionsModule> Module;
    TClientCommandHandler* Commands = nullptr; // the module's command table
    std::unique_ptr<TTimeoutBuffer> Buffer;
    TEventForwarding* Forwarding = nullptr; // the desk's, owned by its road
    // The program's session, with this operator logged in.
    struct LoggedInListSession : TProgramListSession {
        using TProgramListSession::TProgramListSession;
        bool LoggedIn() const override { return true; }
    } ListSession{Operator, Options};
    std::unique_ptr<TEventsControlDM> Events;
    std::unique_ptr<TMainFrm> Window;
    bool Linked = false;
    QTimer Poll;
    QPointer<QWidget> Handled;
    QPointer<QWidget> Waiting;
    QDeadlineTimer ChooserWait;
    QString ChooseUser;
    QString QuestionAnswer = QStringLiteral("hold");
    QString RequestAnswer = QStringLiteral("no");
    QString RequestNote;
    const QString Shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    bool Shot = false;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunDeskProcess<TForwardDesk>(app, "orvex-forward-client");
}
