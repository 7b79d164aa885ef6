/*
 * Turns terminal log entries into text, picture and weight, holds the driver state the server
 * announces, and reads the agent number from a file. An entry's kind indexes two parallel tables,
 * one for looks and one for texts; GetText takes the key and the arguments from the second,
 * translates the key and fills it. The driver state is shared under one mutex, which is released
 * before a signal goes out.
 */
#include "StationData.h"

#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

// Missing fields count as empty, so a list without a time or a type gives False. The entry is
// filled even then, with 0 for a number that could not be read, so callers must test the result
// before using it.
bool TLogEntry::FromFields(const QStringList& fields, TLogEntry& entry) {
    bool timeOk = false, typeOk = false;
    entry.Time = fields.value(0).toLongLong(&timeOk);
    entry.EntryType = fields.value(1).toInt(&typeOk);
    entry.Text1 = fields.value(2);
    entry.Text2 = fields.value(3);
    entry.Params = fields.mid(4);
    return timeOk && typeOk;
}

namespace {
// Picture and weight of each entry kind (0 to 36); kind 9 depends on its first parameter.
struct TEntryLook {
    int Image;
    int Severity;
};
// The position in the table is the kind, so a new kind goes at the end, and EntryTexts needs a row
// at the same position.
constexpr TEntryLook EntryLooks[] = {
    {-1, 0}, {1, 4}, {2, 1}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {-1, 1},
    {4, 4},  {4, 4}, {3, 1}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 1}, {3, 0}, {3, 0},
    {0, 2},  {0, 3}, {7, 4}, {6, 2}, {0, 1}, {0, 1}, {3, 1}, {3, 1}, {6, 0}, {8, 3},
    {7, 4},  {0, 2}, {0, 2}, {6, 3}, {0, 2}, {4, 4}, {4, 4},
};

TEntryLook Look(const TLogEntry& entry) {
    if (entry.EntryType == 9) {
        // An entry without parameters gives an empty state here and falls through to the plain
        // look below.
        const QString state = entry.Params.value(0);
        if (state == QLatin1String("Unread") || state == QLatin1String("Read"))
            return {5, 3};
        if (state == QLatin1String("Deleted"))
            return {6, 2};
        return {-1, 1};
    }
    // Kinds come from the server as any number, so both ends are checked before indexing; an
    // unknown kind gets no picture and weight 0.
    if (entry.EntryType < 0 || entry.EntryType >= int(std::size(EntryLooks)))
        return {-1, 0};
    return EntryLooks[entry.EntryType];
}
} // namespace

namespace {
// The day the entry times count from.
const QDate TimeEpoch(1899, 12, 30);
constexpr qint64 DaySeconds = 86400;

// Each kind's text and what fills it: T the second text, 0 the first parameter, M the message
// (the second text, or the second parameter when that is empty), S the first parameter's own
// translation.
struct TEntryText {
    const char* Key;
    const char* Arguments;
};
// Each letter in the second column fills one "%s" of the first, in the same order, so the number
// of letters must match the number of "%s". Kind 11 with "0M" puts the first parameter in the
// first gap and the message in the second.
constexpr TEntryText EntryTexts[] = {
    {"None", ""},
    {"Error: %s. Reason: %s", "T0"},
    {"Sent message \"%s\"", "T"},
    {"Added response \"%s\" to list.", "T"},
    {"Deleted response \"%s\" from list.", "T"},
    {"Response list on the device was cleared.", ""},
    {"Added quick message \"%s\".", "T"},
    {"Deleted quick message \"%s\".", "T"},
    {"Quick message list on the device was cleared.", ""},
    {"Message \"%s\" status is \"%s\"", "MS"}, // kind 9: the state picks the text below
    {"Message received: %s", "T"},
    {"Received response \"%s\" to message \"%s\"", "0M"},
    {"Driver name set to %s", "T"},
    {"Driver ID requested", ""},
    {"Added driver state \"%s\"", "T"},
    {"Deleted driver state \"%s\"", "T"},
    {"Driver states on the device cleared", ""},
    {"Driver state set to \"%s\"", "T"},
    {"Driver state requested", ""},
    {"UI text set to \"%s\"", "T"},
    {"Destination \"%s\" sent", "T"},
    {"Destination \"%s\" activated", "T"},
    {"Destination \"%s\" marked as completed", "T"},
    {"Destination \"%s\" deleted", "T"},
    {"Operator has changed destinations \"%s\" position in the list", "T"},
    {"Destinations have been sorted", ""},
    {"Driver ID received \"%s\"", "T"},
    {"Driver status received \"%s\"", "T"},
    {"Deleted all messages on the device", ""},
    {"Driver is navigating to destination \"%s\"", "T"},
    {"Driver marked destination \"%s\" as completed", "T"},
    {"Driver has received destination \"%s\", but has not read yet", "T"},
    {"Driver has read the destination \"%s\", but is not navigating to", "T"},
    {"Driver has deleted the destination \"%s\"", "T"},
    {"Changed destination's \"%s\" position in the list", "T"},
    {"Driver wrote \"%s\"", "T"},
    {"Driver responded \"%s\" to message \"%s\"", "T0"},
};

// Kind 9 by the message's state.
TEntryText MessageStateText(const QString& state) {
    if (state == QLatin1String("Unread"))
        return {"Driver has received the message \"%s\" but has not read yet", "M"};
    if (state == QLatin1String("Read"))
        return {"Driver has read the message \"%s\"", "M"};
    if (state == QLatin1String("Deleted"))
        return {"Driver has deleted message \"%s\"", "M"};
    // Any other state, also an empty one, keeps the general text, which shows the state itself.
    return EntryTexts[9];
}

TEntryText Text(const TLogEntry& entry) {
    if (entry.EntryType == 9)
        return MessageStateText(entry.Params.value(0));
    // An unknown kind gives an empty key and no arguments, which GetText turns into an empty text.
    if (entry.EntryType < 0 || entry.EntryType >= int(std::size(EntryTexts)))
        return {"", ""};
    return EntryTexts[entry.EntryType];
}

// Each "%s" in turn takes the next argument (an argument's own "%s" stays as it is).
QString Fill(const QString& pattern, const QStringList& arguments) {
    // The result is built in one pass and inserted text is never scanned again. A gap without an
    // argument becomes empty, and a "%" not followed by "s" is copied as it is.
    QString result;
    int next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            result += arguments.value(next++);
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}
} // namespace

