/*
 * Keeps the technicians and their grants in memory between one Load and one Write. Changes go into
 * the lists, while the ids of stored rows taken away are collected in FRemoved and RemovedGrants,
 * because the lists no longer show what to delete. A null Id marks a row still to be inserted.
 * Write turns all this into statements within a transaction and resets the state only after the
 * commit. The helpers translate between the stored form of number parts and dates and the form
 * shown to the operator.
 */
#include "TechniciansData.h"

#include "ProgramLog.h"

#include "sql/Connection.h"

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A missing part and "_" both come out as "?", and letters in upper case: "a_" gives "A?".
// SameObject relies on this to treat the spellings alike.
QString Shown(const QString& part) {
    if (part.isEmpty())
        return QStringLiteral("?");
    QString text = part;
    return text.replace(u'_', u'?').toUpper();
}

// The way back to the table: an empty part becomes NULL, "?" becomes "_", and "a?" becomes "A_".
QVariant Stored(const QString& part) {
    if (part.isEmpty() || part == QLatin1String("?"))
        return part.isEmpty() ? QVariant() : QVariant(QStringLiteral("_"));
    QString text = part.toUpper();
    return text.replace(u'?', u'_');
}

// NULL when the grant is not limited, even if a date is set, and when the date is invalid.
QVariant DateValue(bool limited, const QDateTime& moment) {
    return limited && moment.isValid() ? QVariant(TechnicianDateText(moment)) : QVariant();
}
} // namespace

QString TechnicianDateText(const QDateTime& moment) {
    return moment.toLocalTime().toString(DateFormat);
}

