#pragma once
// The tile providers the map can draw, chosen by the index the settings keep (1 is
// OpenStreetMap). A provider is a URL template; the templates come from KastrelMaps.xml beside
// the library (or the file ORVEX_KASTREL_MAPS_FILE names), where the delivered file names
// OpenStreetMap's server:
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <MapProviders CacheSizeMB="256">
//     <Provider Index="1" Url="https://tile.openstreetmap.org/{z}/{x}/{y}.png" MaxZoom="19" />
//     <Provider Index="38" Url="https://tiles.example.lt/{z}/{x}/{y}.png" />
//   </MapProviders>
//
// Template fields: {z} {x} {y}, {s} one of the comma-separated Subdomains, {q} a quadkey.
// An index without a server falls back to OpenStreetMap's; with no file the map has no tiles.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>

// A provider as the settings dialog offers it.
struct MapProviderComboItem {
    QString Name;
    int32_t Index;
};

struct MapProvider {
    int Index = 0;
    QString Name;
    QString UrlTemplate;
    QStringList Subdomains;
    int MinZoom = 0;
    int MaxZoom = 19;

    bool HasServer() const { return !UrlTemplate.isEmpty(); }
    QUrl TileUrl(int z, int x, int y) const;
    // Names the provider's folder in the tile cache: a changed template never reuses tiles.
    QString CacheKey() const;
    bool operator==(const MapProvider&) const = default;
};

class MapProviderList {
public:
    static constexpr int OpenStreetMap = 1;
    // The providers the settings offer, by name and index.
    static const QList<MapProviderComboItem>& Choices();
    static constexpr qint64 DefaultCacheBytes = 256LL * 1024 * 1024;
    static inline const QString FileName = QStringLiteral("KastrelMaps.xml");

    // The settings' providers by index and name, none with a server yet.
    static MapProviderList BuiltIn();
    // The file that applies: the one ORVEX_KASTREL_MAPS_FILE names, else the one beside the
    // library.
    static QString FilePath(const QString& libraryFolder);
    // The built-in list with the servers the file names; the built-in list alone when the file
    // is missing, and nothing when it cannot be read (the reason in `error`).
    static std::optional<MapProviderList> FromFile(const QString& path, QString* error = nullptr);
    static std::optional<MapProviderList> FromXml(const QByteArray& xml, QString* error = nullptr);

    QList<MapProvider> Providers;
    qint64 CacheBytes = DefaultCacheBytes;

    const MapProvider* ByIndex(int index) const;
    // The provider at the index when it has a server, else OpenStreetMap's; none (no tiles)
    // from an empty list.
    MapProvider ProviderFor(int index) const;
};
