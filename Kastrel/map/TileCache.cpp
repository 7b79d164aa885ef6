/*
 * Keeps map tiles in two layers: decoded images in an in-memory cache and the downloaded files in
 * a folder tree. Neither layer fills the other, so the caller reads from disk and then puts the
 * image in memory itself. The total size on disk is unknown until first needed, then found by one
 * walk of the folder and adjusted at each write. A write that takes it over the cap starts a
 * pruning walk, which measures the files afresh and deletes the least recently used.
 */
#include "TileCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

size_t qHash(const TileKey& key, size_t seed) {
    return qHashMulti(seed, key.Provider, key.Z, key.X, key.Y);
}

TileCache::TileCache(QString folder, qint64 maxDiskBytes, qint64 maxMemoryBytes)
    : FFolder(std::move(folder)), FMaxDiskBytes(maxDiskBytes),
      FMemory(std::max<qint64>(1, maxMemoryBytes / 1024)) {}

QString TileCache::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Orvex/Kastrel/tiles");
}

QString TileCache::PathOf(const TileKey& key) const {
    return QStringLiteral("%1/%2/%3/%4/%5.png")
        .arg(FFolder, key.Provider)
        .arg(key.Z)
        .arg(key.X)
        .arg(key.Y);
}

const QImage* TileCache::FromMemory(const TileKey& key) const {
    return FMemory.object(key);
}

// Cost in KiB, so that the cap counts image bytes.
void TileCache::PutMemory(const TileKey& key, const QImage& image) {
    // The cache owns the copy and may delete it at a later insert, so a pointer from FromMemory
    // must not be kept. A 256 x 256 image at 4 bytes per pixel costs 256, and the default cap of
    // 96 MiB is 98304, room for 384 of them.
    FMemory.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

std::optional<TileCache::DiskTile> TileCache::FromDisk(const TileKey& key) {
    if (FFolder.isEmpty())
        return std::nullopt;
    const QString path = PathOf(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QDateTime written = file.fileTime(QFileDevice::FileModificationTime);
    QImage image;
    if (!image.loadFromData(file.readAll()))
        return std::nullopt;
    // The access time tells the pruning which tiles are in use.
    file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileAccessTime);
    return DiskTile{image.convertToFormat(QImage::Format_ARGB32_Premultiplied), written};
}

bool TileCache::HasOnDisk(const TileKey& key) const {
    return !FFolder.isEmpty() && QFileInfo::exists(PathOf(key));
}

bool TileCache::PutDisk(const TileKey& key, const QByteArray& data) {
    if (FFolder.isEmpty() || FMaxDiskBytes <= 0)
        return false;
    const QString path = PathOf(key);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Taken before the commit replaces the file; it is 0 for a new tile. Replacing 20000 bytes
    // with 23000 adds only 3000 to the total.
    const qint64 before = QFileInfo(path).size();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return false;
    // The first count runs after the commit and so already includes the new file; adding its size
    // too would count it twice.
    if (FDiskBytes < 0)
        CountDisk();
    else
        FDiskBytes += data.size() - before;
    if (FDiskBytes > FMaxDiskBytes)
        Prune();
    return true;
}

qint64 TileCache::DiskBytes() {
    if (FDiskBytes < 0)
        CountDisk();
    return FDiskBytes;
}

void TileCache::CountDisk() {
    FDiskBytes = 0;
    QDirIterator it(FFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        FDiskBytes += it.fileInfo().size();
    }
}

void TileCache::Prune() {
    struct Entry {
        QString Path;
        QDateTime Used;
        qint64 Size;
    };
    QList<Entry> entries;
    qint64 total = 0;
    QDirIterator it(FFolder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QDateTime used = std::max(info.lastRead(), info.lastModified());
        entries.push_back({info.filePath(), used, info.size()});
        total += info.size();
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.Used < b.Used; });
    const qint64 target = FMaxDiskBytes - FMaxDiskBytes / 10;
    for (const Entry& entry : entries) {
        if (total <= target)
            break;
        // A file that cannot be removed stays in the total, and the loop goes on to the next
        // oldest.
        if (QFile::remove(entry.Path))
            total -= entry.Size;
    }
    FDiskBytes = total;
}
