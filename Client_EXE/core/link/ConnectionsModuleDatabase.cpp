// The database half of the connection module: the main, settings and notify connections, the
// connect and disconnect routines of both links, the SQL trace and the crash-report switch.
#include "ConnectionsModule.h"

#include "ConnectionWatch.h"
#include "Globals.h"
#include "Language.h"
#include "OperatorMessages.h"
#include "ProgramLog.h"
#include "ServerClock.h"
#include "StartupUi.h"

#include "crash.h"
#include "registry/Registry.h"
#include "sql/Monitor.h"

#include <QRegularExpression>
#include <QTimer>

namespace {
// Used only for the reachability ping in ConnectDatabase; the login itself takes its target from
// the host setting.
constexpr quint16 SqlServerPort = 1433;
constexpr int DatabaseLoginTimeoutSeconds = 5;

// The statement that tells the database's audit triggers who works on this session.
QString ContextInfoStatement(const QString& userId, const QString& userName) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // A name together with a nonzero id counts as logged in. Id "17" with a name gives "SET
    // CONTEXT_INFO 17"; id "0", an empty name or an id such as "12a" falls through to the empty
    // value.
    const bool loggedIn = !userName.isEmpty() && userId != QLatin1String("0");
    // Only a plain number goes into the statement text.
    if (loggedIn && digits.match(userId).hasMatch())
        return QStringLiteral("SET CONTEXT_INFO ") + userId;
    // The empty binary constant is set explicitly, so the session names no operator.
    return QStringLiteral("SET CONTEXT_INFO 0x");
}
} // namespace

// Has to run before the connect and disconnect routines: they use the queries, the time client and
// the timer without a null check.
void TConnectionsModule::InitDatabaseHalf() {
    FMainQuery = std::make_unique<TMSQuery>(&MSConnection, QStringLiteral("MSMainQuery"));
    FHelperQuery = std::make_unique<TMSQuery>(&MSConnection, QStringLiteral("MSHelperQuery"));
    // The public pointers only borrow; the unique_ptr members own both queries.
    MSMainQuery = FMainQuery.get();
    MSHelperQuery = FHelperQuery.get();
    MainTimeTCPClient = new TIdTime(this);
    DatabasePingTimer = new QTimer(this);
    DatabasePingTimer->setInterval(1000);
    TimePort = quint16(TNetworkSettings::Load().TimePort);
    // The handler captures nothing, so it does not depend on the lifetime of this module.
    sql::setMonitor(
        [](const QString& connection, const QString& component, const QString& statement) {
            // The watch's probe runs every second and does no work of the program's.
            if (connection == QLatin1String(WatchConnectionName))
                return;
            // The line is built only while somebody listens, which spares the text work on each
            // statement otherwise.
            if (ProgramLogListened())
                ProgramLog(SQLTraceLine(connection, component, statement));
        });
}

QString TConnectionsModule::SQLTraceLine(const QString& connectionName, const QString& component,
                                         const QString& statement) {
    static const QStringList Quiet{QStringLiteral("MSArchiveEventsQuery"),
                                   QStringLiteral("MSNewEventsQuery"),
                                   QStringLiteral("MSActiveEventsQuery")};
    // With a component the line starts "MSConnection - [MSMainQuery] ", without one just
    // "MSConnection ".
    const QString prefix = component.isEmpty() ? connectionName + u' '
                                               : connectionName + QStringLiteral(" - [") +
                                                     component + QStringLiteral("] ");
    // These refresh every second and would flood the log.
    if (Quiet.contains(component))
        return prefix + u'R';
    // One statement, one log line.
    QString text = statement.trimmed();
    // CR LF has to be replaced before the single LF, or a CR would stay behind in the line.
    // "SELECT 1\r\nSELECT 2" becomes "SELECT 1[n]SELECT 2".
    return prefix + text.replace(QStringLiteral("\r\n"), QStringLiteral("[n]"))
                        .replace(u'\n', QStringLiteral("[n]"));
}

