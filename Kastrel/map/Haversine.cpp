/*
 * Computes haversine distances, formats object numbers as hex text and picks the nearest entries
 * of a distance list. The functions keep no state between calls, and the selection works on any
 * list of numbers, whatever their unit.
 */
#include "Haversine.h"

#include <algorithm>
#include <cmath>

namespace Haversine {

double Distance(const Position& from, const Position& to, DistanceType type) {
    constexpr double Radians = 0.017453292519943295;
    const double radius = type == DistanceType::Miles ? 3960.0 : 6371.0;
    const double dLat = (to.Latitude - from.Latitude) * Radians;
    const double dLon = (to.Longitude - from.Longitude) * Radians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(from.Latitude * Radians) * std::cos(to.Latitude * Radians) *
                         std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root slightly above 1 for opposite points of the globe, and asin would
    // then return NaN.
    const double c = 2 * std::asin(std::min(1.0, std::sqrt(a)));
    return radius * c;
}

} // namespace Haversine

QString OrvexObject::ShownHex(const QString& stored) {
    return QString(stored).replace(QLatin1Char('_'), QLatin1Char('?'));
}

QString OrvexObject::ObjectNr_Hex() const {
    // A negative number means not set and gives an empty text; 0 gives "0" and 255 gives "FF".
    return ObjectNr_Int < 0 ? QString() : QString::number(ObjectNr_Int, 16).toUpper();
}

QString OrvexObject::Subgroup_Hex() const {
    return Subgroup_Int < 0 ? QString() : QString::number(Subgroup_Int, 16).toUpper();
}

QString OrvexObject::ObjectNr_Full() const {
    return QStringLiteral("%1-%2-%3-%4")
        .arg(Receiver_Hex, Line_Hex, ObjectNr_Hex(), Subgroup_Hex());
}

bool OrvexObject::IsValid() const {
    return DbId >= 0 && ObjectNr_Int >= 0 && !Line_Hex.isEmpty() && !Receiver_Hex.isEmpty() &&
           Subgroup_Int >= 0;
}

QList<int> NearestIndexes(const QList<double>& distances, int count) {
    QList<int> chosen;
    if (count <= 0)
        return chosen;
    // The result is not sorted by distance: 5, 3, 4, 1 with count 2 goes from indexes 0, 1 to 2, 1
    // and ends as 3, 1.
    for (int i = 0; i < distances.size(); ++i) {
        if (chosen.size() < count) {
            chosen << i;
            continue;
        }
        int farthest = 0;
        for (int k = 1; k < chosen.size(); ++k)
            if (distances.at(chosen.at(k)) > distances.at(chosen.at(farthest)))
                farthest = k;
        if (distances.at(i) < distances.at(chosen.at(farthest)))
            chosen[farthest] = i;
    }
    return chosen;
}
