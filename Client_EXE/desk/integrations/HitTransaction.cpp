/*
 * Turns an alarm event into a short XML text and delivers it over a blocking TCP connection.
 * ReadHitTransaction combines database columns with the fields already on the card and yields
 * nothing unless the event qualifies; THitSender::Send later parses the stored address, connects
 * and writes what HitTransactionXml builds. The functions share no state: the THitTransaction
 * carries everything from the reading to the sending.
 */
#include "HitTransaction.h"

#include "sql/Connection.h"

#include <QDateTime>
#include <QTcpSocket>

namespace {
const QString Component = QStringLiteral("Hit");

// Null stays empty here instead of becoming "0", so a missing part is told apart from a zero one;
// 26 gives "1A".
QString Hex(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(value.toLongLong(), 16).toUpper();
}

// Each character is looked at once, so the ampersands that the replacements bring in are not
// escaped again. Tabs and line ends also become blanks, which keeps every element on one line.
QString Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&apos;"); break;
        default: out += c.unicode() < 0x20 || c.unicode() == 0x7F ? QChar(u' ') : c;
        }
    }
    return out;
}
} // namespace

std::optional<THitTransaction> ReadHitTransaction(sql::Connection& db, const QVariantMap& event) {
    // The inner join on reactions drops events that are not alarms, so they give no row. The left
    // joins keep an alarm without object or group, but its hit_enabled is then null, reads as
    // false and ends in the same empty result.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT e.clasificator, e.eventcode, e.receivedtime, g.hit_address, "
                       "g.hit_enabled FROM events e "
                       "LEFT JOIN objects o ON o.id = e.objectdbid "
                       "LEFT JOIN objectgroups g ON g.id = o.groupid "
                       "JOIN reactions r ON r.id = e.reactionid AND r.is_alarm = 'Yes' "
                       "WHERE e.id = :eid"),
        {{QStringLiteral("eid"), event.value(QStringLiteral("id_"))}}, {}, Component);
    if (rs.isEmpty() || !rs.value(0, QStringLiteral("hit_enabled")).toBool())
        return std::nullopt;
    THitTransaction t;
    t.Address = rs.value(0, QStringLiteral("hit_address")).toString().trimmed();
    t.Classifier = rs.value(0, QStringLiteral("clasificator")).toString().trimmed();
    t.Code = rs.value(0, QStringLiteral("eventcode")).toString().trimmed();
    // The quotes make the T a literal character of the format. An invalid time becomes an empty
    // text.
    t.Time = rs.value(0, QStringLiteral("receivedtime"))
                 .toDateTime()
                 .toString(QStringLiteral("yyyy.MM.dd'T'HH:mm:ss"));
    t.Zone = event.value(QStringLiteral("zonenr_")).toString().trimmed();
    t.Area = Hex(event.value(QStringLiteral("subgroup")));
    t.Receiver = Hex(event.value(QStringLiteral("receivernr_")));
    t.Line = Hex(event.value(QStringLiteral("linenr_")));
    t.Account = Hex(event.value(QStringLiteral("objectnr_")));
    return t;
}

QString HitTransactionXml(const THitTransaction& t) {
    const auto element = [](const char* name, const QString& value) {
        // Both values go into a single arg call, so a "%1" inside a field's text is not taken for
        // a placeholder.
        return QStringLiteral("  <%1>%2</%1>\r\n").arg(QLatin1String(name), Escaped(value));
    };
    // The address is used for connecting only and is not part of the text. Empty fields still
    // produce their element.
    return QStringLiteral("<transaction>\r\n") + element("time", t.Time) +
           element("receiver", t.Receiver) + element("line", t.Line) +
           element("account", t.Account) + element("code", t.Code) + element("area", t.Area) +
           element("zone", t.Zone) + element("classificator", t.Classifier) +
           QStringLiteral("</transaction>\r\n");
}

THitAddress ParseHitAddress(const QString& address) {
    THitAddress a;
    const qsizetype colon = address.indexOf(u':');
    a.Host = (colon < 0 ? address : address.left(colon)).trimmed();
    if (colon >= 0) {
        bool ok = false;
        // "host:7000" gives port 7000. "host:70000" parses but exceeds 65535, and "host:70x" does
        // not parse, so both give 0, which Send refuses just like an address without a colon.
        const uint port = address.mid(colon + 1, 5).trimmed().toUInt(&ok);
        a.Port = ok && port <= 0xFFFF ? quint16(port) : 0;
    }
    return a;
}

bool THitSender::Send(const THitTransaction& transaction, QString* error) const {
    const THitAddress address = ParseHitAddress(transaction.Address);
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (address.Host.isEmpty() || address.Port == 0)
        return fail(QStringLiteral("No receiver address and port in \"%1\"")
                        .arg(transaction.Address));
    QTcpSocket socket;
    socket.connectToHost(address.Host, address.Port);
    // The timeout applies to each wait separately, so the whole call can take longer than one
    // timeout, and the calling thread is blocked meanwhile.
    if (!socket.waitForConnected(FConnectTimeoutMs))
        return fail(socket.error() == QAbstractSocket::SocketTimeoutError
                        ? QStringLiteral("Connection to %1:%2 timed out")
                              .arg(address.Host)
                              .arg(address.Port)
                        : socket.errorString());
    socket.write(HitTransactionXml(transaction).toUtf8());
    // write() only queues the data; without an event loop running here, these waits are what moves
    // it out to the network.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(FConnectTimeoutMs))
            return fail(socket.errorString());
    socket.disconnectFromHost();
    // The socket may already be unconnected after the call above, and then there is nothing to
    // wait for. The result is not checked: true means the text was written, not that the receiver
    // accepted it.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(FConnectTimeoutMs);
    return true;
}
