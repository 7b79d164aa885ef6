/*
 * Holds the table of settings and converts between the stored cells and the values the controls
 * show. MakeRows builds the table once; ShownSetting turns a cell into a QVariant and StoreSetting
 * checks a QVariant and writes it back, both switching on the row's form, which is separate from
 * the kind of control. Rows with the same title and scope share one record and differ in the
 * column they use: text, val1, val2 or val3. Reading falls back to defaults on bad data, while
 * writing can refuse a value and leave the cells untouched.
 */
#include "SettingRows.h"

#include "Language.h"

#include <QRegularExpression>

namespace {
using P = TSettingPage;
using K = TSettingControl;
using F = TSettingForm;
using A = TSettingRight;
using S = TSettingScope;

// A row with its first fields; the rest are added by the With… steps.
struct TRowMaker : TSettingRow {
    // The eight values initialise the base by position, so their order must follow the order of
    // the fields in TSettingRow.
    TRowMaker(P page, const char* control, const char* key, const char* title, const char* column,
              K kind, F form, A right)
        : TSettingRow{page, control, key, title, column, kind, form, right} {}
    // An outOfRange of -1 means that a value outside the range is moved to the nearer limit; 0 or
    // more is the value put in its place. Each call sets all three fields, so a later call without
    // the third argument drops an earlier replacement.
    TRowMaker& WithRange(int min, int max, int outOfRange = -1) {
        Min = min;
        Max = max;
        OutOfRange = outOfRange;
        return *this;
    }
    TRowMaker& WithScope(S scope) {
        Scope = scope;
        return *this;
    }
    TRowMaker& WithDefault(const char* value) {
        Default = value;
        return *this;
    }
    TRowMaker& WithItems(const char* items) {
        Items = items;
        return *this;
    }
    // The length goes into Max, which for text rows is a number of characters and not a largest
    // value. Calling WithRange afterwards would overwrite it.
    TRowMaker& WithPattern(const char* pattern, int length) {
        Pattern = pattern;
        Max = length;
        return *this;
    }
    // Takes the control name of the check box, such as "ReactChk", not its key
    // "ReactUnknownObject".
    TRowMaker& After(const char* check) {
        EnabledBy = check;
        return *this;
    }
};

// Sets no default because ShownSetting does not consult one for this form: whatever is not "Yes"
// is shown as off.
TRowMaker YesNo(P page, const char* control, const char* key, const char* title, const char* column,
                A right) {
    return {page, control, key, title, column, K::Check, F::YesNo, right};
}
TRowMaker Number(P page, const char* control, const char* key, const char* title,
                 const char* column, A right, int min, int max) {
    // The With… steps return a reference to the temporary, so it is moved into the returned value
    // before it is destroyed. The empty default does not parse as a number, so an unreadable cell
    // shows the minimum unless the row sets another default.
    return std::move(TRowMaker{page, control, key, title, column, K::Spin, F::Number, right}
                         .WithRange(min, max)
                         .WithDefault(""));
}
TRowMaker Reaction(P page, const char* control, const char* key, const char* title,
                   const char* column, A right) {
    return {page, control, key, title, column, K::Reaction, F::Id, right};
}
TRowMaker Hex(P page, const char* control, const char* key, const char* title, const char* column,
              A right, int digits) {
    // Here Max is the number of digits, used both as the edit's length and as StoreSetting's
    // limit. Six digits allow up to FFFFFF, which is stored as the decimal 16777215.
    return std::move(
        TRowMaker{page, control, key, title, column, K::Hex, F::HexNumber, right}.WithRange(
            0, digits));
}
TRowMaker Color(P page, const char* control, const char* key, const char* title, const char* column,
                A right, const char* fallback) {
    // The fallback is a decimal number like the stored cell, not a "#rrggbb" text: "32768" is
    // 0x008000, a medium green.
    return std::move(
        TRowMaker{page, control, key, title, column, K::Color, F::Bgr, right}.WithDefault(
            fallback));
}
TRowMaker Name(P page, const char* control, const char* key, const char* title,
               const char* column) {
    // Only the upper limit counts for text: StoreSetting refuses a name longer than 1023
    // characters. The lower limit of 0 is not looked at, so a name may be empty.
    return std::move(
        TRowMaker{page, control, key, title, column, K::Line, F::Text, A::ChangeConfiguration}
            .WithRange(0, 1023));
}
// Classifier (letter or digit), event value and zone (three hexadecimal digits each).
constexpr const char* EventCodePattern = "[0-9A-Za-z] [0-9A-Fa-f]{3} [0-9A-Fa-f]{3}";
TRowMaker EventCode(P page, const char* control, const char* key, const char* title,
                    const char* column, A right) {
    // One classifier, a space, three digits, a space and three digits make the 9 characters, as in
    // "E 130 01F".
    return std::move(
        TRowMaker{page, control, key, title, column, K::Line, F::Text, right}.WithPattern(
            EventCodePattern, 9));
}
TRowMaker Choice(P page, const char* control, const char* key, const char* title,
                 const char* column, A right, const char* items) {
    // The default is the stored value in front of the '=', not a position in the list.
    return std::move(TRowMaker{page, control, key, title, column, K::Choice, F::Item, right}
                         .WithItems(items)
                         .WithDefault("0"));
}

constexpr A Change = A::ChangeConfiguration;
constexpr A Anyone = A::Anyone;

// FindSettingRow returns the first match, so control names must be unique in this list. Within one
// record each row needs a column of its own, or two settings would overwrite each other.
QList<TSettingRow> MakeRows() {
    QList<TSettingRow> rows;
    const auto add = [&rows](const TSettingRow& row) { rows << row; };
    // ---- main window ----
    const P mw = P::MainWindow;
    // This row and the next share the record "clearscreenonlogin", one in text and the other in
    // val1, although they differ in the right they need.
    add(YesNo(mw, "ClearScreenWhenLoggedOnChk", "ClearScreenWhenLoggedOn", "clearscreenonlogin",
              "text", Change));
    add(YesNo(mw, "HideEventScreenChk", "HideEventScreen", "clearscreenonlogin", "val1", Anyone));
    add(YesNo(mw, "ShowEventAfterChk", "ShowEventAfter", "eventoccurtime", "val1", Change));
    // The number sits in the text column and its check box in val1 of the same record, so a column
    // says nothing about the type of its content.
    add(Number(mw, "ShowEventAfterTimeSpn", "ShowEventAfterTime", "eventoccurtime", "text", Change,
               0, 120)
            .After("ShowEventAfterChk"));
    add(Number(mw, "NumberOfEventInArchiveSpn", "NumberOfEventInArchive", "maxselarchiveevents",
               "text", Change, 0, 999));
    add(YesNo(mw, "enableShowRepeatedOverrideChk", "enableShowRepeatedOverride",
              "showRepeatedCheckBoxOverride", "text", Anyone));
    // The items are listed with "1" first, so position 0 stores "1" and position 1 stores "0". The
    // default "1" therefore selects the first item, replacing the "0" that Choice sets.
    add(Choice(mw, "ShowRepeatedOverrideGrp", "ShowRepeatedOverride",
               "showRepeatedCheckBoxOverride", "val1", Anyone,
               "1=showRepeatedChecked;0=showRepeatedUnchecked")
            .After("enableShowRepeatedOverrideChk")
            .WithDefault("1"));
    // ---- event parameters ----
    const P ep = P::EventParameters;
    add(YesNo(ep, "ReactChk", "ReactUnknownObject", "unknownobject", "val1", Change));
    add(Reaction(ep, "ReactionCm2", "UnknownObjectReaction", "unknownobject", "val2", Change)
            .After("ReactChk"));
    add(Reaction(ep, "reactionCm3", "UnknownEventReaction", "unknownevents", "val1", Change));
    add(Reaction(ep, "ReactionCm4", "NoTestReaction", "notestfromobject", "val1", Change));
    // Shown as hexadecimal but stored as decimal: 1A2B typed here is written as "6699".
    add(Hex(ep, "NoTestFromObjectSpn", "NoTestFromObjectCode", "notestfromobject", "val2", Change,
            6));
    add(Reaction(ep, "ReactionCm9", "TestNotOnTimeReaction", "testnotontime", "val1", Change));
    add(Reaction(ep, "ReactionCm5", "OpenNotOnTimeReaction", "objectopennotontime", "val1",
                 Change));
    add(Reaction(ep, "ReactionCm6", "CloseNotOnTimeReaction", "objectclosenotontime", "val1",
                 Change));
    add(Reaction(ep, "ReactionCm7", "NotOpenOnTimeReaction", "objectnotopenontime", "val1",
                 Change));
    add(Hex(ep, "NotOpenOnTimeEventCodeSpn", "NotOpenOnTimeEventCode", "objectnotopenontime",
            "val2", Change, 6));
    add(Reaction(ep, "ReactionCm8", "NotCloseOnTimeReaction", "objectnotcloseontime", "val1",
                 Change));
    add(Hex(ep, "NotCloseOnTimeEventCodeSpn", "NotCloseOnTimeEventCode", "objectnotcloseontime",
            "val2", Change, 6));
    add(Number(ep, "AllEventsShowingTimeSpn", "AllEventsShowingTime", "AllEventsShowTime", "val1",
               Change, 0, 59));
    add(Reaction(ep, "SCDBLookupComboBox1", "SpecialStateReaction", "SpecialObjectState", "val1",
                 Change));
    // Built by hand because YesNo would fix the form to "Yes" and "No", while this cell holds "1"
    // or "0".
    add(TRowMaker{ep, "lockSingleEventChk", "lockSingleEvent", "lockSingleEvent", "text", K::Check,
                  F::OneZero, Anyone}
            .WithDefault("0"));
    add(YesNo(ep, "useReminderOverrideChk", "useReminderOverride", "reminderReactionOverride",
              "text", Anyone));
    add(Reaction(ep, "reminderReactionCmb", "reminderReaction", "reminderReactionOverride", "val1",
                 Anyone)
            .After("useReminderOverrideChk"));
    add(YesNo(ep, "enableCh1", "autoSendSMSforNewEvents", "autoSendSMSforNewEvents", "text",
              Anyone));
    add(YesNo(ep, "enableCh3", "autoSendeMailforNewEvents", "autoSendeMailforNewEvents", "text",
              Anyone));
    // ---- sounds and colours ----
    const P sc = P::SoundsColors;
    add(Number(sc, "SoundStartAfterSpn", "SoundStartAfter", "SoundStartAfter", "val1", Change, 0,
               60));
    add(Number(sc, "SoundDelayIntervalSpn", "SoundDelayInterval", "SoundDelayInterval", "val1",
               Change, 0, 3600));
    // The record "NewEventsSounds" is spread over three rows: the check box in val2, the interval
    // in val1 and the sound's file name in text.
    add(YesNo(sc, "PlaySoundForNewEventsChk", "PlaySoundForNewEvents", "NewEventsSounds", "val2",
              Change));
    add(Number(sc, "SoundPlayingIntervalSpn", "SoundPlayingInterval", "NewEventsSounds", "val1",
               Change, 0, 3600)
            .After("PlaySoundForNewEventsChk"));
    add(TRowMaker{sc, "SoundForNewEventsCmb", "SoundForNewEvents", "NewEventsSounds", "text",
                  K::Sound, F::Text, Change}
            .After("PlaySoundForNewEventsChk"));
    add(YesNo(sc, "PlaySoundForNewArchiveEventsChk", "PlaySoundForNewArchiveEvents",
              "PlaySoundForNewArchiveEvent", "text", Change));
    // The three object colours share one record, and their names use the same columns of a second
    // record, so val1 in both belongs to the opened state.
    add(Color(sc, "OpenedObjectColorImg", "OpenedObjectColor", "ObjectColors", "val1", Change,
              "32768"));
    add(Name(sc, "DBEdit1", "OpenedObjectName", "ObjectColorsNames", "val1"));
    add(Color(sc, "ClosedObjectColorImg", "ClosedObjectColor", "ObjectColors", "val2", Change,
              "255"));
    add(Name(sc, "DBEdit2", "ClosedObjectName", "ObjectColorsNames", "val2"));
    add(Color(sc, "UnknownObjectColorImg", "UnknownObjectColor", "ObjectColors", "val3", Change,
              "8421504"));
    add(Name(sc, "DBEdit3", "UnknownObjectName", "ObjectColorsNames", "val3"));
    add(Color(sc, "NormalObjectStateColorImg", "NormalObjectStateColor", "ObjectStateColors",
              "val1", Change, "16777215"));
    add(Name(sc, "DBEdit4", "NormalObjectStateName", "ObjectStateColorsNames", "val1"));
    add(Color(sc, "SpecialObjectStateColorImg", "SpecialObjectStateColor", "ObjectStateColors",
              "val2", Change, "65535"));
    add(Name(sc, "DBEdit5", "SpecialObjectStateName", "ObjectStateColorsNames", "val2"));
    add(Color(sc, "ObjectNotSecuredStateColorImg", "ObjectNotSecuredStateColor",
              "ObjectStateColors", "val3", Change, "12632256"));
    add(Name(sc, "DBEdit6", "ObjectNotSecuredStateName", "ObjectStateColorsNames", "val3"));
    add(Color(sc, "GoodObjectStatusColorImage", "GoodObjectStatusColor", "ObjectStatusColors",
              "val1", Change, "32768"));
    add(Name(sc, "DBEdit7", "GoodObjectStatusName", "ObjectStatusColorsNames", "val1"));
    add(Color(sc, "BadObjectStatusColorImage", "BadObjectStatusColor", "ObjectStatusColors", "val2",
              Change, "255"));
    add(Name(sc, "DBEdit8", "BadObjectStatusName", "ObjectStatusColorsNames", "val2"));
    add(Color(sc, "UnknownObjectStatusImage", "UnknownObjectStatusColor", "ObjectStatusColors",
              "val3", Change, "8421504"));
    add(Name(sc, "DBEdit9", "UnknownObjectStatusName", "ObjectStatusColorsNames", "val3"));
    add(Choice(sc, "OpenCloseDBR", "OpenClosePreference", "objectstatepreference", "text", Change,
               "0=PreferOpen;1=PreferClosed"));
    add(Color(sc, "AlarmStateImg", "AlarmStateColor", "eventAlarmStateColors", "text", Anyone,
              "255"));
    add(Color(sc, "AlarmStateTextImg", "AlarmStateTextColor", "eventAlarmStateColors", "val1",
              Anyone, "0"));
    // WithDefault here replaces the empty default set by Number, so an empty or unreadable cell
    // shows 5 instead of the minimum 0.
    add(Number(sc, "alarmStatePriorityEdt", "alarmStatePriority", "alarmStateSettings", "val1",
               Anyone, 0, 100)
            .WithDefault("5"));
    add(Number(sc, "alarmEventCountEdt", "alarmEventCount", "alarmStateSettings", "val2", Anyone, 1,
               100)
            .WithDefault("3"));
    add(Number(sc, "alarmStateTimeEdt", "alarmStateTime", "alarmStateSettings", "val3", Anyone, 1,
               1440)
            .WithDefault("20"));
    // ---- objects ----
    const P ob = P::Objects;
    add(YesNo(ob, "GenerateOnActivateChk", "GenerateOnActivate", "objectStatusEvents", "text",
              Change));
    add(EventCode(ob, "ActivateStatusChangeEventMEd", "ActivateStatusChangeEvent",
                  "objectStatusEvents", "val1", Change)
            .After("GenerateOnActivateChk"));
    add(Hex(ob, "ReceiverSpn", "GeneratedEventsReceiver", "intreceivernr", "text", Change, 2));
    add(Hex(ob, "LineSpn", "GeneratedEventsLine", "intlinenr", "text", Change, 1));
    add(YesNo(ob, "GenerateOnActivate1Ck", "GenerateOnDisabledOn", "objectDisbledEventEvents",
              "text", Change));
    add(EventCode(ob, "ActivateDisableEventCode1ME", "DisabledOnEventCode",
                  "objectDisbledEventEvents", "val1", Change)
            .After("GenerateOnActivate1Ck"));
    add(YesNo(ob, "GenerateOnDeactivate1Ck", "GenerateOnDisabledOff", "objectDisbledEventEvents",
              "val2", Change));
    add(EventCode(ob, "DeactivateDisableEventCode1ME", "DisabledOffEventCode",
                  "objectDisbledEventEvents", "val3", Change)
            .After("GenerateOnDeactivate1Ck"));
    add(Choice(ob, "GPSformatCmb", "GPSformat", "gpsformat", "text", Change,
               "0=gpsFormatDms;1=gpsFormatDm;2=gpsFormatD"));
    // The column says val1, but the NoteEventCode form reads and writes val1, val2 and val3
    // together. The text column stays free for the reaction in the next row.
    add(TRowMaker{ob, "cxDBMaskEdit1", "ObjectNoteEventCode", "objectnoteevent", "val1", K::Line,
                  F::NoteEventCode, Change}
            .WithPattern(EventCodePattern, 9));
    add(Reaction(ob, "SCDBLookupComboBox2", "ObjectNoteEventReaction", "objectnoteevent", "text",
                 Change));
    add(YesNo(ob, "activateSeekRestoreChk", "activateSeekRestore", "noRestoreEventEvent", "val1",
              Anyone));
    add(EventCode(ob, "noRestoreCodeEdt", "noRestoreCode", "noRestoreEventEvent", "text", Anyone)
            .After("activateSeekRestoreChk"));
    add(Reaction(ob, "seekRestoreReactionCmb", "seekRestoreReaction", "noRestoreEventEvent", "val2",
                 Anyone)
            .After("activateSeekRestoreChk"));
    add(YesNo(ob, "autoRefreshListChk", "autoRefreshList", "listAutoRefresh", "text", Anyone));
    // Number has already set the range with clamping; the second WithRange adds the replacement
    // value. A stored 500 is then shown as 1 and not as 180.
    add(Number(ob, "refreshIntervalEdt", "refreshInterval", "listAutoRefresh", "val1", Anyone, 1,
               180)
            .WithRange(1, 180, 1)
            .WithDefault("1")
            .After("autoRefreshListChk"));
    // The scope puts an '@' before the record's key, giving "@objectlistinitialstate".
    add(Choice(ob, "objectListViewTypeGrp", "objectListViewType", "ObjectListInitialState", "text",
               Anyone, "0=objectListViewEmpty;1=objectListViewFull")
            .WithScope(S::Operator));
    add(Number(ob, "freeEventsEdt", "freeEvents", "globalFreeEvents", "text", Anyone, 0, 99)
            .WithDefault("0"));
    add(Choice(ob, "objectCardViewSettingGrp", "objectCardViewSetting", "ObjectCardOpenMode",
               "text", Anyone, "0=customizableObjectCard;1=ObjectCardInsteadOfList")
            .WithScope(S::OperatorOnly));
    // Shares its record with the row above, so both need a scope that gives the same key; with the
    // station scope this row would be looked for under a key without the '@'.
    add(TRowMaker{ob, "toggleObjectViewChk", "toggleObjectView", "ObjectCardOpenMode", "val1",
                  K::Check, F::OneZero, Anyone}
            .WithScope(S::OperatorOnly)
            .WithDefault("0"));
    // ---- patrol drivers ----
    const P dr = P::Drivers;
    add(YesNo(dr, "registerMotionAfterChk", "registerMotionAfter", "detectDriverMotion", "text",
              Anyone));
    add(Number(dr, "driverMotionDistanceEdt", "driverMotionDistance", "detectDriverMotion", "val1",
               Anyone, 1, 100000)
            .After("registerMotionAfterChk"));
    add(YesNo(dr, "registerArrivalWhenChk", "registerArrivalWhen", "detectDriverMotion", "val2",
              Anyone));
    add(Number(dr, "driverArrivalDistanceEdt", "driverArrivalDistance", "detectDriverMotion",
               "val3", Anyone, 0, 100000)
            .After("registerArrivalWhenChk"));
    add(Number(dr, "driverReactionTimeEdt", "defaultDriverReactionTime",
               "DefaultDriverReactionTime", "text", A::DriverReactionTimes, 0, 1440));
    add(YesNo(dr, "sendSMStoDriverOnAssignChk", "sendSMStoDriverOnAssign",
              "SendSMSToDriverOnAcquire", "text", A::ConfigurationHidden));
    // The SMS rows form a chain: this box names the sending box as the one that enables it, and
    // the template list in turn names this box.
    add(YesNo(dr, "useSMSexampleChk", "useSMSexample", "SendSMSToDriverOnAcquire", "val2",
              A::ConfigurationHidden)
            .After("sendSMStoDriverOnAssignChk"));
    add(TRowMaker{dr, "sendSMSonAcquireCmb", "sendSMSonAcquire", "SendSMSToDriverOnAcquire", "val1",
                  K::SmsTemplate, F::Id, A::ConfigurationHidden}
            .After("useSMSexampleChk"));
    // ---- map ----
    const P mp = P::Map;
    add(Number(mp, "cxDBSpinEdit1", "DriverMapScale", "mapviewscale", "val1", Change, 0, 100000));
    add(Number(mp, "cxDBSpinEdit2", "ObjectMapScale", "mapviewscale", "val2", Change, 0, 100000));
    add(EventCode(mp, "DriverLeftZoneEventCode1ME", "DriverLeftZoneEventCode",
                  "driverleftzoneevent", "text", Change));
    add(EventCode(mp, "DriverReturnTimeoutEventCode1ME", "DriverReturnTimeoutEventCode",
                  "driverreturntimeoutevent", "text", Change));
    add(EventCode(mp, "DriverReturnedToZoneEventCode1ME", "DriverReturnedToZoneEventCode",
                  "driverreturnedtozoneevent", "text", Change));
    // Receiver (2), line (1), object (4) and subgroup (2) in hexadecimal.
    add(TRowMaker{mp, "ObjectNrME", "DriverEventsObject", "drivereventsobject", "text", K::Line,
                  F::Text, Change}
            .WithPattern("[0-9A-Fa-f]{2} - [0-9A-Fa-f] - [0-9A-Fa-f]{4} - [0-9A-Fa-f]{2}", 20));
    add(Number(mp, "cxDBSpinEdit3", "DriverReturnTimeout", "drivertimeouts", "val1", Change, 0,
               1440));
    add(Number(mp, "cxDBSpinEdit4", "DriverTimeInZone", "drivertimeouts", "val2", Change, 0,
               86400));
    add(YesNo(mp, "EnableDriverLightInputChk", "EnableDriverLightInput", "driverinputevent", "val1",
              Change));
    // These three digits are kept as text and not converted as a Hex row would do. "01F" stays
    // "01F", whereas a Hex row would store "31" and show "1F" afterwards.
    add(TRowMaker{mp, "DriverInputEventCode1ME", "DriverInputEventCode", "driverinputevent", "text",
                  K::Line, F::Text, Change}
            .WithPattern("[0-9A-Fa-f]{3}", 3)
            .After("EnableDriverLightInputChk"));
    add(Number(mp, "cxDBSpinEdit5", "DriverLightInput", "driverinputevent", "val2", Change, 0, 255)
            .After("EnableDriverLightInputChk"));
    add(Choice(mp, "DriverHistoryViewDRB", "DriverHistoryView", "driverhistoryview", "text", Change,
               "0=None;1=Time;2=DriverSpeed"));
    add(YesNo(mp, "SendNotesAutomaticalyChk", "SendNotesAutomaticaly", "autosendnotes", "text",
              Change));
    add(Choice(mp, "defaultMapGrp", "defaultMap", "DefaultMap", "text", Anyone,
               "0=Choose;1=nav1DefaultMap;2=nav2DefaultMap;3=nav1NodriversMap")
            .WithScope(S::Operator));
    // Scope and right are independent: the setting is kept under an '@' key and still needs the
    // right to change the configuration.
    add(Choice(mp, "GPSMapModeDBR", "GPSMapMode", "gpsmapmode", "text", Change,
               "0=MapInMainWindow;1=MapInSeparateWindow")
            .WithScope(S::Operator));
    return rows;
}

const QRegularExpression& Digits(bool hex) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9A-Fa-f]+$"));
    return hex ? hexadecimal : decimal;
}

