// The long notes' RTF: our documents read back and written again byte for byte, the documents
// other programs write read with their formats, and damaged input read as far as it goes.
#include "CodePage.h"
#include "Rtf.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

namespace {

// RTF_DATA is a string literal from the build, joined to "/" at compile time. A document that
// cannot be opened ends the whole run, so that a wrong path is not taken for a reader that returns
// nothing.
QByteArray Golden(const QString& name) {
    QFile file(QStringLiteral(RTF_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no test document %s", qPrintable(name));
    return file.readAll();
}

// Each run as "text|formats", the formats other than the document's font and a 10 pt size;
// "¶" between paragraphs.
QStringList Describe(const TRtfDocument& doc) {
    QStringList runs;
    for (const TRtfParagraph& paragraph : doc.Paragraphs) {
        // The mark goes in front of a paragraph once something is listed, so two marks in a row
        // stand for an empty paragraph between them.
        if (!runs.isEmpty())
            runs << QStringLiteral("¶");
        for (const TRtfRun& run : paragraph.Runs) {
            QStringList f;
            if (run.Format.Bold)
                f << QStringLiteral("b");
            if (run.Format.Italic)
                f << QStringLiteral("i");
            if (run.Format.Underline)
                f << QStringLiteral("u");
            if (run.Format.Font != doc.DefaultFont)
                f << QStringLiteral("f=") + run.Format.Font;
            // Sizes are in half points: 20 is the 10 pt left out here, 0 is left out as well, and
            // 12 pt shows as s=24.
            if (run.Format.HalfPoints != 0 && run.Format.HalfPoints != 20)
                f << QStringLiteral("s=%1").arg(run.Format.HalfPoints);
            // The colour is optional, so black that was set shows as c=000000 while a run without
            // a colour shows nothing. Padding to six digits keeps 0x004DBB as 004dbb.
            if (run.Format.Color)
                f << QStringLiteral("c=%1").arg(*run.Format.Color, 6, 16, QLatin1Char('0'));
            // The bar is written even when no format follows, which makes blanks at the end of a
            // run visible in a failed comparison.
            runs << run.Text + u'|' + f.join(u',');
        }
    }
    return runs;
}

} // namespace

// The three slots with a _data partner run once for each row; the last three loop over their own
// seeds or bytes and stop at the first mismatch.
class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void goldenDocuments_data();
    void goldenDocuments();
    void otherProgramsDocuments_data();
    void otherProgramsDocuments();
    void damagedInput_data();
    void damagedInput();
    void anythingReadIsWrittenReadably();
    void writtenDocumentsReadBack();
    void balticCodePage();
};

void TestRtf::goldenDocuments_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("runs");
    QTest::newRow("lithuanian letters") << "lithuanian-cp1257.rtf"
                                        << QStringList{"Ąžuolas, Šiauliai, Čiurlionio g. 5|", "¶",
                                                       "Raktai pas budėtoją: ąčęėįšųūž ĄČĘĖĮŠŲŪŽ|"};
    // The emoji lies above U+FFFF, so a QString holds it as two UTF-16 units, and both must come
    // back.
    QTest::newRow("unicode escapes")
        << "unicode-escapes.rtf" << QStringList{"Дом № 5 – €100, Łódź, Győr ✓ 😀|"};
    // The two marks in a row are an empty paragraph. U+2028 is a line break inside a paragraph:
    // the text on both sides of it stays in one run.
    QTest::newRow("formatting")
        << "formatting.rtf"
        << QStringList{"Signal: |",
                       "Signal|b",
                       " |",
                       "kursyvas|i",
                       " |",
                       "pabraukta|u",
                       "¶",
                       "¶",
                       QString::fromUtf8("Kodas\t1234\u2028Skliaustai {} ir \\ – |"),
                       "viskas|b,i,u"};
    QTest::newRow("fonts and colours")
        << "fonts-colours.rtf" << QStringList{"Paprastas |",       "kodas|f=Courier New,s=24", " |",
                                              "raudonas|c=ff0000", " mėlynas|c=004dbb",        " |",
                                              "didelis|s=32"};
}

