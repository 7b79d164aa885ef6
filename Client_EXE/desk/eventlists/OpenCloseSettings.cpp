/*
 * Loads the colours and names of the three states from one joined query whose column order is
 * already the state index.
 */
#include "OpenCloseSettings.h"

#include "EventListModel.h"

#include "sql/Connection.h"


void TOpenCloseSettings::Load(sql::Connection& db) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT c.val3 AS ColorUnknown, c.val1 AS ColorOpen, c.val2 AS ColorClose, "
                       "n.val3 AS NameUnknown, n.val1 AS NameOpen, n.val2 AS NameClose "
                       "FROM nedu.dbo.variables c "
                       "LEFT JOIN nedu.dbo.variables n ON n.title = 'ObjectColorsNames' "
                       "AND (n.login IS NULL OR n.login = '') "
                       "WHERE c.title = 'ObjectColors' AND (c.login IS NULL OR c.login = '') "
                       "ORDER BY c.id"),
        {}, {}, QStringLiteral("MSOpenCloseSettingsQuery"));
    for (int state = 0; state < 3; ++state) {
        // State 1 takes its colour from column 1 and its name from column 4, val1 of either row.
        const QColor color = TEventListModel::ColorFromNumber(rs.value(0, state));
        Colors[state] = color.isValid() ? color : QColor(Qt::black);
        Names[state] = rs.value(0, state + 3).toString();
    }
    // Set after the query, so a throw leaves it as it was.
    Read = true;
}
