#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

class QTimer;

namespace monitoring_server {

class StationLink;

// How a simulated driver's terminal answers an acquire request.
enum class DriverAnswer {
    Accepts,
    Refuses, // "DriverNotAcquired_" after the terminal's delay
    Silent,  // no answer at all (the terminal is off): the operator's wait runs out
};

// One patrol driver with an in-vehicle terminal, as the server knows him.
struct SimulatedDriver {
    SimulatedDriver(QString id = {}, QString name = {}, QString phone = {},
                    DriverAnswer answer = DriverAnswer::Accepts, double latitude = 0,
                    double longitude = 0)
        : id(std::move(id)), name(std::move(name)), phone(std::move(phone)), answer(answer),
          latitude(latitude), longitude(longitude) {}

    QString id; // terminal identifier (TelvanoDrivers.imei)
    QString name;
    QString phone;
    DriverAnswer answer = DriverAnswer::Accepts;
    double latitude = 0;
    double longitude = 0;
    qint64 eventId = 0; // the event he is sent to, 0 when free
    QString holder;     // user id of the operator who acquired him
    QString destination;
};

// A message as the driver's terminal got it: its chunks joined.
struct DriverMessage {
    QString driverId;
    QString userId;
    QString text;
    int mode = 0;
    QStringList responseIds;
};

// The patrol drivers of the monitoring server: the driver list, acquiring a driver for an
// event (the terminal accepts, refuses or stays silent), messages in chunks, renaming, the
// object's coordinates from the driver's position, calls and the release. What the terminals
// do is told to the clients as driver log entries ("DriverAction_"), kept per event for
// "DriverHistoryReq_".
class DriverFleet : public QObject {
    Q_OBJECT
public:
    explicit DriverFleet(StationLink* station, QObject* parent = nullptr);

    // Handles one driver command; false when the line is none. `reply` answers the sender
    // while the line is handled; what every client must hear goes out through broadcast().
    bool handle(const QString& line, const std::function<void(const QString&)>& reply);

    // The station's registered terminals when it has any, else a few drivers of its own.
    void loadDrivers();
    static QList<SimulatedDriver> demoDrivers();
    QList<SimulatedDriver> drivers() const { return m_drivers; }
    void setDrivers(const QList<SimulatedDriver>& drivers) { m_drivers = drivers; }
    // "RefreshDriverList" with five fields a driver: id, name, event id, free and busy state.
    QString listLine() const;

    // How long a terminal takes to answer, in milliseconds.
    int answerDelayMs = 300;
    // A message whose chunks stop coming is delivered after this long.
    int chunkWaitMs = 1000;
    static constexpr int ChunkLength = 199;
    static inline const QString FreeState = QStringLiteral("laisvas");
    static inline const QString BusyState = QStringLiteral("vyksta į objektą");

    QList<DriverMessage> messages() const { return m_messages; }
    QStringList calls() const { return m_calls; }
    QList<qint64> coordinateRequests() const { return m_coordinateRequests; }
    QStringList malformed() const { return m_malformed; }
    // The log entries of an event, as sent ("DriverAction_" lines).
    QStringList log(qint64 eventId) const { return m_logs.value(eventId); }
    void clearLog();

    // Seconds from 30 December 1899, local time: the time of a driver log entry.
    static qint64 entryTime();

signals:
    void broadcast(const QString& line);
    void notice(const QString& text);

private:
    SimulatedDriver* find(const QString& id);
    void later(int delayMs, std::function<void()> what);
    void refuse(const QString& line, const QString& why);
    void addEntry(qint64 eventId, int type, const QString& text2, const QStringList& params = {});
    void acquire(const QString& line, const QStringList& f);
    void release(const QString& line, const QStringList& f);
    void message(const QString& line, const QStringList& f);
    void deliver(const QString& key);
    void rename(const QString& line, const QStringList& f);
    void coordinates(const QString& line, const QStringList& f);
    void call(const QString& line, const QStringList& f,
              const std::function<void(const QString&)>& reply);
    void history(const QString& line, const QStringList& f,
                 const std::function<void(const QString&)>& reply);

    StationLink* m_station;
    QList<SimulatedDriver> m_drivers;
    struct Pending {
        DriverMessage message;
        QTimer* timer = nullptr;
    };
    QHash<QString, Pending> m_pending; // user id + "/" + driver id
    QList<DriverMessage> m_messages;
    QStringList m_calls;
    QList<qint64> m_coordinateRequests;
    QStringList m_malformed;
    QHash<qint64, QStringList> m_logs;
};

} // namespace monitoring_server
