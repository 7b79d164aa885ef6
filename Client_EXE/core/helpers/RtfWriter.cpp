// Writing RTF the way a Windows rich edit writes it: one font and colour table, the changes of
// format as control words between the runs, "\par" after every paragraph.
#include "CodePage.h"
#include "Rtf.h"

namespace {

// 10 points, used when the document gives no size.
constexpr int DefaultHalfPoints = 20;

QByteArray Number(qint64 n) {
    return QByteArray::number(n);
}

// The constructor collects the fonts and colours first, because both tables stand before the text.
// While writing, the Now fields hold what the reader of the output has in force, so only
// differences are written.
class TWriter {
public:
    explicit TWriter(const TRtfDocument& doc) : Doc(doc) {
        // The default font must be entry 0: "\deff0" and runs without a font both rely on it.
        Fonts << (doc.DefaultFont.isEmpty() ? QStringLiteral("Tahoma") : doc.DefaultFont);
        DefaultSize = doc.DefaultHalfPoints > 0 ? doc.DefaultHalfPoints : DefaultHalfPoints;
        for (const TRtfParagraph& paragraph : doc.Paragraphs)
            for (const TRtfRun& run : paragraph.Runs) {
                // Switch() looks fonts and colours up by position, so each one used must be
                // collected here, once.
                if (!run.Format.Font.isEmpty() && !Fonts.contains(run.Format.Font))
                    Fonts << run.Format.Font;
                if (run.Format.Color && !Colors.contains(*run.Format.Color))
                    Colors << *run.Format.Color;
            }
    }

    QByteArray Write() {
        // The code page named here must be the one Text() encodes in.
        Out = "{\\rtf1\\ansi\\ansicpg1257\\deff0\\deflang1063{\\fonttbl";
        for (int i = 0; i < Fonts.size(); ++i) {
            Out += "{\\f" + Number(i) + "\\fnil\\fcharset186 ";
            Text(Fonts.at(i), false);
            Out += ";}";
        }
        Out += "}\r\n";
        if (!Colors.isEmpty()) {
            // The leading ";" leaves entry 0 empty for the automatic colour, so the first
            // collected colour is number 1.
            Out += "{\\colortbl ;";
            for (const quint32 c : Colors)
                Out += "\\red" + Number(c >> 16 & 0xFF) + "\\green" + Number(c >> 8 & 0xFF) +
                       "\\blue" + Number(c & 0xFF) + ';';
            Out += "}\r\n";
        }
        Out += "\\viewkind4\\uc1\\pard\\f0\\fs" + Number(DefaultSize);
        // Must match the size just written, or the first run would repeat or miss its "\fs".
        NowSize = DefaultSize;
        Delimit = true;
        for (const TRtfParagraph& paragraph : Doc.Paragraphs) {
            for (const TRtfRun& run : paragraph.Runs) {
                Switch(run.Format);
                Text(run.Text, true);
            }
            Out += "\\par\r\n";
            // The line break already ends "\par", so no space is needed before the next text.
            Delimit = false;
        }
        Out += "}\r\n";
        return Out;
    }

private:
    // The space after a word is left open, as another word may follow: "\b\i text" needs only one.
    void Word(const QByteArray& word) {
        Out += '\\' + word;
        Delimit = true;
    }

    void Switch(const TRtfFormat& f) {
        if (f.Bold != Now.Bold)
            Word(f.Bold ? "b" : "b0");
        if (f.Italic != Now.Italic)
            Word(f.Italic ? "i" : "i0");
        if (f.Underline != Now.Underline)
            Word(f.Underline ? "ul" : "ulnone");
        const int font = f.Font.isEmpty() ? 0 : int(Fonts.indexOf(f.Font));
        if (font != NowFont)
            Word("f" + Number(font));
        const int size = f.HalfPoints > 0 ? f.HalfPoints : DefaultSize;
        if (size != NowSize)
            Word("fs" + Number(size));
        // Moved up by one for the empty entry 0: the second collected colour is "\cf2".
        const int color = f.Color ? int(Colors.indexOf(*f.Color)) + 1 : 0;
        if (color != NowColor)
            Word("cf" + Number(color));
        Now = f;
        NowFont = font;
        NowSize = size;
        NowColor = color;
    }

    // Characters of Windows-1257 as themselves or "\'hh", the rest as "\u" with a "?" for
    // readers that do not know it.
    void Text(const QString& text, bool controls) {
        for (const QChar qc : text) {
            const char16_t c = qc.unicode();
            if (controls && c == QChar::LineSeparator) {
                Word("line");
                continue;
            }
            if (controls && c == u'\t') {
                Word("tab");
                continue;
            }
            // Dropped before the delimiter is written, so that they leave no stray space behind.
            if (c < 0x20 || c == QChar::ObjectReplacementCharacter ||
                c == QChar::ParagraphSeparator)
                continue;
            // Without the space, "\b" before "old" would be read as the word "\bold". A space of
            // the text itself follows as a second one.
            if (Delimit) {
                Out += ' ';
                Delimit = false;
            }
            if (c == u'\\' || c == u'{' || c == u'}') {
                Out += '\\';
                Out += char(c);
            } else if (c < 0x80) {
                Out += char(c);
            } else if (const int b = Cp1257Byte(c); b >= 0) {
                Out += "\\'" + QByteArray::number(b, 16);
            } else {
                // Signed 16 bits, as the readers expect.
                Out += "\\u" + Number(qint16(c)) + '?';
            }
        }
    }

    const TRtfDocument& Doc;
    // The position is the "\f" number.
    QStringList Fonts;
    QList<quint32> Colors;
    int DefaultSize = DefaultHalfPoints;
    TRtfFormat Now;
    int NowFont = 0;
    int NowSize = 0;
    int NowColor = 0;
    // A control word was written last and needs a space before any text.
    bool Delimit = false;
    QByteArray Out;
};

} // namespace

QByteArray WriteRtf(const TRtfDocument& document) {
    return TWriter(document).Write();
}
