// Reading RTF: one pass over the bytes with a stack of group states. Every step moves forward,
// numbers are clamped and the stack is bounded, so damaged input ends in time with the text
// read so far.
#include "CodePage.h"
#include "Rtf.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <cctype>

namespace {

// Destinations whose contents are not the document's text.
const QSet<QByteArray> SkippedDestinations = {"info",
                                              "pict",
                                              "object",
                                              "header",
                                              "footer",
                                              "headerl",
                                              "headerr",
                                              "headerf",
                                              "footerl",
                                              "footerr",
                                              "footerf",
                                              "listtable",
                                              "rsidtbl",
                                              "generator",
                                              "themedata",
                                              "latentstyles",
                                              "datastore",
                                              "xmlnstbl",
                                              "filetbl",
                                              "revtbl",
                                              "pgdsctbl",
                                              "stylesheet",
                                              "footnote",
                                              "listoverridetable",
                                              "colorschememapping",
                                              "fldinst",
                                              "nonshppict",
                                              "userprops",
                                              "template",
                                              "buptim",
                                              "comment",
                                              "creatim",
                                              "revtim",
                                              "printim",
                                              "title",
                                              "subject",
                                              "author",
                                              "operator",
                                              "keywords",
                                              "doccomm",
                                              "private"};

const QSet<QByteArray> UnderlineOn = {
    "ul",      "uld",       "uldash",     "uldashd",   "uldashdd",  "uldb",
    "ulhwave", "ulldash",   "ulth",       "ulthd",     "ulthdash",  "ulw",
    "ulwave",  "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave"};

// Decides what Byte() does with the characters of a group. Nested groups inherit it, so whatever
// lies inside a skipped group is skipped too.
enum class TDest { Text, Skip, FontTable, ColorTable };

// What "{" saves and "}" restores. Properties of the whole document, such as its code page and
// default font, are kept in TReader instead, because they must outlast the group that sets them.
struct TState {
    TDest Dest = TDest::Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Font = -1; // -1: the default font
    int HalfPoints = 0;
    int Color = 0; // index in the colour table
    int UnicodeSkip = 1;
};

// One entry of the font table. Name keeps the raw bytes and is decoded only when FontName() is
// asked for it.
struct TFont {
    QByteArray Name;
    // Set at the first ";" or at the closing brace; bytes after that no longer reach the name.
    bool NameDone = false;
    // 0 means none given, and the text then uses the document's code page.
    int CodePage = 0;
};

// Given tells an empty entry (";" alone, the automatic colour) from real black
// ("\red0\green0\blue0;"), as both have zero components.
struct TColor {
    int Red = 0, Green = 0, Blue = 0;
    bool Given = false;
};

// Text bytes wait in Bytes and are decoded together, taking their format only when flushed.
// Whatever changes the format, group or paragraph must therefore call Flush() first, or earlier
// text gets the later format.
class TReader {
public:
    // One state and one paragraph exist from the start, so State() and Paragraphs.back() are valid
    // on any input. Only a reference to the bytes is kept; they must outlive the reader.
    explicit TReader(const QByteArray& data) : Data(data) {
        States.push_back(TState());
        Doc.Paragraphs.push_back(TRtfParagraph());
    }

    TRtfDocument Read() {
        while (At < Data.size()) {
            const char c = Data.at(At++);
            if (c == '{') {
                Flush();
                PendingSkip = 0;
                StarGroup = false;
                // The base state counts as one, so with a limit of 64 the 64th nested "{" is the
                // first that goes to Overflow and gets no state of its own.
                if (States.size() < RtfMaxDepth)
                    States.push_back(States.back());
                else
                    ++Overflow;
            } else if (c == '}') {
                // Must come before CloseGroup(): in "{\b x}y" the "x" is still waiting here and
                // would lose its bold once the state is popped.
                Flush();
                PendingSkip = 0;
                StarGroup = false;
                CloseGroup();
            } else if (c == '\\') {
                Control();
            } else if (c != '\r' && c != '\n') {
                // Raw line breaks only lay out the file and do not get here; an escaped one is
                // handled in Symbol().
                Byte(c);
            }
        }
        // Damaged input may end without a closing brace, with text still waiting.
        Flush();
        Finish();
        return Doc;
    }

private:
    TState& State() { return States.back(); }

