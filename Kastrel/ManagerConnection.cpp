#include "ManagerConnection.h"

#include "MapServices.h"

#include "JsonMessageCodec.h"

#include <QTcpSocket>
#include <QThread>

namespace {
// A socket still flushing its last bytes at a disconnect is cut off after this long.
constexpr int CloseGraceMs = 5000;

QString WithoutBlanks(const QString& address) {
    QString out;
    for (const QChar c : address)
        if (!c.isSpace())
            out += c;
    return out;
}
} // namespace

ManagerConnection::ManagerConnection(MapLog* log, std::shared_ptr<const MessageCodec> codec,
                                     QObject* parent)
    : QObject(parent), m_log(log), m_codec(std::move(codec)) {
    qRegisterMetaType<ManagerMessagePtr>();
    if (!m_codec)
        m_codec = std::make_shared<JsonMessageCodec>();
    m_pingFrame = m_codec->Encode(ManagerMessages::ManagerPing());
    m_pinger.setObjectName(QStringLiteral("Kastrel_Pinger"));
    m_pinger.setInterval(PingInterval);
    connect(&m_pinger, &QTimer::timeout, this, &ManagerConnection::Ping);
    m_pinger.start();
    m_reconnectTimer.setSingleShot(true);
    m_reconnectTimer.setInterval(ReconnectInterval);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &ManagerConnection::DoConnect);
}

ManagerConnection::~ManagerConnection() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

// ---- Operations, from any thread
// -----------------------------------------------------------------

