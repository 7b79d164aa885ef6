// Handlers of the incoming command table that do more than one call.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "Globals.h"
#include "Language.h"
#include "OperatorMessages.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "StationData.h"
#include "WireText.h"

#include "sql/Connection.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

// The interval is sent out whether or not the read succeeds: minutes starts at 0 and changes only
// when the option reads "Yes" with a second value. "Yes" with "5" gives 5; another text, an empty
// value, a non-number (toInt gives 0) or an exception gives 0.
void TClientCommandHandler::HandleListRefreshOptionChange() {
    QString text, val1;
    int minutes = 0;
    try {
        if (GetVariableWithValue(QStringLiteral("listAutoRefresh"), text, val1, true, QString(),
                                 FModule ? &FModule->MSConnection : nullptr) &&
            text == QLatin1String("Yes") && !val1.isEmpty())
            minutes = val1.toInt();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[TCPCC] listAutoRefresh could not be read: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    // Outside the try, so a failed read still tells the object list something; a stored "-3" is
    // raised to 0.
    emit ObjectListAutoRefreshChanged(qMax(0, minutes));
}

// Field 1 is the operator asked and field 0 the one asking. The checks run from addressee to shape
// to acknowledgement to signal, so a line for somebody else is ignored without a log entry, and a
// malformed one is logged but gets no "ForwardEventOk_".
void TClientCommandHandler::HandleForwardEvent(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (!IsUserName(FieldAt(f, 1)))
        return;
    // A question this client could not answer is not acknowledged: the asker is told at once.
    const QString kind = FieldAt(f, 4);
    bool requesterOk = false, eventOk = false;
    FieldAt(f, 5).toLongLong(&requesterOk);
    FieldAt(f, 6).toLongLong(&eventOk);
    // Fields 5 and 6 must parse as whole numbers; an empty field leaves its flag false and so
    // fails here too.
    if (f.size() < 7 || FieldAt(f, 0).isEmpty() || !requesterOk || !eventOk ||
        (kind != QLatin1String("forwarding") && kind != QLatin1String("requesting"))) {
        ProgramLog(QStringLiteral("[TCPCC] A malformed forward was dropped."));
        return;
    }
    // Sent before the signal, because directly connected slots run inside the emit and would hold
    // up the asker, who is waiting for this line.
    FModule->SendCommand(QStringLiteral("ForwardEventOk_") + WireField::Plain(FieldAt(f, 0)));
    // Fields past the seventh are cut off and the target is taken out, which shifts what follows:
    // the kind, field 4 of the line, is entry 3 of the six that are passed on.
    QStringList request = f.mid(0, 7);
    request.removeAt(1);
    // The notice's key is read from f, not from the shortened request, whose indexes have moved:
    // field 3 when single events are locked, field 2 when whole objects are.
    emit ForwardRequested(request, FieldAt(f, 0), FieldAt(f, LockSingleEvent() ? 3 : 2));
}

// Field 0 is the operator who had asked, field 1 the notice's key and field 2 the kind. Freeing
// the lock concerns just a declined "forwarding" under single-event locking, where the key is an
// event id; the notice is removed and the operator told for the other cases as well.
void TClientCommandHandler::HandleForwardEventDeclined(const TCommandData&,
                                                       const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (!IsUserName(FieldAt(f, 0)))
        return;
    const QString key = FieldAt(f, 1);
    const QString kind = FieldAt(f, 2);
    if (kind == QLatin1String("forwarding") && LockSingleEvent()) {
        // The forwarded event stayed held by this operator until the answer: free it. Only this
        // operator's own lock: a late or forged answer frees nobody else's.
        bool ok = false, me = false;
        const qint64 id = key.toLongLong(&ok);
        const qint64 user = UserId().toLongLong(&me);
        // With the database down, or a key that is no number, the update is skipped and the notice
        // still goes.
        if (ok && me && FModule && FModule->DatabaseConnected())
            FModule->MSConnection.exec(
                QStringLiteral("UPDATE nedu.dbo.events SET lockedby = 0 WHERE id = :id "
                               "AND lockedby = :me"),
                {{QStringLiteral("id"), id}, {QStringLiteral("me"), user}}, {},
                QStringLiteral("MSHelperQuery"));
    }
    emit ForwardNoticeRemoved(key);
    // A kind other than "requesting" gets the forwarding text, including one this client does not
    // know.
    QString text =
        Tr(kind == QLatin1String("requesting") ? QStringLiteral("UserCanceledEventRequest")
                                               : QStringLiteral("UserCanceledForward"));
    text.replace(QStringLiteral("%s"), key);
    TellOperatorPlain(Messages, text);
}

// Serves two receivers: a pending IsUserConnected in the module, through AnswerConnectedUsers, and
// whoever listens to the signal. From "7_ann bob" operator 7 gets the names ann and bob.
void TClientCommandHandler::HandleConnectedUsers(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (FieldAt(f, 0) != UserId())
        return;
    // The names are separated by blanks, which end an unquoted field, so the list is the whole
    // rest of the line (quoted or not).
    const qsizetype p = argument.indexOf(u'_');
    // Without a "_" there is no list; the stored names then become empty and are still announced.
    QString rest = p >= 0 ? argument.mid(p + 1) : QString();
    // A quoted list is split once more as a field of its own, which keeps its blanks together;
    // value(0) gives an empty string should the split return nothing.
    if (rest.trimmed().startsWith(u'"'))
        rest = SplitCommandFields(rest).value(0);
    // Replaces the former list as a whole, so operators who have left disappear from it; doubled
    // blanks yield no empty names.
    FConnectedUserNames = rest.split(u' ', Qt::SkipEmptyParts);
    if (FModule)
        FModule->AnswerConnectedUsers(FConnectedUserNames);
    emit ConnectedUsersReceived(FConnectedUserNames);
}

// The fields are object, operator, answer and event. An answer that is left out counts as yes:
// "12_7" tells operator 7 yes for object 12, while "12_7_No_55" tells him no for event 55.
void TClientCommandHandler::HandleIsWorkTime(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (FieldAt(f, 1) != UserId())
        return;
    const bool yes = f.size() < 3 || f[2] == QLatin1String("Yes");
    emit WorkTimeAnswered(FieldAt(f, 0), FieldAt(f, 3), yes);
}

// From ",12,15," come two list refreshes, then ObjectStateChanged for 12 and for 15, and last the
// untouched text for the card. The outer commas leave empty parts, which the split skips, and a
// part that is no number is passed over without stopping the rest.
void TClientCommandHandler::HandleObjectStatusUpdated(const TCommandData&,
                                                      const QString& argument) {
    emit RefreshEventListRequested(TEventList::New);
    emit RefreshEventListRequested(TEventList::Active);
    // Each id on its own: the digits of several ids run together are no object's id.
    for (const QString& part : argument.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            emit ObjectStateChanged(id);
    }
    emit ObjectStatusUpdated(argument);
}

// Field 0 is the object, field 2 the mark and field 3 the operator who saved. For operator 7,
// "41_x_FullRefresh_9" emits ObjectEdited, then ObjectChangedElsewhere(41), and then goes to the
// acknowledgement.
void TClientCommandHandler::HandleObjectEdited(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    const QString mark = FieldAt(f, 2);
    // A deletion is recognised from three fields on, while "FullRefresh" needs the fourth as well.
    const bool deleted = f.size() >= 3 && mark == QLatin1String("DeletedYes");
    const bool full = f.size() >= 4 && mark == QLatin1String("FullRefresh");
    if (deleted || full)
        emit ObjectEdited(mark);
    // Another operator's save; this operator's own comes back as the acknowledgement.
    bool known = false;
    const qint64 objectId = FieldAt(f, 0).toLongLong(&known);
    // A deleted object is left out, since a card could not read it anew.
    if (known && f.size() >= 3 && !deleted && !IsUserId(FieldAt(f, 3)))
        emit ObjectChangedElsewhere(objectId);
    // The same line echoes this client's own "ObjectEdited_".
    FModule->AcknowledgeCommand(argument, QStringLiteral("ObjectEdited"),
                                QStringLiteral("ObjectEdited_"));
}

// Field 0 is the event and the remaining fields make up the log entry. Throwing leaves the logging
// to ProcessCommand, which has the whole line, and keeps a half-filled entry from reaching the
// signal.
void TClientCommandHandler::HandleDriverAction(const TCommandData&, const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    const QString eventId = FieldAt(f, 0);
    TLogEntry entry;
    if (eventId.isEmpty() || !TLogEntry::FromFields(f.mid(1), entry))
        throw std::runtime_error("malformed driver log entry");
    emit DriverActionReceived(eventId, entry);
}

void TClientCommandHandler::HandleReloadAlarmStateSettings(const TCommandData&, const QString&) {
    TGlobals* settings = FAlarmSettings;
    if (!settings)
        return;
    // Copied before the load overwrites them: the comparison afterwards needs the old values, and
    // a reload that changes neither causes no rebuild.
    const int time = settings->AlarmStateTime;
    const int priority = settings->AlarmStatePriority;
    settings->LoadAlarmStateSettings();
    if (time != settings->AlarmStateTime || priority != settings->AlarmStatePriority)
        emit AlarmStateRebuildRequested();
}

// A computer is named by a whole part between underscores, with case respected: "PC1_PC2" means
// PC1 and PC2 but not PC10. The steps save and report; nothing here ends the program.
void TClientCommandHandler::HandleRestart(const QString& argument) {
    const QString me = ComputerName();
    // An empty name has to be refused first, because an empty argument or a doubled "_" splits
    // into an empty part that would match it.
    if (me.isEmpty() || !argument.split(u'_').contains(me))
        return;
    // A slot that throws must not keep the two reports below from being made. They come after the
    // pending Apply, so a transaction it leaves open is counted too.
    try {
        emit PendingObjectApplyRequested();
    } catch (const std::exception& e) {
        ReportHandledException(QStringLiteral("Exception"), QString::fromLocal8Bit(e.what()));
    }
    ReportOpenTransactions();
    ReportHandledException(QStringLiteral("EOrvexLog"), QStringLiteral("Log report from client."));
}

void TClientCommandHandler::ReportOpenTransactions() {
    // Open transactions are reported, never committed on the server's word: they belong to
    // edits the operator may still cancel.
    if (!FModule)
        return;
    for (sql::Connection* c : {&FModule->MSConnection, &FModule->MSConnectionForSettings}) {
        if (!c->isOpen())
            continue;
        // The try sits inside the loop, so a failure on one connection does not keep the other
        // from being counted.
        try {
            // @@TRANCOUNT holds for the session that asks, which is why each connection runs the
            // query itself.
            const int count = c->queryFirst(QStringLiteral("SELECT @@TRANCOUNT AS cnt"), {}, {},
                                            QStringLiteral("TempQuery"))
                                  .value(0, QStringLiteral("cnt"))
                                  .toInt();
            if (count > 0)
                ProgramLog(
                    QStringLiteral("*** Main connection had an open transaction [%1].").arg(count));
        } catch (const std::exception& e) {
            ProgramLog(QStringLiteral("[TCPCC] The open transactions could not be counted: %1")
                           .arg(QString::fromUtf8(e.what())));
        }
    }
}

// The argument is the operator, "fail" and the error text, and the number of parts picks the
// message: "7_fail_busy" has three and gives the general one, "7_fail_busy_" has four because of
// its closing underscore and shows "busy".
void TClientCommandHandler::HandleCallerCallback(const TCommandData&, const QString& argument) {
    const QStringList parts = argument.split(u'_');
    if (parts.size() < 3 || parts[0] != UserId() || parts[1] != QLatin1String("fail"))
        return;
    QString text;
    if (parts.size() < 4) {
        text = Tr(QStringLiteral("failedToCall"));
    } else {
        QString error = parts[2];
        // "[n]" stands for a line break in the server's text and in the translated one; each is
        // converted by its own replace.
        error.replace(QStringLiteral("[n]"), QStringLiteral("\r\n"));
        text = Tr(QStringLiteral("failedToCallWithError"));
        text.replace(QStringLiteral("%s"), error);
        text.replace(QStringLiteral("[n]"), QStringLiteral("\r\n"));
    }
    TellOperator(Messages, text, Tr(QStringLiteral("error")), miError, mbOk);
}

// Text that is not JSON, or JSON that is not an object (an array, say), throws and is logged by
// ProcessCommand. A missing key does not: it reads as 0 or an empty string.
void TClientCommandHandler::HandleOCoords(const TCommandData&, const QString& argument) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(argument.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("malformed OCoords_ JSON");
    const QJsonObject o = doc.object();
    // Read as the server sends it; nothing on this client uses the position yet.
    (void)o.value(QStringLiteral("date")).toDouble();
    (void)o.value(QStringLiteral("receiver")).toString();
    (void)o.value(QStringLiteral("line")).toString();
    (void)o.value(QStringLiteral("object_id")).toInteger();
    (void)o.value(QStringLiteral("lat")).toDouble();
    (void)o.value(QStringLiteral("lon")).toDouble();
}
