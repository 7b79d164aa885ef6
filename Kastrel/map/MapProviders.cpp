/*
 * Builds tile addresses and the list of map providers, which is the built-in choices merged with
 * an XML file. FromFile hands the file's content to FromXml, which starts from BuiltIn and lays
 * each entry over the one with the same index. One wrong entry rejects the whole file: the result
 * is then nullopt, with a text in the error argument if one was given. ProviderFor looks up the
 * merged list and falls back to the OpenStreetMap entry.
 */
#include "MapProviders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

QUrl MapProvider::TileUrl(int z, int x, int y) const {
    QString url = UrlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    // The subdomain depends only on the tile, so a tile keeps the same address on every request
    // while neighbours are spread over the hosts. With a, b, c and tile (5, 6), 11 % 3 = 2 picks
    // c.
    if (url.contains(QLatin1String("{s}")))
        url.replace(QLatin1String("{s}"),
                    Subdomains.isEmpty() ? QString() : Subdomains.at((x + y) % Subdomains.size()));
    if (url.contains(QLatin1String("{q}"))) {
        QString quadkey;
        // One digit per zoom level, highest bit first: the x bit counts 1 and the y bit 2. Zoom 3,
        // x = 3 (011), y = 5 (101) gives 213; zoom 0 gives an empty key.
        for (int i = z; i > 0; --i) {
            const int mask = 1 << (i - 1);
            quadkey += QLatin1Char('0' + ((x & mask) ? 1 : 0) + ((y & mask) ? 2 : 0));
        }
        url.replace(QLatin1String("{q}"), quadkey);
    }
    return QUrl(url);
}

// The hash of the template makes the key change with the address, even when the index stays the
// same. Subdomains do not affect it.
QString MapProvider::CacheKey() const {
    const QByteArray hash =
        QCryptographicHash::hash(UrlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(10);
    return QStringLiteral("%1_%2").arg(Index).arg(QString::fromLatin1(hash));
}

const QList<MapProviderComboItem>& MapProviderList::Choices() {
    static const QList<MapProviderComboItem> providers = {
        {QStringLiteral("Bing"), 11},       {QStringLiteral("Czech"), 50},
        {QStringLiteral("Google"), 17},     {QStringLiteral("Yandex"), 35},
        {QStringLiteral("Lithuanian"), 38}, {QStringLiteral("Open street map"), 1},
        {QStringLiteral("Ovi"), 31},        {QStringLiteral("WikiMapia"), 10},
        {QStringLiteral("ArcGIS"), 61},
    };
    return providers;
}

// Only index and name are filled in here; addresses come from the XML file.
MapProviderList MapProviderList::BuiltIn() {
    MapProviderList list;
    for (const MapProviderComboItem& item : Choices()) {
        MapProvider provider;
        provider.Index = item.Index;
        provider.Name = item.Name;
        list.Providers << provider;
    }
    return list;
}

// The environment variable, when set and not empty, replaces the whole path, not just the folder.
QString MapProviderList::FilePath(const QString& libraryFolder) {
    const QString overridden = qEnvironmentVariable("ORVEX_KASTREL_MAPS_FILE");
    if (!overridden.isEmpty())
        return overridden;
    return QDir(libraryFolder).filePath(FileName);
}

// The pointer leads into Providers, so it must not be used after an entry is added to or removed
// from the list.
const MapProvider* MapProviderList::ByIndex(int index) const {
    for (const MapProvider& provider : Providers)
        if (provider.Index == index)
            return &provider;
    return nullptr;
}

MapProvider MapProviderList::ProviderFor(int index) const {
    if (const MapProvider* provider = ByIndex(index); provider && provider->HasServer())
        return *provider;
    if (const MapProvider* provider = ByIndex(OpenStreetMap))
        return *provider;
    return MapProvider(); // an empty list: no tiles at all
}

// A missing file is normal and gives the built-in list; a file that exists but cannot be opened is
// an error.
std::optional<MapProviderList> MapProviderList::FromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.exists())
        return BuiltIn();
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return FromXml(file.readAll(), error);
}

