// The outgoing command builders of the server link.
#include "ConnectionsModule.h"
#include "ProgramLog.h"
#include "StationData.h"
#include "WireText.h"

using namespace WireField;

namespace {
// name + "_" + fields joined by "_"; the fields must already be wire-safe.
QString Line(const QString& name, const QStringList& fields) {
    // The name has to bring its own trailing underscore, since none is added before the first
    // field: "ObjectEdited_" with 5, 2 and FullRefresh begins "ObjectEdited_5_2_FullRefresh".
    // Fields are joined untouched, so an underscore inside one would look like a separator.
    return fields.isEmpty() ? name : name + fields.join(u'_');
}
// QString::number writes plain decimal digits without grouping, whatever the locale, so an id
// never contains the field separator and needs no quoting.
QString Id(qint64 id) {
    return QString::number(id);
}
} // namespace

// ---- confirmed commands ----
void TConnectionsModule::SendReloadObjectInformation(qint64 objectId) {
    // A command with a single id is built by plain joining, for example
    // "ReloadObjectInformation_42". It goes through SendConfirmed, as do the others in this group,
    // and not through SendCommand; moving a command between the groups changes how it is sent.
    SendConfirmed(QStringLiteral("ReloadObjectInformation_") + Id(objectId));
}
void TConnectionsModule::SendRemoveObjectFromTestControl(qint64 objectId) {
    SendConfirmed(QStringLiteral("RemoveObjectFromTestControl_") + Id(objectId));
}
void TConnectionsModule::SendSettingsUpdated(bool telvano) {
    // Without the flag the field stays empty but the underscore remains, so the line is
    // "SettingsUpdated_" and not the bare word.
    SendConfirmed(QStringLiteral("SettingsUpdated_") +
                  (telvano ? QStringLiteral("telvano") : QString()));
}
void TConnectionsModule::SendRemoveObject(qint64 objectId) {
    SendConfirmed(QStringLiteral("RemoveObject_") + Id(objectId));
}
void TConnectionsModule::SendReloadObjectData(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObjectData_") + Id(objectId));
}
void TConnectionsModule::SendReloadObject(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObject_") + Id(objectId));
}
void TConnectionsModule::SendReloadObjectDesc(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObjectDesc_") + Id(objectId));
}
void TConnectionsModule::SendRemoveObjectAndSubgroups(qint64 objectId) {
    SendConfirmed(QStringLiteral("RemoveObjectAndSubgroups_") + Id(objectId));
}
void TConnectionsModule::SendReloadObjectAndSubgroups(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObjectAndSubgroups_") + Id(objectId));
}
void TConnectionsModule::SendReloadObjectDisabledEvents(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObjectDisabledEvents_") + Id(objectId));
}
void TConnectionsModule::SendReloadObjectStatusSchedule(qint64 objectId) {
    SendConfirmed(QStringLiteral("ReloadObjectStatusSchedule_") + Id(objectId));
}
void TConnectionsModule::SendObjectEdited(qint64 objectId, qint64 groupId, const QString& kind) {
    static const QStringList kinds{QStringLiteral("DeletedNo"), QStringLiteral("DeletedYes"),
                                   QStringLiteral("FullRefresh")};
    // The comparison is exact and case-sensitive. An unknown kind is logged and dropped before
    // anything is built, and the caller gets no sign of it.
    if (!kinds.contains(kind)) {
        ProgramLog(QStringLiteral("[SConnection] ObjectEdited_ with an unknown kind not sent."));
        return;
    }
    SendConfirmed(
        Line(QStringLiteral("ObjectEdited_"), {Id(objectId), Id(groupId), kind, UserIdField()}));
}
void TConnectionsModule::SendReloadEventDescriptionExample(qint64 templateId) {
    SendConfirmed(QStringLiteral("ReloadEventDescriptionExample_") + Id(templateId));
}
void TConnectionsModule::SendRemoveEventDescriptionExample(qint64 templateId) {
    SendConfirmed(QStringLiteral("RemoveEventDescriptionExample_") + Id(templateId));
}
void TConnectionsModule::SendReloadUsers() {
    // Commands without a field carry no trailing underscore.
    SendConfirmed(QStringLiteral("ReloadUsers"));
}
void TConnectionsModule::SendReloadGeneratedEvents() {
    SendConfirmed(QStringLiteral("ReloadGeneratedEvents"));
}
void TConnectionsModule::SendReloadReactions() {
    SendConfirmed(QStringLiteral("ReloadReactions"));
}
void TConnectionsModule::SendReloadSMS() {
    SendConfirmed(QStringLiteral("ReloadSMS"));
}
void TConnectionsModule::SendReloadCelebratingDays() {
    SendConfirmed(QStringLiteral("ReloadCelebratingDays"));
}
void TConnectionsModule::SendAddToRemindersList(qint64 eventId) {
    SendConfirmed(QStringLiteral("AddToRemindersList_") + Id(eventId));
}

