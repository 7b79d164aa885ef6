#include "StationData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
TStationData TheStationData;
}
TStationData* StationData = &TheStationData;

bool TLogEntry::FromFields(const QStringList& fields, TLogEntry& entry) {
    bool timeOk = false, typeOk = false;
    entry.Time = fields.value(0).toLongLong(&timeOk);
    entry.EntryType = fields.value(1).toInt(&typeOk);
    entry.Text1 = fields.value(2);
    entry.Text2 = fields.value(3);
    entry.Params = fields.mid(4);
    return timeOk && typeOk;
}

void TStationData::SetDrivers(const QStringList& drivers) {
    {
        QMutexLocker lock(&FLock);
        FDrivers = drivers;
    }
    if (OnDriverListChanged)
        OnDriverListChanged(*this);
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
    if (OnDriverAcquired)
        OnDriverAcquired(driverId);
}

void TStationData::DoDriverAcquiredByOther(const QString& driverId) {
    if (OnDriverAcquiredByOther)
        OnDriverAcquiredByOther(driverId);
}

void TStationData::DoDriverNotAcquired() {
    if (OnDriverNotAcquired)
        OnDriverNotAcquired();
}

void TStationData::DoDriverReleased(const QString& text) {
    if (OnDriverReleased)
        OnDriverReleased(text);
}

void TStationData::DoDriverAction(const TLogEntry& entry) {
    if (OnDriverAction)
        OnDriverAction(entry.EntryType, entry.Text2, entry.Params, entry.Time);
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
