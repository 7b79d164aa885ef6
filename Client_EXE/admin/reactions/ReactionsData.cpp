/*
 * Reads and writes the rows of "reactions" on the caller's connection and finds the sound files a
 * reaction can name. Both reads share one column list and one row converter, and both writes share
 * one set of bound values, so a new column has to be added to each of these and to the insert and
 * update statements. Delete lets the database decide whether a reaction is still in use and asks
 * Users only when nothing was deleted.
 */
#include "ReactionsData.h"

#include "sql/Connection.h"

#include <QDir>

namespace {
const QString Component = QStringLiteral("Reactions");

TReaction FromRow(const sql::ResultSet& rs, int r) {
    TReaction x;
    x.Id = rs.value(r, QStringLiteral("id")).toLongLong();
    x.Name = rs.value(r, QStringLiteral("name")).toString();
    x.Priority = rs.value(r, QStringLiteral("priority")).toInt();
    x.Sound = rs.value(r, QStringLiteral("sound")).toString();
    x.Type = rs.value(r, QStringLiteral("type")).toInt();
    x.Color = rs.value(r, QStringLiteral("color")).toLongLong();
    x.BackgroundColor = rs.value(r, QStringLiteral("backgroundcolor")).toLongLong();
    // Trimmed so that padding in the column, as in "Yes  ", does not defeat a comparison with
    // "Yes".
    x.IsAlarm = rs.value(r, QStringLiteral("is_alarm")).toString().trimmed();
    return x;
}

const QString Columns =
    QStringLiteral("id, name, priority, sound, type, color, backgroundcolor, is_alarm");

// The id is left out: an update adds it, while an insert has the database produce it. The keys are
// the statements' parameter names, so backgroundcolor is bound as background and is_alarm as
// alarm.
sql::Params Values(const TReaction& x) {
    return {{QStringLiteral("name"), x.Name},    {QStringLiteral("priority"), x.Priority},
            {QStringLiteral("sound"), x.Sound},  {QStringLiteral("type"), x.Type},
            {QStringLiteral("color"), x.Color},  {QStringLiteral("background"), x.BackgroundColor},
            {QStringLiteral("alarm"), x.IsAlarm}};
}
} // namespace

QString ReactionTypeName(int type) {
    return type >= 0 && type < ReactionTypeNames.size() ? ReactionTypeNames.at(type)
                                                        : QString::number(type);
}

