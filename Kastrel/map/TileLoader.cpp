/*
 * Turns the list of tiles a view wants into images in the memory cache. Want looks on disk first
 * and queues what is absent or old, Pump sends queued requests while there is room, and Finished
 * stores the answer and calls Pump again. After a server failure the retry timer calls Pump
 * instead. A reply counts only while the in-flight table holds it, so it is taken out of the table
 * before being aborted.
 */
#include "TileLoader.h"

#include "MapServices.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

TileLoader::TileLoader(TileCache* cache, MapLog* log, QObject* parent)
    : QObject(parent), FCache(cache), FLog(log), FNetwork(new QNetworkAccessManager(this)),
      FRetryTimer(new QTimer(this)) {
    FRetryTimer->setSingleShot(true);
    connect(FRetryTimer, &QTimer::timeout, this, &TileLoader::Pump);
    connect(FNetwork, &QNetworkAccessManager::finished, this, &TileLoader::Finished);
}

void TileLoader::Log(const QString& text) {
    if (FLog)
        FLog->Log(text);
}

QByteArray TileLoader::UserAgent() {
    return QByteArrayLiteral("Kastrel/1.0 (OrvexMS patrol dispatch map)");
}

void TileLoader::SetProvider(const MapProvider& provider) {
    if (provider == FProvider)
        return;
    // Aborting makes a reply report that it has finished, which can call Finished from inside this
    // loop. The table is emptied first, so Finished finds no match and returns without touching
    // the queue.
    for (QNetworkReply* reply : std::exchange(FInFlight, {}))
        reply->abort();
    FProvider = provider;
    FQueue.clear();
    FMissing.clear();
    FChecked.clear();
    FStale.clear();
    FRetryMs = 0;
    FRetryTimer->stop();
}

// The missing tiles and the retry wait are kept, because they describe the server and not the
// cache.
void TileLoader::SetCache(TileCache* cache) {
    for (QNetworkReply* reply : std::exchange(FInFlight, {}))
        reply->abort();
    FCache = cache;
    FQueue.clear();
    FChecked.clear();
    FStale.clear();
}

bool TileLoader::IsAvailable(const TileKey& key) const {
    return FCache->FromMemory(key) != nullptr;
}

// A stored tile goes to memory at once; one older than a week is shown and fetched again.
bool TileLoader::FromDisk(const TileKey& key) {
    const auto tile = FCache->FromDisk(key);
    if (!tile)
        return false;
    FCache->PutMemory(key, tile->Image);
    return tile->Written.daysTo(QDateTime::currentDateTime()) < RefreshAfterDays;
}

void TileLoader::Want(const QList<TileKey>& tiles) {
    bool found = false;
    QList<TileKey> queue;
    QSet<TileKey> wanted;
    for (const TileKey& key : tiles) {
        // Pump builds the address from the current provider, so a key of another provider would
        // have the wrong picture stored under it.
        if (key.Provider != FProvider.CacheKey() || wanted.contains(key))
            continue;
        wanted.insert(key);
        if (!FChecked.contains(key)) {
            FChecked.insert(key);
            // Must be read before FromDisk, which may put the image in memory; TileReady is only
            // worth sending for something newly shown.
            const bool hadImage = IsAvailable(key);
            if (FromDisk(key)) {
                found = found || !hadImage;
                continue;
            }
            if (IsAvailable(key)) {
                found = found || !hadImage;
                FStale.insert(key); // shown from the disk, fetched again
            } else {
                found = FromDiskAncestor(key) || found;
            }
        }
        // A stale tile has an image but still passes this test, so it is queued while its old
        // picture stays on show.
        if (FInFlight.contains(key) || (IsAvailable(key) && !FStale.contains(key)))
            continue;
        if (FMissing.contains(key) && FMissing.value(key) > QDateTime::currentDateTime())
            continue;
        queue << key;
    }
    for (auto it = FInFlight.begin(); it != FInFlight.end();) {
        if (!wanted.contains(it.key())) {
            QNetworkReply* reply = it.value();
            // Erased before the abort, so that Finished ignores the reply; this also leaves the
            // iterator valid.
            it = FInFlight.erase(it);
            reply->abort();
        } else {
            ++it;
        }
    }
    // The queue is replaced whole, so tiles left from an earlier call are dropped and the order is
    // that of the latest list.
    FQueue = queue;
    if (found)
        emit TileReady();
    Pump();
}

