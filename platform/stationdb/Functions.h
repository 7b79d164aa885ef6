#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The station database's scalar functions and the forwarding-cycle test, as plain logic
// so that they can be registered on a connection and tested on their own.
namespace stationdb {

// dbo.Hex: upper-case hexadecimal text of a whole number. Negative numbers are shown as
// their 32-bit two's complement (64-bit when they do not fit), as the station's columns
// hold them; a blob gives the hexadecimal text of its bytes. NULL and text that is no number
// give NULL.
QVariant hex(const QVariant& number);

// dbo.RPAD(text, width, pad): the text padded on the right with the pad character, or cut,
// to exactly width characters. NULL text gives NULL; an empty pad pads with blanks.
QVariant rightPad(const QVariant& text, const QVariant& width, const QVariant& pad);

// dbo.FillCharLeft(pad, length, text): the text padded on the left with the pad character
// to length characters. A longer text is returned unchanged (never cut, never NULL), so
// comparisons of object numbers keep working for ids wider than the field.
QVariant fillCharLeft(const QVariant& pad, const QVariant& length, const QVariant& text);

// IsForwardedEventCycle: follows the forwarding of one event code from object to object.
// `nextTarget` returns the object the given object forwards that code to, or nothing when it
// does not forward it. The result is 1 when the chain starting at `firstTarget` comes back
// to an object it has already passed (a cycle), else 0.
int forwardingCycle(qint64 firstTarget,
                    const std::function<std::optional<qint64>(qint64)>& nextTarget);

} // namespace stationdb
