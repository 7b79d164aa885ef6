/*
 * Copies settings from the store into fields that the rest of the program reads through getters.
 * The load methods fetch a row or a variable, turn its text into a flag, number or string and hand
 * it to a setter; the setters go through Assign, which emits Changed on a real difference. Without
 * a store, the event, sound and history loads set their defaults, while the lock option and the
 * archive start keep their value. A change in the database shows up after the matching load has
 * run again.
 */
#include "Options.h"
#include "Globals.h"
#include "SQLHelpers.h"

#include <QDateTime>

namespace {
constexpr const char* Yes = "Yes";

// The first row of the title that the server returns, global or an operator's; empty
// values when there is none.
QVariantMap FirstRow(ISettingsStore* store, const QString& title) {
    // The empty row is the common answer for no store, a failed query and no match, so one default
    // at the caller covers the three cases.
    QVariantMap row;
    if (!store)
        return row;
    // The title is one of ours, never typed by the operator.
    if (!store->OpenSQL(QStringLiteral("SELECT TOP 1 text, val1, val2 FROM variables "
                                       "WHERE title = '%1'")
                            .arg(title),
                        row))
        row.clear();
    return row;
}

int ToInt(const QString& text, int otherwise) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // " 20 " gives 20; an empty text, "abc" and "1.5" give the fallback.
    return ok ? v : otherwise;
}

QString OperatorOrGlobal(ISettingsStore* store, const QString& title, const QString& otherwise) {
    if (!store)
        return otherwise;
    QString text;
    // The operator's value is tried before the station's. A value that is found but empty still
    // counts as an answer; the default is for two failed reads.
    if (store->GetVariable(title, text, false) || store->GetVariable(title, text, true))
        return text;
    return otherwise;
}
} // namespace

TOptions::TOptions(const TGlobals* settings, QObject* parent)
    : TWiredObject(parent), FSettings(settings) {}

ISettingsStore* TOptions::Store() const {
    // Asked afresh on each call, so a store that becomes available after construction is picked
    // up.
    return FSettings ? FSettings->SettingsStore() : nullptr;
}

TOptions::~TOptions() = default;

template <class T> void TOptions::Assign(T& field, const T& value) {
    if (field == value)
        return;
    // The field is set before the signal, so a slot reads the new value. A load that changes three
    // values emits three times, and the first slot call still sees the other two old.
    field = value;
    emit Changed();
}

void TOptions::SetShowEventAfter(bool value) {
    Assign(FShowEventAfter, value);
}

void TOptions::SetShowEventAfterTime(int seconds) {
    Assign(FShowEventAfterTime, seconds);
}

void TOptions::SetHideEventScreen(bool value) {
    Assign(FHideEventScreen, value);
}

void TOptions::SetPlaySoundForNewArchiveEvents(bool value) {
    Assign(FPlaySoundForNewArchiveEvents, value);
}

void TOptions::SetSoundStartAfter(int seconds) {
    Assign(FSoundStartAfter, seconds);
}

void TOptions::SetSoundDelayInterval(int seconds) {
    Assign(FSoundDelayInterval, seconds);
}

void TOptions::SetPlaySoundForNewEvents(bool value) {
    Assign(FPlaySoundForNewEvents, value);
}

void TOptions::SetSoundPlayingInterval(int seconds) {
    Assign(FSoundPlayingInterval, seconds);
}

void TOptions::SetSoundForNewEvents(const QString& fileName) {
    Assign(FSoundForNewEvents, fileName);
}

void TOptions::SetHistoryRepeated(const QString& yesNo) {
    Assign(FHistoryRepeated, yesNo);
}

void TOptions::SetHistoryViewAll(const QString& yesNo) {
    Assign(FHistoryViewAll, yesNo);
}

void TOptions::SetArchiveStartTime(const QString& time) {
    Assign(FArchiveStartTime, time);
}

void TOptions::SetLockSingleEvent(bool value) {
    Assign(FLockSingleEvent, value);
}