// The context belongs to one database session, so each connection that needs it is announced
// separately. Both callers do this inside the try block that opens the connection: an exception
// here counts as a failed connect.
void TConnectionsModule::AnnounceUser(sql::Connection& connection) {
    connection.runScript(ContextInfoStatement(OperatorId(), OperatorName()), {}, {},
                         QStringLiteral("MSScript"));
}

// Order matters: the main connection opens first, AfterDatabaseConnect prepares it, then the
// settings connection is opened with its settings. True is returned only when both opened; an
// already open database is disconnected first.
bool TConnectionsModule::ConnectDatabase(TDatabaseConnectionInfo& info, bool showMessage) {
    if (MSConnection.isOpen())
        DisconnectDatabase();
    sql::ConnectionSettings settings;
    settings.host = info.Host;

    settings.user = info.UserName;
    settings.password = info.Password;
    settings.timeoutSeconds = DatabaseLoginTimeoutSeconds;
    settings.name = QStringLiteral("MSConnection");
    // SQL Server ignores the case of the name; the embedded station's files are lower case.
    settings.database = settings.isEmbedded() ? QStringLiteral("nedu") : QStringLiteral("NEDU");

    TConnectWait wait(Messages);
    if (settings.isEmbedded()) {
        PrepareEmbeddedStation();
    } else if (!PingHost(ExtractServerHost(info.Host), SqlServerPort)) {
        // The wait window is closed before the message appears, here and in the failure branch
        // below.
        wait.Close();
        TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToDatabase")));
        return false;
    }
    try {
        MSConnection.open(settings);
        AnnounceUser(MSConnection);
    } catch (const std::exception& e) {
        wait.Close();
        ProgramLog(QStringLiteral("[DB] Could not connect to the database: %1")
                .arg(QString::fromUtf8(e.what())));
        // The login may have succeeded and only the announcement failed; without this close
        // DatabaseConnected would still answer true.
        MSConnection.close();
        if (showMessage)
            TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToDatabase")));
        return false;
    }
    // Takes back the mark DisconnectDatabase sets, also when the reconnect at the top of this
    // method set it.
    FExpectedDatabaseClose = false;
    wait.Close();
    AfterDatabaseConnect();

    try {
        MSConnectionForSettings.close();
        // Same host, login, database and timeout as the main connection; only the name differs.
        sql::ConnectionSettings forSettings = MSConnection.settings();
        forSettings.name = QStringLiteral("MSConnectionForSettings");
        MSConnectionForSettings.open(forSettings);
        AnnounceUser(MSConnectionForSettings);
    } catch (const std::exception& e) {
        // Without its settings connection the program cannot work: no half-open state.
        ProgramLog(QStringLiteral("[DB] Could not open the settings connection: %1")
                .arg(QString::fromUtf8(e.what())));
        // Also emits the disconnected state, which corrects the connected state
        // AfterDatabaseConnect has already announced.
        DisconnectDatabase();
        if (showMessage)
            TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToDatabase")));
        return false;
    }
    // Marked ready before the signal, so a directly connected receiver can read settings at once.
    SettingsStore.SetReady();
    emit SettingsStoreReady();
    return MSConnection.isOpen();
}

// Runs after every connect of the main connection.
void TConnectionsModule::AfterDatabaseConnect() {
    // The watch is started here when the server link is already up, and in ConnectServer when the
    // link comes second.
    if (!DatabasePingTimer->isActive() && ServerLinkConnected())
        DatabasePingTimer->start();
    try {
        // A session setting: it covers the main connection only, and a failure is logged without
        // undoing the connect.
        ExecSQL(*MSMainQuery, QStringLiteral("SET DATEFORMAT ymd"));
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[DB] %1").arg(QString::fromUtf8(e.what())));
    }
    try {
        MSConnectionNotify.close();
        sql::ConnectionSettings notify = MSConnection.settings();
        notify.name = QStringLiteral("MSConnectionNotify");
        MSConnectionNotify.open(notify);
    } catch (const std::exception&) {
        // Nothing depends on the notify connection.
    }
    emit ConnectionStateChanged(true, ServerLinkConnected());
}

