#pragma once
// Fetches the tiles the map asks for: from the disk cache first, then from the provider's
// server, a few requests at a time, with the program's name as User-Agent. When the server
// cannot be reached it waits before trying again (5 s, doubling up to 60 s) and meanwhile asks
// nothing; a tile the server does not have is not asked for again for a while. Failures are
// written to the plug-in's log, never shown.

#include "MapProviders.h"
#include "TileCache.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

class MapLog;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class TileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxParallelRequests = 2;
    static constexpr int FirstRetryMs = 5000;
    static constexpr int LastRetryMs = 60000;
    // The waits after a failure, first and longest (tests shorten them).
    void SetRetryDelays(int firstMs, int lastMs) {
        FFirstRetryMs = firstMs;
        FLastRetryMs = lastMs;
    }
    static constexpr int MissingTileRetryMs = 10 * 60 * 1000;
    static constexpr int RefreshAfterDays = 7;

    // Failures are written to `log` (none: not written).
    TileLoader(TileCache* cache, MapLog* log = nullptr, QObject* parent = nullptr);

    void SetProvider(const MapProvider& provider);
    // Another cache: what was asked for is forgotten.
    void SetCache(TileCache* cache);
    const MapProvider& Provider() const { return FProvider; }

    // The tiles the view misses, most wanted first; requests for tiles no longer wanted end.
    void Want(const QList<TileKey>& tiles);

    static QByteArray UserAgent();

    int RequestsInFlight() const { return int(FInFlight.size()); }
    bool Offline() const { return FRetryMs > 0; }
    qint64 RequestsSent() const { return FRequestsSent; }

signals:
    // A tile (or an ancestor standing in for it) is in the memory cache now.
    void TileReady();

private:
    void Pump();
    void Finished(QNetworkReply* reply);
    bool FromDisk(const TileKey& key);
    bool FromDiskAncestor(const TileKey& key);
    void BackOff(const QString& reason);
    bool IsAvailable(const TileKey& key) const;

    void Log(const QString& text);

    TileCache* FCache;
    MapLog* FLog;
    MapProvider FProvider;
    QNetworkAccessManager* FNetwork;
    QTimer* FRetryTimer;
    QList<TileKey> FQueue; // wanted from the server, in order
    QHash<TileKey, QNetworkReply*> FInFlight;
    QHash<TileKey, QDateTime> FMissing; // answered "not found": not asked again before then
    QSet<TileKey> FChecked;             // looked for on disk in this session
    QSet<TileKey> FStale;               // shown from the disk but old: fetched again
    int FRetryMs = 0;                   // 0 while the server answers
    int FFirstRetryMs = FirstRetryMs;
    int FLastRetryMs = LastRetryMs;
    QDateTime FRetryAt;
    qint64 FRequestsSent = 0;
};
