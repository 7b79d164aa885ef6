#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

// Small text, date and number routines shared by many windows. They keep no state.

// Names of the reaction types, in the order of their numbers 0 to 3.
extern const QStringList ReactionTypeNames;

// A wildcard digit is typed and shown as "?" and stored as "_".
QString QuestionMarksToUnderscores(const QString& text);
QString UnderscoresToQuestionMarks(const QString& text);

// Search text typed by the operator into a LIKE pattern; bind it as a parameter.
QString MakeLikePattern(const QString& text);

// Parses "yyyy.MM.dd[ hh:nn[:ss]]"; an invalid QDateTime when the text is not such a date.
QDateTime StrToDateTimeYMD(const QString& text);
// "yyyy-MM-dd hh:nn:ss"; a midnight value loses its time part unless addMidnight is set.
QString DateTimeToSQLText(const QDateTime& value, bool addMidnight);
// Year-first date and time text as the Lithuanian locale writes it, for SQL texts.
QString DateTimeToStrLT(const QDateTime& value);
// Makes a number text use the given decimal separator (the workstation's by default).
QString FixDecimalSeparator(const QString& text, QChar separator);
QString FixDecimalSeparator(const QString& text);

// Cuts a longer text to its first width characters, pads a shorter one with fill.
QString PadText(QChar fill, const QString& text, int width, bool left);

int SignOfDouble(double value);
// Whole seconds from a to b, positive when b is later.
qint64 SignedSecondsBetween(const QDateTime& a, const QDateTime& b);
QDateTime AddSeconds(qint64 seconds, const QDateTime& value);

// MIME Base64 of the text's UTF-8 bytes, with "=" padding.
QString EncodeBase64(const QString& text);
// The decoded text; empty with ok false when the text is not valid Base64.
QString DecodeBase64(const QString& text, bool* ok = nullptr);

// Index of the first element of items[0..lastIndex] equal to text, each element translated
// first when translate is set; -1 when absent.
int IndexOfText(const QStringList& items, int lastIndex, const QString& text, bool translate);
bool TextInArray(const QStringList& items, int lastIndex, const QString& text, bool translate);

// Reduces a rich text to its plain words; any other text is returned unchanged.
QString RTFToPlainText(const QString& text);

// Characters of the set, and every character from code 256 up, become "&#" and the decimal
// code padded to four digits (no closing ";": the map page reads them this way).
QString HTMLEncodeChar(QChar c, const QSet<QChar>& set);
QString HTMLEncodeText(const QString& text, const QSet<QChar>& set);
// The set used for texts handed to the map page.
QSet<QChar> MapTextSpecialChars();

// Object number as shown: receiver, line, object id and subgroup in upper-case hexadecimal,
// joined by separator; a stored wildcard "_" is shown as "?".
QString ObjectNumberText(const QString& receiver, const QString& line, qint64 objectId,
                         qint64 subgroup, const QString& separator);
// The number without the subgroup, as the object card compares it.
QString ObjectNumberTextNoSubgroup(const QString& receiver, const QString& line, qint64 objectId,
                                   const QString& separator);

// Font character set of an ANSI code page, as the Windows GDI numbers and names them.
struct TCharsetInfo {
    int Value;
    QString Name;
};
TCharsetInfo CharsetForCodePage(int codePage);

// Whether the PNG bytes are an 8-bit RGBA picture.
bool IsRGBA8PNG(const QByteArray& png);

// Widths that make the visible columns fill the available width: each column grows by an
// equal share, or all shrink in proportion (rounded up).
QList<int> FitColumnWidths(const QList<int>& widths, int available);

// Waits the given time while window messages are handled.
void WaitWithMessages(int milliseconds);
// Kept for callers that wait out a reconnection; nothing sets the flag, so it returns at once.
void WaitWhileReconnecting();
