// Accepting an event another operator forwards or requests: the locks move to the new holder.
#include "ConnectionsModule.h"
#include "ProgramLog.h"
#include "WireText.h"

#include "sql/Connection.h"

using namespace WireField;

namespace {

// The events pass to the new holder back in the active list: the giver repeats the one on his
// card right after the acknowledgement, but the answer may come first, and an event the new
// holder holds must not stay "in handling" on a card that is no longer his to close.

// Single-event locking: the one event passes to the new holder, who then opens it as usual.
const QString AcceptSingleSql = QStringLiteral(R"sql(UPDATE events WITH (TABLOCKX)
SET lockedby = :holder, status = 1
WHERE id = :id AND status IN (1,3) AND lockedby IN (0, :giver))sql");

// Whole-object locking: every active event related to an event of the object passes to the new
// holder, as far as the giver holds it or nobody does.
const QString AcceptObjectSql = QStringLiteral(R"sql(UPDATE e1 WITH (TABLOCKX)
SET e1.lockedby = :holder, e1.status = 1
FROM events AS e1 
LEFT JOIN events e2 ON (REPLACE(dbo.Hex(e2.receivernr) + ' - ' + dbo.Hex(e2.linenr) + ' - ' + dbo.Hex(e2.objectnr), '_', '?') = :objectnr) AND (((e1.relationid IS NOT NULL) AND (e1.relationid = e2.relationid)) OR ((e1.relationid IS NULL) AND (e1.linenr = e2.linenr) AND (e1.receivernr = e2.receivernr) AND (e1.objectnr = e2.objectnr)))
WHERE e1.status IN (1,3) and e2.id IS NOT NULL AND e1.lockedby IN (0, :giver))sql");

bool IsId(const QString& text, qint64& id) {
    bool ok = false;
    id = text.toLongLong(&ok);
    return ok && id >= 0 && text == QString::number(id);
}

} // namespace

TForwardAcceptance
TConnectionsModule::AcceptForwardedEvent(const QString& sender, const QString& newHolderId,
                                         const QString& eventId, const QString& kind,
                                         const QString& objectNumberText, bool singleEvent) {
    TForwardAcceptance a;
    const bool request = kind == QLatin1String("requesting");
    qint64 event = 0, holder = 0, me = 0;
    if ((!request && kind != QLatin1String("forwarding")) || !IsId(eventId, event) ||
        !IsId(newHolderId, holder) || !IsId(OperatorId(), me) || sender.isEmpty()) {
        a.Result = TForwardAcceptResult::Invalid;
        a.Error = QStringLiteral("malformed forward from %1").arg(sender.left(31));
        ProgramLog(QStringLiteral("[Forward] %1 was not accepted.").arg(a.Error));
        return a;
    }
    if (holder == 0)
        holder = me;
    if (!DatabaseConnected()) {
        a.Error = QStringLiteral("The database is not connected.");
        return a;
    }
    sql::Connection db;
    try {
        db = MSConnection.clone();
        // The other operator is who the line says only when the station knows him so: a forward
        // comes from the sender's locks, a request goes to the requester's own id.
        const sql::ResultSet user = db.queryFirst(
            QStringLiteral("SELECT id FROM users WHERE username = :name"),
            {{QStringLiteral("name"), sender}}, {}, QStringLiteral("MSHelperQuery"));
        const qint64 senderId = user.rowCount() ? user.value(0, 0).toLongLong() : -1;
        if (senderId <= 0 || (request && senderId != holder) || (!request && holder != me)) {
            a.Result = TForwardAcceptResult::Invalid;
            a.Error = QStringLiteral("%1 is not user %2 of this station")
                          .arg(sender.left(31), newHolderId.left(12));
            ProgramLog(QStringLiteral("[Forward] Not accepted: %1.").arg(a.Error));
            return a;
        }
        const qint64 giver = request ? me : senderId;
        if (request) {
            IForwardAcceptance* desk = ForwardAcceptance.Get();
            if (desk && !desk->RepeatOpenEvent(eventId, objectNumberText)) {
                a.Result = TForwardAcceptResult::Refused;
                return a;
            }
        }
        const sql::Params params = {{QStringLiteral("holder"), holder},
                                    {QStringLiteral("giver"), giver},
                                    {QStringLiteral("id"), event},
                                    {QStringLiteral("objectnr"), objectNumberText}};
        a.Moved = db.exec(singleEvent ? AcceptSingleSql : AcceptObjectSql, params, {},
                          QStringLiteral("MSForwardQuery"));
        db.close();
    } catch (const std::exception& e) {
        a.Result = TForwardAcceptResult::Failed;
        a.Error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Forward] Moving the locks failed: %1").arg(a.Error));
        return a;
    }
    a.Result = TForwardAcceptResult::Accepted;
    ProgramLog(QStringLiteral("[Forward] %1 event(s) passed to user %2.").arg(a.Moved).arg(holder));
    SendCommand(QStringLiteral("Refresh0"));
    SendCommand(QStringLiteral("Refresh1"));
    const QString key = eventId == QLatin1String("0") ? objectNumberText : eventId;
    SendCommand(QStringLiteral("ForwardEventAccepted_") + Plain(sender) + u'_' +
                QuotedDoubled(key) + u'_' + Plain(kind));
    return a;
}