    void CloseGroup() {
        // The innermost groups close first, so the braces counted in Overflow are used up before a
        // real state is popped.
        if (Overflow > 0) {
            --Overflow;
            return;
        }
        // A font entry without its ";" ends with its group.
        if (State().Dest == TDest::FontTable)
            EndFontName();
        // The base state stays, so surplus "}" cannot empty the stack.
        if (States.size() > 1)
            States.pop_back();
    }

    // ---- characters

    void Byte(char c) {
        // Each byte uses up one fallback character. "\'hh" arrives here as a single byte and so
        // counts as one, not four.
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        switch (State().Dest) {
        case TDest::Skip:
            return;
        case TDest::FontTable:
            if (c == ';')
                EndFontName();
            else if (!CurrentFont().NameDone)
                CurrentFont().Name += c;
            return;
        case TDest::ColorTable:
            // A ";" closes the entry, even an empty one, which keeps the indexes right:
            // ";\red255\green0\blue0;" gives an empty entry 0 and red as entry 1.
            if (c == ';') {
                Colors.push_back(Color);
                Color = TColor();
            }
            return;
        case TDest::Text:
            // A change of font can change the code page, and bytes of two code pages cannot be
            // decoded in one go.
            if (!Bytes.isEmpty() && BytesCodePage != CodePage())
                Flush();
            BytesCodePage = CodePage();
            Bytes += c;
        }
    }

    // Decodes the waiting bytes as one piece, so that a character made of several bytes is not cut
    // apart.
    void Flush() {
        if (Bytes.isEmpty())
            return;
        const QByteArray bytes = Bytes;
        Bytes.clear();
        Append(DecodeCodePage(bytes, BytesCodePage));
    }

    // Text of the current state, after the bytes waiting before it.
    void Text(const QString& text) {
        Flush();
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        if (State().Dest == TDest::Text)
            Append(text);
    }

    void Append(QString text) {
        // Control characters and object stand-ins have nothing to show.
        text.removeIf([](QChar c) {
            return (c.unicode() < 0x20 && c != u'\t') || c == QChar::ObjectReplacementCharacter;
        });
        if (text.isEmpty())
            return;
        const TRtfFormat format = Format();
        QList<TRtfRun>& runs = Doc.Paragraphs.back().Runs;
        // Text in an unchanged format joins the last run, so control words without a lasting
        // effect do not split it.
        if (!runs.isEmpty() && runs.back().Format == format)
            runs.back().Text += text;
        else
            runs.push_back(TRtfRun{text, format});
        // Reached only when something was added; text that consisted of control characters leaves
        // the flag as it was.
        EndedWithPar = false;
    }

    void Paragraph() {
        Flush();
        // A "\par" in a skipped group or a table is no paragraph of the document.
        if (State().Dest != TDest::Text)
            return;
        // The next paragraph is opened at once, before it is known whether any text follows.
        // Finish() takes back the last one if it stayed empty.
        Doc.Paragraphs.push_back(TRtfParagraph());
        EndedWithPar = true;
    }

    // Removes at most one empty paragraph: "a\par" gives one paragraph, while "a\par\par" gives
    // "a" and an empty one.
    void Finish() {
        // A rich edit ends its last paragraph with "\par" as well.
        if (EndedWithPar && Doc.Paragraphs.size() > 1 && Doc.Paragraphs.back().Runs.isEmpty())
            Doc.Paragraphs.pop_back();
        // Looked up at the end because "\deff" stands in the header before the font table that
        // names the font.
        Doc.DefaultFont = FontName(DefaultFont);
    }

