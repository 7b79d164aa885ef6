#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TLogEntry;

// What the server link asks of the session, the event desk, the object list and the windows.
// Those parts fill these at start-up; a hook left empty is logged as not available and skipped,
// so a line never fails for want of a window.
struct TClientHooks {
    // Session (log-in).
    std::function<QString()> CurrentUserId;   // "0" when nobody is logged in
    std::function<QString()> CurrentUserName; // empty when nobody is logged in
    std::function<int()> CurrentUserType;
    std::function<bool()> DatabaseConnected;  // lines are dropped while the database is down
    std::function<bool()> SingleEventLocking; // the "lockSingleEvent" setting

    // Translation and messages.
    std::function<QString(const QString& key)> Translate;
    std::function<void(const QString& text)> ShowPlainMessage;
    // icon: 0 warning, 1 error, 3 confirmation; buttons: bits 1 Yes, 2 No, 4 OK.
    std::function<void(const QString& text, const QString& caption, int icon, int buttons)>
        ShowMessageBox;

    // Event desk.
    std::function<void(int list)> RefreshEventList; // 0 new, 1 active, 2 archive
    std::function<void()> RefreshObjectsColors;
    std::function<void(qint64 objectId)> ObjectStateChange; // the patrol-dispatch binding
    std::function<void(const QString& objectIds)> ObjectStatusUpdated; // ",id," list, for the card
    std::function<void(const QString& argument)> ReloadEventLocking;
    std::function<void()> ReloadAlarmStateSettings;
    std::function<void()> SettingsUpdated;
    std::function<void()> InvalidExportPath;
    std::function<void()> CloseReportPreviews;
    std::function<QString()> OpenCardEventId; // empty when no event is open on the card
    std::function<void(const QString& eventId, const TLogEntry& entry)> MarkDriverAction;
    std::function<void(const QString& eventId)> ClearDriverActionMark;
    std::function<void(const QString& objectId, const QString& eventId, bool yes)> WorkTimeAnswer;
    std::function<void(const QString& eventId)> ShowAddedEventNotes;

    // Forwarding between operators.
    std::function<void(const QStringList& fieldsWithoutTarget)> QueueForwardRequest;
    std::function<void(const QString& sender, const QString& key)> PostForwardRequest;
    std::function<void(const QString& key)> RemoveForwardNotice;
    std::function<void(const QString& key)> RemoveForwardRequest;
    std::function<void(const QString& eventId)> ClearEventLock;
    // True when the connected-users dialog exists and took the list.
    std::function<bool(const QStringList& names)> ShowConnectedUsers;
    // Accepting a forward: Repeat of the open event, and the lock move on a private connection.
    std::function<void()> RepeatOpenEvent;
    std::function<bool(const QString& newHolderId, const QString& eventId,
                       const QString& objectNumberText)>
        MoveForwardedLocks;

    // Object list.
    std::function<void()> RefreshObjectsStatus;
    std::function<void(const QString& mark)> ObjectEditedMark; // "DeletedYes" or "FullRefresh"
    std::function<void()> ListRefreshOptionChange;

    // Maps, patrol drivers, object search.
    std::function<void()> ShowObjectFilter;
    std::function<bool()> ShowHistoryFilter; // True when the dialog ended with OK
    std::function<void()> SaveHistoryImage;

    // "Restart_": the card's pending Apply, the open-transaction report and the log report.
    std::function<void()> PressPendingObjectApply;
    std::function<void()> ReportOpenTransactions;
    std::function<void(const QString& message)> SendLogReport;
    std::function<QString()> ComputerName;
};

// The program's hooks; empty until the other parts fill them.
TClientHooks& ClientHooks();

// Session values with their logged-out defaults when the session has not filled the hooks.
QString HookUserId();
QString HookUserName();
int HookUserType();
// The core's own translator, message boxes and window closer unless a test replaces them.
QString HookTranslate(const QString& key);
void HookShowPlainMessage(const QString& text);
void HookShowMessageBox(const QString& text, const QString& caption, int icon, int buttons);
void HookCloseReportPreviews();
