#include "Options.h"
#include "Globals.h"
#include "SQLHelpers.h"

#include <QDateTime>

bool ShowEventAfter = false;
int ShowEventAfterTime = 0;
bool HideEventScreen = false;
bool PlaySoundForNewArchiveEvents = false;
int SoundStartAfter = 0;
int SoundDelayInterval = 0;
bool PlaySoundForNewEvents = true;
int SoundPlayingInterval = 15;
QString SoundForNewEvents;
QString HistoryRepeated = QStringLiteral("No");
QString HistoryViewAll = QStringLiteral("No");
QString ArchiveStartTime;
bool LockSingleEvent = false;

namespace {
constexpr const char* Yes = "Yes";

// The first row of the title that the server returns, global or an operator's; empty
// values when there is none.
QVariantMap FirstRow(const QString& title) {
    QVariantMap row;
    ISettingsStore* store = Globals ? Globals->SettingsStore() : nullptr;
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
    return ok ? v : otherwise;
}

QString OperatorOrGlobal(const QString& title, const QString& otherwise) {
    ISettingsStore* store = Globals ? Globals->SettingsStore() : nullptr;
    if (!store)
        return otherwise;
    QString text;
    if (store->GetVariable(title, text, false) || store->GetVariable(title, text, true))
        return text;
    return otherwise;
}
} // namespace

QString RowText(const QVariantMap& row, const QString& column) {
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value().isNull() ? QString() : it.value().toString();
    return QString();
}

void LoadEventOptions() {
    const QVariantMap occur = FirstRow(QStringLiteral("eventoccurtime"));
    ShowEventAfter = RowText(occur, QStringLiteral("val1")) == QLatin1String(Yes);
    ShowEventAfterTime = ToInt(RowText(occur, QStringLiteral("text")), 0);
    HideEventScreen = RowText(FirstRow(QStringLiteral("clearscreenonlogin")),
                              QStringLiteral("val1")) == QLatin1String(Yes);
    PlaySoundForNewArchiveEvents = RowText(FirstRow(QStringLiteral("PlaySoundForNewArchiveEvent")),
                                           QStringLiteral("text")) == QLatin1String(Yes);
}

void LoadSoundOptions() {
    SoundStartAfter =
        ToInt(RowText(FirstRow(QStringLiteral("SoundStartAfter")), QStringLiteral("val1")), 0);
    SoundDelayInterval =
        ToInt(RowText(FirstRow(QStringLiteral("SoundDelayInterval")), QStringLiteral("val1")), 0);
    const QVariantMap sounds = FirstRow(QStringLiteral("NewEventsSounds"));
    PlaySoundForNewEvents = RowText(sounds, QStringLiteral("val2")) != QLatin1String("No");
    SoundPlayingInterval = ToInt(RowText(sounds, QStringLiteral("val1")), 15);
    SoundForNewEvents = RowText(sounds, QStringLiteral("text"));
}

void LoadHistoryRepeated() {
    HistoryRepeated = OperatorOrGlobal(QStringLiteral("HistoryRepeated"), QStringLiteral("No"));
}

void LoadHistoryViewAll() {
    HistoryViewAll = OperatorOrGlobal(QStringLiteral("HistoryViewAll"), QStringLiteral("No"));
}

bool IsClearScreenOnLogin() {
    ISettingsStore* store = Globals ? Globals->SettingsStore() : nullptr;
    if (!store)
        return false;
    QString text;
    return store->GetVariable(QStringLiteral("clearscreenonlogin"), text, true) &&
           text == QLatin1String(Yes);
}

bool ClearArchiveList() {
    ISettingsStore* store = Globals ? Globals->SettingsStore() : nullptr;
    if (!store)
        return false;
    QVariantMap row;
    if (!store->OpenSQL(QStringLiteral("SELECT GETDATE()"), row) || row.isEmpty())
        return false;
    const QDateTime now = row.constBegin().value().toDateTime();
    if (!now.isValid())
        return false;
    ArchiveStartTime = now.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    return true;
}

void LoadEventLocking(sql::Connection* connection) {
    const QString title = QStringLiteral("lockSingleEvent");
    QString text;
    const bool read = connection ? GetVariable(title, text, true, QString(), connection)
                                 : Globals && Globals->SettingsStore() &&
                                       Globals->SettingsStore()->GetVariable(title, text, true);
    if (read)
        LockSingleEvent = text.trimmed() == QLatin1String("1");
}
