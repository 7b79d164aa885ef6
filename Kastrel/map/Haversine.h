#pragma once
// Great-circle distances, the guarded object of an event being dispatched, and the choice of
// the drivers nearest to it.

#include <QList>
#include <QString>

struct Position {
    double Latitude = 0.0;
    double Longitude = 0.0;
};

enum class DistanceType : int { Miles = 0, Kilometers = 1 };

namespace Haversine {
// Distance along the earth's surface, in miles (R 3960) or kilometres (R 6371).
double Distance(const Position& from, const Position& to, DistanceType type);
} // namespace Haversine

// The event's object as the window reads it from the object's row.
struct OrvexObject {
    int DbId = -1;
    QString Name;
    QString Address;
    double Latitude = 0.0;
    double Longitude = 0.0;
    QString Receiver_Hex; // as stored, "_" shown as "?"
    QString Line_Hex;
    int ObjectNr_Int = -1;
    int Subgroup_Int = -1;

    QString ObjectNr_Hex() const;
    QString Subgroup_Hex() const;
    QString ObjectNr_Full() const;
    bool IsValid() const;
    // Receiver and line as stored, with the wildcard "_" shown as "?".
    static QString ShownHex(const QString& stored);
};

// The indexes (into `distances`) of the `count` nearest: while fewer are chosen a candidate is
// chosen; afterwards it takes the place of the chosen one farthest away (the first of several
// as far) only when it is strictly nearer. So of candidates at one distance the first met keeps
// its place.
QList<int> NearestIndexes(const QList<double>& distances, int count);
