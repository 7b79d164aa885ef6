#pragma once
// Map tiles kept for reuse: decoded images in memory, and the downloaded files on disk under
// <folder>/<provider>/<z>/<x>/<y>.png. The disk part is held under a size cap: when a write
// goes over it, the least recently used files go until a tenth of the cap is free again.

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

struct TileKey {
    QString Provider;
    int Z = 0;
    int X = 0;
    int Y = 0;
    bool operator==(const TileKey&) const = default;
    // The tile `levels` zoom levels up that holds this one.
    TileKey Ancestor(int levels) const { return {Provider, Z - levels, X >> levels, Y >> levels}; }
};
size_t qHash(const TileKey& key, size_t seed = 0);

class TileCache {
public:
    TileCache(QString folder, qint64 maxDiskBytes, qint64 maxMemoryBytes = 96LL * 1024 * 1024);

    // The user's cache folder for map tiles.
    static QString DefaultFolder();

    QString Folder() const { return FFolder; }
    qint64 MaxDiskBytes() const { return FMaxDiskBytes; }

    const QImage* FromMemory(const TileKey& key) const;
    void PutMemory(const TileKey& key, const QImage& image);
    void ClearMemory() { FMemory.clear(); }

    struct DiskTile {
        QImage Image;
        QDateTime Written;
    };
    // Reads a stored tile (and marks it used); nothing when absent or unreadable.
    std::optional<DiskTile> FromDisk(const TileKey& key);
    bool HasOnDisk(const TileKey& key) const;
    // Stores a downloaded file; false when it could not be written.
    bool PutDisk(const TileKey& key, const QByteArray& data);
    // Bytes of the stored files (counted once, then kept up to date).
    qint64 DiskBytes();

    QString PathOf(const TileKey& key) const;

private:
    void CountDisk();
    void Prune();

    QString FFolder;
    qint64 FMaxDiskBytes;
    QCache<TileKey, QImage> FMemory;
    qint64 FDiskBytes = -1;
};
