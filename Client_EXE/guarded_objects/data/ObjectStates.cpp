/*
 * Turns an object's raw state codes into the text and colour shown for them. Load reads the names
 * from `variables`, and StateShown finds a code's name and colour in the arrays through Slot. The
 * Shown functions pick the code of a single subgroup row, letting the schedule that rules it
 * override the stored state. The StateList functions serve the object list, where StateListArming
 * first folds the subgroup counts into one code. Names that were not loaded are null and give an
 * empty text.
 */
#include "ObjectStates.h"

namespace {
// Where each code's name and colour sit among val1..val3 of its rows.
int Slot(TStateKind kind, int code) {
    // The codes run unknown, open, closed while the names run open, closed, unknown, so code 1
    // (open) reads slot 0 and code 0 reads slot 2. There is no range check here: StateShown turns
    // away codes outside 0 to 2 before it calls.
    static const int arming[3] = {2, 0, 1};      // unknown, open, closed
    static const int workControl[3] = {1, 0, 2}; // bad, good, unknown
    switch (kind) {
    case TStateKind::Arming:
        return arming[code];
    case TStateKind::WorkControl:
        return workControl[code];
    case TStateKind::Guard:
        return code;
    }
    return code;
}

int Int(const QVariant& value) {
    return value.isNull() ? 0 : value.toInt();
}
} // namespace

void TObjectStateNames::Load(sql::Connection& db) {
    // Rows that belong to a login are left out, and ORDER BY id makes the lowest id win when a
    // title occurs twice.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT title, val1, val2, val3 FROM variables WHERE title IN "
                       "('ObjectColorsNames', 'ObjectStatusColorsNames', "
                       "'ObjectStateColorsNames') AND (login IS NULL OR login = '') ORDER BY id"),
        {}, {}, QStringLiteral("MSObjectsColorsQuery"));
    // Cleared first, so a title without a row ends with null names and not with those of an
    // earlier Load.
    for (int i = 0; i < 3; ++i)
        ObjectStateColorName[i] = ObjectStatusColorName[i] = ReacToEachEventColorNames[i] =
            QVariant();
    bool seen[3] = {false, false, false};
    for (int row = 0; row < rs.rowCount(); ++row) {
        const QString title = rs.value(row, 0).toString();
        QVariant* target = nullptr;
        int which = -1;
        if (title.compare(QLatin1String("ObjectColorsNames"), Qt::CaseInsensitive) == 0)
            target = ObjectStateColorName, which = 0;
        else if (title.compare(QLatin1String("ObjectStatusColorsNames"), Qt::CaseInsensitive) == 0)
            target = ObjectStatusColorName, which = 1;
        else if (title.compare(QLatin1String("ObjectStateColorsNames"), Qt::CaseInsensitive) == 0)
            target = ReacToEachEventColorNames, which = 2;
        // The first row of each title counts.
        if (!target || seen[which])
            continue;
        seen[which] = true;
        for (int i = 0; i < 3; ++i)
            target[i] = rs.value(row, i + 1);
    }
    // Set even when no row matched: it says that the query ran, not that there are names.
    Read = true;
}

TStateShown StateShown(TStateKind kind, int code, const TObjectColors& colors,
                       const TObjectStateNames& names) {
    // Also keeps the tables in Slot and the arrays below from being read out of bounds.
    if (code < 0 || code > 2)
        return {};
    const int slot = Slot(kind, code);
    const QVariant* name = nullptr;
    const QColor* color = nullptr;
    switch (kind) {
    case TStateKind::Arming:
        name = names.ObjectStateColorName, color = colors.ObjectStateColor;
        break;
    case TStateKind::WorkControl:
        name = names.ObjectStatusColorName, color = colors.ObjectStatusColor;
        break;
    case TStateKind::Guard:
        name = names.ReacToEachEventColorNames, color = colors.ReacToEachEventColor;
        break;
    }
    return {name[slot].isNull() ? QString() : name[slot].toString(), color[slot]};
}

// The flag is a padded char column.
int ShownArmingState(const TObjectStateInput& in) {
    const bool shared = in.MainSubOpenClose.toString().trimmed() == QLatin1String("Yes");
    // A NULL seek state counts as 0, so a row that is gone shows unknown.
    const int seek = Int(shared ? in.MainSeekState : in.OpenCloseSeekState);
    return seek == 0 ? 0 : Int(in.ObjectState);
}

int ShownWorkControlStatus(const TObjectStateInput& in) {
    const QString sharing = in.MainSubOpenClose.toString().trimmed();
    // Stays -1 when the flag is neither Yes nor No, NULL included, and so passes the test for 0
    // and 1 below.
    int seek = -1;
    if (sharing == QLatin1String("Yes"))
        seek = Int(in.MainSeekState);
    else if (sharing == QLatin1String("No"))
        seek = Int(in.OpenCloseSeekState);
    // Any other flag value reads the status as it stands.
    if (seek == 0 || seek == 1)
        return 2;
    return Int(in.ObjectStatus);
}

int ShownGuardState(const TObjectStateInput& in) {
    return Int(in.ReactToEachEvent);
}

TStateListArming StateListArming(int mainSeekState, int subcount, int closes, int opens, int undef,
                                 const QString& preference, const TObjectColors& colors,
                                 const TObjectStateNames& names) {
    TStateListArming result;
    if (mainSeekState == 0) {
        // Not tracked: no text, the unknown colour.
        result.Colored = true;
        result.Shown.Color = StateShown(TStateKind::Arming, 0, colors, names).Color;
        return result;
    }
    // Tested before the preference, so an object with no counted subgroups (0 of 0) is unknown and
    // not closed.
    if (undef == subcount) {
        result.Code = 0;
    } else if (preference == QLatin1String("0")) {
        // With 3 subgroups, 2 closed and 1 open, preference "0" gives open (1/3) and "1" gives
        // closed (2/3).
        result.Code = closes == subcount ? 2 : 1;
    } else if (preference == QLatin1String("1")) {
        result.Code = closes > 0 ? 2 : 1;
    } else {
        return result;
    }
    result.Colored = true;
    result.Shown = StateShown(TStateKind::Arming, result.Code, colors, names);
    // The same order as Slot's arming table. Without the null test a missing name would show the
    // bare count, " (1/3)".
    const QVariant& name = names.ObjectStateColorName[result.Code == 0   ? 2
                                                      : result.Code == 1 ? 0
                                                                         : 1];
    if (name.isNull())
        result.Shown.Text.clear();
    else if (result.Code != 0)
        result.Shown.Text +=
            QStringLiteral(" (%1/%2)").arg(result.Code == 1 ? opens : closes).arg(subcount);
    return result;
}

TStateShown StateListWorkControl(int mainSeekState, int code, const TObjectColors& colors,
                                 const TObjectStateNames& names) {
    // The unknown colour is kept but its name is dropped, whatever the code says.
    if (mainSeekState == 0 || mainSeekState == 1)
        return {QString(), StateShown(TStateKind::WorkControl, 2, colors, names).Color};
    return StateShown(TStateKind::WorkControl, code, colors, names);
}
