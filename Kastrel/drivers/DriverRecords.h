#pragma once
// One patrol driver as the drivers dialog and the driver editor hold it, and the rules both
// apply: the equality that decides what a save writes, the object number's normal form, the
// id lists as the database hands them, and the duplicate-name test.

#include <QList>
#include <QString>

#include <optional>

struct KastrelDriverRecord {
    int ID = 0; // 0: not stored yet
    QString Name;
    QString Password; // kept for the manager server, never shown or logged
    bool Active = false;
    QString ObjectNumber; // empty or receiver-line-object-subgroup in hexadecimal capitals
    QString Region;       // the region names, each followed by ";"
    QList<int> Zones;
    QList<int> Regions;

    // The same ids, in any order.
    bool ZoneEquals(const QList<int>& zones) const;
    bool RegionEquals(const QList<int>& regions) const;
    bool operator==(const KastrelDriverRecord& other) const;
};

namespace KastrelDrivers {

// The typed object number in its normal form ("" for an empty or blank text); none when it
// is no object number.
std::optional<QString> NormalObjectNumber(const QString& typed);
// Ids as the driver list gives them: each preceded by a comma, empty pieces skipped.
QList<int> ParseIds(const QString& text);
// Whether another driver of the list has exactly this name (a new driver, id 0: any driver).
bool IsDuplicateName(const QList<KastrelDriverRecord>& drivers, int id, const QString& name);
// The region text of these region names.
QString RegionText(const QStringList& names);

} // namespace KastrelDrivers
