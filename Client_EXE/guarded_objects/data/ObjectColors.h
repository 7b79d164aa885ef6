#pragma once

#include "sql/Connection.h"

#include <QColor>
#include <QImage>

// The station's colours of the three object states, as the `variables` rows keep them:
// arming state ("ObjectColors": open, closed, unknown), work-control status
// ("ObjectStatusColors": good, bad, unknown) and guard state ("ObjectStateColors": normal,
// special, unguarded). A colour is the decimal text of a colour number with red in the low
// byte; an empty one is black.
struct TObjectColors {
    bool Read = false;
    QColor ObjectStateColor[3];     // val1..val3 of "ObjectColors"
    QColor ObjectStatusColor[3];    // val1..val3 of "ObjectStatusColors"
    QColor ReacToEachEventColor[3]; // val1..val3 of "ObjectStateColors"

    void Load(sql::Connection& db);
    static QColor FromText(const QString& text);
};

// A subgroup tab's picture, 6 x 18 pixels: work-control status on top, arming state in the
// middle, guard state at the bottom.
QImage SubgroupTabImage(const TObjectColors& colors, int state, int status, int guard);
