/*
 * Compares driver records and brings the texts that belong to them into fixed forms. The id lists
 * count as sets, so a record whose zones merely come in another order still equals the stored one,
 * and a save has nothing to write for it. The functions keep no data between calls and work only
 * on what they are given.
 */
#include "DriverRecords.h"

#include <QRegularExpression>

namespace {

bool SameIds(const QList<int>& mine, const QList<int>& other) {
    if (mine.size() != other.size())
        return false;
    // With equal sizes one direction is enough, provided neither list holds an id twice; ParseIds
    // drops repeats.
    for (int id : mine)
        if (!other.contains(id))
            return false;
    return true;
}

} // namespace

bool KastrelDriverRecord::ZoneEquals(const QList<int>& zones) const {
    return SameIds(Zones, zones);
}

bool KastrelDriverRecord::RegionEquals(const QList<int>& regions) const {
    return SameIds(Regions, regions);
}

bool KastrelDriverRecord::operator==(const KastrelDriverRecord& other) const {
    return ID == other.ID && Name == other.Name && Password == other.Password &&
           Active == other.Active && ObjectNumber == other.ObjectNumber &&
           Region == other.Region && ZoneEquals(other.Zones) && RegionEquals(other.Regions);
}

namespace KastrelDrivers {

std::optional<QString> NormalObjectNumber(const QString& typed) {
    QString text = typed;
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (text.isEmpty())
        return QString();
    // The blanks are gone by now, so "1a - b - 45f" splits into 1a, b and 45f and comes out as
    // "1A-B-45F-0"; a fourth piece takes the place of the 0.
    const QStringList pieces = text.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    static const QRegularExpression receiver(QStringLiteral("^[0-9a-fA-F]{1,2}$"));
    static const QRegularExpression line(QStringLiteral("^[0-9a-fA-F]$"));
    static const QRegularExpression object(QStringLiteral("^[0-9a-fA-F]{1,6}$"));
    if (!receiver.match(pieces.at(0)).hasMatch() || !line.match(pieces.at(1)).hasMatch() ||
        !object.match(pieces.at(2)).hasMatch())
        return std::nullopt;
    QString number = pieces.mid(0, 3).join(QLatin1Char('-')).toUpper();
    if (pieces.size() == 3)
        return number + QStringLiteral("-0");
    if (!receiver.match(pieces.at(3)).hasMatch())
        return std::nullopt;
    return number + QLatin1Char('-') + pieces.at(3).toUpper();
}

QList<int> ParseIds(const QString& text) {
    QList<int> ids;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        // ",3,7,3" gives 3 and 7: a repeat, or a piece that is no number, is dropped without
        // notice.
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

bool IsDuplicateName(const QList<KastrelDriverRecord>& drivers, int id, const QString& name) {
    // Names differing only in case count as different. A stored driver is skipped by its own id,
    // so it never clashes with itself.
    for (const KastrelDriverRecord& driver : drivers)
        if (driver.Name == name && (id == 0 || driver.ID != id))
            return true;
    return false;
}

QString RegionText(const QStringList& names) {
    QString text;
    for (const QString& name : names)
        text += name + QLatin1Char(';');
    return text;
}

} // namespace KastrelDrivers
