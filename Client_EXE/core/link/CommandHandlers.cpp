// Handlers of the incoming command table that do more than one call.
#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "ProgramLog.h"
#include "StationData.h"
#include "WireText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <stdexcept>

namespace {
bool IsUserName(const QString& text) {
    const QString name = HookUserName();
    return !name.isEmpty() && (text == name || text == WireField::Plain(name));
}

void Missing(const char* hook) {
    ProgramLog(QStringLiteral("[TCPCC] %1 not available yet.").arg(QLatin1String(hook)));
}
} // namespace

void TClientCommandHandler::HandleListRefreshOptionChange() {
    if (ClientHooks().ListRefreshOptionChange)
        ClientHooks().ListRefreshOptionChange();
    else
        Missing("ListRefreshOptionChange");
}

void TClientCommandHandler::HandleForwardEvent(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (!IsUserName(FieldAt(f, 1)))
        return;
    FModule->SendCommand(QStringLiteral("ForwardEventOk_") + WireField::Plain(FieldAt(f, 0)));
    TClientHooks& h = ClientHooks();
    QStringList request = f;
    if (request.size() > 1)
        request.removeAt(1);
    if (h.QueueForwardRequest)
        h.QueueForwardRequest(request);
    else
        Missing("QueueForwardRequest");
    const bool single = h.SingleEventLocking && h.SingleEventLocking();
    if (h.PostForwardRequest)
        h.PostForwardRequest(FieldAt(f, 0), FieldAt(f, single ? 3 : 2));
    else
        Missing("PostForwardRequest");
}

void TClientCommandHandler::HandleForwardEventDeclined(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (!IsUserName(FieldAt(f, 0)))
        return;
    TClientHooks& h = ClientHooks();
    const QString key = FieldAt(f, 1);
    const QString kind = FieldAt(f, 2);
    if (kind == QLatin1String("forwarding") && h.SingleEventLocking && h.SingleEventLocking()) {
        if (h.ClearEventLock)
            h.ClearEventLock(key);
        else
            Missing("ClearEventLock");
    }
    if (h.RemoveForwardNotice)
        h.RemoveForwardNotice(key);
    else
        Missing("RemoveForwardNotice");
    QString text = HookTranslate(kind == QLatin1String("requesting")
                                     ? QStringLiteral("UserCanceledEventRequest")
                                     : QStringLiteral("UserCanceledForward"));
    text.replace(QStringLiteral("%s"), key);
    HookShowPlainMessage(text);
}

void TClientCommandHandler::HandleConnectedUsers(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (FieldAt(f, 0) != HookUserId())
        return;
    // The names are separated by blanks, which end an unquoted field, so the list is the whole
    // rest of the line (quoted or not).
    const qsizetype p = argument.indexOf(u'_');
    QString rest = p >= 0 ? argument.mid(p + 1) : QString();
    if (rest.trimmed().startsWith(u'"'))
        rest = SplitCommandFields(rest).value(0);
    const QStringList names = rest.split(u' ', Qt::SkipEmptyParts);
    const auto& show = ClientHooks().ShowConnectedUsers;
    if (!show || !show(names))
        ConnectedUserNames = names;
}

void TClientCommandHandler::HandleIsWorkTime(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    if (FieldAt(f, 1) != HookUserId())
        return;
    const bool yes = f.size() < 3 || f[2] == QLatin1String("Yes");
    if (ClientHooks().WorkTimeAnswer)
        ClientHooks().WorkTimeAnswer(FieldAt(f, 0), FieldAt(f, 3), yes);
    else
        Missing("WorkTimeAnswer");
}

void TClientCommandHandler::HandleObjectStatusUpdated(const QString& argument) {
    TClientHooks& h = ClientHooks();
    if (h.RefreshEventList) {
        h.RefreshEventList(0);
        h.RefreshEventList(1);
    } else {
        Missing("RefreshEventList");
    }
    // Each id on its own: the digits of several ids run together are no object's id.
    for (const QString& part : argument.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        if (h.ObjectStateChange)
            h.ObjectStateChange(id);
        else
            Missing("ObjectStateChange");
    }
    if (h.ObjectStatusUpdated)
        h.ObjectStatusUpdated(argument);
    else
        Missing("ObjectStatusUpdated");
}

void TClientCommandHandler::HandleObjectEdited(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    const QString mark = FieldAt(f, 2);
    const bool deleted = f.size() >= 3 && mark == QLatin1String("DeletedYes");
    const bool full = f.size() >= 4 && mark == QLatin1String("FullRefresh");
    if (deleted || full) {
        if (ClientHooks().ObjectEditedMark)
            ClientHooks().ObjectEditedMark(mark);
        else
            Missing("ObjectEditedMark");
    }
    // The same line echoes this client's own "ObjectEdited_".
    FModule->AcknowledgeCommand(argument, QStringLiteral("ObjectEdited"),
                                QStringLiteral("ObjectEdited_"));
}

void TClientCommandHandler::HandleDriverAction(const QString& argument) {
    const QStringList f = SplitCommandFields(argument);
    const QString eventId = FieldAt(f, 0);
    TLogEntry entry;
    if (eventId.isEmpty() || !TLogEntry::FromFields(f.mid(1), entry))
        throw std::runtime_error("malformed driver log entry");
    TClientHooks& h = ClientHooks();
    const QString open = h.OpenCardEventId ? h.OpenCardEventId() : QString();
    if (eventId != open) {
        if (h.MarkDriverAction)
            h.MarkDriverAction(eventId, entry);
        else
            Missing("MarkDriverAction");
        return;
    }
    if (h.ClearDriverActionMark)
        h.ClearDriverActionMark(eventId);
    else
        Missing("ClearDriverActionMark");
    StationData->DoDriverAction(entry);
}

void TClientCommandHandler::HandleRestart(const QString& argument) {
    TClientHooks& h = ClientHooks();
    const QString me = (h.ComputerName ? h.ComputerName() : QSysInfo::machineHostName()).left(16);
    if (me.isEmpty() || !argument.split(u'_').contains(me))
        return;
    try {
        if (h.PressPendingObjectApply)
            h.PressPendingObjectApply();
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[TCPCC] Restart_: the object card's save failed: %1")
                    .arg(QString::fromLocal8Bit(e.what())));
    }
    // Open transactions are reported, never committed on the server's word: they belong to
    // edits the operator may still cancel.
    if (h.ReportOpenTransactions)
        h.ReportOpenTransactions();
    else
        Missing("ReportOpenTransactions");
    if (h.SendLogReport)
        h.SendLogReport(QStringLiteral("Log report from client."));
    else
        Missing("SendLogReport");
}

void TClientCommandHandler::HandleCallerCallback(const QString& argument) {
    const QStringList parts = argument.split(u'_');
    if (parts.size() < 3 || parts[0] != HookUserId() || parts[1] != QLatin1String("fail"))
        return;
    QString text;
    if (parts.size() < 4) {
        text = HookTranslate(QStringLiteral("failedToCall"));
    } else {
        QString error = parts[2];
        error.replace(QStringLiteral("[n]"), QStringLiteral("\r\n"));
        text = HookTranslate(QStringLiteral("failedToCallWithError"));
        text.replace(QStringLiteral("%s"), error);
        text.replace(QStringLiteral("[n]"), QStringLiteral("\r\n"));
    }
    HookShowMessageBox(text, HookTranslate(QStringLiteral("error")), 1, 4);
}

void TClientCommandHandler::HandleOCoords(const QString& argument) {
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
