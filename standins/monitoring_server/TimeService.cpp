/*
 * Serves the current time over TCP as a 4-byte big-endian count of seconds. onConnection listens
 * to each new socket for the text request and also starts a timer for it, and both paths end in
 * answer, which sends at once or after a delay. The clock settings are read when the bytes go out,
 * so a change also reaches connections already open.
 */
#include "TimeService.h"

#include <QDateTime>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace monitoring_server {

namespace {
constexpr qint64 SecondsFrom1900To1970 = 2208988800LL;
}

quint32 timeProtocolSeconds(qint64 unixSeconds) {
    // The mask keeps the low 32 bits: 2085978496 plus the constant is exactly 2^32, which gives 0.
    return quint32((unixSeconds + SecondsFrom1900To1970) & 0xffffffffLL);
}

TimeService::TimeService(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &TimeService::onConnection);
}

bool TimeService::listen(const QHostAddress& address, quint16 port) {
    return m_server->listen(address, port);
}

quint16 TimeService::port() const {
    return m_server->serverPort();
}

QDateTime TimeService::currentDateTime() const {
    if (unixNow)
        return QDateTime::fromSecsSinceEpoch(unixNow() + offsetSeconds);
    return QDateTime::currentDateTime().addSecs(offsetSeconds);
}

void TimeService::answer(QTcpSocket* socket, bool close) {
    if (silent)
        return;
    // A delayed send may run after the socket is deleted; the guard is null by then.
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, close] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 now = unixNow ? unixNow() : QDateTime::currentSecsSinceEpoch();
        const quint32 value = fixedValue ? *fixedValue : timeProtocolSeconds(now + offsetSeconds);
        char bytes[4];
        qToBigEndian(value, bytes);
        guard->write(bytes, 4);
        if (close)
            guard->disconnectFromHost();
    };
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, send);
    else
        send();
}

void TimeService::onConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto* asked = new bool(false);
        connect(socket, &QObject::destroyed, this, [asked] { delete asked; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, asked] {
            QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
            qsizetype at;
            while ((at = pending.indexOf("MyGetTime")) >= 0) {
                pending.remove(0, at + 9);
                *asked = true;
                answer(socket, false);
            }
            // Keeps one byte less than the 9-byte request, so "MyGet" and "Time" arriving in
            // separate reads still match.
            socket->setProperty("pending", pending.right(8));
        });
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(plainWaitMs, this, [this, guard, asked] {
            // The guard must be tested first, because the flag is freed together with the socket.
            if (guard && !*asked)
                answer(guard, true);
        });
    }
}

} // namespace monitoring_server
