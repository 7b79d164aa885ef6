#pragma once

#include "ObjectColors.h"

#include "sql/Connection.h"

#include <QColor>
#include <QString>
#include <QVariant>

// The names the station gives the three object states, as the `variables` rows keep them
// ("ObjectColorsNames": open, closed, unknown; "ObjectStatusColorsNames": good, bad, unknown;
// "ObjectStateColorsNames": normal, special, unguarded). A name may be NULL.
struct TObjectStateNames {
    bool Read = false;
    QVariant ObjectStateColorName[3];
    QVariant ObjectStatusColorName[3];
    QVariant ReacToEachEventColorNames[3];

    void Load(sql::Connection& db);
};

// The three live states of an object row.
enum class TStateKind { Arming, WorkControl, Guard };

// What a state box or a state cell shows: a text (empty when none) and a colour (invalid:
// the box keeps its own).
struct TStateShown {
    QString Text;
    QColor Color;
};

// The name and colour of a state code (arming 0 unknown, 1 open, 2 closed; work control 0 bad,
// 1 good, 2 unknown; guard 0 normal, 1 special, 2 unguarded). A code outside 0 to 2 shows
// nothing and keeps the colour.
TStateShown StateShown(TStateKind kind, int code, const TObjectColors& colors,
                       const TObjectStateNames& names);

// The subgroup row's values its state boxes are decided from (NULL where the row is gone).
struct TObjectStateInput {
    QVariant MainSubOpenClose;   // "Yes" when the subgroup shares the main subgroup's schedule
    QVariant ObjectState;        // objectstate
    QVariant ObjectStatus;       // objectstatus
    QVariant OpenCloseSeekState; // the row's own
    QVariant MainSeekState;      // the main subgroup's
    QVariant ReactToEachEvent;   // guard state
};
// The arming state shown (0 unknown, 1 open, 2 closed): unknown while the ruling schedule is
// not tracked.
int ShownArmingState(const TObjectStateInput& in);
// The work-control status shown (0 bad, 1 good, 2 unknown): unknown unless the ruling schedule
// is checked.
int ShownWorkControlStatus(const TObjectStateInput& in);
// The guard state shown (0 normal, 1 special, 2 unguarded).
int ShownGuardState(const TObjectStateInput& in);

// The object state list's arming state of a whole object: over the subgroups whose opening
// and closing is tracked, by the station's "objectstatepreference" ("0": closed when every
// one is closed, "1": closed when any is).
struct TStateListArming {
    int Code = -1;        // -1 none, else 0 unknown, 1 open, 2 closed
    bool Colored = false; // False: the cell keeps the grid's colour
    TStateShown Shown;
};
TStateListArming StateListArming(int mainSeekState, int subcount, int closes, int opens, int undef,
                                 const QString& preference, const TObjectColors& colors,
                                 const TObjectStateNames& names);
// The state list's work-control cell: a text only when the schedule is checked.
TStateShown StateListWorkControl(int mainSeekState, int code, const TObjectColors& colors,
                                 const TObjectStateNames& names);
