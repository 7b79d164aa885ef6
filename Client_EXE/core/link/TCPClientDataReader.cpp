/*
 * Runs the socket of the server link on a thread of its own and gives the owner's thread a
 * line-based client. Connect and disconnect block the caller until the reader thread has done
 * them, so they must not be called from that thread; writes are queued. Received bytes pass
 * through the splitter and the codec and come back as queued signals, but only while the link is
 * online.
 */
#include "TCPClientDataReader.h"

#include <QTcpSocket>
#include <QTimer>

TLinkSocket::TLinkSocket(QString codePage, int maxLineLength)
    : FCodec(codePage), FSplitter(maxLineLength) {}

bool TLinkSocket::DoConnect(const QString& host, quint16 port, int timeoutMs) {
    DoDisconnect();
    // Half a line left from the previous connection would otherwise be joined to the first line of
    // the new one.
    FSplitter.Reset();
    FSocket = new QTcpSocket(this);
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(FSocket, &QTcpSocket::readyRead, this, &TLinkSocket::ReadAvailable);
    connect(FSocket, &QTcpSocket::disconnected, this, &TLinkSocket::OnDisconnected);
    connect(FSocket, &QTcpSocket::errorOccurred, this, [this] {
        if (FWanted && FSocket && FSocket->state() != QAbstractSocket::ConnectedState)
            OnDisconnected();
    });
    if (!FPoll) {
        // Picks up what arrived while the link was not yet online.
        FPoll = new QTimer(this);
        FPoll->setInterval(100);
        connect(FPoll, &QTimer::timeout, this, &TLinkSocket::ReadAvailable);
    }
    FSocket->connectToHost(host, port);
    if (!FSocket->waitForConnected(timeoutMs)) {
        FSocket->abort();
        FSocket->deleteLater();
        FSocket = nullptr;
        return false;
    }
    // Set only after success, so an error during the wait above is told by the return value and
    // not as a lost connection.
    FWanted = true;
    Connected = true;
    FPoll->start();
    return true;
}

void TLinkSocket::DoDisconnect() {
    FWanted = false;
    Connected = false;
    Online = false;
    if (FPoll)
        FPoll->stop();
    if (FSocket) {
        // The signals are cut before the abort so that it cannot call back into this object. The
        // socket is deleted later because this may run inside one of its own signals.
        FSocket->disconnect(this);
        FSocket->abort();
        FSocket->deleteLater();
        FSocket = nullptr;
    }
}

// Runs on the reader thread, since a timer must be stopped and deleted on the thread it belongs
// to.
void TLinkSocket::DoClose() {
    DoDisconnect();
    delete FPoll;
    FPoll = nullptr;
}

void TLinkSocket::DoWrite(const QByteArray& bytes) {
    if (FSocket && FSocket->state() == QAbstractSocket::ConnectedState)
        FSocket->write(bytes);
}

void TLinkSocket::ReadAvailable() {
    // While offline the bytes stay in the socket; the poll timer fetches them within about 100 ms
    // after the link goes online.
    if (!FSocket || !Online)
        return;
    const QByteArray bytes = FSocket->readAll();
    if (bytes.isEmpty())
        return;
    FSplitter.Feed(
        bytes, [this](const QByteArray& line) { emit DataReceived(FCodec.Decode(line)); },
        [this](qint64 dropped) { emit OverlongLine(dropped); });
}

void TLinkSocket::OnDisconnected() {
    if (!FWanted)
        return; // a failed connect or our own disconnect
    if (FSocket && Online)
        ReadAvailable(); // lines that came just before the close still count
    // Clears FWanted before the signal, so a second socket event for the same loss is ignored and
    // the loss is told once.
    DoDisconnect();
    emit ConnectionLost();
}

TLineClient::TLineClient(QString codePage, int maxLineLength, QObject* parent)
    : QObject(parent), FCodec(codePage), FSocket(new TLinkSocket(codePage, maxLineLength)) {
    // The socket object is created without a parent, because Qt does not move an object that has
    // one.
    FSocket->moveToThread(&FThread);
    connect(FSocket, &TLinkSocket::DataReceived, this, &TLineClient::DataReceived,
            Qt::QueuedConnection);
    connect(FSocket, &TLinkSocket::OverlongLine, this, &TLineClient::OverlongLine,
            Qt::QueuedConnection);
    connect(FSocket, &TLinkSocket::ConnectionLost, this, &TLineClient::ConnectionLost,
            Qt::QueuedConnection);
    FThread.setObjectName(QStringLiteral("TCPClientDataReader"));
    FThread.start();
}

TLineClient::~TLineClient() {
    // The order matters: the socket closes while its event loop still runs, then the thread ends,
    // and only then is the object deleted.
    QMetaObject::invokeMethod(
        FSocket, [this] { FSocket->DoClose(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
    delete FSocket;
}

bool TLineClient::Connect(const QString& host, quint16 port, int timeoutMs) {
    bool ok = false;
    // The references in the lambda stay valid because the caller waits here, for as long as the
    // connect takes.
    QMetaObject::invokeMethod(
        FSocket, [&] { ok = FSocket->DoConnect(host, port, timeoutMs); },
        Qt::BlockingQueuedConnection);
    return ok;
}

void TLineClient::Disconnect() {
    QMetaObject::invokeMethod(
        FSocket, [this] { FSocket->DoDisconnect(); }, Qt::BlockingQueuedConnection);
}

bool TLineClient::WriteLine(const QString& line) {
    if (!FSocket->Connected)
        return false;
    QByteArray bytes = FCodec.Encode(line);
    bytes.append("\r\n", 2);
    // The bytes are captured by value because the lambda runs after this method has returned. True
    // therefore means queued, not sent.
    QMetaObject::invokeMethod(
        FSocket, [socket = FSocket, bytes] { socket->DoWrite(bytes); }, Qt::QueuedConnection);
    return true;
}
