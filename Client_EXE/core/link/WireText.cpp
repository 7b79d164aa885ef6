/*
 * Splits the bytes of the link into lines and lines into fields, and quotes values for outgoing
 * fields. Feed gathers bytes in FPending and goes through Finish at each LF; a line without its LF
 * stays pending until a later call, so one splitter must see one stream in order. The codec and
 * the field functions keep no state from one call to the next, so each needs a whole text at once.
 */
#include "WireText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

TWireCodec::TWireCodec(const QString& codePage) : FCodePage(codePage) {
    FValid = QStringEncoder(codePage.toLatin1().constData()).isValid() &&
             QStringDecoder(codePage.toLatin1().constData()).isValid();
}

QByteArray TWireCodec::Encode(const QString& text) const {
    if (!FValid)
        return text.toLatin1();
    QStringEncoder encoder(FCodePage.toLatin1().constData(), QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QString TWireCodec::Decode(const QByteArray& bytes) const {
    if (!FValid)
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(FCodePage.toLatin1().constData(), QStringConverter::Flag::Default);
    return decoder.decode(bytes);
}

// A limit of zero or less becomes 1.
TLineSplitter::TLineSplitter(int maxLineLength) : FMaxLineLength(qMax(1, maxLineLength)) {}

void TLineSplitter::Reset() {
    FPending.clear();
    FDiscarding = false;
    FDiscarded = 0;
}

void TLineSplitter::Finish(const TLineReceiver& onLine, const TOverlongReceiver& onOverlong) {
    QByteArray line;
    // Taking the bytes out first leaves FPending empty for the next line before a receiver runs.
    line.swap(FPending);
    if (line.endsWith('\r'))
        line.chop(1);
    // A line of limit + 1 bytes gets this far in case its last byte is a CR. With a limit of 4,
    // "abcd" plus CR passes as "abcd", while "abcde" is dropped here and reported as 5.
    if (FDiscarding || line.size() > FMaxLineLength) {
        const qint64 dropped = FDiscarding ? FDiscarded : line.size();
        FDiscarding = false;
        FDiscarded = 0;
        if (onOverlong)
            onOverlong(dropped);
        return;
    }
    if (!line.isEmpty())
        onLine(line);
}

void TLineSplitter::Feed(const char* data, qsizetype size, const TLineReceiver& onLine,
                         const TOverlongReceiver& onOverlong) {
    qsizetype pos = 0;
    while (pos < size) {
        const char* lf = static_cast<const char*>(memchr(data + pos, '\n', size - pos));
        const qsizetype end = lf ? lf - data : size;
        const qsizetype chunk = end - pos;
        if (FDiscarding) {
            FDiscarded += chunk;
        } else if (FPending.size() + chunk > qsizetype(FMaxLineLength) + 1) {
            // Past the limit (one byte is left for a CR): keep nothing more of this line.
            FDiscarded = FPending.size() + chunk;
            FPending.clear();
            FDiscarding = true;
        } else {
            FPending.append(data + pos, chunk);
        }
        if (!lf)
            break;
        Finish(onLine, onOverlong);
        pos = end + 1;
    }
}

namespace {
bool EndsUnquoted(QChar c) {
    return c.unicode() <= ' ';
}
} // namespace

// Each pass of the main loop starts on a character that is neither blank nor control and takes one
// field, then at most one "_". So a__b gives a, an empty field and b, and "x_y"z gives x_y and z,
// since a closing quote ends the field even without a delimiter.
QStringList SplitCommandFields(const QString& text) {
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n && EndsUnquoted(text[p]))
        ++p;
    while (p < n) {
        QString field;
        if (text[p] == u'"') {
            ++p;
            // A missing closing quote makes the field run to the end of the text.
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        field += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && !EndsUnquoted(text[p]) && text[p] != u'_')
                ++p;
            field = text.mid(start, p - start);
        }
        fields << field;
        while (p < n && EndsUnquoted(text[p]))
            ++p;
        if (p < n && text[p] == u'_') {
            // The loop ends after a final "_", so its empty field has to be added here.
            if (p + 1 == n)
                fields << QString();
            ++p;
            while (p < n && EndsUnquoted(text[p]))
                ++p;
        }
    }
    return fields;
}

QString FieldAt(const QStringList& fields, int i) {
    return i >= 0 && i < fields.size() ? fields[i] : QString();
}

namespace WireField {
QString StripControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= ' ' && c.unicode() != 0x7f)
            out += c;
    return out;
}

static QString Quote(QString text) {
    return u'"' + text + u'"';
}

QString QuotedSingle(const QString& text) {
    QString s = StripControls(text);
    s.replace(u'"', u'\'');
    return Quote(s);
}

QString QuotedDoubled(const QString& text) {
    QString s = StripControls(text);
    // The parser turns each pair back into one quote: 5"x goes out as "5""x" and is read as 5"x.
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return Quote(s);
}

QString QuotedNote(const QString& text) {
    QString s = StripControls(text);
    s.replace(u'_', u' ');
    s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return Quote(s);
}

QString Plain(const QString& text) {
    const QString s = StripControls(text);
    // Checked after the controls are gone: a tab inside a value vanishes and does not cause
    // quoting, while A_1 goes out in quotes.
    if (s.contains(u'_') || s.contains(u' ') || s.contains(u'"'))
        return QuotedDoubled(s);
    return s;
}
} // namespace WireField
