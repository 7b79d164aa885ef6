/*
 * Moves event descriptions between the database and TEventDescription. Reading takes two queries
 * per owner, one for the rows and one for their TCP hosts, joined in memory by row id; text flags,
 * blank-filled codes and nulls become plain values on the way. Insert and update share one column
 * list and one parameter set, so they write the same fields. The partner's id is a separate
 * argument there, because RelationKey may still be the key of an unwritten row. No transaction is
 * opened here: a caller whose writes must stand or fall together has to provide one.
 */
#include "EventDescriptions.h"

#include <algorithm>

namespace {

const QString Component = QStringLiteral("MSEventsQuery");

// Only trailing blanks go, so "130  " becomes "130"; a null gives an empty string. Left in, the
// filling would make a stored code differ from the same code without it.
QString Bare(const QVariant& value) {
    QString text = value.toString();
    // CHAR columns come filled with blanks to their width.
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Whatever is not "yes" in some letter case reads as false, null and empty text included.
bool IsYes(const QVariant& value) {
    return Bare(value).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

QString YesNo(bool on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A plain toLongLong() would turn null into 0, and the next write would store that 0 as an id.
// Kept null, the value goes back as NULL.
QVariant NullableId(const QVariant& value) {
    return value.isNull() ? QVariant() : QVariant(value.toLongLong());
}

// The column name is put into the SQL text because an identifier cannot be bound; the callers
// below pass fixed literals. The owner's id is bound.
QList<TEventDescription> ReadRows(sql::Connection& db, const QString& ownerColumn, qint64 owner) {
    QList<TEventDescription> rows;
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT * FROM eventsdescription WHERE %1 = :owner ORDER BY Id")
            .arg(ownerColumn),
        {{QStringLiteral("owner"), owner}}, {}, Component);
    QHash<qint64, int> byId;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const auto v = [&](const char* column) { return rs.value(r, QLatin1String(column)); };
        TEventDescription row;
        row.Id = v("Id").toLongLong();
        // A row that is already written uses its id as its key, so a stored `relationID` can serve
        // directly as RelationKey.
        row.Key = row.Id;
        row.ObjectNr = v("objectnr").isNull() ? -1 : v("objectnr").toLongLong();
        row.ExampleId = v("exampleid").isNull() ? -1 : v("exampleid").toLongLong();
        row.Name = v("name").toString();
        row.Clasificator = Bare(v("clasificator"));
        row.Value = Bare(v("value"));
        row.ZoneNr = Bare(v("zonenr"));
        row.ValueFrom = Bare(v("valuefrom"));
        row.ValueTo = Bare(v("valueto"));
        row.UseInterval = IsYes(v("useinterval"));
        row.Window = IsYes(v("window"));
        row.Sound = IsYes(v("sound"));
        row.Forward = IsYes(v("forward"));
        row.SendSMS = IsYes(v("SendSMS"));
        row.SendSMStoPerson = IsYes(v("SendSMStoPerson"));
        row.SendMail = IsYes(v("SendMail"));
        row.SeekRestore = IsYes(v("seekRestore"));
        row.Reaction = NullableId(v("reaction"));
        row.ForwardedObjectId = NullableId(v("forwardedobjectid"));
        row.SMSid = NullableId(v("SMSid"));
        row.EMailId = NullableId(v("eMailId"));
        row.SMSsender = v("SMSsender").toInt();
        // Null, -1 and 0 all mean "no partner" and become 0. Pending rows may have negative keys,
        // so a stored -1 taken over as it is could name one of them.
        const qint64 relation = v("relationID").isNull() ? -1 : v("relationID").toLongLong();
        row.RelationKey = relation > 0 ? relation : 0;
        row.IsRestoreEvent = v("isRestoreEvent").toBool();
        row.ExpireAfter = v("expireAfter").isNull() ? QVariant() : QVariant(v("expireAfter").toDateTime());
        // Remembers the row's position, not its address, since the list may move its elements
        // while it grows.
        byId.insert(row.Id, int(rows.size()));
        rows << row;
    }
    if (rows.isEmpty())
        return rows;
    // One query for the whole owner instead of one per row. Its order by host id is what makes
    // each TcpHosts list ascending, which matters because operator== compares the lists element by
    // element.
    const sql::ResultSet forwards = db.queryFirst(
        QStringLiteral("SELECT f.desc_id, f.host_id FROM tcpforwards f JOIN eventsdescription d "
                       "ON d.Id = f.desc_id WHERE d.%1 = :owner ORDER BY f.desc_id, f.host_id")
            .arg(ownerColumn),
        {{QStringLiteral("owner"), owner}}, {}, Component);
    for (int r = 0; r < forwards.rowCount(); ++r) {
        const int at = byId.value(forwards.value(r, 0).toLongLong(), -1);
        const qint64 host = forwards.value(r, 1).toLongLong();
        // A forward whose description was not among the rows read gets -1 from the lookup and is
        // passed over; a host listed twice for one row is kept once.
        if (at >= 0 && !rows[at].TcpHosts.contains(host))
            rows[at].TcpHosts << host;
    }
    return rows;
}

// The parameter names must match the entries of Columns exactly, because both statements build
// their placeholders from that list. `relationID` comes from the argument and not from
// row.RelationKey. `SendViaTCP` is derived from TcpHosts, while the hosts themselves are not
// written here.
sql::Params RowParams(const TEventDescription& row, qint64 relationId) {
    return {{QStringLiteral("objectnr"), row.ObjectNr},
            {QStringLiteral("exampleid"), row.ExampleId},
            {QStringLiteral("name"), row.Name},
            {QStringLiteral("clasificator"), row.Clasificator},
            {QStringLiteral("value"), row.Value},
            {QStringLiteral("zonenr"), row.ZoneNr},
            {QStringLiteral("valuefrom"), row.ValueFrom},
            {QStringLiteral("valueto"), row.ValueTo},
            {QStringLiteral("useinterval"), YesNo(row.UseInterval)},
            {QStringLiteral("window"), YesNo(row.Window)},
            {QStringLiteral("sound"), YesNo(row.Sound)},
            {QStringLiteral("forward"), YesNo(row.Forward)},
            {QStringLiteral("SendSMS"), YesNo(row.SendSMS)},
            {QStringLiteral("SendSMStoPerson"), YesNo(row.SendSMStoPerson)},
            {QStringLiteral("SendMail"), YesNo(row.SendMail)},
            {QStringLiteral("SendViaTCP"), YesNo(!row.TcpHosts.isEmpty())},
            {QStringLiteral("seekRestore"), YesNo(row.SeekRestore)},
            {QStringLiteral("reaction"), row.Reaction},
            {QStringLiteral("forwardedobjectid"), row.ForwardedObjectId},
            {QStringLiteral("SMSid"), row.SMSid},
            {QStringLiteral("eMailId"), row.EMailId},
            {QStringLiteral("SMSsender"), row.SMSsender},
            {QStringLiteral("relationID"), relationId},
            {QStringLiteral("isRestoreEvent"), row.IsRestoreEvent ? 1 : 0},
            {QStringLiteral("expireAfter"), row.ExpireAfter}};
}

// A new column needs an entry here and one in RowParams. `Id` is left out: the insert gets it from
// the server and the update uses it only to find the row.
const char* const Columns[] = {"objectnr",  "exampleid",   "name",        "clasificator",
                               "value",     "zonenr",      "valuefrom",   "valueto",
                               "useinterval", "window",    "sound",       "forward",
                               "SendSMS",   "SendSMStoPerson", "SendMail", "SendViaTCP",
                               "seekRestore", "reaction",  "forwardedobjectid", "SMSid",
                               "eMailId",   "SMSsender",   "relationID",  "isRestoreEvent",
                               "expireAfter"};

} // namespace

QString TEventDescription::EventCode() const {
    return Clasificator + u' ' + Value + u' ' + ZoneNr;
}

// "5" becomes "005" and "_" becomes "000"; a part that still has three or more characters without
// its "_" is not cut.
QString SortCodePart(const QString& part) {
    QString bare = part;
    bare.remove(u'_');
    return bare.size() >= 3 ? bare : QString(3 - bare.size(), u'0') + bare;
}

QList<TEventDescription> ReadObjectDescriptions(sql::Connection& db, qint64 objectId) {
    // Template rows carry -1 as their object number, so a query for -1 would bring back the rows
    // of templates instead of nothing.
    if (objectId <= 0)
        return {};
    return ReadRows(db, QStringLiteral("objectnr"), objectId);
}

// The same guard works the other way round: rows of objects hold -1 in `exampleid`.
QList<TEventDescription> ReadTemplateDescriptions(sql::Connection& db, qint64 templateId) {
    if (templateId <= 0)
        return {};
    return ReadRows(db, QStringLiteral("exampleid"), templateId);
}

// The new id is returned but not put into `row`, which is const. For two new rows that point at
// each other, the caller inserts both first and sets the relation afterwards, when both ids are
// known.
qint64 InsertEventDescription(sql::Connection& db, const TEventDescription& row,
                              qint64 relationId) {
    QStringList names;
    QStringList values;
    for (const char* column : Columns) {
        names << QLatin1String(column);
        values << u':' + QLatin1String(column);
    }
    // SCOPE_IDENTITY() gives the identity made by this insert in its own scope, not one a trigger
    // made in another table. It comes back through the output parameter `id`, read right after the
    // statement.
    db.exec(QStringLiteral("INSERT INTO eventsdescription (%1) VALUES (%2) SET :id = "
                           "SCOPE_IDENTITY()")
                .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            RowParams(row, relationId), {}, Component);
    return db.outputs().value(QStringLiteral("id")).toLongLong();
}

// Writes every column in Columns, changed or not, so `row` must be complete: a field left at its
// default overwrites the stored value. The row is found by Id, not Key, and must therefore have
// been written before.
void UpdateEventDescription(sql::Connection& db, const TEventDescription& row,
                            qint64 relationId) {
    QStringList sets;
    for (const char* column : Columns)
        sets << QLatin1String(column) + QStringLiteral(" = :") + QLatin1String(column);
    sql::Params params = RowParams(row, relationId);
    params.insert(QStringLiteral("Old_Id"), row.Id);
    db.exec(QStringLiteral("UPDATE eventsdescription SET %1 WHERE Id = :Old_Id")
                .arg(sets.join(QStringLiteral(", "))),
            params, {}, Component);
}

// The forwards go first, while the description they refer to still exists. A partner's
// `relationID` is not touched, so unlinking it is up to the caller.
void DeleteEventDescription(sql::Connection& db, qint64 id) {
    const sql::Params params{{QStringLiteral("id"), id}};
    db.exec(QStringLiteral("DELETE FROM tcpforwards WHERE desc_id = :id"), params, {}, Component);
    db.exec(QStringLiteral("DELETE FROM eventsdescription WHERE Id = :id"), params, {}, Component);
}

// Replaces the whole set instead of comparing it with the old one; an empty list just removes the
// forwards and sets the flag to "No". Hosts are inserted as given, so the list should hold no
// duplicates. The description must already have its id.
void WriteTcpForwards(sql::Connection& db, qint64 descriptionId, const QList<qint64>& hosts) {
    db.exec(QStringLiteral("DELETE FROM tcpforwards WHERE desc_id = :id"),
            {{QStringLiteral("id"), descriptionId}}, {}, Component);
    for (qint64 host : hosts)
        db.exec(QStringLiteral("INSERT INTO tcpforwards (host_id, desc_id) VALUES (:host, :id)"),
                {{QStringLiteral("host"), host}, {QStringLiteral("id"), descriptionId}}, {},
                Component);
    db.exec(QStringLiteral("UPDATE eventsdescription SET SendViaTCP = :tcp WHERE Id = :id"),
            {{QStringLiteral("tcp"), YesNo(!hosts.isEmpty())}, {QStringLiteral("id"), descriptionId}},
            {}, Component);
}

// The object asked about is `target`; the row's own ForwardedObjectId is not read, so a choice not
// yet saved can be tested. The code parts are cut to one, three and three characters, and a "_" in
// them is passed on unchanged. A return value above 0 means a circle.
bool ForwardedEventCycle(sql::Connection& db, qint64 target, const TEventDescription& row) {
    db.exec(QStringLiteral("{:RETURN_VALUE = CALL nedu.dbo.IsForwardedEventCycle;1(:ForwardedObjDbId, "
                           ":Classificator, :EventNr, :ZoneNr)}"),
            {{QStringLiteral("ForwardedObjDbId"), target},
             {QStringLiteral("Classificator"), row.Clasificator.left(1)},
             {QStringLiteral("EventNr"), row.Value.left(3)},
             {QStringLiteral("ZoneNr"), row.ZoneNr.left(3)}},
            {}, Component);
    return db.outputs().value(QStringLiteral("RETURN_VALUE")).toInt() > 0;
}

// A null id and an id missing from the table both give an empty text.
QString TDescriptionNames::Reaction(const QVariant& id) const {
    return id.isNull() ? QString() : Reactions.value(id.toLongLong());
}

// Here a missing template shows "-" just as a null id does, so the two look alike in the list.
QString TDescriptionNames::Message(const QVariant& id) const {
    if (id.isNull())
        return QStringLiteral("-");
    const auto found = Messages.constFind(id.toLongLong());
    return found == Messages.constEnd() ? QStringLiteral("-") : *found;
}

// Reads both tables whole, so that later lookups per row need no query. The result is a snapshot:
// names changed afterwards appear only after another read.
TDescriptionNames ReadDescriptionNames(sql::Connection& db) {
    TDescriptionNames names;
    const sql::ResultSet reactions = db.queryFirst(
        QStringLiteral("SELECT id, name FROM reactions"), {}, {}, QStringLiteral("ReactionsQuery"));
    for (int r = 0; r < reactions.rowCount(); ++r)
        names.Reactions.insert(reactions.value(r, 0).toLongLong(), reactions.value(r, 1).toString());
    const sql::ResultSet messages =
        db.queryFirst(QStringLiteral("SELECT ID, Name FROM SMSMessages"), {}, {},
                      QStringLiteral("SMSMessagesQuery"));
    for (int r = 0; r < messages.rowCount(); ++r)
        names.Messages.insert(messages.value(r, 0).toLongLong(), messages.value(r, 1).toString());
    return names;
}