QString YesNoText(bool on) {
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Used for reading and writing alike, so a number out of range in the database is corrected on
// display too. With the range 0 to 120 and no replacement, 500 gives 120 and -3 gives 0.
int LimitNumber(const TSettingRow& row, qint64 value) {
    if (value >= row.Min && value <= row.Max)
        return int(value);
    if (row.OutOfRange >= 0)
        return row.OutOfRange;
    // Bounded as 64-bit numbers before narrowing, so a huge stored value ends at the limit instead
    // of wrapping round in the int.
    return int(qBound(qint64(row.Min), value, qint64(row.Max)));
}

// Returns false so that a caller can report and leave in one statement. The message names the
// setting by its translated key; a caller that wants no message passes null.
bool Refuse(QString* problem, const TSettingRow& row) {
    if (problem)
        *problem = Tr(QStringLiteral("optionsInvalidValue")).arg(Tr(QString::fromUtf8(row.Key)));
    return false;
}
} // namespace

// Built at the first call and kept unchanged until the program ends, so pointers from
// FindSettingRow stay valid.
const QList<TSettingRow>& SettingRows() {
    static const QList<TSettingRow> rows = MakeRows();
    return rows;
}

// The comparison is case-sensitive and the result is null when no row has that control name.
const TSettingRow* FindSettingRow(const QString& control) {
    for (const TSettingRow& row : SettingRows())
        if (control == QLatin1String(row.Control))
            return &row;
    return nullptr;
}

