// Line framing, the code page and the field parser of the server link.
#include "WireText.h"

#include <QtTest>

namespace {
// Feeds the reads one by one and returns the finished lines, decoded. The splitter belongs to the
// caller, since it keeps the unfinished line between reads and carries the length limit.
QStringList Split(TLineSplitter& splitter, const QList<QByteArray>& reads,
                  qint64* dropped = nullptr) {
    QStringList lines;
    TWireCodec codec;
    for (const QByteArray& read : reads)
        splitter.Feed(
            read, [&](const QByteArray& line) { lines << codec.Decode(line); },
            [dropped](qint64 n) {
                // Added up, so the total is right however many times the splitter reports a drop.
                if (dropped)
                    *dropped += n;
            });
    return lines;
}
} // namespace

class TestWire : public QObject {
    Q_OBJECT
private slots:
    // The lengths in these rows are chosen for the limit of 16 bytes that framing() sets.
    void framing_data() {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("dropped");
        QTest::newRow("crlf") << QList<QByteArray>{"Refresh0\r\n"} << QStringList{"Refresh0"}
                              << qint64(0);
        QTest::newRow("lf only") << QList<QByteArray>{"Refresh0\n"} << QStringList{"Refresh0"}
                                 << qint64(0);
        // A CR in the middle of a line is ordinary content; only LF ends a line.
        QTest::newRow("cr only is not an end")
            << QList<QByteArray>{"Ref0\rRef1\n"} << QStringList{"Ref0\rRef1"} << qint64(0);
        QTest::newRow("only one cr dropped")
            << QList<QByteArray>{"PING\r\r\n"} << QStringList{"PING\r"} << qint64(0);
        // A line with nothing in it, or with a lone CR, is neither delivered nor counted as
        // dropped.
        QTest::newRow("blank lines skipped")
            << QList<QByteArray>{"\n\r\nRefresh1\n\n"} << QStringList{"Refresh1"} << qint64(0);
        QTest::newRow("several in one read")
            << QList<QByteArray>{"Refresh0\r\nCanReadYes\r\nRefresh2\r\n"}
            << QStringList{"Refresh0", "CanReadYes", "Refresh2"} << qint64(0);
        // One cut falls between CR and LF, so the CR must be removed even though it came with an
        // earlier read.
        QTest::newRow("split across reads")
            << QList<QByteArray>{"Reload", "SMS_", "12OK\r", "\nRefr", "esh0\n"}
            << QStringList{"ReloadSMS_12OK", "Refresh0"} << qint64(0);
        // An unfinished line is held back, neither delivered nor dropped, because its end may come
        // with the next read.
        QTest::newRow("no end yet") << QList<QByteArray>{"Refresh0"} << QStringList{} << qint64(0);
        // Neither read is over the limit alone, but together they make 20 bytes. All 20 are
        // counted, without the LF, and the next line in the same read still gets through.
        QTest::newRow("over-long dropped whole, next line kept")
            << QList<QByteArray>{QByteArray(10, 'x'), QByteArray(10, 'y') + "\nRefresh0\n"}
            << QStringList{"Refresh0"} << qint64(20);
        // The closing CR does not count towards the limit, so 16 letters pass although 17 bytes
        // stand before the LF.
        QTest::newRow("exactly at the limit with CR")
            << QList<QByteArray>{QByteArray(16, 'a') + "\r\n"} << QStringList{QString(16, u'a')}
            << qint64(0);
        // Once a line is dropped its CR is counted with it: 17 letters and the CR make 18.
        QTest::newRow("one over the limit")
            << QList<QByteArray>{QByteArray(17, 'a') + "\r\n"} << QStringList{} << qint64(18);
        QTest::newRow("control characters kept inside")
            << QList<QByteArray>{"Show\tMessage\x01\n"} << QStringList{"Show\tMessage\x01"}
            << qint64(0);
        // Written as hex because the source text is UTF-8, while the wire has one byte for each of
        // these letters.
        QTest::newRow("lithuanian letters")
            << QList<QByteArray>{QByteArray::fromHex("53686f7720e0e8e6ebe1f0f8fbfe0a")}
            << QStringList{QString::fromUtf8("Show ąčęėįšųūž")} << qint64(0);
    }
    void framing() {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, lines);
        QFETCH(qint64, dropped);
        TLineSplitter splitter(16);
        qint64 seen = 0;
        QCOMPARE(Split(splitter, reads, &seen), lines);
        QCOMPARE(seen, dropped);
    }

    void overlongNeverParsedInPieces() {
        // A line cut into many reads beyond the limit must not leak its tail as a command.
        TLineSplitter splitter(8);
        QList<QByteArray> reads;
        // Each read fits the limit of 8 exactly, so the line is too long only from the second read
        // on. A splitter that started afresh after dropping would deliver a later Refresh0 as a
        // command. The ten reads make the 80 bytes expected below, and the leading LF of the last
        // read ends the dropped line.
        for (int i = 0; i < 10; ++i)
            reads << "Refresh0";
        reads << "\nRefresh1\n";
        qint64 dropped = 0;
        QCOMPARE(Split(splitter, reads, &dropped), QStringList{"Refresh1"});
        QCOMPARE(dropped, qint64(80));
    }

    void codecRoundTrip() {
        TWireCodec codec;
        QVERIFY(codec.IsValid());
        const QString text = QString::fromUtf8("Ąžuolas Čiurlionis ėjo į šilą");
        const QByteArray bytes = codec.Encode(text);
        QCOMPARE(bytes.size(), text.size()); // single-byte on the wire
        QCOMPARE(codec.Decode(bytes), text);
        QCOMPARE(codec.Encode(QString::fromUtf8("日")).size(),
                 1); // a substitute, never a split letter
        // An unknown code page gives a codec that reports itself invalid but can still decode
        // plain ASCII.
        TWireCodec unknown(QStringLiteral("no-such-codepage"));
        QVERIFY(!unknown.IsValid());
        QCOMPARE(unknown.Decode("abc"), QStringLiteral("abc"));
    }

    // An unquoted field ends at an underscore, a blank or a control character. A quoted one may
    // contain underscores and blanks, and runs to its closing quote or the end of the text.
    void fields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // An empty text has no fields at all, not one empty field.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("plain") << "12_34_DeletedNo" << QStringList{"12", "34", "DeletedNo"};
        // An empty field keeps its place, here and after a trailing separator, so the fields
        // behind it do not move up.
        QTest::newRow("missing middle") << "a__b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing separator") << "a_" << QStringList{"a", ""};
        QTest::newRow("quoted with separator and blank")
            << "5_\"Big_ room 2\"_x" << QStringList{"5", "Big_ room 2", "x"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"_1" << QStringList{"say \"hi\"", "1"};
        // This is why values with blanks must be sent in quotes: bare, one name becomes two fields
        // and shifts all that follow.
        QTest::newRow("blank ends unquoted") << "ann bob_7" << QStringList{"ann", "bob", "7"};
        QTest::newRow("control ends unquoted") << "a\tb" << QStringList{"a", "b"};
        QTest::newRow("unterminated quote") << "\"abc_d" << QStringList{"abc_d"};
        QTest::newRow("leading blanks") << "  x_y" << QStringList{"x", "y"};
        QTest::newRow("lithuanian") << QString::fromUtf8("Jonas_\"Šilo g. 5\"")
                                    << QStringList{"Jonas", QString::fromUtf8("Šilo g. 5")};
    }
    void fields() {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitCommandFields(text), fields);
    }

    void fieldMakersNeverBreakTheLine_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("separator") << "a_b";
        QTest::newRow("quotes") << "say \"x\" _";
        QTest::newRow("line breaks") << "one\r\ntwo\nthree";
        QTest::newRow("blank") << "Ona Petraitė";
        QTest::newRow("only a quote") << "\"";
    }
    // Sends each value through each field maker and back through the parser. The result must be a
    // single field on a single line, whatever the value contains.
    void fieldMakersNeverBreakTheLine() {
        QFETCH(QString, value);
        using namespace WireField;
        const QString stripped = StripControls(value);
        struct Maker {
            QString (*make)(const QString&);
            QString expected;
        };
        // Two makers change the value on purpose: QuotedSingle turns quotes into apostrophes and
        // QuotedNote turns underscores into blanks. For a_b, QuotedNote is expected to come back
        // as a b and the others as a_b.
        QString single = stripped;
        single.replace(u'"', u'\'');
        QString note = stripped;
        note.replace(u'_', u' ');
        const Maker makers[] = {{Plain, stripped},
                                {QuotedDoubled, stripped},
                                {QuotedSingle, single},
                                {QuotedNote, note}};
        for (const Maker& m : makers) {
            // The value stands between two known fields. If it broke out of its own, the count
            // would no longer be 3 or the 9 would not be last.
            const QString line = QStringLiteral("X_1_") + m.make(value) + QStringLiteral("_9");
            QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
            // Skips the X_ in front, so that field 0 is the 1.
            const QStringList f = SplitCommandFields(line.mid(2));
            QCOMPARE(f.size(), 3);
            QCOMPARE(f[1], m.expected);
            QCOMPARE(f[2], QStringLiteral("9"));
        }
    }

    // Values with nothing special in them must stay without quotes, as in the command lines that
    // carry a bare telephone number.
    void plainKeepsOrdinaryValues() {
        QCOMPARE(WireField::Plain(QStringLiteral("operator1")), QStringLiteral("operator1"));
        QCOMPARE(WireField::Plain(QStringLiteral("+37060000000")), QStringLiteral("+37060000000"));
    }
};

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
