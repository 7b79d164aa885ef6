#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>

// A bare client of the stand-in's line protocol: sends lines, collects what comes back.
struct Peer {
    QTcpSocket socket;
    QByteArray buffer;
    bool open(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(2000);
    }
    void send(const QByteArray& line) { socket.write(line + "\r\n"); }
    // Every line received so far.
    QStringList lines() {
        buffer += socket.readAll();
        QStringList out;
        for (const QByteArray& l : buffer.split('\n'))
            if (!l.trimmed().isEmpty())
                out << QString::fromLatin1(l.trimmed());
        return out;
    }
    void clear() {
        lines();
        buffer.clear();
    }
};
