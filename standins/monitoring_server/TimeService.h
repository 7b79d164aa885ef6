#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QObject>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace monitoring_server {

// Seconds since 1900-01-01 00:00 UTC as the Time protocol sends them: 32 bits, so the count
// wraps on 2036-02-07 and starts a new era.
quint32 timeProtocolSeconds(qint64 unixSeconds);

// The Time protocol (RFC 868) service: a plain connection gets the 4 bytes and is closed; a
// connection that asks "MyGetTime" is answered once per request and kept open.
class TimeService : public QObject {
    Q_OBJECT
public:
    explicit TimeService(QObject* parent = nullptr);

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;

    // Test controls.
    qint64 offsetSeconds = 0;          // added to the current time
    std::optional<quint32> fixedValue; // sent instead of the clock (0 means "no answer" to clients)
    bool silent = false;               // never answer
    int delayMs = 0;                   // answer this late
    int plainWaitMs = 200;             // how long a connection may take to ask "MyGetTime"
    std::function<qint64()> unixNow;   // the server's clock (current time when empty)

    // The server's current local time by that clock, offset included: what the clients see.
    QDateTime currentDateTime() const;

private:
    void onConnection();
    void answer(QTcpSocket* socket, bool close);
    QTcpServer* m_server;
};

} // namespace monitoring_server