    // Builds the format from the current group state and the tables read so far, so fonts and
    // colours must be defined before the text that uses them.
    TRtfFormat Format() const {
        const TState& s = States.back();
        TRtfFormat f;
        f.Bold = s.Bold;
        f.Italic = s.Italic;
        f.Underline = s.Underline;
        // The default font is given by name, so a run without "\f" equals one that names the same
        // family.
        f.Font = FontName(s.Font < 0 ? DefaultFont : s.Font);
        f.HalfPoints = s.HalfPoints;
        // Entry 0 is normally left empty for the automatic colour, but need not be.
        if (s.Color < Colors.size() && Colors.at(s.Color).Given) {
            const TColor& c = Colors.at(s.Color);
            // Components are cut to a byte each: 255, 128, 0 becomes 0xFF8000. An index past the
            // table or an empty entry leaves the colour unset.
            f.Color =
                quint32(c.Red & 0xFF) << 16 | quint32(c.Green & 0xFF) << 8 | quint32(c.Blue & 0xFF);
        }
        return f;
    }

    // ---- fonts

    TFont& CurrentFont() { return Fonts[FontEntry]; }

    void EndFontName() {
        TFont& font = CurrentFont();
        font.NameDone = true;
    }

    // A number missing from the table gives an empty name. The name is decoded in the document's
    // code page, not in that of the font.
    QString FontName(int index) const {
        const auto it = Fonts.constFind(index);
        if (it == Fonts.constEnd())
            return QString();
        return DecodeCodePage(it->Name, DocumentCodePage).trimmed();
    }

    // The font's own code page goes before the document's; a font without one, or one not in the
    // table, falls back to the document's.
    int CodePage() const {
        const TState& s = States.back();
        const auto it = Fonts.constFind(s.Font < 0 ? DefaultFont : s.Font);
        return it != Fonts.constEnd() && it->CodePage > 0 ? it->CodePage : DocumentCodePage;
    }

    // ---- control words and symbols

    void Control() {
        // A backslash as the very last byte has nothing to escape and is dropped.
        if (At >= Data.size())
            return;
        const char c = Data.at(At);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++At;
            Symbol(c);
            return;
        }
        QByteArray word;
        while (At < Data.size() && std::isalpha(static_cast<unsigned char>(Data.at(At)))) {
            // Longer words are read to their end but only 32 letters are kept, which is more than
            // any word known here has.
            if (word.size() < 32)
                word += Data.at(At);
            ++At;
        }
        bool negative = false;
        if (At < Data.size() && Data.at(At) == '-') {
            negative = true;
            ++At;
        }
        bool hasNumber = false;
        qint64 number = 0;
        while (At < Data.size() && std::isdigit(static_cast<unsigned char>(Data.at(At)))) {
            hasNumber = true;
            // Further digits are consumed but no longer counted. The value stays below
            // 100,000,000,000, so it cannot overflow 64 bits.
            if (number < 10'000'000'000LL)
                number = number * 10 + (Data.at(At) - '0');
            ++At;
        }
        if (At < Data.size() && Data.at(At) == ' ')
            ++At; // the delimiter belongs to the word
        // Brings the value into the range of int before the casts below: "\fs99999999999" arrives
        // as 2147483647 and is limited again where it is used.
        number = qBound<qint64>(-2147483647LL, negative ? -number : number, 2147483647LL);
        if (word == "bin") {
            // Binary data: the given number of bytes, whatever they are.
            Flush();
            // Braces and backslashes in the data must not be parsed. The limits keep At within the
            // data when the count is negative or too large.
            At += qBound<qint64>(0, number, Data.size() - At);
            return;
        }
        // Handled before the fallback check below, because Unicode() flushes and counts for
        // itself.
        if (word == "u") {
            Unicode(hasNumber, int(number));
            return;
        }
        // A control word inside the fallback counts as one character and has no effect.
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        // The waiting bytes belong to the format before this word.
        Flush();
        Word(word, int(number), hasNumber);
    }

