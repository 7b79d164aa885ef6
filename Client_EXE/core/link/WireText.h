#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <functional>
#include <memory>

// Text of the server link: one command per line, single-byte text in the workstation's code
// page, fields introduced by "_".

// Converts between program text and the single-byte code page of the wire. The default is the
// Lithuanian workstation's Windows-1257; an unknown code page name falls back to Latin-1 so
// the link still works (letters outside it become "?").
class TWireCodec {
public:
    explicit TWireCodec(const QString& codePage = DefaultCodePage());
    static QString DefaultCodePage() { return QStringLiteral("windows-1257"); }

    QString CodePage() const { return FCodePage; }
    bool IsValid() const { return FValid; }
    QByteArray Encode(const QString& text) const;
    QString Decode(const QByteArray& bytes) const;

private:
    QString FCodePage;
    bool FValid = false;
};

// Cuts a byte stream into lines at LF; one CR right before the LF is dropped; empty lines are
// skipped. A line longer than the limit is thrown away up to its LF (never handed out in
// pieces) and reported once to the feed's onOverlong with the number of bytes dropped.
class TLineSplitter {
public:
    static constexpr int DefaultMaxLineLength = 64 * 1024;
    explicit TLineSplitter(int maxLineLength = DefaultMaxLineLength);

    using TLineReceiver = std::function<void(const QByteArray&)>;
    using TOverlongReceiver = std::function<void(qint64 droppedBytes)>;

    // Feeds received bytes; every complete non-empty line goes to onLine in order, every
    // overlong line that ends in them to onOverlong.
    void Feed(const char* data, qsizetype size, const TLineReceiver& onLine,
              const TOverlongReceiver& onOverlong = {});
    void Feed(const QByteArray& bytes, const TLineReceiver& onLine,
              const TOverlongReceiver& onOverlong = {}) {
        Feed(bytes.constData(), bytes.size(), onLine, onOverlong);
    }
    void Reset();

    int MaxLineLength() const { return FMaxLineLength; }

private:
    void Finish(const TLineReceiver& onLine, const TOverlongReceiver& onOverlong);
    int FMaxLineLength;
    QByteArray FPending;
    bool FDiscarding = false;
    qint64 FDiscarded = 0;
};

// The receivers' field parser: delimiter "_", quote character the double quote (doubled inside
// a quoted field), and a blank or control character also ends an unquoted field. An empty text
// has no fields; a trailing "_" adds an empty field.
QStringList SplitCommandFields(const QString& text);
// Field i of a list, empty when missing.
QString FieldAt(const QStringList& fields, int i);

// Field makers. Each result can be placed after a "_" without shifting the fields that follow
// or breaking the line.
namespace WireField {
// CR, LF and every other control character removed.
QString StripControls(const QString& text);
// Double quotes become single quotes, control characters removed, the result quoted.
QString QuotedSingle(const QString& text);
// Double quotes doubled, control characters removed, the result quoted.
QString QuotedDoubled(const QString& text);
// "_" becomes a blank, double quotes doubled, control characters removed, the result quoted.
QString QuotedNote(const QString& text);
// A field the receiver reads unquoted (ids, names, phone numbers): control characters are
// removed, and when what remains could end the field early ("_", a blank or a double quote)
// it is quoted with doubled quotes, so an ordinary value goes out exactly as typed.
QString Plain(const QString& text);
} // namespace WireField
