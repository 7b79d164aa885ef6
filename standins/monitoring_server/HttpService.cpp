/*
 * Answers HTTP requests on a thread of its own: the constructor moves a worker and its listening
 * socket there and starts the event loop. The owner's thread reaches the worker only through
 * blocking queued calls, in listen() and in the destructor, so neither may be called on the
 * worker's own thread, where it would wait for itself. The board is read from the worker's thread
 * too.
 */
#include "HttpService.h"

#include "MapBoard.h"
#include "MapPage.h"
#include "TileServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace monitoring_server {

// Lives on the service's thread with its listener and every connection.
class HttpWorker : public QObject {
public:
    // The listener is a child of the worker, so moveToThread() on the worker takes it along.
    HttpWorker(const MapBoard& board, QString leafletDir)
        : m_server(new QTcpServer(this)), m_board(board), m_leafletDir(std::move(leafletDir)) {
        connect(m_server, &QTcpServer::newConnection, this, &HttpWorker::onConnection);
    }
    QTcpServer* server() const { return m_server; }

private:
    void onConnection() {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        }
    }
    void answer(QTcpSocket* socket) {
        const QByteArray request = socket->readAll();
        const QByteArray first = request.left(request.indexOf('\n'));
        // The second word of the request line: "GET /markers?id=7 HTTP/1.1" gives "/markers?id=7",
        // and a line without one gives an empty path.
        const QByteArray path = first.split(' ').value(1);
        if (tiles::isTilePath(path)) {
            socket->write(tiles::httpResponse(path));
            socket->disconnectFromHost();
            return;
        }
        socket->write(mappage::httpResponse(path, m_board, m_leafletDir));
        socket->disconnectFromHost();
    }

    QTcpServer* m_server;
    const MapBoard& m_board;
    const QString m_leafletDir;
};

HttpService::HttpService(const MapBoard& board, const QString& leafletDir, QObject* parent)
    : QObject(parent), m_worker(new HttpWorker(board, leafletDir)) {
    m_thread.setObjectName(QStringLiteral("http"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

HttpService::~HttpService() {
    // Has to come before quit(): the deletion is carried out by the thread's event loop, and
    // without it this call would never return.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool HttpService::listen(const QHostAddress& address, quint16 port, QString* error) {
    bool ok = false;
    // The caller stays blocked until the lambda has run, so it may use the caller's locals by
    // reference and write m_port without a lock.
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
