#pragma once
// The alarm receiver of an object's group that takes an event as one XML transaction over TCP:
// what is read for the open event, the text sent and the sending.

#include <QString>
#include <QVariantMap>

#include <optional>

namespace sql {
class Connection;
}

// The transaction's fields as sent (before escaping).
struct THitTransaction {
    QString Address; // the receiver: host, ":" and port
    QString Time;    // the event's received time, "yyyy.MM.ddTHH:mm:ss"
    QString Receiver, Line, Account, Area; // the object number's parts in hexadecimal
    QString Code, Zone, Classifier;

    bool operator==(const THitTransaction&) const = default;
};

// The transaction of the event shown on the card (its fields "id_", "receivernr_", "linenr_",
// "objectnr_", "subgroup" and "zonenr_"); none when the event's reaction is not an alarm or its
// object's group does not pass events on. Throws sql::Error when the event cannot be read.
std::optional<THitTransaction> ReadHitTransaction(sql::Connection& db, const QVariantMap& event);

// The text sent: one element a line, lines ended by CR LF, every field escaped for XML (control
// characters, which XML cannot carry, become blanks).
QString HitTransactionXml(const THitTransaction& transaction);

// Host and port of a receiver address: the host up to the first ":", the port from at most five
// characters after it (0 when they are not a port number).
struct THitAddress {
    QString Host;
    quint16 Port = 0;
    bool operator==(const THitAddress&) const = default;
};
THitAddress ParseHitAddress(const QString& address);

// Sends a transaction and closes the connection; nothing is read back.
class THitSender {
public:
    explicit THitSender(int connectTimeoutMs = 5000) : FConnectTimeoutMs(connectTimeoutMs) {}
    // False with the reason when the receiver could not be reached or the text not written.
    bool Send(const THitTransaction& transaction, QString* error = nullptr) const;

private:
    int FConnectTimeoutMs;
};
