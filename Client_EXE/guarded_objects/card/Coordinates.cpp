/*
 * Converts coordinates between signed decimal degrees and the text of the chosen display format.
 * FormatLatitude and FormatLongitude add the hemisphere letter to what FormatCoordinate yields. In
 * the other direction ReadTypedCoordinate checks the text against the edit mask and the ranges
 * before ParseCoordinate computes the value, while ParseCoordinate alone accepts anything and
 * falls back to 0.
 */
#include "Coordinates.h"

#include <QRegularExpression>
#include <QStringList>
#include <QtMath>

namespace {

const QChar DegreeSign(0x00B0);

// Formats above 2 show and read decimal degrees.
int Effective(int format) {
    // Negative formats pass through unchanged, so callers deal with them first.
    return qMin(format, 2);
}

// The numeric parts of a typed coordinate and what follows them.
QStringList Parts(const QString& text) {
    // The minus sign is kept for the number to read. 12° 30' 15.5" N becomes 12, 30, 15.5 and N.
    QString rest = text;
    rest.remove(u'+');
    rest.remove(u'"');
    rest.remove(u'\'');
    rest.remove(DegreeSign);
    return rest.split(u' ', Qt::SkipEmptyParts);
}

double Number(const QString& part) {
    bool ok = false;
    const double value = part.toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

QString FormatCoordinate(int format, double value) {
    if (format < 0)
        return QStringLiteral("N/A");
    // Formats 0 and 1 show the magnitude alone; the sign comes back as a letter in WithHemisphere.
    // The decimal format prints the signed value.
    const double a = qAbs(value);
    switch (Effective(format)) {
    case 0: {
        // Rounded to the tenth of a second shown first, so 59.96 seconds carry into the
        // minute instead of showing as 60.0.
        const qint64 tenths = qRound64(a * 36000.0);
        // A degree has 36000 tenths of a second and a minute 600. For 12.504306 there are 450155
        // tenths: 12 degrees, 18155 / 600 = 30 minutes, and 155 tenths left, shown as 15.5.
        const qint64 minutes = tenths % 36000 / 600;
        const double seconds = double(tenths % 600) / 10.0;
        return QStringLiteral("%1%2 %3' %4\"")
            .arg(tenths / 36000)
            .arg(DegreeSign)
            .arg(minutes, 2, 10, QLatin1Char(' '))
            .arg(seconds, 0, 'f', 1);
    }
    case 1: {
        // A degree has 60000 thousandths of a minute: 12.5 gives 750000, shown as 12 degrees and
        // 30.000 minutes. Rounding first carries 59.9996 minutes into the next degree.
        const qint64 thousandths = qRound64(a * 60000.0);
        return QStringLiteral("%1%2 %3'")
            .arg(thousandths / 60000)
            .arg(DegreeSign)
            .arg(double(thousandths % 60000) / 1000.0, 0, 'f', 3);
    }
    default:
        return QString::number(value, 'f', 6);
    }
}

static QString WithHemisphere(int format, double value, const char* positive,
                              const char* negative) {
    if (format < 0)
        return FormatCoordinate(format, value);
    QString text = FormatCoordinate(format, value);
    // Zero counts as positive and gets N or E.
    if (Effective(format) < 2)
        text += QLatin1String(value >= 0 ? positive : negative);
    return text;
}

QString FormatLatitude(int format, double value) {
    return WithHemisphere(format, value, " N", " S");
}

QString FormatLongitude(int format, double value) {
    return WithHemisphere(format, value, " E", " W");
}

QString LatitudeEditMask(int format) {
    // A negative format gets the mask of format 0, though ReadTypedCoordinate rejects it before
    // any mask is used.
    switch (format < 0 ? 0 : Effective(format)) {
    case 1:
        return QStringLiteral(R"(((\d){1,2}\°?\x20)((\d){1,2}\.)((\d){1,3}\'?\x20?)([NS])?)");
    case 2:
        return QStringLiteral(R"(([-\+])?((\d){1,2}\.)((\d){1,6}\°?\x20?))");
    default:
        return QStringLiteral(
            R"(((\d){1,2}\°?\x20)((\d){1,2}\'?\x20)((\d){1,2}\.)((\d){1}\"?\x20?)([NS])?)");
    }
}

QString LongitudeEditMask(int format) {
    switch (format < 0 ? 0 : Effective(format)) {
    case 1:
        return QStringLiteral(R"(((\d){1,3}\°?\x20)((\d){1,2}\.)((\d){1,3}\'?\x20?)([EW])?)");
    case 2:
        return QStringLiteral(R"(([-\+])?((\d){1,3}\.)((\d){1,6}\°?\x20?))");
    default:
        return QStringLiteral(
            R"(((\d){1,3}\°?\x20)((\d){1,2}\'?\x20)((\d){1,2}\.)((\d){1}\"?\x20?)([EW])?)");
    }
}

double ParseCoordinate(const QString& text, int format) {
    if (format < 0)
        return 0.0;
    format = Effective(format);
    const QStringList parts = Parts(text);
    // Format 0 needs three numbers, format 1 two and format 2 one; a part beyond these is taken as
    // the letter.
    const int expected = 3 - format;
    if (parts.size() < expected)
        return 0.0;
    double n[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < expected; ++i)
        n[i] = Number(parts.at(i));
    // In format 0, 12 30 36 gives 12 + (30 + 0.6) / 60 = 12.51.
    double result = format == 0   ? n[0] + (n[1] + n[2] / 60.0) / 60.0
                    : format == 1 ? n[0] + n[1] / 60.0
                                  : n[0];
    if (parts.size() > expected) {
        const QString letter = parts.at(expected);
        // The comparison is for capitals, which ReadTypedCoordinate ensures with toUpper. Taking
        // the absolute value first keeps an already negative number from turning positive.
        if (letter == QLatin1String("W") || letter == QLatin1String("S"))
            result = -qAbs(result);
    }
    return result;
}

std::optional<double> ReadTypedCoordinate(const QString& text, int format, bool latitude) {
    if (format < 0)
        return std::nullopt;
    // The shown text pads minutes with a blank; runs of blanks count as one.
    const QString typed = text.toUpper().simplified();
    // The anchors make the mask cover the whole text, so trailing characters are refused.
    const QRegularExpression mask(
        QStringLiteral("\\A(?:%1)\\z")
            .arg(latitude ? LatitudeEditMask(format) : LongitudeEditMask(format)));
    if (!mask.match(typed).hasMatch())
        return std::nullopt;
    const QStringList parts = Parts(typed);
    const int f = Effective(format);
    // The degrees at index 0 are left to the range test below. Format 0 checks two parts, format 1
    // one and format 2 none; 60.0 itself is refused.
    for (int i = 1; i < 3 - f; ++i)
        if (Number(parts.value(i)) >= 60.0)
            return std::nullopt;
    const double value = ParseCoordinate(typed, format);
    // The limits themselves are allowed: latitude 90° 0' 0.0" passes, 90° 0' 0.1" does not.
    if (qAbs(value) > (latitude ? 90.0 : 180.0))
        return std::nullopt;
    return value;
}

int GpsFormatOf(const QString& text) {
    bool ok = false;
    const int format = text.trimmed().toInt(&ok);
    // A negative number is passed on as it is and leads to "N/A".
    return ok ? format : 0;
}
