/*
 * Converts event codes between the typed text and the three stored parts, loads the reactions and
 * event descriptions to choose from, and writes the chosen lists into session temporary tables.
 * Parsing turns blanks and "?" into the "_" wildcard, and EventCodeText turns it back into "?", so
 * a code it shows can be parsed again. FillReportTempTables runs CreateReportTempTables before its
 * inserts, so no rows of an earlier fill remain. The statements that read the tables must use the
 * same connection, because another session cannot see them.
 */
#include "ReportEventLists.h"

namespace {

// The limit of 128 keeps out letters and digits beyond ASCII, which isLetterOrNumber alone would
// accept. "_" is refused too: a wildcard is typed as "?" or left blank.
bool IsCodeCharacter(QChar c) {
    return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'?' || c == u'-';
}

// QString::replace edits in place, so it works on a copy and the stored code keeps its "_".
QString Shown(const QString& stored) {
    return QString(stored).replace(u'_', u'?');
}

} // namespace

// Walks nine fixed positions and counts places beyond the typed text as blanks, so short input is
// valid: "E 13" gives "E", "13_" and "___", and an empty text gives wildcards in all three parts.
std::optional<TEventCodeRow> ParseEventCodeText(const QString& typed) {
    QString padded;
    for (int i = 0; i < 9; ++i) {
        const QChar c = i < typed.size() ? typed.at(i) : QChar(u' ');
        // These positions separate the parts and must be blank: "E130 001" is refused here because
        // position 1 holds "1".
        if (i == 1 || i == 5) {
            if (c != u' ')
                return std::nullopt;
            padded += u' ';
        } else if (c == u' ') {
            padded += u'_';
        } else if (IsCodeCharacter(c)) {
            padded += c == u'?' ? QChar(u'_') : c;
        } else {
            return std::nullopt;
        }
    }
    // Trailing blanks are tolerated, but any other character after the ninth rejects the whole
    // text instead of being cut off silently.
    if (typed.size() > 9 && !typed.mid(9).trimmed().isEmpty())
        return std::nullopt;
    return TEventCodeRow{padded.mid(0, 1), padded.mid(2, 3), padded.mid(6, 3)};
}

QString EventCodeText(const TEventCodeRow& code) {
    return Shown(code.Clasificator) + u' ' + Shown(code.EventCode) + u' ' + Shown(code.ZoneNumber);
}

void CreateReportTempTables(sql::Connection& connection) {
    // A batch without values: the tables belong to the session, not to one statement.
    const struct {
        const char* name;
        const char* columns;
    } tables[] = {
        {"#include_events",
         "id INT IDENTITY, clasificator CHAR(1), eventcode CHAR(3), zonenumber CHAR(3)"},
        {"#exclude_events",
         "id INT IDENTITY, clasificator CHAR(1), eventcode CHAR(3), zonenumber CHAR(3)"},
        {"#reactions", "id INT IDENTITY, reaction INT, name VARCHAR(31), inc BIT"},
        {"#descriptions",
         "id INT IDENTITY, selected CHAR(4), eventCode VARCHAR(16), name VARCHAR(101), "
         "reactionnameEx VARCHAR(31), window CHAR(4), eventCodePart CHAR(3), "
         "eventClassificatorPart CHAR(1), eventZonePart CHAR(3)"},
    };
    QString script;
    // TRUNCATE also restarts the IDENTITY counter, so ids begin at 1 in a reused table just as in
    // a new one.
    for (const auto& table : tables)
        script += QStringLiteral("IF OBJECT_ID('tempdb..%1') IS NOT NULL TRUNCATE TABLE %1\n"
                                 "ELSE CREATE TABLE %1 (%2)\n")
                      .arg(QLatin1String(table.name), QLatin1String(table.columns));
    connection.exec(script, {}, {}, QStringLiteral("TReportsFilterFrm"));
}

