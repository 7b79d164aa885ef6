#include "BoundedWrite.h"

#include <QAbstractSocket>

namespace net {

qint64 writeBounded(QAbstractSocket* socket, const QByteArray& bytes, qint64 maxQueued) {
    socket->write(bytes);
    if (socket->bytesToWrite() <= maxQueued)
        return 0;
    // Bytes handled in one go queue up until the event loop writes them: what the system
    // takes now does not count against the peer.
    socket->flush();
    const qint64 queued = socket->bytesToWrite();
    return queued <= maxQueued ? 0 : queued;
}

} // namespace net
