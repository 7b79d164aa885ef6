/*
 * Computes the station's hexadecimal and padding functions on QVariant values and tests a
 * forwarding chain for a cycle. Numeric arguments of the scalar functions pass through one
 * conversion, whose empty result stands for NULL or for a value that is no whole number; each
 * function decides what that means for its own result. No state is kept between calls.
 */
#include "Functions.h"

#include "sql/Extensions.h"

#include <QSet>

#include <limits>

namespace stationdb {

namespace {

std::optional<qint64> toInteger(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    qint64 n = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A float counts only when it has no fraction: 12.0 gives 12, while 12.5 gives no number
        // and so hex() returns NULL.
        if (d != static_cast<double>(static_cast<qint64>(d)))
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case QMetaType::QString:
        n = value.toString().trimmed().toLongLong(&ok);
        break;
    default:
        n = value.toLongLong(&ok);
        break;
    }
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QChar padChar(const QVariant& pad) {
    const QString text = pad.toString();
    return text.isEmpty() ? QChar(u' ') : text.at(0);
}

} // namespace

QVariant hex(const QVariant& number) {
    // A blob keeps SQLite's own hex() behaviour, which this function replaces on the station.
    if (number.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(number.toByteArray().toHex().toUpper());
    const auto n = toInteger(number);
    if (!n)
        return QVariant();
    quint64 bits = static_cast<quint64>(*n);
    // -1 becomes FFFFFFFF, but -2147483649 lies below the 32-bit range and keeps all 64 bits,
    // FFFFFFFF7FFFFFFF.
    if (*n < 0 && *n >= std::numeric_limits<qint32>::min())
        bits = static_cast<quint32>(static_cast<qint32>(*n));
    return QString::number(bits, 16).toUpper();
}

QVariant rightPad(const QVariant& text, const QVariant& width, const QVariant& pad) {
    if (!text.isValid() || text.isNull())
        return QVariant();
    const auto w = toInteger(width);
    if (!w)
        return QVariant();
    if (*w <= 0)
        return QString();
    const QString s = sql::implicitText(text); // a float as SQL Server writes it
    if (s.size() >= *w)
        return s.left(*w);
    return s + QString(*w - s.size(), padChar(pad));
}

QVariant fillCharLeft(const QVariant& pad, const QVariant& length, const QVariant& text) {
    if (!text.isValid() || text.isNull())
        return QVariant();
    const QString s = sql::implicitText(text);
    const auto len = toInteger(length);
    // A length that is NULL or no number also leaves the text as it is, where rightPad() gives
    // NULL for such a width.
    if (!len || s.size() >= *len)
        return s;
    return QString(*len - s.size(), padChar(pad)) + s;
}

int forwardingCycle(qint64 firstTarget,
                    const std::function<std::optional<qint64>(qint64)>& nextTarget) {
    QSet<qint64> passed;
    std::optional<qint64> current = firstTarget;
    while (current) {
        // In a chain 5, 7, 5 the third step finds 5 already in the set and ends the walk, which
        // would otherwise go round forever.
        if (passed.contains(*current))
            return 1;
        passed.insert(*current);
        current = nextTarget(*current);
    }
    return 0;
}

} // namespace stationdb
