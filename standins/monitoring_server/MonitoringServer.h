#pragma once

#include "AlarmPace.h"
#include "DriverFleet.h"
#include "MapBoard.h"
#include "StationLink.h"
#include "TimeService.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace monitoring_server {

class HttpService;

struct Options {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8760;          // line protocol
    quint16 discoveryPort = 2011; // UDP discovery
    quint16 timePort = 37;        // Time protocol
    quint16 httpPort = 8780;      // map page
    QString leafletDir;           // the map page's Leaflet; Debian's folder when empty
    QString stationDir;           // the embedded station the server works on
    QString codePage = QStringLiteral("windows-1257");
    QString advertisedHost; // host named in discovery answers; the listen address if empty
    // A client with more than this written to it and not yet read is disconnected.
    qint64 maxQueuedBytes = 4 * 1024 * 1024;
};

// Faults a test can switch on while the server runs.
struct Faults {
    double dropConfirmations = 0; // share of confirmations never sent (0..1)
    int confirmationDelayMs = 0;  // confirmations sent this late
    bool confirmTwice = false;    // every confirmation sent twice
    int replyDelayMs = 0;         // answers to CanRead_, CheckIfConnected, CheckIfReadyForWork
    QString canReadAnswer;        // forced CanRead answer ("Yes"/"No"); empty: by the read table
    bool readyForWork = true;
    bool canLogin = true; // False: every log-in check is refused
    bool relayForwarding = true; // False: forwarding lines reach nobody (a lost peer)
    bool relayAnySender = false; // a question is relayed whatever name it carries
};

// A request the server carries out for an operator: an SMS or e-mail of an event's
// description, a custom SMS to one person, or a call from the operator's telephone agent.
struct MessageRequest {
    QString command;    // "SendSMSMessageFor_", "SendMailMessageFor_", "SendCustomSMSMessage_",
                        // "CallNumber_"
    QStringList fields; // as the receivers read them (quotes removed, doubled quotes single)
};

// The monitoring server's line protocol, discovery, time service and map page.
class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(Options options = {}, QObject* parent = nullptr);
    ~Server() override;

    // Starts every service; a port of 0 lets the system choose. False with a message on failure.
    bool start(QString* error = nullptr);
    quint16 port() const;
    quint16 discoveryPort() const;
    quint16 timePort() const;
    quint16 httpPort() const;

    Faults faults;
    TimeService& time() { return *m_time; }
    void seed(quint32 value) { m_random.seed(value); }

    // Stops (true) or resumes accepting new line connections; a stopped listener refuses.
    void setRefuseAccept(bool refuse);
    // Drops every client connection at once, without a goodbye.
    void disconnectAll();
    // Sends one line to every client.
    void broadcast(const QString& line);
    // Writes demo alarms into the station at perMinute, several a tick when the rate asks for
    // it: each tick's alarms in one transaction, followed by one "Refresh0". 0 stops. False
    // when no station is open or the rate is above MaxDemoAlarmsPerMinute.
    bool startDemoAlarms(double perMinute);
    static constexpr double MaxDemoAlarmsPerMinute = 60000;
    static constexpr int DemoAlarmTickMs = 100;
    // One demo alarm now, then "Refresh0"; False (with a message) when it could not be written.
    bool writeDemoAlarm(QString* error = nullptr);
    // One tick of the demo alarms: writes what the rate owes by now (the timer calls it).
    void demoAlarmTick();
    // The demo alarms' clock in milliseconds; a monotonic clock when empty. Tests set it.
    std::function<qint64()> demoClockMs;
    qint64 demoAlarmsWritten() const { return m_pace.written(); }
    qint64 demoAlarmsDropped() const { return m_pace.dropped(); }

    // Events waiting for their reminder (registered by "AddToRemindersList_", or found in the
    // archive at start), and bringing back those due by the time service's clock. Returns how
    // many came back; they are followed by one "Refresh0".
    QList<qint64> pendingReminders() const { return m_reminders.keys(); }
    int serveDueReminders();
    int clientCount() const;
    // Bytes written to the clients and not yet taken by them, all clients together.
    qint64 queuedBytes() const;
    // Every line received, in order, and the confirmations sent (command key + number): the
    // latest 100000 of each.
    QStringList received() const { return m_received; }
    QStringList confirmationsSent() const { return m_confirmationsSent; }
    // The SMS, e-mail and call requests received whole, in order, and the lines whose fields
    // were not what their command takes (never carried out).
    QList<MessageRequest> messageRequests() const { return m_messageRequests; }
    QStringList malformedRequests() const { return m_malformedRequests; }
    void clearLog();
    // What each operator's map page shows, as his client sent it.
    const MapBoard& map() const { return m_map; }
    // The patrol drivers and what they were asked to do.
    DriverFleet& drivers() { return *m_drivers; }

    // The receivers' field parser: delimiter "_", quote character the double quote (doubled
    // inside a quoted field); a blank or control character also ends an unquoted field. A
    // trailing "_" adds an empty field.
    static QStringList splitFields(const QString& text);

    static bool isConfirmedName(const QString& key);

signals:
    void lineReceived(const QString& line);
    // Something whoever runs the stand-in should know (a station that cannot keep up, a
    // reminder that could not come back).
    void notice(const QString& text);

private:
    struct Client;
    void onConnection();
    void onReadyRead(Client* client);
    void handleLine(Client* client, const QString& line);
    bool handleConfirmed(Client* client, const QString& line);
    bool handleMessageRequest(Client* client, const QString& key, const QString& line);
    void reply(Client* client, const QString& line, int delayMs = 0);
    QByteArray encode(const QString& line) const;
    void send(Client* client, const QByteArray& bytes);
    void send(Client* client, const QString& line);
    void relayToOthers(Client* from, const QString& line);
    // A forwarding line goes to the operator it names; to every other client when no
    // connected client has told that name.
    void relayToAddressee(Client* from, const QString& key, const QString& line);
    void onDiscovery();
    QString advertisedHost() const;
    qint64 demoNow() const;
    void addReminder(qint64 eventId);
    void armReminderTimer();

    Options m_options;
    MapBoard m_map; // before the HTTP port that reads it
    QTcpServer* m_lines;
    HttpService* m_http;
    QUdpSocket* m_discovery;
    TimeService* m_time;
    quint16 m_port = 0;
    QList<Client*> m_clients;
    QHash<QString, QString> m_readers; // event id -> user id reading it
    QStringList m_received;
    QStringList m_confirmationsSent;
    QList<MessageRequest> m_messageRequests;
    QStringList m_malformedRequests;
    QRandomGenerator m_random{1};
    StationLink m_station;
    QTimer* m_demoTimer = nullptr;
    QElapsedTimer m_demoClock;
    AlarmPace m_pace;
    qint64 m_droppedReported = 0;
    qint64 m_lastDemoNoticeMs = -1;
    struct Reminder {
        QDateTime due;
        int waits = 0; // times it found its event not yet archived or failed
    };
    QHash<qint64, Reminder> m_reminders;
    QTimer* m_reminderTimer;
    DriverFleet* m_drivers;
};

} // namespace monitoring_server
