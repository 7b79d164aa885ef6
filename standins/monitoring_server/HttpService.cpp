#include "HttpService.h"

#include "TileServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace monitoring_server {

// Lives on the service's thread with its listener and every connection.
class HttpWorker : public QObject {
public:
    HttpWorker() : m_server(new QTcpServer(this)) {
        connect(m_server, &QTcpServer::newConnection, this, &HttpWorker::onConnection);
    }
    QTcpServer* server() const { return m_server; }

private:
    void onConnection() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
        }
    }
    static void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QByteArray first = request.left(request.indexOf('\n'));
        const QByteArray path = first.split(' ').value(1);
        if (tiles::isTilePath(path)) {
            socket->write(tiles::httpResponse(path));
            socket->disconnectFromHost();
            return;
        }
        QString id;
        const qsizetype at = first.indexOf("id=");
        if (at >= 0)
            id = QString::fromLatin1(first.mid(at + 3).split(' ').value(0)).left(32);
        const QByteArray body =
            QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Orvex "
                           "map</title></head>"
                           "<body><div id=\"map\">Map of user %1</div></body></html>")
                .arg(id.toHtmlEscaped())
                .toUtf8();
        socket->write(
            "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer* m_server;
};

HttpService::HttpService(QObject* parent) : QObject(parent), m_worker(new HttpWorker) {
    m_thread.setObjectName(QStringLiteral("http"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

HttpService::~HttpService() {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool HttpService::listen(const QHostAddress& address, quint16 port, QString* error) {
    bool ok = false;
    QMetaObject::invokeMethod(
        m_worker,
        [&] {
            ok = m_worker->server()->listen(address, port);
            if (ok)
                m_port = m_worker->server()->serverPort();
            else if (error)
                *error = m_worker->server()->errorString();
        },
        Qt::BlockingQueuedConnection);
    return ok;
}

} // namespace monitoring_server
