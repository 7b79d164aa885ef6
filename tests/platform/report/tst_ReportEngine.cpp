// The banded engine on small fixtures: page breaks and page numbering, notes under their
// events, bands hidden by a flag, the empty source, fixed-pitch columns, the landscape width,
// and what the PDF really holds (read back with poppler).
#include "EventFixture.h"
#include "PdfTools.h"

#include "Station.h"
#include "StationFixture.h"
#include "report/Output.h"
#include "report/ReportError.h"

#include <QTemporaryDir>
#include <QTest>

using namespace report;
using namespace smallstation;

namespace {
// Returns the path so that the call can be nested in the PDF helpers. Writing twice under one name
// in the same folder replaces the first file, so a test that needs both passes a name.
QString writeTo(const QTemporaryDir& dir, const Document& d, const QString& name = "r.pdf") {
    const QString path = dir.filePath(name);
    writePdf(d, path);
    return path;
}

// The texts of every page, in reading order.
QStringList allLines(const Document& d) {
    // Column titles and footers are in the list once for each page that prints them, so callers
    // filter for the lines they mean.
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p)
        out += d.pageLines(p);
    return out;
}

// Looks for an item whose whole text matches. The page counts from 0, unlike in the PDF helpers.
// The pointer leads into the document, so it is good only while that document lives unchanged;
// null means no such text.
const Item* itemWithText(const Document& d, int page, const QString& text) {
    for (const Item& i : d.pages[page].items)
        if (i.kind == Item::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}
} // namespace

