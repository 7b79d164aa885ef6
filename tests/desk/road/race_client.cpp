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
#include "Options.h"
#include "Session.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "DeskProcessMain.h"
#include "DeskProcessStation.h"
#include "EventOpener.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "StartupUi.h"
#include "TimeoutBuffer.h"
#include "sql/Connection.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

class TRaceDesk {
public:
    TRaceDesk(const QString& station, quint16 port, QString userId, QString userName)
        : UserId(std::move(userId)), UserName(std::move(userName)) {
        CurrentUserId = UserId;
        CurrentUserName = UserName;
        CurrentUserType = 0;
        MessageBoxSeam = [](const TShownMessage&) { return int(mrOk); };

        const sql::ConnectionSettings settings = OpenDeskStation(Db, station);

        Module = std::make_unique<TConnectionsModule>();
        ConnectionsModule = Module.get();
        Buffer = std::make_unique<TTimeoutBuffer>(
            [m = Module.get()](const QString& l) { return m->SendCommand(l); },
            [] { return qint64(0); });
        Module->SetTimeoutBuffer(Buffer.get());
        // The server's lines are handled while the module's database is up: this station.
        Module->MSConnection.open(settings);
        Table = std::make_unique<TClientCommandHandler>(Module.get());
        Linked = Module->ConnectServerLink(QStringLiteral("127.0.0.1"), port, 3000);

        // The program's event data module on this operator's connection; the server's refresh
        // echoes re-read its lists as they would on the desk.
        Events = std::make_unique<TEventsControlDM>();
        Events->MainConnection = [this] { return &Db; };
        Events->LoggedIn = [] { return true; };
        Events->CurrentUserId = [this] { return UserId; };
        Events->ReloadEventLocking();
        QObject::connect(Table.get(), &TClientCommandHandler::RefreshEventListRequested,
                         Events.get(), [this](TEventList list) { Events->RefreshList(list, true); });

        TEventOpener::TContext c;
        c.Changer = &Events->StatusChanger();
        c.MayOpen = [] { return true; };
        c.UserType = [] { return 0; };
        c.LinkConnected = [this] { return Module->ServerLinkConnected(); };
        c.ShownEventId = [this] { return Shown; };
        c.LockSingleEvent = [] { return LockSingleEvent; };
        c.NoticeExists = [](const QString&) { return false; };
        c.CanRead = [this](const QString& id) { return Events->CanRead(id); };
        // The card closes without a status change: the test decides what becomes of an event.
        c.CloseOpenEvent = [this] {
            Shown.clear();
            State = TFormState::Empty;
            return true;
        };
        c.GetFormState = [this] { return State; };
        c.SetFormState = [this](TFormState s) { State = s; };
        c.PrepareEventData = [this](const QString& id, const QString&) {
            Shown = id;
            return true;
        };
        c.RequestPath = [](const TEventRow&) {};
        c.Warn = [](const QString&, const QString&) {};
        c.Log = [](const QString&) {};
        c.StartLateTest = [](const QString&) {};
        c.ListsChanged = [this] { Events->RefreshNewEvents(false); };
        Opener = std::make_unique<TEventOpener>(std::move(c));
    }

    ~TRaceDesk() {
        Opener.reset();
        Events.reset();
        Table.reset();
        ConnectionsModule = nullptr;
        Module.reset();
        Buffer.reset();
        MessageBoxSeam = nullptr;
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
    QString UserId;
    QString UserName;
    sql::Connection Db;
    std::unique_ptr<TConnectionsModule> Module;
    std::unique_ptr<TTimeoutBuffer> Buffer;
    std::unique_ptr<TClientCommandHandler> Table;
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
