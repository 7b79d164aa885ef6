/*
 * Asks the network for a server by UDP broadcast and turns text answers into connection records.
 * Broadcast sends the request from a bound socket, which also receives the answers, and
 * ReadAnswers passes on raw datagrams that begin with "DB" through a signal. ParseDiscoveryAnswer
 * is a separate step on such a datagram: it walks through marked groups of lines and fills a
 * record only from a group whose values pass the checks.
 */
#include "ServerDiscovery.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>

namespace {
constexpr int MaxAnswerBytes = 8192;
constexpr int MaxFieldLength = 255;

// Host names, user names and database names are single short lines of printable text.
bool Plausible(const QString& value) {
    if (value.isEmpty() || value.size() > MaxFieldLength)
        return false;
    for (QChar c : value)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

std::optional<QString> DecodePassword(const QString& base64) {
    // Bounds the work before decoding: base64 turns four characters into three bytes, so 1020
    // characters give at most 765 bytes.
    if (base64.size() > 4 * MaxFieldLength)
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || base64.contains(QRegularExpression(QStringLiteral("[^A-Za-z0-9+/=]"))))
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}
} // namespace

bool ParseDiscoveryAnswer(const QByteArray& datagram, TDatabaseConnectionInfo& database,
                          TTCPConnectionInfo& server) {
    // A true result means only that the datagram began like an answer and was not too long; both
    // records may still be unchanged.
    if (!datagram.startsWith("DB") || datagram.size() > MaxAnswerBytes)
        return false;
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    const QStringList lines = QString::fromUtf8(datagram).split(breaks, Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size();) {
        const QString& marker = lines.at(i);
        // With the eight lines DB, host, name, user, password, Srv, host, port, the first group
        // needs 0 + 4 < 8 and moves i to 5; the second needs 5 + 2 < 8 and moves i to 8, which
        // ends the loop.
        if (marker == QLatin1String("DB") && i + 4 < lines.size()) {
            const QString host = lines.at(i + 1), name = lines.at(i + 2), user = lines.at(i + 3);
            const auto password = DecodePassword(lines.at(i + 4));
            // All four values are taken or none, so the record does not mix an old account with a
            // new host.
            if (Plausible(host) && Plausible(name) && Plausible(user) && password) {
                database.Host = host;
                database.Database = name;
                database.UserName = user;
                database.Password = *password;
            }
            i += 5;
        } else if (marker == QLatin1String("Srv") && i + 2 < lines.size()) {
            const QString host = lines.at(i + 1);
            bool ok = false;
            const int port = lines.at(i + 2).trimmed().toInt(&ok);
            if (Plausible(host)) {
                server.Host = host;
                // A port that is not a number reads as 0, which no connection accepts.
                server.Port = ok && port >= 1 && port <= 65535 ? port : 0;
            }
            i += 3;
        } else {
            // An unknown line, or a marker with too few lines after it, is stepped over singly, so
            // a later group can still be found.
            ++i;
        }
    }
    return true;
}

TServerDiscovery::TServerDiscovery(TNetworkSettings settings, QObject* parent)
    : QObject(parent), FSettings(std::move(settings)), FSocket(new QUdpSocket(this)) {
    connect(FSocket, &QUdpSocket::readyRead, this, &TServerDiscovery::ReadAnswers);
}

void TServerDiscovery::Broadcast() {
    // Port 0 lets the system choose a free port. A socket that is already bound keeps its port, so
    // late answers to an earlier broadcast still arrive.
    if (FSocket->state() != QAbstractSocket::BoundState)
        FSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    FSocket->writeDatagram(QByteArray(DiscoveryRequest), QHostAddress(FSettings.BroadcastAddress),
                           quint16(FSettings.DiscoveryPort));
}

void TServerDiscovery::Listen(int waitMs) {
    QEventLoop loop;
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    // Events keep running during the wait, so answers are signalled as they come in; the call
    // after the loop picks up what is still pending.
    loop.exec();
    ReadAnswers();
}

void TServerDiscovery::ReadAnswers() {
    while (FSocket->hasPendingDatagrams()) {
        // Reading one byte above the limit keeps an oversized datagram recognisable: it is cut to
        // 8193 bytes, which the parser refuses, where a cut to 8192 would pass as a whole answer.
        const QNetworkDatagram datagram = FSocket->receiveDatagram(MaxAnswerBytes + 1);
        if (datagram.data().startsWith("DB"))
            emit ConnectionInfo(datagram.data());
    }
}
