#pragma once
// The link to the patrol manager server: one TCP connection kept alive by a ping every second
// and re-made every second after a loss, for as long as it is wanted.
//
// The link belongs to the thread that creates it (the window's thread); its timers and socket
// run there and never block it: a connection attempt runs in the background and its outcome
// arrives as a notification. Every public operation may be called from any thread.
// Received messages are handed over one at a time, in the order they arrived, on the link's
// thread; pings are dropped first, and messages of classes nobody registered are ignored.

#include "MessageCodec.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

class MapLog;
class QTcpSocket;

using TLogOperation = std::function<void(const QString& AMessage)>;

class ManagerConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int PingInterval = 1000;      // ms
    static constexpr int ReconnectInterval = 1000; // ms

    // Registers the message classes with the codec (the JSON codec when none is given) and
    // starts the pinger. `log` receives the link's own log lines (none: not written).
    explicit ManagerConnection(MapLog* log = nullptr,
                               std::shared_ptr<const MessageCodec> codec = {},
                               QObject* parent = nullptr);
    ~ManagerConnection() override;

    // Keeps the address and port, makes the link wanted and starts connecting; a failed attempt
    // starts the reconnect cycle. The pinger runs again if it was stopped.
    void Connect(const QString& address, quint16 port);
    // Starts an attempt to the kept address when the link is wanted and has no socket.
    void Connect();
    // Not wanted any more: ends the reconnect cycle, closes the socket, then tells the listeners.
    void Disconnect();
    // Hands one message to the socket. False, and the message dropped, while the link is down
    // or when the message cannot be encoded; a failed write counts as a lost link.
    bool Send(const ManagerMessage& message);
    // Not wanted any more and no pings: no further attempts (one under way still completes);
    // a connected socket stays until Disconnect.
    void Stop();
    // Disconnect, and the pinger ends.
    void Dispose();
    bool Connected() const { return m_connected.load(); }
    // The ping and reconnect periods in ms (PingInterval and ReconnectInterval unless changed);
    // a running pinger starts its period anew.
    void SetIntervals(int pingMs, int reconnectMs);

    // A position the map can place: latitude and longitude within their ranges, a speed that
    // is a number from 0 up to MaxSpeed. Others are refused before anyone sees them.
    static constexpr float MaxSpeed = 1000.0f; // km/h
    static bool IsPlausibleFix(const ManagerMessages::LocationRecord& at);

signals:
    void OnConnected();
    void OnDisconnected();
    void OnConnectionStateChanged(bool connected);
    // Every received message but pings; one at a time, in arrival order, on the link's thread.
    void OnMessageReceived(const ManagerMessagePtr& message);

private:
    void RunHere(std::function<void()> work);
    void DoConnect();
    void DoDisconnect();
    void DoStop();
    void WriteFrame(const QByteArray& frame);
    void OnSocketConnected();
    void OnSocketError();
    void OnSocketDisconnected();
    void OnReadyRead();
    void LinkLost();
    void DropSocket();
    void CloseSocketGracefully();
    void StartReconnectCycle();
    void Ping();
    void ScheduleDelivery();
    void Deliver();
    void Log(const QString& message) const;
    bool Refused(const ManagerMessage& message);

    MapLog* m_log;
    std::shared_ptr<const MessageCodec> m_codec;
    std::unique_ptr<MessageDecoder> m_decoder;
    QByteArray m_pingFrame;

    // Owned by the link's thread.
    QTcpSocket* m_socket = nullptr;
    QString m_address;
    quint16 m_port = 0;
    bool m_active = false;
    const bool m_reconnect = true;
    QTimer m_pinger;
    QTimer m_reconnectTimer;
    std::deque<ManagerMessagePtr> m_inbox;
    bool m_deliveryPosted = false;
    bool m_delivering = false;
    // Drivers whose refused positions were logged: one line each, however many follow.
    QSet<int32_t> m_refusedFixDrivers;

    std::atomic<bool> m_connected{false};
};