// ---- plain commands ----
void TConnectionsModule::SendReloadRetranslators() {
    // The methods of this group that return void drop SendCommand's result, so their callers
    // cannot tell whether the line went out.
    SendCommand(QStringLiteral("ReloadRetranslators"));
}
void TConnectionsModule::SendResetCelebratingDays() {
    SendCommand(QStringLiteral("ResetCelebratingDays"));
}
void TConnectionsModule::SendReloadTechnicians() {
    SendCommand(QStringLiteral("ReloadTechnicians"));
}
void TConnectionsModule::SendReloadAlarmStateSettings() {
    SendCommand(QStringLiteral("ReloadAlarmStateSettings"));
}
void TConnectionsModule::SendReloadEventLocking(bool singleEventLocking) {
    // The flag travels as one digit: true gives "ReloadEventLocking_1", false
    // "ReloadEventLocking_0".
    SendCommand(QStringLiteral("ReloadEventLocking_") + (singleEventLocking ? u'1' : u'0'));
}
void TConnectionsModule::SendFixDuplicateEventIDs() {
    SendCommand(QStringLiteral("FixDuplicateEventIDs"));
}

bool TConnectionsModule::SendSMSMessageFor(qint64 objectId, qint64 eventDescId, const QString& zone,
                                           const QString& eventName, qint64 eventId) {
    // Line does no escaping, so the texts are encoded here: zone through Plain, the event name
    // through QuotedDoubled. The fields have no labels and are told apart by position, so their
    // order must stay as it is. The result is that of SendCommand.
    return SendCommand(
        Line(QStringLiteral("SendSMSMessageFor_"),
             {Id(objectId), Id(eventDescId), Plain(zone), QuotedDoubled(eventName), Id(eventId)}));
}
bool TConnectionsModule::SendMailMessageFor(qint64 objectId, qint64 eventDescId,
                                            const QString& zone, const QString& eventName,
                                            qint64 eventId) {
    // Same fields in the same order as SendSMSMessageFor; only the command word differs.
    return SendCommand(
        Line(QStringLiteral("SendMailMessageFor_"),
             {Id(objectId), Id(eventDescId), Plain(zone), QuotedDoubled(eventName), Id(eventId)}));
}
// The line does not follow the parameter order alone: UserNameField is put between the event id
// and the note, and UserIdField between the note and the event name, which gives ten fields. Body,
// note and event name are all passed raw by the caller and quoted here.
bool TConnectionsModule::SendCustomSMSMessage(qint64 objectId, qint64 eventDescId,
                                              const QString& phone, const QString& body,
                                              int senderKind, qint64 eventId, const QString& note,
                                              const QString& eventName) {
    // The body is quoted here, not by the caller, so it can never break out of its field.
    return SendCommand(Line(QStringLiteral("SendCustomSMSMessage_"),
                            {Id(objectId), Id(eventDescId), Plain(phone), QuotedDoubled(body),
                             QString::number(senderKind), Id(eventId), UserNameField(),
                             QuotedDoubled(note), UserIdField(), QuotedDoubled(eventName)}));
}