// The runs are compared before the bytes, so a reading mistake is reported as readable text and
// the byte comparison is left to judge the writer.
void TestRtf::goldenDocuments() {
    QFETCH(QString, file);
    QFETCH(QStringList, runs);
    const QByteArray stored = Golden(file);
    const TRtfDocument doc = ReadRtf(stored);
    QCOMPARE(Describe(doc), runs);
    // Written again, the document is the same bytes.
    QCOMPARE(WriteRtf(doc), stored);
}

void TestRtf::otherProgramsDocuments_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("runs");
    // A word processor's document: fonts of three character sets, a field, skipped groups and
    // a numbered paragraph.
    QTest::newRow("wordpad") << "wordpad.rtf"
                             << QStringList{"Objektas: |s=22",
                                            "Ąžuolas|b,s=22",
                                            ", |s=22",
                                            "Vilnius|i,s=22",
                                            "¶",
                                            "Signalizacija|u,s=22,c=c00000",
                                            ": |s=22",
                                            "schema|u,s=22,c=0070c0",
                                            "¶",
                                            "Café |f=Arial,s=22",
                                            "Дом|f=Times New Roman,s=22",
                                            " Žemaitija|s=22",
                                            "¶",
                                            "1.\tPunktas|s=22"};
    // An older rich edit: "\par" at the start of the lines, a trailing blank.
    QTest::newRow("older rich edit")
        << "richedit1.rtf"
        << QStringList{"Sargas: Jonas Žilvinas|s=16", "¶", "Tel.|b,f=Tahoma,s=16",
                       " 8 612 34567|f=Tahoma,s=16"};
}

// Unlike goldenDocuments(), this compares documents and not bytes: groups skipped in reading are
// not in the document, so the stored bytes cannot be expected back.
void TestRtf::otherProgramsDocuments() {
    QFETCH(QString, file);
    QFETCH(QStringList, runs);
    const TRtfDocument doc = ReadRtf(Golden(file));
    QCOMPARE(Describe(doc), runs);
    // What this program writes of it reads the same.
    QCOMPARE(ReadRtf(WriteRtf(doc)), doc);
}

