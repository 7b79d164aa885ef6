/*
 * Moves the two connection records and the network settings between the registry and memory. Once
 * its key exists, a record's load assumes it is complete and withdraws that when a value it reads
 * is missing or unusable; a save marks it complete only when all writes worked. The database
 * password is protected before it is written and unprotected on the way back. The network settings
 * have no such flag: a missing or unusable address or port leaves the default in place.
 */
#include "ConnectionInfo.h"

#include "Language.h"
#include "OperatorMessages.h"

#include "registry/Registry.h"
#include "secret/ProtectedText.h"

#include <QHostAddress>

namespace {
const QString DBKey = QString::fromLatin1(DBConnectionKey);
const QString TCPKey = QString::fromLatin1(TCPConnectionKey);

bool ValidPort(int port) {
    return port >= 1 && port <= 65535;
}
} // namespace

TDatabaseConnectionInfo::TDatabaseConnectionInfo(IOperatorMessages* messages) {
    if (!Load())
        TellOperatorPlain(messages, CorruptedPasswordText());
}

QString TDatabaseConnectionInfo::CorruptedPasswordText() {
    return Tr(QStringLiteral("CorruptedPassword"));
}

TDatabaseConnectionInfo TDatabaseConnectionInfo::Empty() {
    return TDatabaseConnectionInfo(NoLoad{});
}

bool TDatabaseConnectionInfo::Load() {
    // No key is not a failure: the fields and Complete keep their values, so a new record stays
    // incomplete and the constructor tells the operator nothing.
    if (!registry::keyExists(DBKey))
        return true;
    bool readable = true;
    Complete = true;
    if (const auto host = registry::readString(DBKey, QStringLiteral("Host")))
        Host = *host;
    else
        Complete = false;
    if (const auto user = registry::readString(DBKey, QStringLiteral("UserName")))
        UserName = *user;
    else
        Complete = false;
    if (const auto stored = registry::readString(DBKey, QStringLiteral("Password"))) {
        // Two cases differ here. Text that cannot be unprotected clears the password and makes the
        // load return false, so the constructor tells the operator. A missing value only makes the
        // record incomplete, and the load still returns true.
        if (const auto plain = secret::unprotectText(*stored)) {
            Password = *plain;
        } else {
            Complete = false;
            Password.clear();
            readable = false;
        }
    } else {
        Complete = false;
    }
    // Set without reading the registry, so a missing Database value does not count against
    // completeness.
    Database = QStringLiteral("nedu");
    return readable;
}

bool TDatabaseConnectionInfo::Save() {
    QString stored;
    try {
        stored = secret::protectText(Password);
    } catch (const secret::Error&) {
        // Never fall back to storing the password in a readable form.
        return false;
    }
    // The chain stops at the first failed write. Values written before it stay in the registry,
    // and Complete keeps what it was.
    const bool ok = registry::createKey(DBKey) &&
                    registry::writeString(DBKey, QStringLiteral("Host"), Host) &&
                    registry::writeString(DBKey, QStringLiteral("UserName"), UserName) &&
                    registry::writeString(DBKey, QStringLiteral("Password"), stored) &&
                    registry::writeString(DBKey, QStringLiteral("Database"), Database);
    if (ok)
        Complete = true;
    return ok;
}

// Empties the fields in memory only; Complete and the registry stay as they are.
void TDatabaseConnectionInfo::Clear() {
    Host.clear();
    Database.clear();
    UserName.clear();
    Password.clear();
}

TTCPConnectionInfo::TTCPConnectionInfo() {
    Load();
}

TTCPConnectionInfo TTCPConnectionInfo::Empty() {
    return TTCPConnectionInfo(NoLoad{});
}

void TTCPConnectionInfo::Load() {
    if (!registry::keyExists(TCPKey))
        return;
    Complete = true;
    if (const auto host = registry::readString(TCPKey, QStringLiteral("Host")))
        Host = *host;
    else
        Complete = false;
    // A port that is not a number, or outside what a port can be, is as good as missing.
    const auto port = registry::readInt(TCPKey, QStringLiteral("Port"));
    // A stored port of 70000 gives Port 0 and an incomplete record, even when the host was read.
    if (port && ValidPort(*port)) {
        Port = *port;
    } else {
        Port = 0;
        Complete = false;
    }
}

bool TTCPConnectionInfo::Save() {
    const bool ok = registry::createKey(TCPKey) &&
                    registry::writeString(TCPKey, QStringLiteral("Host"), Host) &&
                    registry::writeInt(TCPKey, QStringLiteral("Port"), Port);
    if (ok)
        Complete = true;
    return ok;
}

void TTCPConnectionInfo::Clear() {
    Host.clear();
    Port = 0;
}

QString ExtractServerHost(const QString& serverName) {
    // For "SRV\SQL1" the backslash is at index 3, so "SRV" comes back; a name without one is
    // returned whole.
    const qsizetype slash = serverName.indexOf(u'\\');
    return slash < 0 ? serverName : serverName.left(slash);
}

TNetworkSettings TNetworkSettings::Load() {
    const QString key = QString::fromLatin1(ClientRegistryKey) + QStringLiteral("\\Network");
    TNetworkSettings s;
    // Text that QHostAddress cannot parse gives a null address, and the default broadcast address
    // then stays.
    if (const auto address = registry::readString(key, QStringLiteral("BroadcastAddress"));
        address && !QHostAddress(*address).isNull())
        s.BroadcastAddress = *address;
    // A stored 0 or 70000 is passed over and the default 2011 stays.
    if (const auto port = registry::readInt(key, QStringLiteral("DiscoveryPort"));
        port && ValidPort(*port))
        s.DiscoveryPort = *port;
    if (const auto port = registry::readInt(key, QStringLiteral("TimePort"));
        port && ValidPort(*port))
        s.TimePort = *port;
    s.CrashReportServer = registry::readString(key, QStringLiteral("CrashReportServer"))
                              .value_or(QString())
                              .trimmed();
    return s;
}