    void Unicode(bool hasNumber, int number) {
        Flush();
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        // Numbers come signed or unsigned: -3913 becomes 61623 by adding 65536. Zero and numbers
        // out of range add no character, but their fallback is still skipped below.
        if (hasNumber && number >= -32768 && number <= 65535 && number != 0) {
            const char16_t c = char16_t(number < 0 ? number + 65536 : number);
            if (State().Dest == TDest::Text)
                Append(QString(QChar(c)));
            else if (State().Dest == TDest::FontTable && !CurrentFont().NameDone)
                CurrentFont().Name += QString(QChar(c)).toUtf8(); // rare; kept readable
        }
        PendingSkip = State().UnicodeSkip;
    }

    void Symbol(char c) {
        if (c == '\'') {
            // Two hexadecimal digits; a cut escape is dropped with the digits it has.
            int value = 0;
            int digits = 0;
            while (digits < 2 && At < Data.size() &&
                   std::isxdigit(static_cast<unsigned char>(Data.at(At)))) {
                // "\'e0" gives 14 * 16 + 0 = 224.
                value = value * 16 + QByteArray(1, Data.at(At)).toInt(nullptr, 16);
                ++At;
                ++digits;
            }
            // Going through Byte() lets the escape count as fallback, build a font name or wait
            // with its neighbours for decoding.
            if (digits == 2)
                Byte(char(value));
            return;
        }
        if (PendingSkip > 0 && c != '*') {
            --PendingSkip;
            return;
        }
        switch (c) {
        case '*':
            Flush();
            // Only noted here; the next control word decides in Word() what becomes of the group.
            StarGroup = true;
            break;
        case '~':
            Text(QString(QChar(0x00A0)));
            break;
        case '_':
            Text(QStringLiteral("-"));
            break;
        // An optional hyphen shows nothing unless the line breaks there.
        case '-':
            break;
        // An escaped line break means "\par". With "\r\n" the "\n" is then a raw one that Read()
        // passes over, so only one paragraph starts.
        case '\r':
        case '\n':
            Paragraph();
            break;
        // Sent as a byte, not through Text(), so it stays in the same piece as the bytes around
        // it.
        case '\\':
        case '{':
        case '}':
            Byte(c);
            break;
        default:
            break;
        }
    }

    // Destinations are settled first, and only the words left over go to the handler of the
    // current one. A font or colour table is recognised even inside a skipped group.
    void Word(const QByteArray& w, int n, bool hasNumber) {
        TState& s = State();
        const bool star = StarGroup;
        // "\*" holds for one word only; left set, it would make a later, ordinary word skip its
        // group.
        StarGroup = false;
        if (w == "fonttbl") {
            s.Dest = TDest::FontTable;
        } else if (w == "colortbl") {
            s.Dest = TDest::ColorTable;
            Color = TColor();
        } else if (s.Dest != TDest::ColorTable && (SkippedDestinations.contains(w) || star)) {
            // "\*" marks a destination a reader that does not know it skips whole.
            s.Dest = TDest::Skip;
        } else if (s.Dest == TDest::Skip) {
            // Otherwise a "\par" or "\deff" in a skipped group would still change the document.
            return;
        } else if (s.Dest == TDest::FontTable) {
            FontTableWord(w, n, hasNumber);
        } else if (s.Dest == TDest::ColorTable) {
            if (w == "red")
                Color.Red = n, Color.Given = true;
            else if (w == "green")
                Color.Green = n, Color.Given = true;
            else if (w == "blue")
                Color.Blue = n, Color.Given = true;
        } else {
            TextWord(w, n, hasNumber);
        }
    }

    void FontTableWord(const QByteArray& w, int n, bool hasNumber) {
        if (w == "f" && hasNumber) {
            // The name bytes, "\fcharset" and "\cpg" that follow all go to this entry.
            FontEntry = n;
            Fonts[n]; // the entry exists even when its name is missing
        } else if (w == "fcharset" && hasNumber) {
            CurrentFont().CodePage = CodePageOfCharset(n);
        } else if (w == "cpg" && hasNumber) {
            // Replaces what an earlier "\fcharset" of the same entry gave.
            CurrentFont().CodePage = n;
        }
    }

