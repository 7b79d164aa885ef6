#pragma once
// The plug-in's settings record and its file form, Kastrel.xml.

#include "MapServices.h"

#include <QString>

#include <cstdint>
#include <optional>

// A value type: copying it is the deep Copy (the tooltip records are held by value).
struct ManagerConfig {
    uint16_t ServerPort = 0;
    QString ServerIP;
    QString SQLServer;
    QString SQLUserName;
    QString SQLPassword;       // in the clear in memory; protected in the file
    uint16_t HistoryTime = 0;  // seconds
    uint16_t InactiveTime = 0; // minutes
    QString Language;
    double MapLatitude = 0.0;
    double MapLongitude = 0.0;
    double MapZoom = 0.0;
    bool ShowDriverTooltip = false;
    bool ShowObjectTooltip = false;
    DriverTooltipSettings DriverTooltipElements;
    ObjectTooltipSettings ObjectTooltipElements;
    QString MapProviderName = QStringLiteral("Open street map");
    int32_t MapProviderIndex = 1;
    bool EventFinishAction = false;

    ManagerConfig Copy() const { return *this; }
    bool operator==(const ManagerConfig&) const = default;
};

// Reading and writing the settings file. Elements missing from a file keep the values of a
// fresh record; unknown elements are skipped. The password is written in the protected form;
// a password in plain text (earlier installations) is still read.
namespace ManagerConfigFile {

struct ReadResult {
    ManagerConfig Config;
    bool PasswordCorrupted = false; // the stored password could not be decoded: left empty
};

// Nothing when the text is not a settings document or a value is malformed.
std::optional<ReadResult> Parse(const QByteArray& xml);
// Throws secret::Error when the password cannot be protected (no key).
QByteArray Serialize(const ManagerConfig& config);

} // namespace ManagerConfigFile
