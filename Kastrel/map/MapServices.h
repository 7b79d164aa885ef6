#pragma once
// What the map asks of whoever shows it: somewhere to write its log lines, the translated texts
// of its tooltips and hints, the few settings it reads (tile server, tooltip elements) and a
// clock. The window hands them in; a test hands in its own. Each may be left out: the map then
// logs nothing, shows the keys as they are, uses fresh settings and the system clock.

#include <QDateTime>
#include <QString>

struct DriverTooltipSettings {
    bool ShowName = false;
    bool ShowSpeed = false;
    bool ShowLatitude = false;
    bool ShowLongitude = false;
    bool operator==(const DriverTooltipSettings&) const = default;
};

struct ObjectTooltipSettings {
    bool ShowName = false;
    bool ShowNumber = false;
    bool ShowAddress = false;
    bool ShowLatitude = false;
    bool ShowLongitude = false;
    bool operator==(const ObjectTooltipSettings&) const = default;
};

// The settings the map reads, as they are when it reads them.
struct MapSettings {
    int ProviderIndex = 1;
    bool ShowDriverTooltip = false;
    bool ShowObjectTooltip = false;
    DriverTooltipSettings DriverTooltipElements;
    ObjectTooltipSettings ObjectTooltipElements;
};

class MapLog {
public:
    virtual ~MapLog() = default;
    virtual void Log(const QString& text) = 0;
};

class MapTranslation {
public:
    virtual ~MapTranslation() = default;
    virtual QString Text(const QString& key) const = 0;
    virtual QString Hint(const QString& key) const = 0;
};

class MapSettingsSource {
public:
    virtual ~MapSettingsSource() = default;
    virtual MapSettings CurrentMapSettings() const = 0;
};

class MapClock {
public:
    virtual ~MapClock() = default;
    virtual QDateTime Now() const = 0;
};

// The services one map and its markers use; they outlive the map.
struct MapServices {
    MapLog* Logger = nullptr;
    const MapTranslation* Translation = nullptr;
    const MapSettingsSource* Settings = nullptr;
    const MapClock* Clock = nullptr;

    void Log(const QString& text) const {
        if (Logger)
            Logger->Log(text);
    }
    QString Text(const QString& key) const { return Translation ? Translation->Text(key) : key; }
    QString Hint(const QString& key) const { return Translation ? Translation->Hint(key) : key; }
    MapSettings Current() const {
        return Settings ? Settings->CurrentMapSettings() : MapSettings();
    }
    QDateTime Now() const { return Clock ? Clock->Now() : QDateTime::currentDateTime(); }
};