void TestRtf::damagedInput_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    // Deep enough that a reader calling itself once for each brace would be likely to run out of
    // stack.
    const QByteArray deep = QByteArray(100000, '{');
    QTest::newRow("groups left open") << QByteArray("{\\rtf1{\\b bold {\\i both") << "bold both";
    // A closing brace with no open group is passed over, and reading goes on: the b after the
    // extra braces still counts.
    QTest::newRow("more groups closed than opened") << QByteArray("{\\rtf1 a}}}}b}") << "ab";
    // Once the braces are balanced again the text continues in the outer group, so " end" must
    // still be read.
    QTest::newRow("deep nesting") << "{\\rtf1 " + deep + "deep" + QByteArray(100000, '}') + " end}"
                                  << "deep end";
    QTest::newRow("deep nesting never closed")
        << "{\\rtf1 " + QByteArray("{\\b ").repeated(50000) + "x"
        << "x";
    // \* marks a group to be skipped when its word is unknown. The single closing brace ends just
    // the innermost of the open groups, so b is still inside the skipped one and is not text.
    QTest::newRow("deep skipped group") << "{\\rtf1 a{\\*\\x " + deep + "hidden}b"
                                        << "a";
    // These numbers do not fit in 32 bits. The words may lose their effect, but not the text
    // around them; the blank straight after each number ends the control word and is not part of
    // the text.
    QTest::newRow("huge numbers") << QByteArray(
                                         "{\\rtf1\\fs999999999999999999999 big \\cf99999999999 c "
                                         "\\f-99999999999 d \\uc99999999999 e}")
                                  << "big c d e";
    QTest::newRow("huge unicode") << QByteArray("{\\rtf1 a\\u99999999999?b\\u-99999999999?c}")
                                  << "abc";
    // \bin announces raw bytes that are not text. The count is larger than what is left, so it
    // must be held to the end of the data, and " after" is swallowed.
    QTest::newRow("huge binary") << QByteArray("{\\rtf1 before\\bin99999999999 after}") << "before";
    QTest::newRow("cut code-page escape") << QByteArray("{\\rtf1 a\\'4") << "a";
    // Without hex digits just the \' is dropped; the two letters z are kept as text.
    QTest::newRow("escape without digits") << QByteArray("{\\rtf1 a\\'zz}") << "azz";
    QTest::newRow("cut after backslash") << QByteArray("{\\rtf1 a\\") << "a";
    QTest::newRow("cut unicode") << QByteArray("{\\rtf1 a\\u") << "a";
    QTest::newRow("unicode without stand-in") << QByteArray("{\\rtf1 a\\u269") << "ač";
    QTest::newRow("cut font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset186 Ari") << "";
    // The table holds a stray x and has no entry 7; neither the bad entry nor the missing one may
    // cost any text.
    QTest::newRow("colour missing from the table")
        << QByteArray("{\\rtf1{\\colortbl;\\red255 x}\\cf1 red \\cf7 text}") << "red text";
    // The literal is split because \x takes as many hex digits as follow: unsplit, \x01c would be
    // one escape and the c would be lost.
    const char controls[] = "{\\rtf1 a\0b\x01"
                            "c\x7f}";
    // The length is given because the data holds a zero byte, at which a plain conversion would
    // stop; the 1 taken off is the literal's own terminator. Bytes 0 and 1 vanish from the text,
    // 7f stays.
    QTest::newRow("control bytes") << QByteArray(controls, sizeof(controls) - 1) << "abc\x7f";
    QTest::newRow("star alone") << QByteArray("{\\rtf1 {\\*}text}") << "text";
    QTest::newRow("skipped group never closed")
        << QByteArray("{\\rtf1 visible{\\*\\unknown hidden") << "visible";
    // An unknown word is dropped whatever its length, together with the blank that ends it, so a
    // and b meet.
    QTest::newRow("long control word") << "{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}"
                                       << "ab";
    // With no RTF header the bytes are taken as UTF-8 text, and the CR LF pair becomes one line
    // break.
    QTest::newRow("not rtf at all") << QByteArray("Šuo\r\nkieme") << "Šuo\nkieme";
}

void TestRtf::damagedInput() {
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QCOMPARE(ReadRtf(data).PlainText(), text);
}

void TestRtf::anythingReadIsWrittenReadably() {
    // Random bytes and random RTF words, fixed seeds: whatever is read, written and read again,
    // is the same text.
    const QList<QByteArray> words = {"{",
                                     "}",
                                     "\\par ",
                                     "\\b ",
                                     "\\b0 ",
                                     "\\'e8",
                                     "\\'",
                                     "\\u381?",
                                     "\\u-",
                                     "\\*",
                                     "\\f1 ",
                                     "\\fs",
                                     "\\cf2 ",
                                     "\\tab ",
                                     "\\line ",
                                     "\\uc0 ",
                                     "\\\\",
                                     "\\{",
                                     "a",
                                     "Ž",
                                     " ",
                                     "\\bin3 ",
                                     "{\\fonttbl",
                                     ";",
                                     "{\\colortbl;\\red9;",
                                     "\\ansicpg1251 ",
                                     "\\'c4"};
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator random(seed);
        QByteArray data = "{\\rtf1 ";
        // Every third seed, 100 of the 300, gives 400 raw bytes; the others string 200 words
        // together.
        if (seed % 3 == 0) {
            for (int i = 0; i < 400; ++i)
                data += char(random.bounded(256));
        } else {
            // Several words are incomplete on purpose, so that neighbours combine into something
            // new: "\\fs" followed by "a" reads as the unknown word \fsa.
            for (int i = 0; i < 200; ++i)
                data += words.at(random.bounded(int(words.size())));
        }
        const TRtfDocument doc = ReadRtf(data);
        // Only the text is compared here; that formats survive is checked by
        // writtenDocumentsReadBack().
        QCOMPARE(ReadRtf(WriteRtf(doc)).PlainText(), doc.PlainText());
    }
}