QDateTime TLogEntry::DateTime() const {
    // Whole days first (rounded down, also before the epoch), then the seconds of the day.
    const qint64 days = Time >= 0 ? Time / DaySeconds : -((-Time + DaySeconds - 1) / DaySeconds);
    // Rounding down keeps this between 0 and 86399. A Time of 90000 gives day 1 and 3600 seconds,
    // 31 December 1899 01:00:00; a Time of -1 gives day -1 and 86399 seconds, 29 December 1899
    // 23:59:59.
    const int seconds = int(Time - days * DaySeconds);
    return QDateTime(TimeEpoch.addDays(days), QTime(0, 0).addSecs(seconds));
}

// The reverse of DateTime: days from the epoch to the local date plus the seconds of that day.
// Milliseconds are cut off, and a value in another time zone is first converted to local time.
qint64 TLogEntry::TimeOf(const QDateTime& local) {
    const QDateTime at = local.toLocalTime();
    return TimeEpoch.daysTo(at.date()) * DaySeconds + at.time().msecsSinceStartOfDay() / 1000;
}

QString TLogEntry::TextKey() const {
    return QString::fromUtf8(Text(*this).Key);
}

QStringList TLogEntry::TextArguments() const {
    QStringList arguments;
    const QString p0 = Params.value(0);
    // Some entries carry the message as the second text and others as the second parameter. With
    // an empty Text2 and the parameters "Yes" and "Lunch?", kind 11 yields "Yes" and "Lunch?".
    const QString message = Text2.isEmpty() ? Params.value(1) : Text2;
    for (const char* a = Text(*this).Arguments; *a; ++a) {
        switch (*a) {
        case 'T':
            arguments << Text2;
            break;
        case '0':
            arguments << p0;
            break;
        case 'M':
            arguments << message;
            break;
        case 'S':
            // An empty state is passed on as empty instead of being looked up as a translation
            // key.
            arguments << (p0.isEmpty() ? QString() : Tr(p0));
            break;
        }
    }
    return arguments;
}

QString TLogEntry::GetText() const {
    const QString key = TextKey();
    // The key is translated before filling, because the translations are found by the pattern with
    // its "%s" still in it.
    return key.isEmpty() ? QString() : Fill(Tr(key), TextArguments());
}

int TLogEntry::GetImageIndex() const {
    return Look(*this).Image;
}

int TLogEntry::GetSeverity() const {
    return Look(*this).Severity;
}

void TStationData::SetDrivers(const QStringList& drivers) {
    {
        // The inner block ends the lock before the signal. The mutex is not recursive, so a
        // directly connected handler that calls GetDrivers would otherwise block forever.
        QMutexLocker lock(&FLock);
        FDrivers = drivers;
    }
    emit DriverListChanged();
}

QStringList TStationData::GetDrivers() const {
    QMutexLocker lock(&FLock);
    // Returns a copy made under the lock, so the caller can walk the list while another thread
    // sets a new one.
    return FDrivers;
}

QString TStationData::AcquiredDriver() const {
    QMutexLocker lock(&FLock);
    return FAcquiredDriver;
}

// Stores the driver before announcing it, so a handler that asks AcquiredDriver finds it; the lock
// is released first, as in SetDrivers.
void TStationData::SetAcquiredDriver(const QString& driverId) {
    {
        QMutexLocker lock(&FLock);
        FAcquiredDriver = driverId;
    }
    emit DriverAcquired(driverId);
}

void TStationData::ClearAcquiredDriver() {
    QMutexLocker lock(&FLock);
    FAcquiredDriver.clear();
}

// This and the following methods only pass an event on; the stored driver and the driver list stay
// as they are.
void TStationData::DoDriverAcquiredByOther(const QString& driverId) {
    emit DriverAcquiredByOther(driverId);
}

void TStationData::DoDriverNotAcquired() {
    emit DriverNotAcquired();
}

void TStationData::DoDriverReleased(const QString& text) {
    emit DriverReleased(text);
}

void TStationData::DoDriverAction(const TLogEntry& entry) {
    emit DriverAction(entry);
}

TCallFileManager::TCallFileManager(QString programDir) : FProgramDir(std::move(programDir)) {}

// The number is -1 until the file yields a readable one. A file with " 12 " gives 12 and True,
// "abc" gives -1 and False, and "-7" gives -7 and False.
bool TCallFileManager::GetAgentNumber(int& number) const {
    number = -1;
    // The program's own directory is looked up at the call and not in the constructor, so the
    // object can be created before the application object exists.
    const QString dir =
        FProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : FProgramDir;
    const QString path = QDir(dir).filePath(QStringLiteral("agent.ini"));
    if (!QFileInfo::exists(path))
        return false;
    QSettings ini(path, QSettings::IniFormat);
    const QVariant value = ini.value(QStringLiteral("agent/number"));
    if (!value.isValid())
        return false;
    bool ok = false;
    const int read = value.toString().trimmed().toInt(&ok);
    number = ok ? read : -1;
    return number >= 0;
}