void FillReportTempTables(sql::Connection& connection, const TReportEventLists& lists) {
    const QString component = QStringLiteral("TReportsFilterFrm");
    CreateReportTempTables(connection);
    // Both tables have the same columns, so one loop fills them. A table name cannot be a bound
    // value and is put into the statement text, while the code parts are bound.
    for (const auto& [table, rows] : {std::pair{QStringLiteral("#include_events"), &lists.Include},
                                      std::pair{QStringLiteral("#exclude_events"), &lists.Exclude}})
        for (const TEventCodeRow& code : *rows)
            connection.exec(QStringLiteral("INSERT INTO %1 (clasificator, eventcode, zonenumber) "
                                           "VALUES (:clasificator, :eventcode, :zonenumber)")
                                .arg(table),
                            {{QStringLiteral("clasificator"), code.Clasificator},
                             {QStringLiteral("eventcode"), code.EventCode},
                             {QStringLiteral("zonenumber"), code.ZoneNumber}},
                            {}, component);
    for (const TReactionRow& reaction : lists.Reactions)
        connection.exec(QStringLiteral("INSERT INTO #reactions (reaction, name, inc) VALUES "
                                       "(:reaction, :name, :inc)"),
                        {{QStringLiteral("reaction"), reaction.Reaction},
                         {QStringLiteral("name"), reaction.Name},
                         {QStringLiteral("inc"), reaction.Inc ? 1 : 0}},
                        {}, component);
    // Here the choice is written as the text "Yes" or "No", unlike inc in #reactions, which is a
    // BIT given as 1 or 0.
    for (const TDescriptionRow& d : lists.Descriptions)
        connection.exec(
            QStringLiteral("INSERT INTO #descriptions (selected, eventCode, name, reactionnameEx, "
                           "window, eventCodePart, eventClassificatorPart, eventZonePart) VALUES "
                           "(:selected, :eventCode, :name, :reactionnameEx, :window, "
                           ":eventCodePart, :eventClassificatorPart, :eventZonePart)"),
            {{QStringLiteral("selected"),
              d.Selected ? QStringLiteral("Yes") : QStringLiteral("No")},
             {QStringLiteral("eventCode"), d.EventCode},
             {QStringLiteral("name"), d.Name},
             {QStringLiteral("reactionnameEx"), d.ReactionNameEx},
             {QStringLiteral("window"), d.Window},
             {QStringLiteral("eventCodePart"), d.EventCodePart},
             {QStringLiteral("eventClassificatorPart"), d.EventClassificatorPart},
             {QStringLiteral("eventZonePart"), d.EventZonePart}},
            {}, component);
}

QList<TReactionRow> LoadReactions(sql::Connection& connection) {
    const sql::ResultSet rs =
        connection.queryFirst(QStringLiteral("SELECT id, name FROM reactions ORDER BY name"), {},
                              {}, QStringLiteral("EventReactionsQuery"));
    QList<TReactionRow> reactions;
    for (const QVariantList& row : rs.rows)
        reactions.append({row.value(0).toLongLong(), row.value(1).toString(), false});
    return reactions;
}

// The LEFT JOIN keeps descriptions that have no reaction; their ReactionNameEx is then empty. The
// first column is built for display, for example "E130 001", without the blank that EventCodeText
// puts after the classifier.
QList<TDescriptionRow> LoadDescriptions(sql::Connection& connection, qint64 objectId) {
    const sql::ResultSet rs = connection.queryFirst(
        QStringLiteral("SELECT Replace(ed.clasificator + ed.value + ' ' + ed.zonenr, '_', '?') "
                       "eventCode, ed.name, r.name reactionnameEx, ed.window, ed.value, "
                       "ed.clasificator, ed.zonenr FROM eventsdescription ed "
                       "LEFT JOIN reactions r ON r.id = ed.reaction "
                       "WHERE ed.objectnr = :id ORDER BY ed.clasificator, ed.value, ed.zonenr"),
        {{QStringLiteral("id"), objectId}}, {}, QStringLiteral("DescriptionsQuery"));
    QList<TDescriptionRow> descriptions;
    // Columns are read by position, so this order must match the SELECT list. The three part
    // fields keep the stored "_", which only the display column replaces, and are trimmed of
    // padding blanks.
    for (const QVariantList& row : rs.rows) {
        TDescriptionRow d;
        d.EventCode = row.value(0).toString();
        d.Name = row.value(1).toString();
        d.ReactionNameEx = row.value(2).toString();
        d.Window = row.value(3).toString();
        d.EventCodePart = row.value(4).toString().trimmed();
        d.EventClassificatorPart = row.value(5).toString().trimmed();
        d.EventZonePart = row.value(6).toString().trimmed();
        descriptions.append(d);
    }
    return descriptions;
}
