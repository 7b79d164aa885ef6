// T-SQL conversions (CONVERT, CAST) and '+' on the values SQLite holds.
#include "sql/Error.h"
#include "sql/Extensions.h"
#include "sql/ResultSet.h"
#include "sql/Rewriter.h"
#include "sql/SqliteFunctions.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>

namespace sql::detail {

namespace {

// Goes by the stored type, not the content: the text '12' is not a number here. plusValues relies
// on this to choose between adding and joining.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void conversionFailed(const QVariant& value, const QString& type) {
    throw Error(QStringLiteral("Conversion failed when converting the value '%1' to data type %2")
                    .arg(value.toString(), type.toLower()),
                {}, Error::Kind::Database);
}

[[noreturn]] void notNumeric(const QString& text, const char* type) {
    throw Error(QStringLiteral("Error converting data type varchar to %1: '%2'")
                    .arg(QLatin1String(type), text),
                {}, Error::Kind::Database);
}

// Text -> integer as SQL Server converts it: blanks around are ignored, an empty text is 0, and
// only an optionally signed run of digits is a number ('1.5' is not an integer).
qint64 textToInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("Conversion failed when converting the varchar value '%1' to "
                                   "data type int")
                        .arg(text),
                    {}, Error::Kind::Database);
    return v;
}

double textToFloat(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        notNumeric(text, "float");
    return v;
}

// DECIMAL and NUMERIC take no empty text and no exponent.
double textToDecimal(const QString& text) {
    const QString t = text.trimmed();
    bool ok = !t.isEmpty() && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    const double v = ok ? t.toDouble(&ok) : 0;
    if (!ok || !std::isfinite(v))
        notNumeric(text, "numeric");
    return v;
}

// Halves go away from zero: at scale 0, 2.5 becomes 3 and -2.5 becomes -3.
double roundTo(double v, int scale) {
    const double f = std::pow(10.0, scale);
    return std::round(v * f) / f;
}

// Reads the last width bytes, highest byte first, so 01 02 gives 258. Longer blobs lose their
// leading bytes.
qint64 blobToInt(const QByteArray& bytes, int width) {
    qint64 v = 0;
    const QByteArray tail = bytes.right(width);
    for (char c : tail)
        v = (v << 8) | quint8(c);
    // A full four-byte value carries its sign in the top bit: FF FF FF FE is first 4294967294 and
    // becomes -2 here. A shorter blob stays positive, so a single FF is 255.
    if (width == 4 && tail.size() == 4)
        v = qint32(quint32(v));
    return v;
}

// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]", as the station stores date-times: parsed by hand, since
// report and list queries convert every row.
QDateTime parseIso(QStringView t) {
    // Reads len digits at a position and fails when the text is too short or holds another
    // character. The checks below lean on that bound, and out is written only on success.
    auto num = [&](int at, int len, int* out) {
        if (at + len > t.size())
            return false;
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            if (!t[i].isDigit())
                return false;
            v = v * 10 + t[i].digitValue();
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    // The size test must stand before t[4] and t[7] are read, because the first num call proves
    // only four characters.
    if (!num(0, 4, &y) || t.size() < 10 || t[4] != u'-' || !num(5, 2, &mo) || t[7] != u'-' ||
        !num(8, 2, &d))
        return {};
    if (t.size() > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || !num(11, 2, &h) || t.size() < 16 || t[13] != u':' ||
            !num(14, 2, &mi))
            return {};
        // Text longer than 16 characters must have complete seconds: num needs 19 characters here,
        // so a text ending in ":5" is rejected.
        if (t.size() > 16 && (t[16] != u':' || !num(17, 2, &sec)))
            return {};
        if (t.size() > 19) {
            if (t[19] != u'.' || t.size() > 23 || t.size() < 21)
                return {};
            int frac = 0;
            if (!num(20, int(t.size()) - 20, &frac))
                return {};
            // The fraction is scaled by its number of digits: ".7" makes the text 21 characters
            // long and gives 700 ms, ".07" gives 70 and ".007" gives 7.
            ms = t.size() == 21 ? frac * 100 : t.size() == 22 ? frac * 10 : frac;
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC); // only its fields are used: no time-zone look-ups
}

// Tries the stored ISO form first, then the forms canonicalDateTime knows, and last the styled
// formats. The style restricts just that last step, so an ISO text is accepted under any style. An
// invalid result means that nothing matched, and the caller decides whether that is an error.
QDateTime parseDateTime(const QString& text, int style) {
    const QString t = text.trimmed();
    if (t.isEmpty()) // SQL Server's day zero
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
    QDateTime dt = parseIso(t);
    if (dt.isValid())
        return dt;
    const QString canonical = canonicalDateTime(t); // yyyy.mm.dd, yyyymmdd ...
    if (!canonical.isEmpty())
        return parseIso(canonical);
    static const QList<QPair<int, const char*>> styled = {
        {104, "dd.MM.yyyy"}, {103, "dd/MM/yyyy"}, {101, "MM/dd/yyyy"}, {108, "HH:mm:ss"}};
    // A negative style tries the formats in list order, so day-first wins over month-first:
    // '03/04/2024' is 3 April, while '03/25/2024' fails as day-first and is read as 25 March. With
    // style 101 the first text is 4 March.
    for (const auto& [s, format] : styled)
        if (style < 0 || style == s) {
            dt = QDateTime::fromString(t, QLatin1String(format));
            if (dt.isValid())
                return dt;
        }
    return {};
}

QString formatDateTime(const QDateTime& dt, int style) {
    switch (style) {
    case 0:
    case 100: {
        // The twelve-hour clock has no hour 0: 0 and 12 both show as 12, and 14 shows as 2. Day
        // and hour are padded with a blank to two places, as in "Mar  5 2024  2:30PM".
        QString hour = QString::number(dt.time().hour() % 12 == 0 ? 12 : dt.time().hour() % 12);
        return QStringLiteral("%1 %2 %3 %4:%5%6")
            .arg(QLocale::c().monthName(dt.date().month(), QLocale::ShortFormat))
            .arg(dt.date().day(), 2)
            .arg(dt.date().year())
            .arg(hour, 2)
            .arg(dt.time().minute(), 2, 10, QLatin1Char('0'))
            .arg(dt.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    case 101:
        return dt.toString(QStringLiteral("MM/dd/yyyy"));
    case 102:
        return QString::asprintf("%04d.%02d.%02d", dt.date().year(), dt.date().month(),
                                 dt.date().day());
    case 103:
        return dt.toString(QStringLiteral("dd/MM/yyyy"));
    case 104:
        return dt.toString(QStringLiteral("dd.MM.yyyy"));
    case 108:
        return QString::asprintf("%02d:%02d:%02d", dt.time().hour(), dt.time().minute(),
                                 dt.time().second());
    case 112:
        return dt.toString(QStringLiteral("yyyyMMdd"));
    case 114:
        return dt.toString(QStringLiteral("HH:mm:ss:zzz"));
    case 120:
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case 121:
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case 126:
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    default:
        throw Error(QStringLiteral("CONVERT style %1 is not supported").arg(style), {},
                    Error::Kind::Unsupported);
    }
}

// The exponent as SQL Server writes it: a sign and at least three digits ("1.23457e+006").
QString withLongExponent(const char* text) {
    QString out = QString::fromLatin1(text);
    const qsizetype e = out.indexOf(QLatin1Char('e'));
    if (e < 0)
        return out;
    // printf puts a sign right after the 'e', so the digits start two places on: "1.23457e+06" has
    // "06", which is filled up to "006".
    const QChar sign = out.at(e + 1);
    QString digits = out.mid(e + 2);
    while (digits.size() < 3)
        digits.prepend(QLatin1Char('0'));
    return out.left(e + 1) + sign + digits;
}

QString decimalText(double v, int scale) {
    QString text = QString::number(roundTo(v, scale), 'f', scale);
    // The sign goes when all characters besides it and the decimal point are zeros. For -0.004 at
    // scale 2 the text is "-0.00": five characters, three zeros, and 5 - 1 - 1 = 3.
    if (text.startsWith(QLatin1Char('-')) &&
        text.count(QLatin1Char('0')) == text.size() - 1 - (scale > 0 ? 1 : 0))
        text.remove(0, 1); // no "-0.00"
    return text;
}

// The text of a value as CONVERT gives it without a style; `source` names a decimal's type
// where the stored number cannot tell its scale.
QString textForm(const QVariant& v, const QString& source = {}, int style = 0) {
    // The scale is cut out of the type name: "DECIMAL(10,2)" leaves "2)" after the comma and then
    // "2", so 12.5 is written "12.50". Without a comma the scale is 0. The comparison needs upper
    // case, which convertValue provides.
    if (source.startsWith(QLatin1String("DECIMAL")) && isNumber(v))
        return decimalText(
            v.toDouble(),
            source.section(QLatin1Char(','), 1).section(QLatin1Char(')'), 0, 0).toInt());
    if (v.typeId() == QMetaType::Double)
        return floatText(v.toDouble(), style);
    if (v.typeId() == QMetaType::QByteArray) {
        QByteArray b = v.toByteArray();
        // Zero bytes at the end are dropped so that they do not become characters: 41 42 00 00
        // gives "AB".
        while (b.endsWith('\0'))
            b.chop(1);
        return QString::fromUtf8(b);
    }
    return v.toString();
}

} // namespace

QString floatText(double d, int style) {
    char buffer[64];
    switch (style) {
    case 1:
        std::snprintf(buffer, sizeof buffer, "%.7e", d);
        break;
    case 2:
        std::snprintf(buffer, sizeof buffer, "%.15e", d);
        break;
    case 3:
        std::snprintf(buffer, sizeof buffer, "%.17g", d);
        break;
    default: // at most six significant digits, scientific where needed
        // Comparing with 0 turns a negative zero into a plain one, so no "-0" appears. With six
        // digits 1234567 becomes "1.23457e+06", and withLongExponent makes that "1.23457e+006".
        std::snprintf(buffer, sizeof buffer, "%.6g", d == 0 ? 0.0 : d);
        break;
    }
    return withLongExponent(buffer);
}

// Picks a branch by the bare type name; the results are integers, doubles, texts or blobs. Dates
// and times come from their text form.
QVariant convertValue(const QString& typeText, const QVariant& value, int style,
                      const QString& sourceType) {
    // "NAME" or "NAME(n)" / "NAME(MAX)" / "NAME(p,s)", as the translator writes them.
    const qsizetype open = typeText.indexOf(QLatin1Char('('));
    const QString type = (open < 0 ? typeText : typeText.left(open)).trimmed().toUpper();
    QString lengthText;
    if (open >= 0) {
        const qsizetype close = typeText.indexOf(QLatin1Char(')'), open);
        lengthText =
            typeText.mid(open + 1, close - open - 1).section(QLatin1Char(','), 0, 0).trimmed();
    }
    // Null is handled before the type is looked at, so it converts to null even for a type name
    // that would be refused below.
    if (value.isNull())
        return {};
    if (type == u"INT" || type == u"INTEGER" || type == u"BIGINT" || type == u"SMALLINT" ||
        type == u"TINYINT") {
        if (value.typeId() == QMetaType::QByteArray)
            return blobToInt(value.toByteArray(), type == u"BIGINT" ? 8 : 4);
        // A number loses its fraction toward zero, 2.9 giving 2 and -2.9 giving -2, whereas the
        // text '2.9' is refused by textToInt.
        if (value.typeId() == QMetaType::Double)
            return qlonglong(std::trunc(value.toDouble()));
        if (isNumber(value))
            return value.toLongLong();
        return textToInt(value.toString());
    }
    if (type == u"BIT") {
        if (isNumber(value))
            return qlonglong(value.toDouble() != 0);
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return qlonglong(1);
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return qlonglong(0);
        // Other texts must be numeric: '2' gives 1, an empty text gives 0 and 'yes' throws.
        return qlonglong(textToFloat(t) != 0);
    }
    if (type == u"FLOAT" || type == u"REAL") {
        if (isNumber(value))
            return value.toDouble();
        if (value.typeId() == QMetaType::QByteArray)
            conversionFailed(value, type);
        return textToFloat(value.toString());
    }
    if (type == u"DECIMAL" || type == u"NUMERIC" || type == u"MONEY" || type == u"SMALLMONEY") {
        // DECIMAL without a scale has none; money keeps four places.
        const int scale = type.endsWith(QLatin1String("MONEY"))
                              ? 4
                              : typeText.section(QLatin1Char(','), 1)
                                    .section(QLatin1Char(')'), 0, 0)
                                    .trimmed()
                                    .toInt();
        double v = 0;
        // Empty text depends on the type: the money types go through textToFloat and give 0, while
        // DECIMAL and NUMERIC go through textToDecimal and throw.
        if (isNumber(value))
            v = value.toDouble();
        else if (value.typeId() == QMetaType::QByteArray)
            conversionFailed(value, type);
        else if (type.endsWith(QLatin1String("MONEY")))
            v = textToFloat(value.toString());
        else
            v = textToDecimal(value.toString());
        v = roundTo(v, scale);
        // Scale 0 yields an integer. The limit lies just under the largest 64-bit value, about
        // 9.22e18, since a cast beyond that range is undefined; larger numbers stay doubles.
        if (scale == 0 && std::fabs(v) < 9.2e18)
            return qlonglong(v);
        return v;
    }
    if (type == u"CHAR" || type == u"VARCHAR" || type == u"NCHAR" || type == u"NVARCHAR" ||
        type == u"TEXT" || type == u"NTEXT" || type == u"SYSNAME") {
        QString text;
        // Date-times are held as text, so a text with a style is first tried as a date in any
        // known form: '2024-03-05' with style 104 gives '05.03.2024'. Text that is no date passes
        // unchanged.
        if (style >= 0 && value.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(value.toString(), -1);
            text = dt.isValid() ? formatDateTime(dt, style) : value.toString();
        } else {
            // Styles 0 to 3 choose the float format; a date style such as 104 on a number counts
            // as 0.
            text = textForm(value, sourceType.toUpper(), style >= 0 && style <= 3 ? style : 0);
        }
        // Without a length CONVERT and CAST give 30 characters, as SQL Server does; CHAR and
        // NCHAR are filled with blanks to their length.
        const int length = lengthText.isEmpty() ? (type.contains(u"TEXT") ? -1 : 30)
                           : lengthText.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0
                               ? -1
                               : lengthText.toInt();
        // A negative length stands for no limit. Otherwise VARCHAR(3) cuts 'abcdef' to 'abc', and
        // CHAR(5) fills 'ab' with three blanks.
        if (length < 0)
            return text;
        text.truncate(length);
        if ((type == u"CHAR" || type == u"NCHAR") && text.size() < length)
            text += QString(length - text.size(), QLatin1Char(' '));
        return text;
    }
    if (type == u"VARBINARY" || type == u"BINARY" || type == u"IMAGE") {
        QByteArray bytes;
        if (value.typeId() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            const qint64 v = value.toLongLong();
            // Integers take four bytes when they fit in 32 bits and eight otherwise, highest byte
            // first: 258 becomes 00 00 01 02, the order blobToInt reads.
            const int width = v >= INT32_MIN && v <= INT32_MAX ? 4 : 8;
            for (int i = width - 1; i >= 0; --i)
                bytes.append(char((v >> (8 * i)) & 0xFF));
        } else {
            bytes = textForm(value).toUtf8();
        }
        if (!lengthText.isEmpty() &&
            lengthText.compare(QLatin1String("max"), Qt::CaseInsensitive) != 0)
            bytes = bytes.left(lengthText.toInt());
        return bytes;
    }
    if (type == u"DATETIME" || type == u"SMALLDATETIME" || type == u"DATETIME2" ||
        type == u"DATE" || type == u"TIME") {
        // The style matters for texts outside the ISO and canonical forms. From '2024-03-05
        // 14:30', DATE keeps '2024-03-05' and TIME gives '14:30:00.000'.
        const QDateTime dt = parseDateTime(textForm(value), style);
        if (!dt.isValid())
            throw Error(QStringLiteral("Conversion failed when converting date and/or time from "
                                       "character string '%1'")
                            .arg(textForm(value)));
        if (type == u"DATE")
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        if (type == u"TIME")
            return dt.toString(QStringLiteral("HH:mm:ss.zzz"));
        return ResultSet::fromDateTime(dt);
    }
    throw Error(QStringLiteral("unsupported data type \"%1\"").arg(typeText), {},
                Error::Kind::Unsupported);
}

namespace {

// A text or blob meeting a number becomes a number of the number's kind.
QVariant asNumberLike(const QVariant& v, const QVariant& number) {
    if (isNumber(v))
        return v;
    if (v.typeId() == QMetaType::QByteArray)
        return blobToInt(v.toByteArray(), 8);
    // The other operand decides how text is read: '1.5' beside the double 2.0 is 1.5, but beside
    // the integer 2 it goes to textToInt and throws.
    if (number.typeId() == QMetaType::Double)
        return textToFloat(v.toString());
    return textToInt(v.toString());
}

} // namespace

// Null on either side gives null. Two operands that are not numbers are joined, so '1' + '2' is
// '12'; one number is enough to make it an addition, so '1' + 2 is 3. The sum is an integer unless
// a side is a double.
QVariant plusValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return {};
    const bool na = isNumber(a), nb = isNumber(b);
    if (!na && !nb) {
        if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
            return a.toByteArray() + b.toByteArray();
        return textForm(a) + textForm(b);
    }
    const QVariant x = asNumberLike(a, b), y = asNumberLike(b, a);
    if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
        return x.toDouble() + y.toDouble();
    return x.toLongLong() + y.toLongLong();
}

QVariant minusValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return {};
    // Text beside a number follows that number's kind; two texts are both read as floats, so '5' -
    // '3' is 2.0. A parse error is swallowed so that the message about '-' replaces it, and a blob
    // ends there too.
    auto number = [](const QVariant& v, const QVariant& other) {
        if (isNumber(v))
            return v;
        try {
            if (v.typeId() == QMetaType::QString)
                return asNumberLike(v, isNumber(other) ? other : QVariant(0.0));
        } catch (const Error&) {
        }
        // A date-time or other text: SQLite would quietly make it a number.
        throw Error(QStringLiteral("'-' cannot subtract from the value '%1'").arg(v.toString()), {},
                    Error::Kind::Unsupported);
    };
    const QVariant x = number(a, b), y = number(b, a);
    if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
        return x.toDouble() - y.toDouble();
    return x.toLongLong() - y.toLongLong();
}

// No source type is passed, so a decimal appears in float form: 12.50 gives "12.5".
QString implicitTextOf(const QVariant& value) {
    return textForm(value);
}

} // namespace sql::detail