QDateTime TechnicianDate(const QVariant& text) {
    if (text.isNull())
        return {};
    // The first 19 characters are the date and time to the second, so a trailing ".000" is cut
    // off. A text without seconds, such as "2024-03-05 14:07", fails here and is read by the
    // 16-character form below. If neither fits, the result is an invalid date, as for NULL.
    QDateTime moment = QDateTime::fromString(text.toString().left(19), DateFormat);
    if (!moment.isValid())
        moment = QDateTime::fromString(text.toString().left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    return moment;
}

QString TTechnicianGrant::NumberText() const {
    if (ObjectId.isNull())
        return QString();
    // The id is not padded: receiver "1", no line and object 2748 give "1-?-ABC".
    return Shown(Receiver) + u'-' + Shown(Line) + u'-' +
           QString::number(ObjectId.toLongLong(), 16).toUpper();
}

bool TTechnicianGrant::SameObject(const TTechnicianGrant& other) const {
    // The period is not compared, so one object with two different periods counts as the same.
    return Shown(Receiver) == Shown(other.Receiver) && Shown(Line) == Shown(other.Line) &&
           ObjectId == other.ObjectId;
}

void TTechniciansData::Load(sql::Connection& db) {
    FTechnicians.clear();
    FRemoved.clear();
    FChanged = false;
    const sql::ResultSet people = db.queryFirst(
        QStringLiteral("SELECT id, name, username, password, active, active2, active_until "
                       "FROM technicians ORDER BY name, id"));
    for (int r = 0; r < people.rowCount(); ++r) {
        TTechnician t;
        t.Id = people.value(r, 0);
        t.Name = people.value(r, 1).toString();
        t.Username = people.value(r, 2).toString();
        t.Password = QString::fromUtf8(
            QByteArray::fromBase64(people.value(r, 3).toString().toLatin1()));
        t.Active = people.value(r, 4).toBool();
        t.Active2 = people.value(r, 5).toBool();
        t.ActiveUntil = TechnicianDate(people.value(r, 6));
        FTechnicians << t;
    }
    const sql::ResultSet grants = db.queryFirst(
        QStringLiteral("SELECT id, techid, receiver, line, objectid, limited_time, show_from, "
                       "show_until FROM technicianObjects ORDER BY techid, receiver, line, "
                       "objectid, id"));
    for (int r = 0; r < grants.rowCount(); ++r) {
        TTechnicianGrant g;
        g.Id = grants.value(r, 0);
        g.Receiver = grants.value(r, 2).toString();
        g.Line = grants.value(r, 3).toString();
        g.ObjectId = grants.value(r, 4);
        g.Limited = grants.value(r, 5).toInt() == 1;
        g.From = TechnicianDate(grants.value(r, 6));
        g.Until = TechnicianDate(grants.value(r, 7));
        // Grants are attached by techid in the order of the query; one whose technician was not
        // read is left out of memory.
        for (TTechnician& t : FTechnicians)
            if (t.Id.toLongLong() == grants.value(r, 1).toLongLong())
                t.Grants << g;
    }
}

int TTechniciansData::Append(const QDateTime& now) {
    TTechnician t;
    t.ActiveUntil = now;
    FTechnicians << t;
    FChanged = true;
    return int(FTechnicians.size()) - 1;
}

void TTechniciansData::Remove(int row) {
    if (row < 0 || row >= FTechnicians.size())
        return;
    // Only a stored technician needs a DELETE later; one without an Id just disappears from the
    // list.
    if (!FTechnicians.at(row).Id.isNull())
        FRemoved << FTechnicians.at(row).Id;
    FTechnicians.removeAt(row);
    FChanged = true;
}

// Returns the key of a message, not its text, and stops at the first failure. The row must exist,
// as it is not range-checked here.
QString TTechniciansData::Check(int row, QString* field) const {
    const TTechnician& t = FTechnicians.at(row);
    const auto fail = [field](const char* which, const char* key) {
        if (field)
            *field = QLatin1String(which);
        return QLatin1String(key);
    };
    if (t.Username.trimmed().isEmpty())
        return fail("webLogin", "loginNameMustNotBeEmpty");
    if (t.Password.isEmpty())
        return fail("Password", "loginPassMustNotBeEmpty");
    // Log-ins are compared trimmed and without regard to case, so " Anna" clashes with "anna".
    for (int r = 0; r < FTechnicians.size(); ++r)
        if (r != row &&
            FTechnicians.at(r).Username.trimmed().compare(t.Username.trimmed(),
                                                          Qt::CaseInsensitive) == 0)
            return fail("webLogin", "webLoginAlreadyExists");
    return QString();
}

int TTechniciansData::RemoveExpired(int row, const QDateTime& now) {
    if (row < 0 || row >= FTechnicians.size())
        return 0;
    TTechnician& t = FTechnicians[row];
    int removed = 0;
    // Runs backwards so that removeAt does not shift the rows still to be visited: with rows 1 and
    // 2 expired, removing 2 leaves 1 where it was.
    for (int g = int(t.Grants.size()) - 1; g >= 0; --g)
        if (t.Grants.at(g).ExpiredAt(now)) {
            if (!t.Grants.at(g).Id.isNull())
                t.RemovedGrants << t.Grants.at(g).Id;
            t.Grants.removeAt(g);
            ++removed;
        }
    if (removed)
        FChanged = true;
    return removed;
}

void TTechniciansData::Write(sql::Connection& db) {
    db.exec(QStringLiteral("BEGIN TRANSACTION [Technicians]"));
    // New ids wait here, one per technician in list order, until the commit. After a rollback the
    // technicians therefore still have null Ids, and another Write inserts them again.
    QList<QVariant> newIds;
    try {
        // A deleted technician's grants go with him.
        for (const QVariant& id : std::as_const(FRemoved)) {
            // The technician's grants are deleted by techid, so his own RemovedGrants are not
            // needed here.
            db.exec(QStringLiteral("DELETE FROM technicianObjects WHERE techid = :id"),
                    {{"id", id}});
            db.exec(QStringLiteral("DELETE FROM technicians WHERE id = :id"), {{"id", id}});
        }
        for (const TTechnician& t : std::as_const(FTechnicians)) {
            const sql::Params values{
                {"name", t.Name},
                {"username", t.Username.trimmed()},
                {"password", QString::fromLatin1(t.Password.toUtf8().toBase64())},
                {"active", t.Active ? 1 : 0},
                {"active2", t.Active2 ? 1 : 0},
                {"until", t.ActiveUntil.isValid() ? QVariant(TechnicianDateText(t.ActiveUntil))
                                                  : QVariant()}};
            QVariant id = t.Id;
            if (id.isNull()) {
                db.exec(QStringLiteral("INSERT INTO technicians (name, username, password, "
                                       "active, active2, active_until) VALUES (:name, "
                                       ":username, :password, :active, :active2, :until) "
                                       "SET :id = SCOPE_IDENTITY()"),
                        values);
                // The INSERT statement sets :id itself, and the value comes back through the
                // connection's outputs. The grants below need it as their techid.
                id = db.outputs().value(QStringLiteral("id"));
            } else {
                sql::Params params = values;
                params.insert(QStringLiteral("id"), id);
                db.exec(QStringLiteral("UPDATE technicians SET name = :name, username = "
                                       ":username, password = :password, active = :active, "
                                       "active2 = :active2, active_until = :until WHERE id = :id"),
                        params);
            }
            newIds << id;
            for (const QVariant& grant : t.RemovedGrants)
                db.exec(QStringLiteral("DELETE FROM technicianObjects WHERE id = :id"),
                        {{"id", grant}});
            for (const TTechnicianGrant& g : t.Grants) {
                // A stored grant is not updated: grants are only inserted or deleted.
                if (!g.Id.isNull())
                    continue;
                db.exec(QStringLiteral("INSERT INTO technicianObjects (techid, receiver, line, "
                                       "objectid, objectgroup, limited_time, show_from, "
                                       "show_until) VALUES (:tech, :receiver, :line, :object, "
                                       "NULL, :limited, :from, :until)"),
                        {{"tech", id},
                         {"receiver", Stored(g.Receiver)},
                         {"line", Stored(g.Line)},
                         {"object", g.ObjectId},
                         {"limited", g.Limited ? 1 : 0},
                         {"from", DateValue(g.Limited, g.From)},
                         {"until", DateValue(g.Limited, g.Until)}});
            }
        }
        db.exec(QStringLiteral("COMMIT TRANSACTION [Technicians]"));
    } catch (...) {
        try {
            // The server may already have ended the transaction because of the error, and a
            // rollback without one would fail. A failure here is only logged, so the rethrow below
            // passes on the original error.
            db.exec(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION [Technicians]"));
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("Technicians rollback: ") + QString::fromUtf8(e.what()));
        }
        throw;
    }
    // Reached only after the commit; after a failure the flag and the deletions remain for another
    // try.
    FChanged = false;
    FRemoved.clear();
    for (int r = 0; r < FTechnicians.size(); ++r)
        FTechnicians[r].Id = newIds.value(r);
}
