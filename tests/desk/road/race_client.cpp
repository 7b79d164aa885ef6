// orvex-race-client: one operator's desk in a process of its own, for the tests that race two
// operators for one event. It opens the station as its operator, joins the monitoring server's
// line link and opens events through the program's new-list opener, whose "CanRead_" question
// really travels to the server. The test drives it with lines on stdin:
//   "see <id>"    re-reads the new list and keeps the event's row   -> "seen <id>" / "missing <id>"
//   "go <id>"     opens the kept row as Enter on the new list would -> "took <id>" /
//                 "refused <id> <result>" (the opener's TOpenResult as a number)
//   "finish <id>" moves the open event to the archive               -> "finished <id>" /
//                 "failed <id> <result>"
//   "quit"
// Usage: orvex-race-client <station folder> <server port> <user id> <user name>
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "DeskProcessMain.h"
#include "DeskProcessStation.h"
#include "EventOpener.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "TimeoutBuffer.h"
#include "sql/Connection.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The desk's side of the opener: the card is the Shown id, the session this operator.
class TRaceDesk : public IEventDesk,
                  public IDeskSession,
                  public IEventServerLink,
                  public IEventWarnings,
                  public IEventLists,
                  public IForwardNotices {
public:
    TRaceDesk(const QString& station, quint16 port, QString userId, QString userName)
        : OperatorId(std::move(userId)), UserName(std::move(userName)) {
        Operator.SetUserId(OperatorId);
        Operator.SetUserName(UserName);
        Operator.SetUserType(0);
        Operator.Messages.Connect(&Boxes);

        const sql::ConnectionSettings settings = OpenDeskStation(Db, station);

        Module = std::make_unique<TConnectionsModule>(&Operator);
        Module->Messages.Connect(&Boxes);
        Buffer = std::make_unique<TTimeoutBuffer>(
            [m = Module.get()](const QString& l) { return m->SendCommand(l); },
            [] { return qint64(0); });
        Module->SetTimeoutBuffer(Buffer.get());
        // The server's lines are handled while the module's database is up: this station.
        Module->MSConnection.open(settings);
        Table = std::make_unique<TClientCommandHandler>(Module.get(), &Operator, nullptr, &Options);
        Table->Messages.Connect(&Boxes);
        Linked = Module->ConnectServerLink(QStringLiteral("127.0.0.1"), port, 3000);

        // The program's event data module on this operator's connection; the server's refresh
        // echoes re-read its lists as they would on the desk.
        TEventListsContext lists{.Connection = &Db, .Module = Module.get()};
        lists.Options = &Options;
        Events = std::make_unique<TEventsControlDM>(lists);
        ListSession.In = true;
        ListSession.UserId = OperatorId;
        ListSession.Name = UserName;
        ListSession.Type = 0;
        Events->Operator.Connect(&ListSession);
        Events->ReloadEventLocking();
        QObject::connect(Table.get(), &TClientCommandHandler::RefreshEventListRequested,
                         Events.get(), [this](TEventList list) { Events->RefreshList(list, true); });

        Opener = std::make_unique<TEventOpener>(&Events->StatusChanger(), this,
                                                TEventRoadServices{this, this, this, this, this});
    }

    ~TRaceDesk() {
        Opener.reset();
        Events.reset();
        Table.reset();
        Module.reset();
        Buffer.reset();
    }

    bool Ready() const { return Linked && Db.isOpen(); }

    void Command(const QString& line) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString verb = words.value(0), id = words.value(1);
        if (verb == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (verb == QLatin1String("see")) {
            Events->RefreshNewEvents(false);
            Row = TEventRow();
            for (int i = 0; i < Events->NewEvents->RowCount(); ++i)
                if (Events->NewEvents->IdAt(i) == id)
                    Row = CaptureEventRow(*Events->NewEvents, i);
            Answer((Row.Id.isEmpty() ? QStringLiteral("missing ") : QStringLiteral("seen ")) + id);
        } else if (verb == QLatin1String("go")) {
            const TOpenResult result = Row.Id == id
                                           ? Opener->Open(TEventOpener::FromNew, Row, false)
                                           : TOpenResult::Ignored;
            Answer(result == TOpenResult::Opened
                       ? QStringLiteral("took ") + id
                       : QStringLiteral("refused %1 %2").arg(id).arg(int(result)));
        } else if (verb == QLatin1String("finish")) {
            const TStatusResult result =
                Shown == id ? Events->SetEventStatus(id, 2, 7) : TStatusResult::NotAvailable;
            if (result == TStatusResult::Ok) {
                Shown.clear();
                State = TFormState::Empty;
            }
            Answer(result == TStatusResult::Ok
                       ? QStringLiteral("finished ") + id
                       : QStringLiteral("failed %1 %2").arg(id).arg(int(result)));
        } else {
            Answer(QStringLiteral("unknown ") + line);
        }
    }

private:
    // ---- the desk: the card closes without a status change, the test decides what becomes of
    // an event ----
    TFormState FormState() const override { return State; }
    void SetFormState(TFormState s) override { State = s; }
    QString ShownEventId() const override { return Shown; }
    bool CloseOpenEvent() override {
        Shown.clear();
        State = TFormState::Empty;
        return true;
    }
    bool ShowEvent(const QString& id, const QString&) override {
        Shown = id;
        return true;
    }
    void StartLateTest(const QString&) override {}
    bool ObjectCardEditing() const override { return false; }
    void OpenNewEvent(const TEventRow&) override {}
    // ---- the session ----
    bool MayOpenEvents() const override { return true; }
    int UserType() const override { return 0; }
    QString UserId() const override { return OperatorId; }
    bool LockSingleEvent() const override { return Options.LockSingleEvent(); }
    bool AutoOpenEnabled() const override { return false; }
    int AutoOpenIdleSeconds() const override { return 0; }
    // ---- the server link ----
    bool Connected() const override { return Module->ServerLinkConnected(); }
    bool CanRead(const QString& id) override { return Events->CanRead(id); }
    bool Send(const QString& line) override { return Module->SendCommand(line); }
    void SendConfirmed(const QString& command) override { Module->SendCommandWithAnswer(command); }
    QDateTime ServerNow() const override { return QDateTime::currentDateTime(); }
    // ---- messages, lists, notices ----
    void Warn(const QString&, const QString&) override {}
    void Log(const QString&) override {}
    sql::Connection* MainConnection() override { return &Db; }
    bool DatabaseOpen() override { return Db.isOpen(); }
    std::vector<TEventRow> NewRows() const override { return {}; }
    void SelectNewRow(int) override {}
    void RefreshOpenLists() override { Events->RefreshNewEvents(false); }
    void StopSound() override {}
    void ArmSound(const QString&) override {}
    bool Contains(const QString&) const override { return false; }

    QString OperatorId;
    QString UserName;
    TOptions Options; // the station's locking mode, read at the start
    TAnsweredBoxes Boxes; // the operator's message boxes, each answered OK
    TSession Operator;
    sql::Connection Db;
    std::unique_ptr<TConnectionsModule> Module;
    std::unique_ptr<TTimeoutBuffer> Buffer;
    std::unique_ptr<TClientCommandHandler> Table;
    TFixedListSession ListSession;
    std::unique_ptr<TEventsControlDM> Events;
    std::unique_ptr<TEventOpener> Opener;
    bool Linked = false;
    QString Shown;
    TFormState State = TFormState::Empty;
    TEventRow Row;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunDeskProcess<TRaceDesk>(app, "orvex-race-client");
}
