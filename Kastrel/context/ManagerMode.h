/*
 * Gives the dispatch window's modes fixed one-byte numbers and turns a mode into its name.
 */
#pragma once
// The dispatch window's mode. ZoomToDriver and ZoomToObject are kept for their values; nothing
// enters them.

#include <QString>

#include <cstdint>

enum class ManagerMode : uint8_t {
    None = 0,
    Free = 1,
    DriverSelection = 2,
    ZoomToDriver = 3,
    ZoomToObject = 4,
    ZoomToObjectAndDriver = 5,
    DrawZone = 6,
};

inline QString ManagerModeName(ManagerMode mode) {
    switch (mode) {
    case ManagerMode::None:
        return QStringLiteral("None");
    case ManagerMode::Free:
        return QStringLiteral("Free");
    case ManagerMode::DriverSelection:
        return QStringLiteral("DriverSelection");
    case ManagerMode::ZoomToDriver:
        return QStringLiteral("ZoomToDriver");
    case ManagerMode::ZoomToObject:
        return QStringLiteral("ZoomToObject");
    case ManagerMode::ZoomToObjectAndDriver:
        return QStringLiteral("ZoomToObjectAndDriver");
    case ManagerMode::DrawZone:
        return QStringLiteral("DrawZone");
    }
    // Reached by a number outside the list, which comes back as digits: 9 gives "9". The switch
    // has no default, so a compiler can warn when a new mode lacks its case.
    return QString::number(int(mode));
}