// The agent number is looked up anew on each call through a temporary TCallFileManager over
// AgentDir, so no number is remembered between calls. When the lookup fails nothing is sent, and
// NoAgentNumber lets the caller tell that case from NotSent, where the line was built but
// SendCommand returned false.
TConnectionsModule::TCallRequest TConnectionsModule::SendCallNumber(const QString& phone) {
    int agent = -1;
    if (!TCallFileManager(AgentDir).GetAgentNumber(agent))
        return TCallRequest::NoAgentNumber;
    return SendCommand(Line(QStringLiteral("CallNumber_"),
                            {QString::number(agent), Plain(phone), UserIdField()}))
               ? TCallRequest::Sent
               : TCallRequest::NotSent;
}
// Uses the same lookup as SendCallNumber, but false stands both for a missing agent number and for
// a line that was not sent, so the caller cannot tell the two apart.
bool TConnectionsModule::SendCallDriver(qint64 eventId) {
    int agent = -1;
    if (!TCallFileManager(AgentDir).GetAgentNumber(agent))
        return false;
    return SendCommand(
        Line(QStringLiteral("CallDriver_"), {QString::number(agent), Id(eventId), UserIdField()}));
}

// The note has its own encoder, QuotedNote, in place of the QuotedDoubled used for most other free
// texts.
void TConnectionsModule::SendAddObjectNote(qint64 objectId, const QString& note) {
    SendCommand(
        Line(QStringLiteral("AddObjectNote_"), {Id(objectId), QuotedNote(note), UserIdField()}));
}
// UserIdField comes first here, whereas SendAddObjectNote puts it last; the position belongs to
// each command and cannot be made uniform on this side alone.
void TConnectionsModule::SendGenerateEvent(qint64 objectId, qint64 templateId, int kind) {
    SendCommand(Line(QStringLiteral("GenerateEvent_"),
                     {UserIdField(), Id(objectId), Id(templateId), QString::number(kind)}));
}

void TConnectionsModule::SendAcquireDriver(const QString& objectNumberText, const QString& eventId,
                                           const QString& driverId, const QString& title,
                                           qint64 objectId, const QString& latitude,
                                           const QString& longitude) {
    // The underscore separates fields, so those in the title become spaces: "Gate_2" is sent as
    // "Gate 2". The change is made on a copy, as the parameter is const.
    QString safeTitle = title;
    safeTitle.replace(u'_', u' ');
    QStringList fields{QuotedDoubled(OperatorId()),
                       QuotedDoubled(OperatorName()),
                       QuotedDoubled(objectNumberText),
                       QuotedDoubled(eventId),
                       QuotedDoubled(driverId),
                       QuotedSingle(safeTitle),
                       Id(objectId)};
    // The coordinates go out only as a pair. The line therefore has seven fields or nine, never
    // eight, and a single coordinate is dropped without notice.
    if (!latitude.isEmpty() && !longitude.isEmpty())
        fields << QuotedDoubled(latitude) << QuotedDoubled(longitude);
    SendCommand(Line(QStringLiteral("AcquireDriver_"), fields));
}
void TConnectionsModule::SendReleaseDriver(qint64 eventId) {
    SendCommand(QStringLiteral("ReleaseDriver_") + Id(eventId));
}
void TConnectionsModule::SendDriverHistoryReq(qint64 eventId) {
    SendCommand(QStringLiteral("DriverHistoryReq_") + Id(eventId));
}
void TConnectionsModule::SendSetObjectCoords(qint64 eventId) {
    SendCommand(QStringLiteral("SetObjectCoords_") + Id(eventId));
}
void TConnectionsModule::SendRefreshDriverList() {
    SendCommand(QStringLiteral("RefreshDriverList"));
}
void TConnectionsModule::SendReloadDriversSettings() {
    // The word on the wire is the full method name, Send included, and not the name without it as
    // in SendRefreshDriverList.
    SendCommand(QStringLiteral("SendReloadDriversSettings"));
}

