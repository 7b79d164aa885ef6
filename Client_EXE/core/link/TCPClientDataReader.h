#pragma once

#include "WireText.h"

#include <QObject>
#include <QThread>

#include <atomic>

class QTcpSocket;
class QTimer;

// The socket of the server link. It lives on the reader thread: that thread reads, cuts the
// stream into lines and hands each line to the user-interface thread; writes requested by the
// user-interface thread are queued to it in order.
class TLinkSocket : public QObject {
    Q_OBJECT
public:
    TLinkSocket(QString codePage, int maxLineLength);

    bool DoConnect(const QString& host, quint16 port, int timeoutMs);
    void DoDisconnect();
    void DoWrite(const QByteArray& bytes);
    void DoClose();

    std::atomic<bool> Connected{false};
    std::atomic<bool> Online{false};

signals:
    void DataReceived(const QString& line);
    void OverlongLine(qint64 droppedBytes);
    void ConnectionLost();

private:
    void ReadAvailable();
    void OnDisconnected();
    QTcpSocket* FSocket = nullptr;
    QTimer* FPoll = nullptr;
    TWireCodec FCodec;
    TLineSplitter FSplitter;
    bool FWanted = false;
};

// The reader thread of the server link (one per link); it runs the socket's event loop until
// the link is destroyed.
class TTCPClientDataReader : public QThread {
    Q_OBJECT
public:
    explicit TTCPClientDataReader(QObject* parent = nullptr) : QThread(parent) {}

protected:
    void run() override { exec(); }
};

// The TCP client of the server link as the user-interface thread sees it. Lines come out of
// DataReceived on the thread that owns this object.
class TLineClient : public QObject {
    Q_OBJECT
public:
    explicit TLineClient(QString codePage = TWireCodec::DefaultCodePage(),
                         int maxLineLength = TLineSplitter::DefaultMaxLineLength,
                         QObject* parent = nullptr);
    ~TLineClient() override;

    bool Connect(const QString& host, quint16 port, int timeoutMs);
    void Disconnect();
    bool Connected() const { return FSocket->Connected; }
    // Lines are read only while the link is online (the connect sets it, a loss clears it).
    void SetOnline(bool online) { FSocket->Online = online; }
    bool Online() const { return FSocket->Online; }
    // Queues one encoded line with CR LF; False when not connected.
    bool WriteLine(const QString& line);
    QString CodePage() const { return FCodec.CodePage(); }

signals:
    void DataReceived(const QString& line);
    void OverlongLine(qint64 droppedBytes);
    void ConnectionLost();

private:
    TWireCodec FCodec;
    TTCPClientDataReader FThread;
    TLinkSocket* FSocket;
};
