// T-SQL conversions (CONVERT, CAST) and '+' on the values SQLite holds.
#include "sql/Error.h"
#include "sql/ResultSet.h"
#include "sql/SqliteFunctions.h"

#include <QDateTime>
#include <cmath>

namespace sql::detail {

namespace {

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

// A text holding a number -> that number; null variant when it is not one.
QVariant parseNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    if (ok)
        return i;
    const double d = t.toDouble(&ok);
    if (ok && !t.isEmpty())
        return d;
    return {};
}

qint64 blobToInt(const QByteArray& bytes, int width) {
    qint64 v = 0;
    const QByteArray tail = bytes.right(width);
    for (char c : tail)
        v = (v << 8) | quint8(c);
    if (width == 4 && tail.size() == 4)
        v = qint32(quint32(v));
    return v;
}

// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]", as the station stores date-times: parsed by hand, since
// report and list queries convert every row.
QDateTime parseIso(QStringView t) {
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
    if (!num(0, 4, &y) || t.size() < 10 || t[4] != u'-' || !num(5, 2, &mo) || t[7] != u'-' ||
        !num(8, 2, &d))
        return {};
    if (t.size() > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || !num(11, 2, &h) || t.size() < 16 || t[13] != u':' ||
            !num(14, 2, &mi))
            return {};
        if (t.size() > 16 && (t[16] != u':' || !num(17, 2, &sec)))
            return {};
        if (t.size() > 19) {
            if (t[19] != u'.' || t.size() > 23 || t.size() < 21)
                return {};
            int frac = 0;
            if (!num(20, int(t.size()) - 20, &frac))
                return {};
            ms = t.size() == 21 ? frac * 100 : t.size() == 22 ? frac * 10 : frac;
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC); // only its fields are used: no time-zone look-ups
}

QDateTime parseDateTime(const QString& text, int style) {
    const QString t = text.trimmed();
    QDateTime dt = parseIso(t);
    if (dt.isValid())
        return dt;
    static const QList<QPair<int, const char*>> styled = {
        {102, "yyyy.MM.dd"}, {104, "dd.MM.yyyy"}, {103, "dd/MM/yyyy"},         {101, "MM/dd/yyyy"},
        {112, "yyyyMMdd"},   {108, "HH:mm:ss"},   {120, "yyyy-MM-dd HH:mm:ss"}};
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

QString textForm(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    if (v.typeId() == QMetaType::QByteArray) {
        QByteArray b = v.toByteArray();
        while (b.endsWith('\0'))
            b.chop(1);
        return QString::fromUtf8(b);
    }
    return v.toString();
}

} // namespace

QVariant convertValue(const QString& typeText, const QVariant& value, int style) {
    // "NAME" or "NAME(n)" / "NAME(MAX)" / "NAME(p,s)", as the translator writes them.
    const qsizetype open = typeText.indexOf(QLatin1Char('('));
    const QString type = (open < 0 ? typeText : typeText.left(open)).trimmed().toUpper();
    QString lengthText;
    if (open >= 0) {
        const qsizetype close = typeText.indexOf(QLatin1Char(')'), open);
        lengthText =
            typeText.mid(open + 1, close - open - 1).section(QLatin1Char(','), 0, 0).trimmed();
    }
    if (value.isNull())
        return {};
    if (type == u"INT" || type == u"INTEGER" || type == u"BIGINT" || type == u"SMALLINT" ||
        type == u"TINYINT") {
        if (value.typeId() == QMetaType::QByteArray)
            return blobToInt(value.toByteArray(), type == u"BIGINT" ? 8 : 4);
        if (value.typeId() == QMetaType::Double)
            return qlonglong(std::trunc(value.toDouble()));
        if (isNumber(value))
            return value.toLongLong();
        const QVariant n = parseNumber(value.toString());
        if (n.typeId() != QMetaType::LongLong)
            conversionFailed(value, type);
        return n;
    }
    if (type == u"BIT") {
        if (isNumber(value))
            return qlonglong(value.toDouble() != 0);
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return qlonglong(1);
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return qlonglong(0);
        const QVariant n = parseNumber(t);
        if (n.isNull())
            conversionFailed(value, type);
        return qlonglong(n.toDouble() != 0);
    }
    if (type == u"FLOAT" || type == u"REAL" || type == u"DECIMAL" || type == u"NUMERIC" ||
        type == u"MONEY") {
        if (isNumber(value))
            return value.toDouble();
        const QVariant n = parseNumber(value.toString());
        if (n.isNull())
            conversionFailed(value, type);
        return n.toDouble();
    }
    if (type == u"CHAR" || type == u"VARCHAR" || type == u"NCHAR" || type == u"NVARCHAR" ||
        type == u"TEXT" || type == u"NTEXT" || type == u"SYSNAME") {
        QString text;
        if (style >= 0 && value.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateTime(value.toString(), -1);
            text = dt.isValid() ? formatDateTime(dt, style) : value.toString();
        } else {
            text = textForm(value);
        }
        // Without a length CONVERT and CAST give 30 characters, as SQL Server does.
        const int length = lengthText.isEmpty() ? (type.contains(u"TEXT") ? -1 : 30)
                           : lengthText.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0
                               ? -1
                               : lengthText.toInt();
        return length >= 0 ? text.left(length) : text;
    }
    if (type == u"VARBINARY" || type == u"BINARY" || type == u"IMAGE") {
        QByteArray bytes;
        if (value.typeId() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            const qint64 v = value.toLongLong();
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

QVariant plusValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return {};
    const bool na = isNumber(a), nb = isNumber(b);
    if (!na && !nb) {
        if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
            return a.toByteArray() + b.toByteArray();
        return textForm(a) + textForm(b);
    }
    QVariant x = a, y = b;
    if (!na) {
        x = parseNumber(a.toString());
        if (x.isNull())
            conversionFailed(a, QStringLiteral("int"));
    }
    if (!nb) {
        y = parseNumber(b.toString());
        if (y.isNull())
            conversionFailed(b, QStringLiteral("int"));
    }
    if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
        return x.toDouble() + y.toDouble();
    return x.toLongLong() + y.toLongLong();
}

QVariant minusValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return {};
    auto number = [](const QVariant& v) {
        if (isNumber(v))
            return v;
        const QVariant n =
            v.typeId() == QMetaType::QString ? parseNumber(v.toString()) : QVariant();
        if (n.isNull()) // a date-time or other text: SQLite would quietly make it a number
            throw Error(QStringLiteral("'-' cannot subtract from the value '%1'").arg(v.toString()),
                        {}, Error::Kind::Unsupported);
        return n;
    };
    const QVariant x = number(a), y = number(b);
    if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
        return x.toDouble() - y.toDouble();
    return x.toLongLong() - y.toLongLong();
}

} // namespace sql::detail