// Splits a long text into several commands of at most DriverMsgChunk characters, sent in text
// order. Each one repeats the operator, the driver and the response ids. An empty text never
// enters the loop, so nothing is sent for it, even when there are response ids.
void TConnectionsModule::SendDriverMsg(const QString& driverId, const QString& text, int mode,
                                       const QStringList& responseIds) {
    // Encoded once before the loop, since the same list is appended to each chunk. The ids come
    // last, so their number can vary without moving the fields in front of them.
    QStringList ids;
    for (const QString& id : responseIds)
        ids << Plain(id);
    for (qsizetype start = 0; start < text.size(); start += DriverMsgChunk) {
        // Only the last chunk carries the real mode, the earlier ones 0. A text of two chunks plus
        // one character gives three lines with modes 0, 0 and mode. At exactly two chunks the
        // comparison with >= marks the second as last, so no empty third line follows.
        const bool last = start + DriverMsgChunk >= text.size();
        QStringList fields{UserIdField(), QuotedSingle(OperatorName()), Plain(driverId),
                           QuotedSingle(text.mid(start, DriverMsgChunk)),
                           QString::number(last ? mode : 0)};
        // The chunk was cut from the raw text before quoting, so a cut cannot fall inside an
        // escape sequence, and a quoted chunk may be longer than DriverMsgChunk.
        SendCommand(Line(QStringLiteral("SendDriverMsg_"), fields + ids));
    }
}
void TConnectionsModule::SendDriverText(const QString& driverId, const QString& text, int mode) {
    SendDriverMsg(driverId, text, mode, {});
}
void TConnectionsModule::SendChangeDriverName(const QString& driverId, const QString& newName) {
    SendCommand(
        Line(QStringLiteral("ChangeDriverName_"), {UserIdField(), QuotedSingle(OperatorName()),
                                                   Plain(driverId), QuotedSingle(newName)}));
}

