#pragma once
// The services a map test hands the map: the log lines collected, texts from a table of the
// test's own (a key without a text shows as itself), settings and a clock the test sets.

#include "MapServices.h"

#include <QHash>
#include <QStringList>

namespace kastrel_test {

class MapTestServices : public MapLog,
                        public MapTranslation,
                        public MapSettingsSource,
                        public MapClock {
public:
    QStringList Lines;
    QHash<QString, QString> Texts;
    MapSettings Settings;
    QDateTime Time; // none: the system clock

    void Log(const QString& text) override { Lines << text; }
    QString Text(const QString& key) const override { return Texts.value(key, key); }
    QString Hint(const QString& key) const override { return Texts.value(key, key); }
    MapSettings CurrentMapSettings() const override { return Settings; }
    QDateTime Now() const override { return Time.isValid() ? Time : QDateTime::currentDateTime(); }

    MapServices Services() { return MapServices{this, this, this, this}; }
    bool Has(const QString& text) const {
        for (const QString& line : Lines)
            if (line.contains(text))
                return true;
        return false;
    }
};

} // namespace kastrel_test
