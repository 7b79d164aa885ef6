/*
 * Finds SQL Server instances by sending a one-byte request to each target address and collecting
 * the answers until a deadline. defaultTargets chooses the addresses, listInstances does the
 * network exchange, and parseResponse turns one datagram into server names without touching the
 * network.
 */
#include "SqlBrowser.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QUdpSocket>

namespace sqlbrowser {
namespace {
constexpr char kRequest = 0x02;  // "all instances" request
constexpr char kResponse = 0x05; // answer: 0x05, 16-bit little-endian length, the text
} // namespace

QList<QHostAddress> defaultTargets() {
    QList<QHostAddress> targets;
    const QString configured = qEnvironmentVariable(kTargetsVariable);
    // A non-empty variable replaces the interface scan completely. Entries that are no IP address
    // are skipped, so a list without one valid address gives no targets.
    if (!configured.isEmpty()) {
        for (const QString& text : configured.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (QHostAddress address(text.trimmed()); !address.isNull())
                targets << address;
        return targets;
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        if (!(i.flags() & QNetworkInterface::IsUp) ||
            !(i.flags() & QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& entry : i.addressEntries())
            if (!entry.broadcast().isNull() && !targets.contains(entry.broadcast()))
                targets << entry.broadcast();
    }
    return targets;
}

// "ServerName;H;InstanceName;I;IsClustered;No;Version;15.0;tcp;1433;;ServerName;..." : one
// record per instance, records ended by an empty field.
QStringList parseResponse(const QByteArray& datagram) {
    if (datagram.size() < 3 || datagram.at(0) != kResponse)
        return {};
    // The quint8 casts prevent sign extension of bytes above 0x7F. Bytes 0x2C 0x01 give 44 + 256 =
    // 300.
    const int length = quint8(datagram.at(1)) | (quint8(datagram.at(2)) << 8);
    if (length > datagram.size() - 3)
        return {};
    const QString text = QString::fromLatin1(datagram.mid(3, length));
    QStringList names;
    QString server, instance;
    const QStringList fields = text.split(QLatin1Char(';'));
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString& key = fields.at(i);
        if (key.isEmpty()) { // end of one record
            // Only one field is consumed here: stepping back cancels half of the loop's += 2, so
            // the next key is read from the right place. An empty field at index 2 leads to index
            // 3.
            --i;
            if (!server.isEmpty())
                names << (instance.isEmpty() || instance.compare(QLatin1String("MSSQLSERVER"),
                                                                 Qt::CaseInsensitive) == 0
                              ? server
                              : server + QLatin1Char('\\') + instance);
            // Cleared so that a record lacking a field does not inherit it from the previous one.
            server.clear();
            instance.clear();
            continue;
        }
        if (key.compare(QLatin1String("ServerName"), Qt::CaseInsensitive) == 0)
            server = fields.at(i + 1).trimmed();
        else if (key.compare(QLatin1String("InstanceName"), Qt::CaseInsensitive) == 0)
            instance = fields.at(i + 1).trimmed();
    }
    return names;
}

QStringList listInstances(const QList<QHostAddress>& targets, quint16 port, int waitMilliseconds) {
    QUdpSocket socket;
    // Port 0 lets the system choose a free port; the answers come back to it, so the same socket
    // must send and receive.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return {};
    for (const QHostAddress& target : targets)
        socket.writeDatagram(QByteArray(1, kRequest), target, port);
    QStringList names;
    QDeadlineTimer deadline(waitMilliseconds);
    while (!deadline.hasExpired()) {
        // Each wait gets only the time remaining, so a stream of answers cannot extend the total.
        if (!socket.hasPendingDatagrams() &&
            !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(qsizetype(socket.pendingDatagramSize()), '\0');
            socket.readDatagram(datagram.data(), datagram.size());
            names << parseResponse(datagram);
        }
    }
    names.sort(Qt::CaseInsensitive);
    // A server may answer through several broadcast addresses. The comparison is case-sensitive,
    // so HOST and host both stay.
    names.removeDuplicates();
    return names;
}

} // namespace sqlbrowser