// Lists record titles in the spelling of the rows, while SettingKey returns lower case, so
// matching the two has to ignore case. Some titles, such as "mapviewscale", are not in the list.
const QStringList& SettingSaveOrder() {
    static const QStringList order = {"AllEventsShowTime",
                                      "unknownobject",
                                      "unknownevents",
                                      "notestfromobject",
                                      "objectopennotontime",
                                      "objectclosenotontime",
                                      "objectnotopenontime",
                                      "objectnotcloseontime",
                                      "testnotontime",
                                      "clearscreenonlogin",
                                      "maxselarchiveevents",
                                      "eventoccurtime",
                                      "NewEventsSounds",
                                      "SoundDelayInterval",
                                      "SoundStartAfter",
                                      "intreceivernr",
                                      "intlinenr",
                                      "objectStatusEvents",
                                      "objectDisbledEventEvents",
                                      "gpsformat",
                                      "PlaySoundForNewArchiveEvent"};
    return order;
}

// Column names must match exactly, in lower case. An unknown one gives a null string, which
// ShownSetting treats like an empty cell.
QString TSettingCells::Cell(const QString& column) const {
    if (column == QLatin1String("text"))
        return Text;
    if (column == QLatin1String("val1"))
        return Val1;
    if (column == QLatin1String("val2"))
        return Val2;
    if (column == QLatin1String("val3"))
        return Val3;
    return QString();
}

