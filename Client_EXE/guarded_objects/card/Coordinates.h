#pragma once

#include <QString>

#include <optional>

// An object's position as the operator sees and types it. The row keeps decimal degrees (north
// and east positive); the station's "gpsformat" setting chooses the display: 0 degrees,
// minutes and seconds, 1 degrees and decimal minutes, 2 decimal degrees (a larger value is
// shown as 2), a negative one none at all ("N/A"). Decimals always use ".", as the editor
// masks do, whatever the workstation's locale.

// The number part alone, without the hemisphere letter.
QString FormatCoordinate(int format, double value);
// The number part with " N"/" S" (" E"/" W") in formats 0 and 1.
QString FormatLatitude(int format, double value);
QString FormatLongitude(int format, double value);
// The masks (regular expressions) the editors check typed text against.
QString LatitudeEditMask(int format);
QString LongitudeEditMask(int format);
// Typed text back into signed decimal degrees: an unreadable part counts as 0, too few parts
// give 0, and in formats 0 and 1 a trailing "S" or "W" makes the value negative.
double ParseCoordinate(const QString& text, int format);

// Text typed into a coordinate editor, checked before it is stored: it must match the
// format's mask (the blanks padding the shown text are allowed) and lie within the
// coordinate's range, minutes and seconds below 60. Nothing when it is not a coordinate.
std::optional<double> ReadTypedCoordinate(const QString& text, int format, bool latitude);

// The "gpsformat" text as a format number (empty or unreadable: 0).
int GpsFormatOf(const QString& text);