// Packs the time into the 32-bit DOS format: the high half holds the years since 1980, the month
// and the day, the low half the hour, the minute and half the seconds. 2024-03-15 10:30:45 gives
// 22639 and 21462, together 1483690966. Odd seconds are lost, so this one reads back as 10:30:44.
// The year must not be before 1980, and from 2044 on the top bit is set and the result is
// negative.
qint32 TConnectionsModule::DosDateTime(const QDateTime& local) {
    // The date and time are taken as they stand, with no conversion between time zones, so the
    // caller has to pass local time.
    const QDate d = local.date();
    const QTime t = local.time();
    const quint32 date = quint32((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const quint32 time = quint32(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return qint32(date << 16 | time);
}
void TConnectionsModule::SendShowDriverHistory(const QString& driverId, const QDateTime& from,
                                               const QDateTime& to) {
    // Both ends of the period are sent as signed decimal numbers. They are not compared here, so a
    // period whose start lies after its end is sent unchanged.
    SendCommand(Line(QStringLiteral("ShowDriverHistory_"),
                     {UserIdField(), Plain(driverId), QString::number(DosDateTime(from)),
                      QString::number(DosDateTime(to))}));
}
void TConnectionsModule::SendClearDriverHistory() {
    SendCommand(QStringLiteral("ClearDriverHistory_") + UserIdField());
}
void TConnectionsModule::SendCancelDriverHistory() {
    SendCommand(QStringLiteral("CancelDriverHistory_") + UserIdField());
}
void TConnectionsModule::SendGetDislocationZones() {
    SendCommand(QStringLiteral("GetDislocationZones_") + UserIdField());
}
void TConnectionsModule::SendGetDriverZones() {
    SendCommand(QStringLiteral("GetDriverZones_") + UserIdField());
}
void TConnectionsModule::SendGetConnectedUsers() {
    SendCommand(QStringLiteral("GetConnectedUsers_") + UserIdField());
}

namespace {
// Marker and track payloads are built by their callers with their own encoding; here they
// only lose line breaks, and an empty one becomes "clear".
QString Payload(const QString& text) {
    // Emptiness is tested after the stripping, so a text made up only of line breaks also becomes
    // "clear" and does not leave an empty last field.
    const QString s = StripControls(text);
    return s.isEmpty() ? QStringLiteral("clear") : s;
}
} // namespace
void TConnectionsModule::SendObjectMarkers(const QString& markers) {
    // The payload is not quoted, and any underscore its caller put in goes out as it is. That
    // works for the last field, which has nothing behind it to shift.
    SendCommand(Line(QStringLiteral("ObjectMarkers_"), {UserIdField(), Payload(markers)}));
}
void TConnectionsModule::SendAlarmObjectMarkers(const QString& markers) {
    SendCommand(Line(QStringLiteral("AlarmObjectMarkers_"), {UserIdField(), Payload(markers)}));
}
void TConnectionsModule::SendObjectTracks(const QString& tracks) {
    SendCommand(Line(QStringLiteral("ObjectTracks_"), {UserIdField(), Payload(tracks)}));
}
void TConnectionsModule::SendTrackedObjects(const QString& objectIds) {
    // An empty id list is sent as "clear" too, so a caller ends the tracking by passing an empty
    // string.
    SendCommand(Line(QStringLiteral("TrackedObjects_"), {UserIdField(), Payload(objectIds)}));
}

// Shares the command word ForwardEvent_ with SendRequestEvent. The fifth field tells them apart:
// "forwarding" is followed by a fixed 0, "requesting" by UserIdField. Both lines have seven
// fields, so the event id stays last in each.
bool TConnectionsModule::SendForwardEvent(const QString& targetUser,
                                          const QString& objectNumberText, const QString& eventCode,
                                          const QString& eventId) {
    return SendForward(Line(QStringLiteral("ForwardEvent_"),
                            {UserNameField(), Plain(targetUser), QuotedDoubled(objectNumberText),
                             QuotedDoubled(eventCode), QStringLiteral("forwarding"),
                             QStringLiteral("0"), Plain(eventId)}));
}
bool TConnectionsModule::SendRequestEvent(const QString& holderUser,
                                          const QString& objectNumberText, const QString& eventCode,
                                          const QString& eventId) {
    // The operator who asks stands in the first field and the holder in the second, the same
    // places that sender and target have when forwarding. It goes through SendForward, not
    // SendCommand, and its result is returned.
    return SendForward(Line(QStringLiteral("ForwardEvent_"),
                            {UserNameField(), Plain(holderUser), QuotedDoubled(objectNumberText),
                             QuotedDoubled(eventCode), QStringLiteral("requesting"), UserIdField(),
                             Plain(eventId)}));
}

// The key is sent as the caller gives it, only quoted; it is neither built nor checked here.
void TConnectionsModule::SendForwardEventCanceled(const QString& otherUser, const QString& key) {
    SendCommand(
        Line(QStringLiteral("ForwardEventCanceled_"), {Plain(otherUser), QuotedDoubled(key)}));
}

// Names the sender of the forwarded event in the first field. The kind is passed on without a
// check against known values, unlike in SendObjectEdited.
void TConnectionsModule::DeclineForwardedEvent(const QString& sender, const QString& key,
                                               const QString& kind) {
    SendCommand(Line(QStringLiteral("ForwardEventDeclined_"),
                     {Plain(sender), QuotedDoubled(key), Plain(kind)}));
}

// The event id is text here, so it goes through Plain and not through Id, and an empty or
// non-numeric one is not caught.
void TConnectionsModule::SendEventNoteAdded(const QString& holderUser, const QString& eventId) {
    SendCommand(Line(QStringLiteral("EventNoteAdded_"), {Plain(holderUser), Plain(eventId)}));
}