void TestRtf::writtenDocumentsReadBack() {
    // Documents of every format and character the notes may hold.
    const QStringList fonts = {"Arial", "Courier New", "Times New Roman"};
    const QList<quint32> colors = {0xFF0000, 0x004DBB, 0x000000};
    const QString chars = QString::fromUtf8("aZ 9{}\\\t\u2028ąčęėįšųūžĄŽ€–„“Дж№őŁ✓😀");
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator random(seed);
        TRtfDocument doc;
        doc.DefaultFont = fonts.first();
        // One to five paragraphs, so the document is not empty.
        const int paragraphs = 1 + random.bounded(5);
        for (int p = 0; p < paragraphs; ++p) {
            TRtfParagraph paragraph;
            // Zero to four runs: a paragraph without runs is a blank line and has to survive the
            // round trip.
            for (int r = random.bounded(5); r > 0; --r) {
                TRtfRun run;
                for (int c = 1 + random.bounded(8); c > 0; --c) {
                    const int at = random.bounded(int(chars.size()));
                    run.Text += chars.at(at);
                    if (chars.at(at).isHighSurrogate())
                        run.Text += chars.at(at + 1);
                }
                run.Format.Bold = random.bounded(2);
                run.Format.Italic = random.bounded(2);
                run.Format.Underline = random.bounded(2);
                run.Format.Font = fonts.at(random.bounded(int(fonts.size())));
                // Gives 16, 20, 24 or 28 half points, that is 8 to 14 pt.
                run.Format.HalfPoints = 16 + 4 * random.bounded(4);
                // About half of the runs have no colour. Black is among the colours, so black that
                // was set and no colour at all are both tried.
                if (random.bounded(2))
                    run.Format.Color = colors.at(random.bounded(int(colors.size())));
                // RTF marks changes of format, not borders between runs. Two neighbours of the
                // same format would come back as one run and the documents would differ, so they
                // are joined here first.
                if (!paragraph.Runs.isEmpty() && paragraph.Runs.back().Format == run.Format)
                    paragraph.Runs.back().Text += run.Text;
                else
                    paragraph.Runs << run;
            }
            doc.Paragraphs << paragraph;
        }
        const QByteArray written = WriteRtf(doc);
        // Nothing but ASCII goes out: the rest is escaped.
        for (const char c : written)
            QVERIFY(uchar(c) < 0x80);
        // On a mismatch the run lists are compared first, since they print readably. The
        // comparison of whole documents after it catches what Describe() leaves out, such as an
        // empty first paragraph.
        if (!(ReadRtf(written) == doc))
            QCOMPARE(Describe(ReadRtf(written)), Describe(doc));
        QCOMPARE(ReadRtf(written), doc);
    }
}

void TestRtf::balticCodePage() {
    // The code page the Lithuanian notes are written in is this program's own table: it agrees
    // with the system's converter where there is one, and every character of it is written as
    // its byte.
    QStringDecoder system("windows-1257");
    // Just the upper half is walked; below 0x80 the code page is ASCII.
    for (int b = 0x80; b < 0x100; ++b) {
        const QByteArray byte(1, char(b));
        const QString c = DecodeCodePage(byte, 1257);
        QCOMPARE(c.size(), 1);
        // The question mark itself is 0x3F, outside this loop, so here it can only stand for a
        // byte that has no character. Such bytes have no way back to check.
        if (c != QStringLiteral("?"))
            QCOMPARE(Cp1257Byte(c.at(0).unicode()), b);
        // The decoder is not valid where Qt has no converter of that name; the table is then
        // checked just against itself and the fixed values below.
        if (system.isValid() && c != QStringLiteral("?"))
            QCOMPARE(system(byte), c);
    }
    // Two fixed answers that do not depend on the loop: Ž is byte DE, and a letter outside the
    // code page gives -1.
    QCOMPARE(Cp1257Byte(u'Ž'), 0xDE);
    QCOMPARE(Cp1257Byte(u'Д'), -1);
}

// No widgets or windows are used, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestRtf)
#include "tst_Rtf.moc"