// A folder that does not exist gives an empty list, not an error.
QStringList SoundFileNames(const QString& soundsDir) {
    QStringList names;
    const QStringList entries = QDir(soundsDir).entryList(QDir::Files, QDir::Unsorted);
    for (const QString& name : entries)
        if (name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
            names << name;
    return names;
}

// The first match wins: with both "Alarm.wav" and "alarm.wav" in the list, the one listed earlier
// is taken, whichever was asked for.
int SoundIndex(const QStringList& files, const QString& sound) {
    for (int i = 0; i < files.size(); ++i)
        if (files.at(i).compare(sound, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<TReaction> TReactionsTable::List() const {
    const sql::ResultSet rs = FDb.queryFirst(QStringLiteral("SELECT ") + Columns +
                                                 QStringLiteral(" FROM reactions ORDER BY id"),
                                             {}, {}, Component);
    QList<TReaction> list;
    for (int r = 0; r < rs.rowCount(); ++r)
        list << FromRow(rs, r);
    return list;
}

bool TReactionsTable::Read(qint64 id, TReaction& reaction) const {
    const sql::ResultSet rs = FDb.queryFirst(QStringLiteral("SELECT ") + Columns +
                                                 QStringLiteral(" FROM reactions WHERE id = :id"),
                                             {{QStringLiteral("id"), id}}, {}, Component);
    // The caller's reaction is left untouched when there is no row.
    if (rs.isEmpty())
        return false;
    reaction = FromRow(rs, 0);
    return true;
}

void TReactionsTable::Save(TReaction& reaction) {
    // Inside a transaction the caller left open, a failure undoes only this save.
    const bool nested = FDb.transactionCount() > 0;
    // nested is read before this statement because BEGIN raises the transaction count. A failure
    // here has nothing to undo, so it stays outside the try.
    FDb.exec(nested ? QStringLiteral("SAVE TRANSACTION reaction_save")
                    : QStringLiteral("BEGIN TRANSACTION"),
             {}, {}, Component);
    try {
        sql::Params values = Values(reaction);
        qint64 id = reaction.Id;
        if (id == 0) {
            // On this path :id is not among the values; the statement assigns the new identity to
            // it and outputs() hands it back.
            FDb.exec(QStringLiteral("INSERT INTO reactions (name, priority, sound, type, color, "
                                    "backgroundcolor, is_alarm) VALUES (:name, :priority, "
                                    ":sound, :type, :color, :background, :alarm) "
                                    "SET :id = SCOPE_IDENTITY()"),
                     values, {}, Component);
            id = FDb.outputs().value(QStringLiteral("id")).toLongLong();
        } else {
            values.insert(QStringLiteral("id"), id);
            FDb.exec(QStringLiteral("UPDATE reactions SET name = :name, priority = :priority, "
                                    "sound = :sound, type = :type, color = :color, "
                                    "backgroundcolor = :background, is_alarm = :alarm "
                                    "WHERE id = :id"),
                     values, {}, Component);
        }
        if (!nested)
            FDb.exec(QStringLiteral("COMMIT TRANSACTION"), {}, {}, Component);
        // Set only after the commit, so a failed save leaves a new reaction's Id at 0 and another
        // try inserts again. When nested, the caller's own commit still decides whether the row
        // stays.
        reaction.Id = id;
    } catch (...) {
        // SQL Server may already have ended the transaction because of the error, and a rollback
        // would then fail, hence the count. An error in the rollback itself is swallowed so that
        // the throw below passes on the first one.
        try {
            if (FDb.transactionCount() > 0)
                FDb.exec(nested ? QStringLiteral("ROLLBACK TRANSACTION reaction_save")
                                : QStringLiteral("ROLLBACK TRANSACTION"),
                         {}, {}, Component);
        } catch (...) {
        }
        throw;
    }
}

QStringList TReactionsTable::Users(qint64 id) const {
    const sql::ResultSet rs =
        FDb.queryFirst(QStringLiteral("SELECT TOP 21 d.name AS description, o.obdindx, o.name AS "
                                      "objectname, e.name AS examplename FROM eventsdescription d "
                                      "LEFT JOIN objects o ON o.id = d.objectnr "
                                      "LEFT JOIN eventsexamples e ON e.id = d.exampleid "
                                      "WHERE d.reaction = :id ORDER BY d.id"),
                       {{QStringLiteral("id"), id}}, {}, Component);
    QStringList users;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString owner;
        // Without an object name the template's name is used. With obdindx 12, object "Gate" and
        // description "Open" the line reads "12 Gate: Open".
        if (!rs.isNull(r, rs.columnIndex(QStringLiteral("objectname"))))
            owner = (rs.value(r, QStringLiteral("obdindx")).toString() + u' ' +
                     rs.value(r, QStringLiteral("objectname")).toString())
                        .trimmed();
        else
            owner = rs.value(r, QStringLiteral("examplename")).toString();
        users << owner + QStringLiteral(": ") +
                     rs.value(r, QStringLiteral("description")).toString();
    }
    return users;
}

bool TReactionsTable::Delete(qint64 id) {
    // The check and the delete are one statement: a description written meanwhile keeps it.
    const qint64 deleted =
        FDb.exec(QStringLiteral("DELETE FROM reactions WHERE id = :id AND NOT EXISTS "
                                "(SELECT 1 FROM eventsdescription WHERE reaction = :id)"),
                 {{QStringLiteral("id"), id}}, {}, Component);
    // Reaction 5 with one description: 0 rows deleted, Users returns one line, the result is
    // false. Already gone and without descriptions: 0 rows, an empty list, and true.
    if (deleted > 0)
        return true;
    // Nothing deleted: refused for a user, or already gone.
    return Users(id).isEmpty();
}
