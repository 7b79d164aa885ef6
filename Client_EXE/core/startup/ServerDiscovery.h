#pragma once

#include "ConnectionInfo.h"

#include <QByteArray>
#include <QObject>

class QUdpSocket;

// The request every monitoring server answers on its discovery port.
inline constexpr char DiscoveryRequest[] = "OrvexNETv2.35";

// Reads one discovery answer into the records. Only a datagram that begins with "DB" is taken
// (false otherwise). A group ("DB": host, database, user, Base64 password; "Srv": host, port)
// fills its record only when all its lines are there and sensible; the records keep their
// values otherwise. Anything may arrive on the network, so nothing here trusts the sender.
bool ParseDiscoveryAnswer(const QByteArray& datagram, TDatabaseConnectionInfo& database,
                          TTCPConnectionInfo& server);

// Sends the discovery request and hands on every answer that begins with "DB".
class TServerDiscovery : public QObject {
    Q_OBJECT
public:
    explicit TServerDiscovery(TNetworkSettings settings = TNetworkSettings::Load(),
                              QObject* parent = nullptr);
    // Broadcasts the request once; errors are ignored (the answers simply do not come).
    void Broadcast();
    // Lets answers arrive for waitMs while the window keeps working.
    void Listen(int waitMs);

signals:
    void ConnectionInfo(const QByteArray& answer);

private:
    void ReadAnswers();
    TNetworkSettings FSettings;
    QUdpSocket* FSocket;
};