bool TConnectionsModule::DisconnectDatabase() {
    FExpectedDatabaseClose = true;
    MSMainQuery->Close();
    MSHelperQuery->Close();
    MSConnection.close();
    MSConnectionForSettings.close();
    DatabasePingTimer->stop();
    MSConnectionNotify.close();
    emit ConnectionStateChanged(false, ServerLinkConnected());
    // The result is the state afterwards, so false means the disconnect worked.
    return MSConnection.isOpen();
}

bool TConnectionsModule::ConnectServer(TTCPConnectionInfo& info,
                                       TDatabaseConnectionInfo* database) {
    // The database record is used only when the database is down. Leaving here emits no server
    // state.
    if (!DatabaseConnected() && !(database && ConnectDatabase(*database, false)))
        return false;
    if (ServerLinkConnected())
        DisconnectServer();
    bool connected = false;
    // The range is checked before the cast to 16 bits, where 65537 would wrap to port 1.
    if (info.Port < 1 || info.Port > 65535 || !PingHost(info.Host, quint16(info.Port))) {
        TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToTCPServer")));
    } else if (!ConnectServerLink(info.Host, quint16(info.Port))) {
        TellOperatorPlain(Messages, Tr(QStringLiteral("CanNotConnectToTCPServer")));
    } else {
        // A missing time server is reported but does not fail the connect.
        if (!ConnectTimeServer(info.Host))
            TellOperatorPlain(Messages, Tr(QStringLiteral("DisconnectedFromTimeServer")));
        // Asked again because the link may have dropped while the time client was connecting.
        connected = ServerLinkConnected();
    }
    if (connected)
        FLinkOnline = true;
    else
        SetLinkOffline();
    emit ConnectionStateChanged(DatabaseConnected(), connected);
    if (connected) {
        if (DatabaseConnected() && !DatabasePingTimer->isActive())
            DatabasePingTimer->start();
        // Sent last, when the online flag, the state signal and the watch are already settled.
        emit ServerConnected();
    }
    return connected;
}

bool TConnectionsModule::DisconnectServer() {
    DisconnectServerLink();
    DisconnectTimeServer();
    // The watch stops even though the database may stay open.
    DatabasePingTimer->stop();
    emit ConnectionStateChanged(DatabaseConnected(), false);
    return ServerLinkConnected();
}

bool TConnectionsModule::ConnectTimeServer(const QString& host) {
    // The old connection is dropped only when host or port changed.
    if (MainTimeTCPClient->Host != host || MainTimeTCPClient->Port != TimePort) {
        MainTimeTCPClient->Disconnect();
        MainTimeTCPClient->Host = host;
        MainTimeTCPClient->Port = TimePort;
    }
    return MainTimeTCPClient->Connect();
}

bool TConnectionsModule::DisconnectTimeServer() {
    MainTimeTCPClient->Disconnect();
    return false;
}

void TConnectionsModule::LoadCrashReportUpload(IStartupUi& ui) {
    const QString key = QString::fromLatin1(ClientRegistryKey);
    if (!registry::keyExists(key))
        return;
    // Tests whether a choice is stored, not its value: a stored No is applied without asking
    // again.
    if (const auto stored = registry::readBool(key, QStringLiteral("eurekaWebSend"))) {
        SetCrashReportUpload(*stored);
        return;
    }
    const QString question = Tr(QStringLiteral("canEurekaSend"));
    SetCrashReportUpload(ui.AskCrashReportUpload(question));
}

void TConnectionsModule::SetCrashReportUpload(bool on) {
    FCrashReportUpload = on;
    const QString key = QString::fromLatin1(ClientRegistryKey);
    // The choice is written only under an existing key; otherwise it lasts for this run.
    if (registry::keyExists(key))
        registry::writeBool(key, QStringLiteral("eurekaWebSend"), on);
    // Without a configured report server nothing is ever sent, whatever the choice.
    crash::setUpload(on, TNetworkSettings::Load().CrashReportServer);
}