// Nothing stored for the tile: an ancestor on disk can stand in while it comes, or for good
// when the server cannot be reached.
bool TileLoader::FromDiskAncestor(const TileKey& key) {
    // Goes from the nearest ancestor outwards. For zoom 10, x 5, y 7, two levels up is zoom 8, x
    // 1, y 1. The search ends at zoom 0 or after four levels.
    for (int levels = 1; levels <= 4 && key.Z - levels >= 0; ++levels) {
        const TileKey ancestor = key.Ancestor(levels);
        if (IsAvailable(ancestor))
            return false;
        if (FChecked.contains(ancestor))
            continue;
        FChecked.insert(ancestor);
        if (const auto stored = FCache->FromDisk(ancestor)) {
            FCache->PutMemory(ancestor, stored->Image);
            return true;
        }
    }
    return false;
}

void TileLoader::Pump() {
    if (!FProvider.HasServer())
        return;
    // Want may call this at any moment, so the wait is checked here as well as by the timer. The
    // timer is started only when idle, for the time that remains.
    if (FRetryMs > 0 && QDateTime::currentDateTime() < FRetryAt) {
        if (!FRetryTimer->isActive())
            FRetryTimer->start(
                int(std::max<qint64>(1, QDateTime::currentDateTime().msecsTo(FRetryAt))));
        return;
    }
    // While the server does not answer, one request at a time finds out whether it is back.
    const int parallel = FRetryMs > 0 ? 1 : MaxParallelRequests;
    while (FInFlight.size() < parallel && !FQueue.isEmpty()) {
        const TileKey key = FQueue.takeFirst();
        // The tile may have arrived, or been requested, since it was queued.
        if (FInFlight.contains(key) || (IsAvailable(key) && !FStale.contains(key)))
            continue;
        QNetworkRequest request(FProvider.TileUrl(key.Z, key.X, key.Y));
        request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent());
        request.setTransferTimeout(15000);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* reply = FNetwork->get(request);
        // The reply carries the parts of its key, from which Finished rebuilds it to find the
        // table entry.
        reply->setProperty("tileZ", key.Z);
        reply->setProperty("tileX", key.X);
        reply->setProperty("tileY", key.Y);
        reply->setProperty("tileProvider", key.Provider);
        FInFlight.insert(key, reply);
        ++FRequestsSent;
    }
}

// With the default delays, failures in a row give waits of 5, 10, 20, 40, 60 and again 60 seconds.
// Only the first is logged, so a long outage does not fill the log.
void TileLoader::BackOff(const QString& reason) {
    const bool first = FRetryMs == 0;
    FRetryMs = first ? FFirstRetryMs : std::min(FRetryMs * 2, FLastRetryMs);
    FRetryAt = QDateTime::currentDateTime().addMSecs(FRetryMs);
    if (first)
        Log(QStringLiteral("[MAP] Map tiles cannot be loaded from %1: %2. Cached tiles are shown; "
                           "trying again in %3 s.")
                .arg(FProvider.TileUrl(0, 0, 0).host(), reason)
                .arg(FRetryMs / 1000));
    FRetryTimer->start(FRetryMs);
}

void TileLoader::Finished(QNetworkReply* reply) {
    // The reply is still sending its signal here, so it is deleted later from the event loop.
    reply->deleteLater();
    const TileKey key{reply->property("tileProvider").toString(), reply->property("tileZ").toInt(),
                      reply->property("tileX").toInt(), reply->property("tileY").toInt()};
    // Compares the reply itself and not just the key, since a newer request for the same tile may
    // have taken its place.
    if (FInFlight.value(key) != reply)
        return; // aborted, or from a provider no longer shown
    FInFlight.remove(key);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        const QByteArray data = reply->readAll();
        QImage image;
        if (image.loadFromData(data)) {
            FCache->PutMemory(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            // The disk gets the bytes as downloaded, while memory gets the converted image.
            FCache->PutDisk(key, data);
            FStale.remove(key);
            if (FRetryMs > 0)
                Log(QStringLiteral("[MAP] Map tiles are loaded again."));
            FRetryMs = 0;
            emit TileReady();
        } else {
            // An answer that is not an image is treated like a missing tile, so it is not
            // requested again for ten minutes.
            FMissing.insert(key, QDateTime::currentDateTime().addMSecs(MissingTileRetryMs));
        }
    } else if (status >= 400 && status < 500) {
        FMissing.insert(key, QDateTime::currentDateTime().addMSecs(MissingTileRetryMs));
    } else if (reply->error() != QNetworkReply::OperationCanceledError) {
        // Goes back to the front to keep its turn, though the next Want replaces the queue. Pump
        // is not called on this path, as BackOff has started the timer that will do so.
        FQueue.prepend(key); // asked for again when the server is back
        BackOff(reply->errorString());
        return;
    }
    Pump();
}
