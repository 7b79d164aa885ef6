#pragma once

#include "sql/ResultSet.h"

#include <QString>
#include <QVariant>

#include <optional>

// The found objects as marker records for the monitoring server's map page: one record per
// object with a position, "label;latitude;longitude;balloon;", records joined by "|".

// The translated labels of the balloon's three lines.
struct TObjectMarkerLabels {
    QString Caption;
    QString Address;
    QString Notes;
};

struct TObjectMarkerList {
    QString Records; // empty when no object had a position
    int Count = 0;   // records made
    int LeftOut = 0; // objects without a usable position
};

// A text as the map page reads it: line breaks, ";" and "|" and every character from code 256
// up as "&#" and four digits. A character whose code needs five digits has no such form the
// page can tell from the text after it: it travels as "?".
QString MarkerText(const QString& text);
// A coordinate as the record carries it: "." as the decimal point, the shortest form that
// keeps up to 15 significant digits, never an exponent.
QString MarkerCoordinate(double value);
// A stored coordinate the map can use: a number other than 0.
std::optional<double> MarkerPosition(const QVariant& stored);
QString ObjectMarkerRecord(const QString& number, const QString& name, double latitude,
                           double longitude, const QString& address, const QString& notes,
                           const TObjectMarkerLabels& labels);
// The records of the marker statement's rows (objectnr, name, address, notes, latitude,
// longitude), in their order.
TObjectMarkerList BuildObjectMarkers(const sql::ResultSet& rows, const TObjectMarkerLabels& labels);
