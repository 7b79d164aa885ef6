/*
 * Converts texts, dates and numbers between the forms the operator sees and the forms that are
 * stored or sent on, with a few picture, layout and waiting routines. The larger ones build on the
 * smaller: ObjectNumberText extends ObjectNumberTextNoSubgroup, TextInArray asks IndexOfText, and
 * HTMLEncodeText joins the results of HTMLEncodeChar. Text that cannot be parsed or found comes
 * back as an invalid date, an empty text or -1. Results follow from the arguments alone, except
 * where the translation or the default locale takes part.
 */
#include "Helpers.h"
#include "Language.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

const QStringList ReactionTypeNames = {QStringLiteral("Test"), QStringLiteral("Open"),
                                       QStringLiteral("Close"), QStringLiteral("Other")};

QString QuestionMarksToUnderscores(const QString& text) {
    QString r = text;
    return r.replace(QLatin1Char('?'), QLatin1Char('_'));
}

QString UnderscoresToQuestionMarks(const QString& text) {
    QString r = text;
    return r.replace(QLatin1Char('_'), QLatin1Char('?'));
}

// The text is upper-cased as well, so "ab*1" becomes "AB%1". An underscore in it stays and matches
// any one character in LIKE.
QString MakeLikePattern(const QString& text) {
    return text.toUpper().replace(QLatin1Char('*'), QLatin1Char('%'));
}

QDateTime StrToDateTimeYMD(const QString& text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})\.(\d{1,2})\.(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern checks only the digit counts; the ranges are checked below, so "2024.2.30"
    // matches here and is still refused. Without a time part the result is midnight.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QString DateTimeToSQLText(const QDateTime& value, bool addMidnight) {
    QString text = value.date().toString(QStringLiteral("yyyy-MM-dd"));
    // Below 0.00001 of a day the time part counts as midnight.
    if (value.time().msecsSinceStartOfDay() >= 864)
        text += value.time().toString(QStringLiteral(" HH:mm:ss"));
    else if (addMidnight)
        text += QStringLiteral(" 00:00:00");
    return text;
}