    void TextWord(const QByteArray& w, int n, bool hasNumber) {
        TState& s = State();
        // "\b" and "\b1" switch on, "\b0" switches off.
        const bool on = !hasNumber || n != 0;
        // Sections, pages and table rows end a line as well. With the tab after each cell, a table
        // row reads as one line of tabbed text.
        if (w == "par" || w == "sect" || w == "page" || w == "row") {
            Paragraph();
        } else if (w == "line") {
            // Stays inside the paragraph as U+2028, which Append() lets through and PlainText()
            // turns into "\n".
            Text(QString(QChar(QChar::LineSeparator)));
        } else if (w == "tab" || w == "cell") {
            Text(QStringLiteral("\t"));
        } else if (w == "b") {
            s.Bold = on;
        } else if (w == "i") {
            s.Italic = on;
        } else if (UnderlineOn.contains(w)) {
            s.Underline = on;
        } else if (w == "ulnone") {
            s.Underline = false;
        } else if (w == "plain") {
            s.Bold = s.Italic = s.Underline = false;
            s.Font = -1;
            s.HalfPoints = 0;
            s.Color = 0;
        } else if (w == "f" && hasNumber) {
            // Negative numbers become 0, since -1 is kept for the default font.
            s.Font = qMax(0, n);
        } else if (w == "fs" && hasNumber) {
            // At most 3276 half points, that is 1638 points.
            s.HalfPoints = qBound(0, n, 3276);
        } else if (w == "cf" && hasNumber) {
            s.Color = qMax(0, n);
        } else if (w == "uc" && hasNumber) {
            s.UnicodeSkip = qBound(0, n, 16);
        } else if (w == "ansicpg" && hasNumber) {
            // Applies to bytes read from here on; those before it were flushed in Control().
            DocumentCodePage = n;
        } else if (w == "deff" && hasNumber) {
            DefaultFont = qMax(0, n);
        } else if (w == "emdash") {
            Text(QString(QChar(0x2014)));
        } else if (w == "endash") {
            Text(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            Text(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            Text(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            Text(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            Text(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
            Text(QString(QChar(0x201D)));
        }
    }

    const QByteArray& Data;
    qsizetype At = 0;
    QVector<TState> States;
    int Overflow = 0; // groups opened beyond the depth kept
    bool StarGroup = false;
    int PendingSkip = 0; // characters standing in for the last "\u" character
    QByteArray Bytes;    // text bytes waiting for their code page
    int BytesCodePage = 1252;
    int DocumentCodePage = 1252;
    int DefaultFont = 0;
    QHash<int, TFont> Fonts;
    // Key in Fonts of the entry being read.
    int FontEntry = 0;
    QList<TColor> Colors;
    // The colour entry being read; it joins Colors at its ";".
    TColor Color;
    // True while no text has followed the last paragraph end.
    bool EndedWithPar = false;
    TRtfDocument Doc;
};

} // namespace

// White space may come first, and the version number after "\rtf" is not looked at.
bool IsRtf(const QByteArray& data) {
    return data.trimmed().startsWith("{\\rtf");
}

TRtfDocument ReadRtf(const QByteArray& data) {
    if (IsRtf(data))
        return TReader(data).Read();
    TRtfDocument doc;
    QString text = QString::fromUtf8(data);
    // Without this each line of a Windows text would keep a "\r" at its end.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(u'\n')) {
        TRtfParagraph paragraph;
        // An empty line stays as a paragraph without runs, so the line count is kept; empty input
        // gives one such paragraph.
        if (!line.isEmpty())
            paragraph.Runs.push_back(TRtfRun{line, TRtfFormat()});
        doc.Paragraphs.push_back(paragraph);
    }
    return doc;
}

QString TRtfParagraph::Text() const {
    QString text;
    for (const TRtfRun& run : Runs)
        text += run.Text;
    return text;
}

// Breaks stand between paragraphs, not after the last: "a" and "b" give "a\nb". Breaks inside a
// paragraph can no longer be told from those between two.
QString TRtfDocument::PlainText() const {
    QStringList lines;
    for (const TRtfParagraph& paragraph : Paragraphs)
        lines << paragraph.Text();
    return lines.join(u'\n').replace(QChar(QChar::LineSeparator), u'\n');
}
