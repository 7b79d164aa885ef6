#pragma once
// Writing to a peer that may never read: a server that relays to many peers must not keep
// everything sent to one of them.

#include <QtGlobal>

class QAbstractSocket;
class QByteArray;

namespace net {

// Queues bytes on the socket and returns how many stay queued beyond maxQueued after handing
// what the system takes now to it (0 while the peer keeps up). A caller that gets more than 0
// should drop the peer.
qint64 writeBounded(QAbstractSocket* socket, const QByteArray& bytes, qint64 maxQueued);

} // namespace net