QString DateTimeToStrLT(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A text that already has the separator is left alone, so "1.234,5" stays as it is for a comma.
// Otherwise "1.5" becomes "1,5" for a comma, and "1,5" becomes "1.5" for a point.
QString FixDecimalSeparator(const QString& text, QChar separator) {
    if (text.contains(separator))
        return text;
    QString r = text;
    if (separator == QLatin1Char(','))
        return r.replace(QLatin1Char('.'), QLatin1Char(','));
    return r.replace(QLatin1Char(','), separator);
}

QString FixDecimalSeparator(const QString& text) {
    return FixDecimalSeparator(text, QLocale().decimalPoint().at(0));
}

// With left set the fill goes in front: "7" at width 3 with "0" gives "007", otherwise "700".
QString PadText(QChar fill, const QString& text, int width, bool left) {
    // QString::left takes a negative count as the whole text, so a negative width is made 0 to
    // give an empty result.
    if (width < 0)
        width = 0;
    if (text.size() >= width)
        return text.left(width);
    return left ? text.rightJustified(width, fill) : text.leftJustified(width, fill);
}

// Zero counts as positive, so the result is never 0.
int SignOfDouble(double value) {
    return value < 0 ? -1 : 1;
}

// The division drops the fraction towards zero: 1500 ms gives 1 and -1500 ms gives -1.
qint64 SignedSecondsBetween(const QDateTime& a, const QDateTime& b) {
    return a.msecsTo(b) / 1000;
}

QDateTime AddSeconds(qint64 seconds, const QDateTime& value) {
    return value.addSecs(seconds);
}

QString EncodeBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString DecodeBase64(const QString& text, bool* ok) {
    // Blanks around the text are allowed, but a foreign character inside it fails the whole
    // decoding instead of being skipped.
    const auto result = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (ok)
        *ok = bool(result);
    return result ? QString::fromUtf8(*result) : QString();
}

int IndexOfText(const QStringList& items, int lastIndex, const QString& text, bool translate) {
    // The bound is cut to the list's end, so a lastIndex that is too large is harmless and a
    // negative one finds nothing.
    const int last = qMin(lastIndex, int(items.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const QString item = translate ? Tr(items.at(i)) : items.at(i);
        if (item == text)
            return i;
    }
    return -1;
}

bool TextInArray(const QStringList& items, int lastIndex, const QString& text, bool translate) {
    return IndexOfText(items, lastIndex, text, translate) >= 0;
}

// Works in place: markup is overwritten with spaces, then the braces left standing show where to
// cut. For "{\rtf1{\fonttbl{\f0 Arial;}}\pard Hi}" the brace closing the font table and the last
// one remain, and the result is "Hi".
QString RTFToPlainText(const QString& text) {
    if (!text.contains(QLatin1String("rtf"), Qt::CaseInsensitive))
        return text;
    QString r = text;
    int depth = 0;
    bool controlWord = false;
    for (QChar& c : r) {
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}'))
            --depth;
        // A backslash starts a control word that lasts up to the next space.
        if (c == QLatin1Char('\\'))
            controlWord = true;
        else if (c == QLatin1Char(' '))
            controlWord = false;
        // The depth is lowered before this test, so the brace that returns to depth 1 is kept as
        // the marker for the cut below.
        if (depth > 1 || controlWord)
            c = QLatin1Char(' ');
    }
    // What is left of the header group ends at the first brace; the last brace closes the text.
    int at = r.indexOf(QLatin1Char('}'));
    if (at >= 0)
        r.remove(0, at + 1);
    at = r.indexOf(QLatin1Char('}'));
    if (at >= 0)
        r.remove(at, 1);
    // Line breaks, tabs and other control characters become spaces, and trimmed then drops those
    // at the ends.
    for (QChar& c : r)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return r.trimmed();
}

QString HTMLEncodeChar(QChar c, const QSet<QChar>& set) {
    if (!set.contains(c) && c.unicode() < 256)
        return QString(c);
    // Four digits is the least width: ";" gives "&#0059", code 261 gives "&#0261", and a code
    // above 9999 keeps its five digits.
    return QStringLiteral("&#") +
           QStringLiteral("%1").arg(int(c.unicode()), 4, 10, QLatin1Char('0'));
}

QString HTMLEncodeText(const QString& text, const QSet<QChar>& set) {
    QString r;
    r.reserve(text.size());
    for (QChar c : text)
        r += HTMLEncodeChar(c, set);
    return r;
}

QSet<QChar> MapTextSpecialChars() {
    return {QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char(';'), QLatin1Char('|')};
}

QString ObjectNumberTextNoSubgroup(const QString& receiver, const QString& line, qint64 objectId,
                                   const QString& separator) {
    // Receiver "1", line "2_", object 255 and separator "-" give "1-2?-FF"; a subgroup of 10 then
    // adds "-A".
    return UnderscoresToQuestionMarks(receiver) + separator + UnderscoresToQuestionMarks(line) +
           separator + QString::number(objectId, 16).toUpper();
}

QString ObjectNumberText(const QString& receiver, const QString& line, qint64 objectId,
                         qint64 subgroup, const QString& separator) {
    return ObjectNumberTextNoSubgroup(receiver, line, objectId, separator) + separator +
           QString::number(subgroup, 16).toUpper();
}

TCharsetInfo CharsetForCodePage(int codePage) {
    switch (codePage) {
    case 874:
        return {222, QStringLiteral("THAI_CHARSET")};
    case 932:
        return {128, QStringLiteral("SHIFTJIS_CHARSET")};
    case 936:
        return {134, QStringLiteral("GB2312_CHARSET")};
    case 949:
        return {129, QStringLiteral("HANGEUL_CHARSET")};
    case 950:
        return {136, QStringLiteral("CHINESEBIG5_CHARSET")};
    case 1250:
        return {238, QStringLiteral("EASTEUROPE_CHARSET")};
    case 1251:
        return {204, QStringLiteral("RUSSIAN_CHARSET")};
    case 1252:
        return {0, QStringLiteral("ANSI_CHARSET")};
    case 1253:
        return {161, QStringLiteral("GREEK_CHARSET")};
    case 1254:
        return {162, QStringLiteral("TURKISH_CHARSET")};
    case 1255:
        return {177, QStringLiteral("HEBREW_CHARSET")};
    case 1256:
        return {178, QStringLiteral("ARABIC_CHARSET")};
    case 1257:
        return {186, QStringLiteral("BALTIC_CHARSET")};
    default:
        return {1, QStringLiteral("DEFAULT_CHARSET")};
    }
}

bool IsRGBA8PNG(const QByteArray& png) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // Signature, then the IHDR chunk: length, type, width, height, bit depth, colour type.
    if (png.size() < 26 || !png.startsWith(signature) || png.mid(12, 4) != "IHDR")
        return false;
    return quint8(png.at(24)) == 8 && quint8(png.at(25)) == 6;
}

QList<int> FitColumnWidths(const QList<int>& widths, int available) {
    QList<int> result = widths;
    if (widths.isEmpty())
        return result;
    qint64 sum = 0;
    for (int w : widths)
        sum += w;
    if (sum < available) {
        // Whole pixels only: widths 50 and 100 in 201 grow by 25 each to 75 and 125, and the odd
        // pixel stays unused.
        const int grow = int((available - sum) / widths.size());
        for (int& w : result)
            w += grow;
    } else if (sum > available && sum > 0) {
        // Adding sum - 1 rounds up, so the total may pass the available width by a few pixels: 10
        // and 20 in 20 become 7 and 14. The 64-bit product keeps large widths from overflowing.
        for (int& w : result)
            w = int((qint64(w) * available + sum - 1) / sum);
    }
    return result;
}

// Handlers and slots can run during the wait, so callers must expect their own state to change
// before it returns. Zero or a negative time returns at once.
void WaitWithMessages(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // The short sleep keeps the loop from using a full processor core while no events arrive.
        QThread::msleep(1);
    }
}

void WaitWhileReconnecting() {}