QString RowText(const QVariantMap& row, const QString& column) {
    // A scan, because a QMap lookup is case-sensitive: the column "VAL1" must be found by "val1".
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value().isNull() ? QString() : it.value().toString();
    return QString();
}

void TOptions::LoadEventOptions() {
    const QVariantMap occur = FirstRow(Store(), QStringLiteral("eventoccurtime"));
    // The comparison is exact, so "yes" in lower case or a missing row means off.
    SetShowEventAfter(RowText(occur, QStringLiteral("val1")) == QLatin1String(Yes));
    SetShowEventAfterTime(ToInt(RowText(occur, QStringLiteral("text")), 0));
    SetHideEventScreen(RowText(FirstRow(Store(), QStringLiteral("clearscreenonlogin")),
                               QStringLiteral("val1")) == QLatin1String(Yes));
    SetPlaySoundForNewArchiveEvents(
        RowText(FirstRow(Store(), QStringLiteral("PlaySoundForNewArchiveEvent")),
                QStringLiteral("text")) == QLatin1String(Yes));
}

void TOptions::LoadSoundOptions() {
    SetSoundStartAfter(ToInt(
        RowText(FirstRow(Store(), QStringLiteral("SoundStartAfter")), QStringLiteral("val1")), 0));
    SetSoundDelayInterval(ToInt(
        RowText(FirstRow(Store(), QStringLiteral("SoundDelayInterval")), QStringLiteral("val1")),
        0));
    const QVariantMap sounds = FirstRow(Store(), QStringLiteral("NewEventsSounds"));
    // The test is turned round here: a missing row leaves the sound on, with a period of 15. A row
    // with val2 "No" and val1 "30" gives off and 30.
    SetPlaySoundForNewEvents(RowText(sounds, QStringLiteral("val2")) != QLatin1String("No"));
    SetSoundPlayingInterval(ToInt(RowText(sounds, QStringLiteral("val1")), 15));
    SetSoundForNewEvents(RowText(sounds, QStringLiteral("text")));
}

void TOptions::LoadHistoryRepeated() {
    SetHistoryRepeated(
        OperatorOrGlobal(Store(), QStringLiteral("HistoryRepeated"), QStringLiteral("No")));
}

void TOptions::LoadHistoryViewAll() {
    SetHistoryViewAll(
        OperatorOrGlobal(Store(), QStringLiteral("HistoryViewAll"), QStringLiteral("No")));
}

bool TOptions::IsClearScreenOnLogin() const {
    ISettingsStore* store = Store();
    if (!store)
        return false;
    QString text;
    // Asks the store rather than the loaded copy. HideEventScreen is filled from val1 of the same
    // title, so the two can differ.
    return store->GetVariable(QStringLiteral("clearscreenonlogin"), text, true) &&
           text == QLatin1String(Yes);
}

bool TOptions::ClearArchiveList() {
    ISettingsStore* store = Store();
    if (!store)
        return false;
    QVariantMap row;
    if (!store->OpenSQL(QStringLiteral("SELECT GETDATE()"), row) || row.isEmpty())
        return false;
    // GETDATE() comes back without a column name, so the value is taken by position.
    const QDateTime now = row.constBegin().value().toDateTime();
    if (!now.isValid())
        return false;
    // Seven in the evening on 5 March 2024 becomes "2024.03.05 19:00:00"; fractions of a second
    // are dropped.
    SetArchiveStartTime(now.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
    return true;
}

void TOptions::LoadEventLocking(sql::Connection* connection) {
    const QString title = QStringLiteral("lockSingleEvent");
    QString text;
    const bool read = connection ? GetVariable(title, text, true, QString(), connection)
                                 : Store() && Store()->GetVariable(title, text, true);
    // A failed read keeps the present value instead of a default. " 1 " switches the option on;
    // other text, "Yes" included, switches it off.
    if (read)
        SetLockSingleEvent(text.trimmed() == QLatin1String("1"));
}