// An unknown column is ignored without notice, so a misspelt column in a row would make its
// setting vanish on saving.
void TSettingCells::SetCell(const QString& column, const QString& value) {
    if (column == QLatin1String("text"))
        Text = value;
    else if (column == QLatin1String("val1"))
        Val1 = value;
    else if (column == QLatin1String("val2"))
        Val2 = value;
    else if (column == QLatin1String("val3"))
        Val3 = value;
}

// QString counts null and empty as equal, so clearing a cell that was never filled is not a
// difference.
bool TSettingCells::SameValues(const TSettingCells& other) const {
    return Text == other.Text && Val1 == other.Val1 && Val2 == other.Val2 && Val3 == other.Val3;
}

// Rows of one record get the same key: "ObjectCardOpenMode" in an operator scope becomes
// "@objectcardopenmode". The two operator scopes are not told apart here.
QString SettingKey(const TSettingRow& row) {
    const QString title = QString::fromUtf8(row.Title).toLower();
    return row.Scope == TSettingScope::Station ? title : QStringLiteral("@") + title;
}

// "255" becomes "FF". Negative or unreadable text gives an empty string, and leading zeros are not
// restored.
QString DecimalToHex(const QString& decimal) {
    bool ok = false;
    const qint64 value = decimal.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return QString();
    return QString::number(value, 16).toUpper();
}

