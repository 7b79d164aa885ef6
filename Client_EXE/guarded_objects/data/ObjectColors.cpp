/*
 * Reads the station's nine state colours from three `variables` rows and paints them as the small
 * picture of a subgroup tab. Load fills the three arrays; SubgroupTabImage then picks one colour
 * from each by code.
 */
#include "ObjectColors.h"

#include "WindowsColors.h"

#include <QPainter>

// Blanks around the number are ignored, and text that is no whole number gives black. "255" has
// only the low byte set and so gives red.
QColor TObjectColors::FromText(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return Qt::black;
    return ColorFromBgr(value);
}

void TObjectColors::Load(sql::Connection& db) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT title, val1, val2, val3 FROM variables WHERE title IN "
                       "('ObjectColors', 'ObjectStatusColors', 'ObjectStateColors') AND "
                       "(login IS NULL OR login = '') ORDER BY id"),
        {}, {}, QStringLiteral("MSObjectsColorsQuery"));
    // Black first, so a title without a row does not keep colours from an earlier Load.
    for (int i = 0; i < 3; ++i)
        ObjectStateColor[i] = ObjectStatusColor[i] = ReacToEachEventColor[i] = Qt::black;
    // The first row of each title counts.
    bool seen[3] = {false, false, false};
    for (int row = 0; row < rs.rowCount(); ++row) {
        const QString title = rs.value(row, 0).toString();
        QColor* target = nullptr;
        int which = -1;
        if (title.compare(QLatin1String("ObjectColors"), Qt::CaseInsensitive) == 0)
            target = ObjectStateColor, which = 0;
        else if (title.compare(QLatin1String("ObjectStatusColors"), Qt::CaseInsensitive) == 0)
            target = ObjectStatusColor, which = 1;
        else if (title.compare(QLatin1String("ObjectStateColors"), Qt::CaseInsensitive) == 0)
            target = ReacToEachEventColor, which = 2;
        // Rows come by id, so the lowest id wins for a title.
        if (!target || seen[which])
            continue;
        seen[which] = true;
        for (int i = 0; i < 3; ++i)
            target[i] = FromText(rs.value(row, i + 1).toString());
    }
    // Set even when no row matched: black is then the result.
    Read = true;
}

QImage SubgroupTabImage(const TObjectColors& colors, int state, int status, int guard) {
    QImage image(6, 18, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // Painted middle, top, bottom: an unknown code repeats the square painted before.
    static const int stateIndex[3] = {2, 0, 1};  // unknown, open, closed
    // Codes and stored order differ, hence the tables: status 0 (bad) takes val2 at index 1,
    // status 1 (good) takes val1 at index 0. Guard codes index their array directly.
    static const int statusIndex[3] = {1, 0, 2}; // bad, good, unknown
    QColor last =
        state >= 0 && state <= 2 ? colors.ObjectStateColor[stateIndex[state]] : QColor(Qt::black);
    p.fillRect(0, 6, 6, 6, last);
    // With state 1 and status 5, the top square repeats the colour for open.
    if (status >= 0 && status <= 2)
        last = colors.ObjectStatusColor[statusIndex[status]];
    p.fillRect(0, 0, 6, 6, last);
    if (guard >= 0 && guard <= 2)
        last = colors.ReacToEachEventColor[guard];
    p.fillRect(0, 12, 6, 6, last);
    return image;
}
