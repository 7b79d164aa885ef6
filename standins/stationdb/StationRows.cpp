/*
 * Supplies the rows every new station starts with. insertStationRows passes each INSERT to the
 * caller's exec function and holds no connection of its own, so the caller decides where the rows
 * go and which transaction they belong to. Version rows and settings go into the variables table,
 * followed by the administrator and the shortcuts, all drawn from the fixed tables here.
 */
#include "Rows.h"

#include "secret/UserPassword.h"

namespace stationdb {

// Each pair is the title and text of one variables row. The list is built on first use and the
// returned reference stays valid afterwards.
const QList<std::pair<QString, QString>>& databaseVersionRows() {
    static const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("dbversion"), QStringLiteral("89")},
        {QStringLiteral("dbversion2.33"), QStringLiteral("100")},
        {QStringLiteral("dbversion2.34"), QStringLiteral("110")},
        {QStringLiteral("dbversion2.35"), QStringLiteral("35")},
    };
    return rows;
}

namespace rows {

// Every field has a fixed width, so these texts sort in time order: five past nine becomes
// 09:05:00.000, which sorts before 10:00:00.000. No zone is written, so the value is the clock
// time that t itself carries, and times from different zones must not be mixed.
QString isoTime(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

namespace {

// An entry's id is not stored here but follows from its position in the table, index plus one:
// ShortcutEventsPage at index 0 gets id 1 and ShortcutMultiLineNote at index 52 gets id 53.
// Inserting or reordering entries therefore gives existing commands new ids.
struct Shortcut {
    int type; // 1 general, 2 events window, 3 list window
    const char* name;
    const char* key;
};

// Commands 1-53 of the main window: configuration tab, translation key and default key.
const Shortcut shortcuts[53] = {
    {1, "ShortcutEventsPage", "F1"},
    {1, "ShortcutObjectsPage", "F2"},
    {1, "ShortcutEventsReport", "Ctrl+R"},
    {1, "ShortcutSettings", "Ctrl+O"},
    {3, "ShortcutNew", "Ctrl+N"},
    {3, "ShortcutChange", "Ctrl+E"},
    {3, "ShortcutDelete", "Ctrl+D"},
    {3, "ShortcutPreview", ""},
    {2, "ShortcutShowRepeated", "Ctrl+H"},
    {3, "ShortcutCopy", ""},
    {3, "ShortcutUseMainSubgroup", ""},
    {2, "ShortcutFinish", "F9"},
    {2, "ShortcutRepeat", "F10"},
    {1, "ShortcutMainDataTab", "Ctrl+1"},
    {1, "ShortcutNotesTab", "Ctrl+2"},
    {1, "ShortcutPicturesTab", "Ctrl+3"},
    {1, "ShortcutHistoryTab", "Ctrl+4"},
    {1, "ShortcutContactsTab", "Ctrl+5"},
    {1, "ShortcutPrint", "Ctrl+P"},
    {1, "ShortcutExit", ""},
    {1, "ShortcutLogOut", "Ctrl+L"},
    {2, "ShortcutArchiveGrid", "F6"},
    {2, "ShortcutActiveGrid", "F7"},
    {2, "ShortcutNewGrid", "F8"},
    {2, "ShortcutReminder", "Ctrl+M"},
    {2, "ShortcutNewNote", "F11"},
    {2, "ShortcutArchiveObjectEvents", ""},
    {2, "ShortcutArchiveCodeEvents", ""},
    {3, "ShortcutFilterNew", ""},
    {3, "ShortcutFilterDelete", ""},
    {3, "ShortcutFilterPrint", ""},
    {3, "ShortcutFind", "F3"},
    {3, "ShortcutTestTab", ""},
    {3, "ShortcutOpenCloseTab", ""},
    {3, "ShortcutFourthTab", ""},
    {3, "ShortcutDisabledEventsTab", ""},
    {3, "ShortcutNextSubgroup", "Ctrl+G"},
    {1, "ShortcutObjectStatePage", "F4"},
    {2, "ShortcutShowObject", "F12"},
    {2, "ShortcutDisableEventCode", ""},
    {2, "ShortcutForwardEvent", "Ctrl+F"},
    {3, "ShortcutClearFilter", ""},
    {3, "ShortcutEventDescriptionsTab", ""},
    {3, "ShortcutFurtherNotesTab", ""},
    {3, "ShortcutAddSubgroup", ""},
    {3, "ShortcutCopyObject", ""},
    {3, "ShortcutGenerateEventTab", ""},
    {3, "ShortcutApply", "Ctrl+S"},
    {3, "ShortcutCancel", "Esc"},
    {3, "ShortcutCriteriaPanel", ""},
    {3, "ShortcutCardInsteadOfList", ""},
    {3, "ShortcutListCardView", ""},
    {2, "ShortcutMultiLineNote", ""},
};

// One row of the variables table, where nullptr stands for NULL. The meaning of text and val1 to
// val3 depends on the title. In ObjectColors, for example, 32768 is 128 × 256 and so a medium
// green, 255 is full red, and 8421504 has 128 in each channel, a grey. The maxselarchiveevents
// entry is the one archiveListSize reads, and its 100 equals the fallback used there.
struct Setting {
    const char* title;
    const char* text;
    const char* val1;
    const char* val2;
    const char* val3;
};

// Station-wide settings the client reads, at their documented defaults. Colours are decimal
// platform colour values (red in the low byte).
const Setting settings[] = {
    {"lockSingleEvent", "0", nullptr, nullptr, nullptr},
    {"eventoccurtime", "0", "No", nullptr, nullptr},
    {"clearscreenonlogin", "No", "No", nullptr, nullptr},
    {"PlaySoundForNewArchiveEvent", "No", nullptr, nullptr, nullptr},
    {"SoundStartAfter", nullptr, "0", nullptr, nullptr},
    {"SoundDelayInterval", nullptr, "0", nullptr, nullptr},
    {"NewEventsSounds", "", "15", "Yes", nullptr},
    {"maxselarchiveevents", "100", nullptr, nullptr, nullptr},
    {"showRepeatedCheckBoxOverride", "No", "0", nullptr, nullptr},
    {"unknownobject", nullptr, "Yes", "", nullptr},
    {"unknownevents", nullptr, "", nullptr, nullptr},
    {"reminderReactionOverride", "No", "", nullptr, nullptr},
    {"autoSendSMSforNewEvents", "No", nullptr, nullptr, nullptr},
    {"autoSendeMailforNewEvents", "No", nullptr, nullptr, nullptr},
    {"eMailGeneral", nullptr, nullptr, "No", nullptr},
    {"AllEventsShowTime", nullptr, "10", nullptr, nullptr},
    {"alarmStateSettings", nullptr, "5", "3", "20"},
    {"eventAlarmStateColors", "255", "0", nullptr, nullptr},
    {"ObjectColors", nullptr, "32768", "255", "8421504"},
    {"ObjectColorsNames", nullptr, "Open", "Closed", "Unknown"},
    {"ObjectStatusColors", nullptr, "32768", "255", "8421504"},
    {"ObjectStatusColorsNames", nullptr, "Good", "Bad", "Unknown"},
    {"ObjectStateColors", nullptr, "16777215", "65535", "12632256"},
    {"ObjectStateColorsNames", nullptr, "Normal", "Special", "Unguarded"},
    {"objectstatepreference", "0", nullptr, nullptr, nullptr},
    {"gpsformat", "0", nullptr, nullptr, nullptr},
    {"objectnoteevent", "", "E", "999", "000"},
    {"listAutoRefresh", "No", "5", nullptr, nullptr},
    {"globalFreeEvents", "0", nullptr, nullptr, nullptr},
    {"ObjectListInitialState", "0", nullptr, nullptr, nullptr},
    {"ObjectCardOpenMode", "0", "0", nullptr, nullptr},
    {"DefaultMap", "0", nullptr, nullptr, nullptr},
    {"gpsmapmode", "0", nullptr, nullptr, nullptr},
    {"autosendnotes", "No", nullptr, nullptr, nullptr},
    {"HistoryRepeated", "No", nullptr, nullptr, nullptr},
    {"HistoryViewAll", "No", nullptr, nullptr, nullptr},
};

// An invalid QVariant is bound as NULL, which keeps a value that is not set distinct from a text.
QVariant text(const char* s) {
    return s ? QVariant(QString::fromUtf8(s)) : QVariant();
}

} // namespace

// Every row is inserted with login NULL, which marks it as station-wide; archiveListSize, for one,
// looks for its setting under that condition. The function does not check for existing rows, so it
// is meant for a freshly created schema and should run once.
void insertStationRows(const Exec& exec, const Account& administrator) {
    const QString variable =
        QStringLiteral("INSERT INTO variables (title, login, text, val1, val2, val3) VALUES "
                       "(:title, NULL, :text, :val1, :val2, :val3)");
    // Version rows carry only a title and a text, yet the shared statement names five parameters,
    // so the three unused ones are bound as NULL explicitly.
    for (const auto& [title, value] : databaseVersionRows())
        exec(variable, {{"title", title},
                        {"text", value},
                        {"val1", QVariant()},
                        {"val2", QVariant()},
                        {"val3", QVariant()}});
    for (const Setting& s : settings)
        exec(variable, {{"title", text(s.title)},
                        {"text", text(s.text)},
                        {"val1", text(s.val1)},
                        {"val2", text(s.val2)},
                        {"val3", text(s.val3)}});

    // The id is written out rather than left to the database, so the administrator is user 1
    // regardless of what is added later. Only the hash of the password reaches the table; the
    // clear text stays in the Account that the caller holds.
    exec(
        QStringLiteral("INSERT INTO users (id, firstname, lastname, username, password, usergroup) "
                       "VALUES (1, :first, :last, :name, :password, 0)"),
        {{"first", QStringLiteral("Station")},
         {"last", QStringLiteral("Administrator")},
         {"name", administrator.userName},
         {"password", secret::hashUserPassword(administrator.password)}});

    // The index is needed to form the id, and the bound must equal the size of the shortcuts
    // array: a larger one would read past its end, a smaller one would leave commands without a
    // row.
    for (int i = 0; i < 53; ++i)
        exec(QStringLiteral("INSERT INTO shortcuts (id, type, shortcut, name) VALUES (:id, :type, "
                            ":shortcut, :name)"),
             {{"id", i + 1},
              {"type", shortcuts[i].type},
              {"shortcut", text(shortcuts[i].key)},
              {"name", text(shortcuts[i].name)}});
}

} // namespace rows
} // namespace stationdb
