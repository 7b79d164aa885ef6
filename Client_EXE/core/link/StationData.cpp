#include "StationData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

TStationData* StationData = nullptr;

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
constexpr TEntryLook EntryLooks[] = {
    {-1, 0}, {1, 4}, {2, 1}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {-1, 1},
    {4, 4},  {4, 4}, {3, 1}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 1}, {3, 0}, {3, 0},
    {0, 2},  {0, 3}, {7, 4}, {6, 2}, {0, 1}, {0, 1}, {3, 1}, {3, 1}, {6, 0}, {8, 3},
    {7, 4},  {0, 2}, {0, 2}, {6, 3}, {0, 2}, {4, 4}, {4, 4},
};

TEntryLook Look(const TLogEntry& entry) {
    if (entry.EntryType == 9) {
        const QString state = entry.Params.value(0);
        if (state == QLatin1String("Unread") || state == QLatin1String("Read"))
            return {5, 3};
        if (state == QLatin1String("Deleted"))
            return {6, 2};
        return {-1, 1};
    }
    if (entry.EntryType < 0 || entry.EntryType >= int(std::size(EntryLooks)))
        return {-1, 0};
    return EntryLooks[entry.EntryType];
}
} // namespace

int TLogEntry::GetImageIndex() const {
    return Look(*this).Image;
}

int TLogEntry::GetSeverity() const {
    return Look(*this).Severity;
}

void TStationData::SetDrivers(const QStringList& drivers) {
    {
        QMutexLocker lock(&FLock);
        FDrivers = drivers;
    }
    emit DriverListChanged();
}

QStringList TStationData::GetDrivers() const {
    QMutexLocker lock(&FLock);
    return FDrivers;
}

QString TStationData::AcquiredDriver() const {
    QMutexLocker lock(&FLock);
    return FAcquiredDriver;
}

void TStationData::SetAcquiredDriver(const QString& driverId) {
    {
        QMutexLocker lock(&FLock);
        FAcquiredDriver = driverId;
    }
    emit DriverAcquired(driverId);
}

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

bool TCallFileManager::GetAgentNumber(int& number) const {
    number = -1;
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