// Empty input counts as success and clears the result, which is how a code is removed. On failure
// the result keeps its old value.
bool HexToDecimal(const QString& hex, QString& decimal) {
    const QString text = hex.trimmed();
    if (text.isEmpty()) {
        decimal.clear();
        return true;
    }
    // The pattern refuses a sign and a "0x" prefix, which toLongLong would accept. Fifteen digits
    // are 60 bits and fit a signed 64-bit number; sixteen might not.
    if (!Digits(true).match(text).hasMatch() || text.size() > 15)
        return false;
    decimal = QString::number(text.toLongLong(nullptr, 16));
    return true;
}

// The result's order is the order in the combo box, so an item's position here is the value
// ShownSetting and StoreSetting exchange with the control.
QList<QPair<QString, QString>> SettingItems(const TSettingRow& row) {
    QList<QPair<QString, QString>> items;
    if (!row.Items)
        return items;
    for (const QString& item : QString::fromUtf8(row.Items).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        // Without a '=' the position is -1, and both left(-1) and mid(0) return the whole text, so
        // such an item serves as stored value and caption at once.
        items << qMakePair(item.left(eq), item.mid(eq + 1));
    }
    return items;
}

// Does not report bad data: a cell that cannot be read gives a default, an empty text or a null,
// depending on the form. The type inside the QVariant must be the one ShowSettingValue expects for
// the row's kind.
QVariant ShownSetting(const TSettingRow& row, const TSettingCells& cells) {
    const QString column = QString::fromUtf8(row.Column);
    QString stored = cells.Cell(column);
    const QString fallback = QString::fromUtf8(row.Default);
    switch (row.Form) {
    case TSettingForm::YesNo:
        // Case and surrounding spaces do not matter, so " yes" is on; an empty cell is off.
        return stored.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    case TSettingForm::OneZero:
        // The default applies to an empty cell only. Other text than "1", even "Yes", is shown as
        // off.
        return (stored.trimmed().isEmpty() ? fallback : stored.trimmed()) == QLatin1String("1");
    case TSettingForm::Number: {
        bool ok = false;
        // Tries the cell, then the default, then the minimum, and limits the result. For
        // alarmStateTime "abc" gives 20 and "9999" gives 1440; an empty SoundStartAfter has no
        // usable default and gives 0.
        qint64 value = stored.trimmed().toLongLong(&ok);
        if (!ok)
            value = fallback.toLongLong(&ok);
        if (!ok)
            value = row.Min;
        return LimitNumber(row, value);
    }
    case TSettingForm::HexNumber:
        return DecimalToHex(stored);
    case TSettingForm::Text:
        return stored;
    case TSettingForm::Id: {
        bool ok = false;
        const qint64 id = stored.trimmed().toLongLong(&ok);
        // An empty or unreadable cell becomes null and not the id 0, so the box shows no
        // selection.
        return ok ? QVariant(id) : QVariant();
    }
    case TSettingForm::Bgr: {
        bool ok = false;
        qint64 value = stored.trimmed().toLongLong(&ok);
        // Negative numbers are treated like unreadable ones and take the row's default colour.
        if (!ok || value < 0)
            value = fallback.toLongLong();
        return ColorFromBgr(value);
    }
    case TSettingForm::Item: {
        // Looks for the stored value, then for the default, and returns a position. For
        // ShowRepeatedOverride a stored "0" gives 1, while an empty cell falls back to "1" and
        // gives 0.
        const QList<QPair<QString, QString>> items = SettingItems(row);
        stored = stored.trimmed();
        for (int i = 0; i < items.size(); ++i)
            if (items[i].first == stored)
                return i;
        for (int i = 0; i < items.size(); ++i)
            if (items[i].first == fallback)
                return i;
        return 0;
    }
    case TSettingForm::NoteEventCode: {
        // Only when all three cells are empty is the field shown empty; otherwise the two spaces
        // are put in even if one part is missing. "E", "130" and "01F" give "E 130 01F".
        if (cells.Val1.isEmpty() && cells.Val2.isEmpty() && cells.Val3.isEmpty())
            return QString();
        return cells.Val1 + u' ' + cells.Val2 + u' ' + cells.Val3;
    }
    }
    return {};
}