namespace {
// A missing attribute counts as success and leaves the value alone, so the caller's default
// stands. Text that is no integer returns false.
bool ReadInt(const QXmlStreamAttributes& attributes, const char* name, int& value) {
    if (!attributes.hasAttribute(QLatin1String(name)))
        return true;
    bool ok = false;
    value = attributes.value(QLatin1String(name)).toInt(&ok);
    return ok;
}
} // namespace

std::optional<MapProviderList> MapProviderList::FromXml(const QByteArray& xml, QString* error) {
    MapProviderList list = BuiltIn();
    QXmlStreamReader reader(xml);
    const auto fail = [&](const QString& text) -> std::optional<MapProviderList> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("MapProviders"))
        return fail(QStringLiteral("the root element is not MapProviders"));
    if (reader.attributes().hasAttribute(QLatin1String("CacheSizeMB"))) {
        bool ok = false;
        const qint64 megabytes =
            reader.attributes().value(QLatin1String("CacheSizeMB")).toLongLong(&ok);
        if (!ok || megabytes < 0)
            return fail(QStringLiteral("CacheSizeMB is not a size"));
        list.CacheBytes = megabytes * 1024 * 1024;
    }
    while (reader.readNextStartElement()) {
        // Unknown elements are skipped with all their content, so they do not make the file fail.
        if (reader.name() != QLatin1String("Provider")) {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = reader.attributes();
        int index = 0;
        // ReadInt accepts a missing attribute, so the presence of Index has to be asked for
        // separately.
        if (!ReadInt(a, "Index", index) || !a.hasAttribute(QLatin1String("Index")))
            return fail(QStringLiteral("a provider has no index"));
        const QString url = a.value(QLatin1String("Url")).toString().trimmed();
        // Braces are not legal URL characters, so the check runs on a copy where {z} reads _z_;
        // the stored template keeps its place-holders. An empty address is accepted.
        const QUrl check(QString(url)
                             .replace(QLatin1Char('{'), QLatin1Char('_'))
                             .replace(QLatin1Char('}'), QLatin1Char('_')));
        if (!url.isEmpty() && (!check.isValid() || (check.scheme() != QLatin1String("http") &&
                                                    check.scheme() != QLatin1String("https"))))
            return fail(
                QStringLiteral("provider %1: the address is not an http(s) URL").arg(index));
        MapProvider provider;
        // Starting from the known entry keeps its name and zoom range where the file gives none.
        // Address and subdomains are always taken from the file, so leaving them out empties them.
        if (const MapProvider* known = list.ByIndex(index))
            provider = *known;
        provider.Index = index;
        if (a.hasAttribute(QLatin1String("Name")))
            provider.Name = a.value(QLatin1String("Name")).toString();
        provider.UrlTemplate = url;
        provider.Subdomains = a.value(QLatin1String("Subdomains"))
                                  .toString()
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The range is checked after merging, so a file that gives only MinZoom is measured
        // against the MaxZoom already held.
        if (!ReadInt(a, "MinZoom", provider.MinZoom) || !ReadInt(a, "MaxZoom", provider.MaxZoom) ||
            provider.MinZoom < 0 || provider.MaxZoom > 22 || provider.MinZoom > provider.MaxZoom)
            return fail(QStringLiteral("provider %1: the zoom range is wrong").arg(index));
        bool replaced = false;
        // Replacing in place keeps the provider's position in the list; a new index goes to the
        // end.
        for (MapProvider& existing : list.Providers)
            if (existing.Index == index) {
                existing = provider;
                replaced = true;
            }
        if (!replaced)
            list.Providers << provider;
        // Moves past the end of this Provider, so the loop goes on with its next sibling and not
        // with a child.
        reader.skipCurrentElement();
    }
    // Malformed XML ends the loop just as the closing tag does, so only this check tells a broken
    // file from a complete one.
    if (reader.hasError())
        return fail(reader.errorString());
    return list;
}