void ManagerConnection::RunHere(std::function<void()> work) {
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void ManagerConnection::Connect(const QString& address, quint16 port) {
    RunHere([this, address, port] {
        m_address = address;
        m_port = port;
        m_active = true;
        if (!m_pinger.isActive())
            m_pinger.start();
        DoConnect();
    });
}

void ManagerConnection::SetIntervals(int pingMs, int reconnectMs) {
    RunHere([this, pingMs, reconnectMs] {
        m_pinger.setInterval(pingMs);
        m_reconnectTimer.setInterval(reconnectMs);
    });
}

void ManagerConnection::Connect() {
    RunHere([this] { DoConnect(); });
}

void ManagerConnection::Disconnect() {
    RunHere([this] { DoDisconnect(); });
}

void ManagerConnection::Stop() {
    RunHere([this] { DoStop(); });
}

void ManagerConnection::Dispose() {
    RunHere([this] {
        DoDisconnect();
        m_pinger.stop();
    });
}

bool ManagerConnection::Send(const ManagerMessage& message) {
    if (!m_connected.load())
        return false; // dropped: callers do not retry
    QString error;
    const QByteArray frame = m_codec->Encode(message, &error);
    if (frame.isEmpty()) {
        Log(QStringLiteral("Message could not be sent. ") + error);
        return false;
    }
    RunHere([this, frame] { WriteFrame(frame); });
    return true;
}

// ---- The link's thread
// ---------------------------------------------------------------------------

void ManagerConnection::DoConnect() {
    if (!m_active || m_socket)
        return; // not wanted, or an attempt is already under way
    m_socket = new QTcpSocket(this);
    m_decoder = m_codec->NewDecoder();
    connect(m_socket, &QTcpSocket::connected, this, &ManagerConnection::OnSocketConnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ManagerConnection::OnSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &ManagerConnection::OnSocketDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ManagerConnection::OnReadyRead);
    m_socket->connectToHost(WithoutBlanks(m_address), m_port);
}

void ManagerConnection::DoDisconnect() {
    m_active = false;
    m_reconnectTimer.stop();
    if (m_socket) {
        if (m_connected.load())
            CloseSocketGracefully();
        else
            DropSocket();
    }
    m_connected = false;
    emit OnDisconnected();
    emit OnConnectionStateChanged(false);
}

void ManagerConnection::DoStop() {
    m_active = false;
    m_reconnectTimer.stop();
    m_pinger.stop();
}

void ManagerConnection::WriteFrame(const QByteArray& frame) {
    if (!m_socket || !m_connected.load())
        return;
    if (m_socket->write(frame) != frame.size()) {
        LinkLost();
        return;
    }
    // Out now, not when the thread next gets to its event loop: the manager server sees the
    // messages as far apart as they were sent (an unassignment and its note 100 ms later).
    m_socket->flush();
}

void ManagerConnection::Ping() {
    if (m_connected.load() && !m_pingFrame.isEmpty())
        WriteFrame(m_pingFrame);
}

void ManagerConnection::OnSocketConnected() {
    m_connected = true;
    emit OnConnected();
    emit OnConnectionStateChanged(true);
}

void ManagerConnection::OnSocketError() {
    if (m_connected.load()) {
        LinkLost();
        return;
    }
    Log(QStringLiteral("Failed to connect to server. ") + m_socket->errorString());
    DropSocket();
    StartReconnectCycle();
}

void ManagerConnection::OnSocketDisconnected() {
    if (m_connected.load())
        LinkLost();
}

void ManagerConnection::LinkLost() {
    DropSocket();
    m_connected = false;
    emit OnDisconnected();
    emit OnConnectionStateChanged(false);
    StartReconnectCycle();
}

void ManagerConnection::StartReconnectCycle() {
    if (m_reconnect && m_active && !m_socket)
        m_reconnectTimer.start();
}

void ManagerConnection::DropSocket() {
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater(); // may be inside one of its own signals
}

// The last bytes written (an answer, a notice) still go out; the socket goes once closed.
void ManagerConnection::CloseSocketGracefully() {
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr); // outlives the link if the link goes first
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

// ---- Receiving
// -----------------------------------------------------------------------------------

void ManagerConnection::OnReadyRead() {
    if (!m_socket)
        return;
    m_decoder->Feed(m_socket->readAll());
    while (std::optional<DecodedFrame> frame = m_decoder->Next()) {
        switch (frame->kind) {
        case DecodedFrame::Kind::Message:
            if (!dynamic_cast<const ManagerMessages::ManagerPing*>(frame->message.get()) &&
                !Refused(*frame->message))
                m_inbox.push_back(std::move(frame->message));
            break;
        case DecodedFrame::Kind::UnknownClass:
            break; // a class we do not handle is ignored without a word
        case DecodedFrame::Kind::Malformed:
            Log(QStringLiteral("Malformed message from the server dropped: ") + frame->error);
            break;
        }
    }
    if (!m_inbox.empty())
        ScheduleDelivery();
}

bool ManagerConnection::IsPlausibleFix(const ManagerMessages::LocationRecord& at) {
    // Written so that a NaN fails every comparison and so the test.
    return at.Latitude >= -90.0 && at.Latitude <= 90.0 && at.Longitude >= -180.0 &&
           at.Longitude <= 180.0 && at.Speed >= 0.0f && at.Speed <= MaxSpeed;
}

// A position off the globe (or with an impossible speed) would be stored in the driver's row
// and stretched across the whole world as his route: it goes no further than here.
bool ManagerConnection::Refused(const ManagerMessage& message) {
    const auto* gps = dynamic_cast<const ManagerMessages::DriverGPSChanged*>(&message);
    if (!gps || IsPlausibleFix(gps->NewLocation))
        return false;
    if (!m_refusedFixDrivers.contains(gps->DriverID)) {
        m_refusedFixDrivers.insert(gps->DriverID);
        const ManagerMessages::LocationRecord& at = gps->NewLocation;
        Log(QStringLiteral("Implausible GPS data of driver %1 refused (%2:%3, speed %4); "
                           "further ones of this driver are refused without a word.")
                .arg(gps->DriverID)
                .arg(at.Latitude)
                .arg(at.Longitude)
                .arg(at.Speed));
    }
    return true;
}

void ManagerConnection::ScheduleDelivery() {
    if (m_deliveryPosted || m_delivering)
        return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, &ManagerConnection::Deliver, Qt::QueuedConnection);
}

// A handler that waits in an event loop of its own (a dialog) must not get the next message
// inside it: messages that arrive meanwhile wait in the inbox for this loop.
void ManagerConnection::Deliver() {
    m_deliveryPosted = false;
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_inbox.empty()) {
        const ManagerMessagePtr message = std::move(m_inbox.front());
        m_inbox.pop_front();
        try {
            emit OnMessageReceived(message);
        } catch (const std::exception& e) {
            Log(QStringLiteral("Error occured while handling '%1'. %2")
                    .arg(QLatin1String(message->ClassName()), QString::fromUtf8(e.what())));
        } catch (...) {
            Log(QStringLiteral("Error occured while handling '%1'.")
                    .arg(QLatin1String(message->ClassName())));
        }
    }
    m_delivering = false;
}

void ManagerConnection::Log(const QString& message) const {
    if (m_log)
        m_log->Log(message);
}