// Writes only the cells of this row, after its checks, so rows sharing a record can be stored one
// after another into the same cells. On false nothing has been written, and the message names the
// setting.
bool StoreSetting(const TSettingRow& row, const QVariant& shown, TSettingCells& cells,
                  QString* problem) {
    const QString column = QString::fromUtf8(row.Column);
    switch (row.Form) {
    case TSettingForm::YesNo:
        // Off is written as "No" and not left empty, so a saved record differs from one that was
        // never filled.
        cells.SetCell(column, YesNoText(shown.toBool()));
        return true;
    case TSettingForm::OneZero:
        cells.SetCell(column, shown.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    case TSettingForm::Number: {
        bool ok = false;
        // The limit is applied again because a spin box with a replacement value accepts numbers
        // outside the range: 500 minutes is stored as "1". Only a value that is no number is
        // refused.
        const qint64 value = shown.toLongLong(&ok);
        if (!ok)
            return Refuse(problem, row);
        cells.SetCell(column, QString::number(LimitNumber(row, value)));
        return true;
    }
    case TSettingForm::HexNumber: {
        QString decimal;
        const QString hex = shown.toString().trimmed();
        // Max counts digits, so "1FF" is refused for the two-digit receiver. An empty field passes
        // and clears the cell.
        if (hex.size() > row.Max || !HexToDecimal(hex, decimal))
            return Refuse(problem, row);
        cells.SetCell(column, decimal);
        return true;
    }
    case TSettingForm::Text: {
        const QString text = shown.toString();
        // The anchors demand a match of the whole text, and the group keeps them applied to the
        // full pattern even if it holds alternatives. Empty text skips the check, so a code can be
        // removed.
        if (row.Pattern && !text.isEmpty() &&
            !QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(row.Pattern)))
                 .match(text)
                 .hasMatch())
            return Refuse(problem, row);
        // A Max of 0 means no limit, as in CreateSettingControl. Text that is too long is refused
        // and not cut.
        if (row.Max > 0 && text.size() > row.Max)
            return Refuse(problem, row);
        cells.SetCell(column, text);
        return true;
    }
    case TSettingForm::Id:
        // Null is written as an empty cell, which ShownSetting turns back into null.
        cells.SetCell(column, shown.isNull() ? QString() : QString::number(shown.toLongLong()));
        return true;
    case TSettingForm::Bgr: {
        const QColor color = shown.value<QColor>();
        // A swatch that was never given a colour returns an invalid QColor, which is refused
        // instead of being stored as some number.
        if (!color.isValid())
            return Refuse(problem, row);
        cells.SetCell(column, QString::number(BgrFromColor(color)));
        return true;
    }
    case TSettingForm::Item: {
        const QList<QPair<QString, QString>> items = SettingItems(row);
        const int index = shown.toInt();
        // A box with no selection returns -1 and is refused here, before the index is used on the
        // list.
        if (index < 0 || index >= items.size())
            return Refuse(problem, row);
        cells.SetCell(column, items[index].first);
        return true;
    }
    case TSettingForm::NoteEventCode: {
        const QString text = shown.toString();
        // Blank input clears the three parts of the code but leaves the text cell alone, since
        // that belongs to the reaction in the same record.
        if (text.trimmed().isEmpty()) {
            cells.Val1.clear();
            cells.Val2.clear();
            cells.Val3.clear();
            return true;
        }
        // This form needs a pattern in its row. The check must come before the split, because the
        // fixed positions below are right only for a complete code.
        if (!QRegularExpression(QStringLiteral("^(?:%1)$").arg(QString::fromUtf8(row.Pattern)))
                 .match(text)
                 .hasMatch())
            return Refuse(problem, row);
        // Positions 1 and 5 are the spaces and are skipped: "E 130 01F" is split into "E", "130"
        // and "01F", which ShownSetting joins again.
        cells.Val1 = text.mid(0, 1);
        cells.Val2 = text.mid(2, 3);
        cells.Val3 = text.mid(6, 3);
        return true;
    }
    }
    return false;
}