// Most checks read the rendered Document directly, and some write it to a PDF and read that back.
// A report is rendered anew after each change, as a Document holds finished pages.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void spillsOverTwoPagesWithPageNofM() {
        // 26 ten-millimetre rows fit under the title on page 1; 30 need a second page.
        const Report r = makeEventReport(numberedEvents(30), {});
        // The printable height is 297.128 - 2 * 6.35 = 284.428 mm. Less 12 for the title, 6 for
        // the column titles and 6 for the footer, 260.428 mm remain, which holds 26 rows of 10 mm;
        // the other four go to page 2.
        const Document d = r.render();
        QCOMPARE(d.pageCount(), 2);
        QVERIFY(itemWithText(d, 0, QStringLiteral("Page 1 of 2")));
        QVERIFY(itemWithText(d, 1, QStringLiteral("Page 2 of 2")));
        // The title opens page 1 only; the column titles head both pages.
        QVERIFY(itemWithText(d, 0, QStringLiteral("Events report")));
        QVERIFY(!itemWithText(d, 1, QStringLiteral("Events report")));
        // With no title on page 2, the column titles must be its very first line.
        QVERIFY(d.pageLines(1).first().startsWith(QStringLiteral("Nr        Name")));
        // No event lost or doubled across the break.
        const QStringList lines = allLines(d);
        // The number is filled to three digits and followed by the padding blank, so each pattern,
        // such as "E001 ", fits one event line.
        for (int i = 1; i <= 30; ++i)
            QCOMPARE(lines.filter(QStringLiteral("E%1 ").arg(i, 3, 10, QLatin1Char('0'))).size(),
                     1);

        QTemporaryDir dir;
        const QString pdf = writeTo(dir, d);
        QCOMPARE(pdfPages(pdf), 2);
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(pdfText(pdf, 2).contains(QStringLiteral("Page 2 of 2")));
        // The PDF must break at the same place as the document: E026 closes page 1 and E027 opens
        // the rows of page 2.
        QVERIFY(pdfText(pdf, 1).contains(QStringLiteral("E026")));
        QVERIFY(pdfText(pdf, 2).contains(QStringLiteral("E027")));
        QVERIFY(!pdfText(pdf, 2).contains(QStringLiteral("E026")));
    }

    void notesUnderTheirEvents_data() {
        QTest::addColumn<bool>("notesOn");
        QTest::addColumn<QStringList>("expected");
        const QStringList events{QStringLiteral("E001"), QStringLiteral("E002"),
                                 QStringLiteral("E003")};
        // Event 2 has no notes, so E003 follows E002 directly. Within event 1 the notes keep the
        // order in which they were given.
        QTest::newRow("three, none, one")
            << true << QStringList{QStringLiteral("E001"),   QStringLiteral("first"),
                                   QStringLiteral("second"), QStringLiteral("third"),
                                   QStringLiteral("E002"),   QStringLiteral("E003"),
                                   QStringLiteral("fourth")};
        QTest::newRow("notes off") << false << events;
    }
    void notesUnderTheirEvents() {
        QFETCH(bool, notesOn);
        QFETCH(QStringList, expected);
        // Notes are given out of event order; each prints under its own event.
        const QList<NoteRow> notes{{1, QStringLiteral("first")},
                                   {3, QStringLiteral("fourth")},
                                   {1, QStringLiteral("second")},
                                   {1, QStringLiteral("third")}};
        const Document d = makeEventReport(numberedEvents(3), notes, notesOn).render();
        // Collects the known words in the order of the lines that begin with them. The title,
        // column titles and footer begin otherwise and drop out, so the list can be compared as a
        // whole.
        QStringList seen;
        for (const QString& line : allLines(d))
            for (const QString& word :
                 {QStringLiteral("E001"), QStringLiteral("E002"), QStringLiteral("E003"),
                  QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                  QStringLiteral("fourth")})
                if (line.startsWith(word))
                    seen.append(word);
        QCOMPARE(seen, expected);

        QTemporaryDir dir;
        const QString text = pdfText(writeTo(dir, d), 1);
        // Each search starts where the previous word was found, so a word that stands too early in
        // the PDF text counts as missing.
        qsizetype at = 0;
        for (const QString& word : expected) {
            const qsizetype found = text.indexOf(word, at);
            QVERIFY2(found >= 0, qPrintable(word + QStringLiteral(" missing or out of order")));
            at = found;
        }
    }

    void longNoteGrowsItsBandAndGoesOnOverPages() {
        // The memo is 5 mm high in the template, so 900 words make its band grow far past that and
        // over the end of the page.
        QStringList words;
        for (int i = 1; i <= 900; ++i)
            words.append(QStringLiteral("w%1").arg(i));
        const Document d =
            makeEventReport(numberedEvents(2), {{1, words.join(QLatin1Char(' '))}}).render();
        QVERIFY(d.pageCount() >= 2);
        // Every word once, in order, wrapped inside the memo's 120 mm.
        const QString text = allLines(d).join(QLatin1Char(' '));
        qsizetype at = 0;
        for (const QString& w : words) {
            const qsizetype found = text.indexOf(QLatin1Char(' ') + w + QLatin1Char(' '), at - 1);
            QVERIFY2(found >= at - 1, qPrintable(w));
            at = found + 1;
        }
        for (int p = 0; p < d.pageCount(); ++p)
            for (const Item& i : d.pages[p].items) {
                // Nothing may reach below the printable area, on whichever page it lands; half a
                // dot is allowed for rounding.
                QVERIFY(i.rect.bottom() <= d.printable.bottom() + 0.5);
                // The memo starts 10 mm from the left margin and is 120 mm wide, so its lines must
                // end within 130 mm of the margin.
                if (i.text.startsWith(QLatin1String("w")))
                    QVERIFY(i.rect.right() <= d.printable.left() + Document::dotsFromMm(130) + 1);
            }
        // The second event follows the note, not over it.
        const QStringList last = d.pageLines(d.pageCount() - 1);
        QVERIFY(last.indexOf(QRegularExpression(QStringLiteral("^E002.*"))) >
                last.indexOf(QRegularExpression(QStringLiteral("^w900"))));
    }

    void bandAndElementHiddenByFlag() {
        // List indexes count from 0 and event ids from 1: events[1] is E002 with id 2, the event
        // that the note "gone" belongs to.
        QList<EventRow> events = numberedEvents(4);
        events[1].skip = true; // "!skip" hides the whole event
        events[2].mark = true; // "mark" shows the element
        const QStringList lines =
            allLines(makeEventReport(events, {{2, QStringLiteral("gone")}}).render());
        QVERIFY(lines.filter(QStringLiteral("E001")).size() == 1);
        QVERIFY(lines.filter(QStringLiteral("E002")).isEmpty());
        QVERIFY(lines.filter(QStringLiteral("gone")).isEmpty()); // its notes go with it
        // Exactly one MARKED: the flag is read anew for each event, and the others have it off.
        QCOMPARE(lines.filter(QStringLiteral("MARKED")).size(), 1);
        // The element sits 5 mm below the top of its band, under the event's text. The check
        // accepts it on the event's line or on the line right after it.
        QVERIFY(lines.filter(QStringLiteral("E003")).first().contains(QStringLiteral("MARKED")) ||
                lines.indexOf(lines.filter(QStringLiteral("MARKED")).first()) ==
                    lines.indexOf(lines.filter(QStringLiteral("E003")).first()) + 1);
    }

    void emptySourceGivesOneBlankPage() {
        // The note refers to event 1, which is not there. Child bands print under a master row, so
        // without events it has nowhere to go.
        const Document d = makeEventReport({}, {{1, QStringLiteral("orphan")}}).render();
        QCOMPARE(d.pageCount(), 1);
        // The page is truly empty: the title, the column titles and the footer are left out too.
        QVERIFY(d.pages[0].items.isEmpty());
        QVERIFY(isBlank(renderPage(d, 0, 30)));
        QTemporaryDir dir;
        const QString pdf = writeTo(dir, d);
        QCOMPARE(pdfPages(pdf), 1);
        QVERIFY(pdfText(pdf, 1).trimmed().isEmpty());
        // Checked as a picture too, because a drawn line would not show up in the page's text.
        QVERIFY(isBlank(pdfPageImage(pdf, 1, 30)));
    }

    void fixedPitchKeepsHeaderOverRows_data() {
        QTest::addColumn<bool>("fixed");
        QTest::newRow("fixed pitch") << true;
        // The second row proves that the check can fail: with a proportional font the columns have
        // to come out of line.
        QTest::newRow("proportional (the fault the font prevents)") << false;
    }
    void fixedPitchKeepsHeaderOverRows() {
        QFETCH(bool, fixed);
        // Narrow and wide letters before the second column: only a fixed pitch keeps it.
        Report r = makeEventReport({{QStringLiteral("WWWWWWWW  Kaunas    E130")},
                                    {QStringLiteral("iiiiiiii  Vilnius   R401")}},
                                   {});
        // The layout may be changed after parsing, as render() reads it later. Both elements sit
        // in top-level bands, so the child bands need no visit.
        for (Band& b : r.layout().bands)
            for (Element& e : b.elements)
                if (e.name == QLatin1String("header") || e.name == QLatin1String("line")) {
                    // Flag and family are switched together, so that neither one alone keeps the
                    // pitch fixed in the second case.
                    e.font.fixedPitch = fixed;
                    e.font.family =
                        fixed ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans");
                }
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(writeTo(dir, r.render()));
        // In characters, Name, Kaunas and Vilnius all begin at 10, and Code and R401 at 20. With a
        // fixed pitch they therefore share their left edges in the PDF as well.
        const double name = findWord(words, QStringLiteral("Name")).xMin;
        const double code = findWord(words, QStringLiteral("Code")).xMin;
        const double kaunas = findWord(words, QStringLiteral("Kaunas")).xMin;
        const double vilnius = findWord(words, QStringLiteral("Vilnius")).xMin;
        const double r401 = findWord(words, QStringLiteral("R401")).xMin;
        // 0.3 points is about a tenth of a millimetre, far less than the shift that eight wide or
        // narrow letters cause.
        const bool aligned =
            qAbs(name - kaunas) < 0.3 && qAbs(name - vilnius) < 0.3 && qAbs(code - r401) < 0.3;
        QCOMPARE(aligned, fixed);
    }

    void landscapeWidensThePrintedWidth() {
        Report r = makeEventReport(numberedEvents(2), {});
        QTemporaryDir dir;
        // 197.38 mm in portrait and 284.428 mm in landscape; the margins are equal on all sides,
        // so turning the page changes nothing else in the sum.
        const double portraitWidth = 210.08 - 2 * 6.35;
        const double landscapeWidth = 297.128 - 2 * 6.35;
        for (Orientation o : {Orientation::Portrait, Orientation::Landscape}) {
            // The same report is rendered twice, so the second pass also shows that nothing of the
            // portrait layout stays behind.
            r.setOrientation(o);
            const Document d = r.render();
            const double width = o == Orientation::Portrait ? portraitWidth : landscapeWidth;
            QCOMPARE(qRound(Document::mmFromDots(d.printable.width()) * 100), qRound(width * 100));
            // The bold rule spans the printable width; the corner text keeps to the right edge.
            const Item* rule = nullptr;
            for (const Item& i : d.pages[0].items)
                if (i.kind == Item::Kind::Line && i.pen > 20)
                    rule = &i;
            // The pointer must be checked before it is used: QVERIFY leaves the test if no thick
            // line was found.
            QVERIFY(rule);
            QCOMPARE(qRound(Document::mmFromDots(rule->rect.width()) * 10), qRound(width * 10));
            const Item* corner = itemWithText(d, 0, QStringLiteral("R"));
            QVERIFY(corner);
            // The corner text ends at 187.38 + 5 = 192.38 mm in the template, 5 mm short of the
            // printable width. Its right anchor has to keep that gap on the wider page too, by
            // moving the element and not stretching it.
            QVERIFY(qAbs(Document::mmFromDots(d.printable.right() - corner->rect.right()) - 5) <
                    0.01);

            const QString pdf = writeTo(dir, d, QStringLiteral("o%1.pdf").arg(int(o)));
            const QSizeF pts = pdfPageSize(pdf);
            // From millimetres to points: 210.08 / 25.4 * 72 is about 595.5 and 297.128 / 25.4 *
            // 72 about 842.3.
            const QSizeF expected =
                o == Orientation::Portrait ? QSizeF(595.5, 842.3) : QSizeF(842.3, 595.5);
            QVERIFY2(qAbs(pts.width() - expected.width()) < 1 &&
                         qAbs(pts.height() - expected.height()) < 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(pts.width()).arg(pts.height())));
            // The footer's right-aligned page count ends at the right margin.
            double right = 0;
            for (const PdfWord& w : pdfWords(pdf))
                right = qMax(right, w.xMax);
            QVERIFY(qAbs(right - (width + 6.35) / 25.4 * 72) < 1.5);
        }
    }

    void previewPictureMatchesThePdf() {
        // One paint routine: poppler's picture of the PDF page and ours agree coarsely, and a
        // different page does not.
        const Document d =
            makeEventReport(numberedEvents(30), {{1, QStringLiteral("a note")}}).render();
        QTemporaryDir dir;
        const QString pdf = writeTo(dir, d);
        // Document pages count from 0 and poppler's from 1, so page 0 here is compared with page 1
        // of the PDF.
        const QImage ours = renderPage(d, 0, 50);
        QVERIFY(coarseDifference(ours, pdfPageImage(pdf, 1, 50)) < 1.5);
        // Page 2 has few rows, so it must differ clearly. The gap between the two limits, 1.5 and
        // 2.5, shows that the measure can tell one page from another.
        QVERIFY(coarseDifference(ours, pdfPageImage(pdf, 2, 50)) > 2.5);
        QVERIFY(!isBlank(ours));
    }

    void missingOrDamagedTemplateIsRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kind");
        // Empty content means that no file is written at all, which is a different error kind from
        // a file that cannot be used.
        QTest::newRow("missing") << QByteArray() << int(Error::Kind::TemplateMissing);
        QTest::newRow("not JSON") << QByteArray("TPF0\x0bTppReport")
                                  << int(Error::Kind::TemplateDamaged);
        QTest::newRow("other JSON")
            << QByteArray(R"({"bands": []})") << int(Error::Kind::TemplateDamaged);
        // The format name is right here, so the version alone must cause the refusal.
        QTest::newRow("newer version")
            << QByteArray(R"({"format": "orvex-report", "version": 99, "bands": []})")
            << int(Error::Kind::TemplateDamaged);
        QTest::newRow("unknown band")
            << QByteArray(
                   R"({"format": "orvex-report", "version": 1, "bands": [{"type": "group"}]})")
            << int(Error::Kind::TemplateDamaged);
        QTest::newRow("detail without source")
            << QByteArray(
                   R"({"format": "orvex-report", "version": 1, "bands": [{"type": "detail"}]})")
            << int(Error::Kind::TemplateDamaged);
        // A child band is valid inside the children of another band, where it has a master row to
        // follow.
        QTest::newRow("child at the top")
            << QByteArray(
                   R"({"format": "orvex-report", "version": 1, "bands": [{"type": "child"}]})")
            << int(Error::Kind::TemplateDamaged);
    }
    void missingOrDamagedTemplateIsRefused() {
        QFETCH(QByteArray, content);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("EventsReport.rtm"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The report already holds a good template, so the test can see whether a failed load()
        // harms it.
        Report r = makeEventReport(numberedEvents(1), {});
        try {
            r.load(path);
            QFAIL("loaded");
        } catch (const Error& e) {
            QCOMPARE(int(e.kind()), kind);
            // The message has to name the full path, so that the user can tell which file is
            // meant.
            QVERIFY(e.message().contains(path));
        }
        QCOMPARE(r.layout().name, QStringLiteral("fixture")); // the old template stays
    }

    void templateSurvivesSaveAndLoad() {
        QTemporaryDir dir;
        const Template t = parseTemplate(kEventTemplate);
        const QString path = dir.filePath(QStringLiteral("t.rtm"));
        saveTemplate(t, path);
        const Template back = loadTemplate(path);
        // Templates are compared through their JSON form, which covers whatever templateToJson
        // writes.
        QCOMPARE(templateToJson(back), templateToJson(t));
        // These checks go against the fixture's known content. A value that templateToJson leaves
        // out would be missing on both sides of the comparison above and pass unseen there.
        QCOMPARE(back.bands.size(), 4);
        QCOMPARE(back.bands[2].children.first().childField, QStringLiteral("eventid"));
        QCOMPARE(back.bands[1].elements.first().font.fixedPitch, true);
        // The first folder does not exist, so the search has to go on to the second one instead of
        // stopping.
        QCOMPARE(findTemplate(QStringLiteral("t.rtm"),
                              {dir.filePath(QStringLiteral("none")), dir.path()}),
                 path);
    }

    void sourceMissingFromTheReportIsNamed() {
        Report r = makeEventReport(numberedEvents(1), {});
        // The template still asks for this source in its page header band, so the gap comes to
        // light at render(), not here.
        r.sources().remove(QStringLiteral("HeadersJITPipeline"));
        try {
            r.render();
            QFAIL("rendered");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::Data);
            QVERIFY(e.message().contains(QStringLiteral("HeadersJITPipeline")));
        }
    }

    void sqlSourcesOnAnEmbeddedStation() {
        // The notes of the station's own events print under their events, read through the
        // data-access layer as the program reads them.
        stationdb::registerExtensions(); // dbo.RPAD
        QTemporaryDir dir;
        // The connection is declared before the report and the sources, so it outlives them when
        // the test ends.
        sql::Connection c(makeStation(dir));
        // Starts with empty event and note tables; adding sources under the same names below puts
        // the station's data in their place. The column titles still come from the fixture.
        Report r = makeEventReport({}, {});
        // The text is the event code padded to ten characters and then the id. The query returns
        // no mark or skip column, and the events print all the same, without MARKED, so a missing
        // flag counts as off.
        auto events = std::make_shared<SqlSource>(
            c, QStringLiteral(
                   "SELECT dbo.RPAD(e.eventcode, 10, ' ') + CAST(e.id AS VARCHAR(10)) FullString, "
                   "e.receivedtime, e.id FROM events e ORDER BY e.id"));
        // The child band needs the columns eventid, to match the master's id, and note, to print;
        // both come with the asterisk.
        auto notes = std::make_shared<SqlSource>(
            c,
            QStringLiteral(
                "SELECT * FROM eventsnotes WHERE eventid IN (SELECT id FROM events) ORDER BY id"));
        events->open();
        notes->open();
        QCOMPARE(events->rowCount(), 3);
        r.sources().add(QStringLiteral("ReportDBPipeline"), events, QStringLiteral("ReportData"));
        r.sources().add(QStringLiteral("EventNotesPipeline"), notes);
        const QStringList lines = allLines(r.render());
        // The pattern has to fit the whole line, from the event code at its start to the id at its
        // end.
        const int e1 = int(lines.indexOf(QRegularExpression(QStringLiteral("^E13 .*1$"))));
        const int e2 = int(lines.indexOf(QRegularExpression(QStringLiteral("^R13 .*2$"))));
        const int e3 = int(lines.indexOf(QRegularExpression(QStringLiteral("^E30 .*3$"))));
        QVERIFY(e1 >= 0 && e2 > e1 && e3 > e2);
        // Exactly the lines between the first two events are compared, so a note too many, or one
        // in the wrong order, fails as well.
        QCOMPARE(lines.mid(e1 + 1, e2 - e1 - 1),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(lines.mid(e3 + 1, 1), QStringList{QStringLiteral("third")});
    }

    void valuesPrintAsTheyShould_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // A null prints as empty text, not as a word or a zero.
        QTest::newRow("null") << QVariant() << QString() << QString();
        // The date arrives as text, and the format has to read it as a date: seconds and
        // milliseconds drop out and the time becomes 10:05.
        QTest::newRow("station date")
            << QVariant(QStringLiteral("2026-03-01 10:05:07.123"))
            << QStringLiteral("yyyy-MM-dd HH:mm") << QStringLiteral("2026-03-01 10:05");
        // With no format, text that looks partly like a number or a date must stay as it is,
        // leading zero included.
        QTest::newRow("text kept")
            << QVariant(QStringLiteral("01-1-0A")) << QString() << QStringLiteral("01-1-0A");
        // Two decimals with rounding, not cutting: 54.6872 gives 54.69.
        QTest::newRow("number") << QVariant(54.6872) << QStringLiteral("0.00")
                                << QStringLiteral("54.69");
        // Binary data has no readable form, so it prints as nothing.
        QTest::newRow("blob") << QVariant(QByteArray("\xff\xd8")) << QString() << QString();
    }
    void valuesPrintAsTheyShould() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(formatValue(value, format), text);
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_ReportEngine.moc"
