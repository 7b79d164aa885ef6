// The three templates delivered beside the program: they load, bind only the pipelines the
// program gives, and print what a station expects from rows shaped as the program's.
#include "PdfTools.h"

#include "../../../bench/report/SampleData.h"
#include "report/Output.h"
#include "report/Report.h"
#include "report/TemplateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {
// The source folder is pasted in as a string literal at compile time, so the tests read the
// template in the source tree and not the copy beside the program. The argument is a bare file
// name.
QString delivered(const QString& file) {
    return QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/Reports/") + file;
}

// Fixes the translation and the print time, so that the printed text depends neither on the
// language nor on the clock. No rows are bound yet: a test adds its sample sources to the returned
// report before it calls render().
Report load(const QString& file) {
    Report r;
    r.load(delivered(file));
    r.setTranslate(samples::translate);
    r.setPrintTime(QDateTime(QDate(2026, 4, 1), QTime(9, 15)));
    return r;
}

// Renders the report afresh and writes it into the caller's folder. The file goes when that
// QTemporaryDir is destroyed, so the folder must outlive every reading of the returned path.
QString pdfOf(const QTemporaryDir& dir, const Report& r, const QString& name) {
    const QString path = dir.filePath(name);
    writePdf(r.render(), path);
    return path;
}

// Joins the pages in order, so a page's last line is followed directly by the next page's first.
// Tests use it for counts over the whole report and for looking at neighbouring lines.
QStringList lines(const Document& d) {
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p)
        out += d.pageLines(p);
    return out;
}
} // namespace

class TestReportTemplates : public QObject {
    Q_OBJECT
private slots:
    void bindOnlyThePipelinesTheProgramGives_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("pipelines");
        QTest::newRow("object list") << QStringLiteral("ObjectList.rtm")
                                     << QStringList{QStringLiteral("ObjectListReportDBPipeline"),
                                                    QStringLiteral("ObjectListReportJITPipeline1"),
                                                    QStringLiteral("ObjectListReportJITPipeline")};
        QTest::newRow("event report")
            << QStringLiteral("EventsReport.rtm")
            << QStringList{QStringLiteral("ReportData"), QStringLiteral("ReportDBPipeline"),
                           QStringLiteral("EventNotesPipeline"),
                           QStringLiteral("HeadersJITPipeline"),
                           QStringLiteral("DictionaryJITPipeline")};
        QTest::newRow("object card") << QStringLiteral("Objects.rtm")
                                     << QStringList{QStringLiteral("ObjectPpl"),
                                                    QStringLiteral("ObjectContactPersonsPpl"),
                                                    QStringLiteral("ObjectGroupsPpl"),
                                                    QStringLiteral("ObjectEventsPpl"),
                                                    QStringLiteral("ObjectImagesPpl"),
                                                    QStringLiteral("ObjectStateJITPipeline"),
                                                    QStringLiteral("DictionaryJITPipeline")};
    }
    void bindOnlyThePipelinesTheProgramGives() {
        QFETCH(QString, file);
        QFETCH(QStringList, pipelines);
        const Template t = loadTemplate(delivered(file));
        // The check goes one way: a source named in the template but not in the list fails, while
        // a listed pipeline that the template leaves unused passes.
        for (const QString& name : t.sourceNames())
            QVERIFY2(pipelines.contains(name), qPrintable(name));
        // Sizes are in millimetres: the page is A4 to within a fifth of a millimetre, and 6.35 is
        // a quarter of an inch, which leaves 210.08 - 2 * 6.35 = 197.38 mm across for printing.
        QCOMPARE(t.pageSize, QSizeF(210.08, 297.128));
        QCOMPARE(t.margins, QMarginsF(6.35, 6.35, 6.35, 6.35));
        // The build puts the same file beside the program.
        const QString copy = QStringLiteral(ORVEX_BIN_DIR "/Reports/") + file;
        // Only the presence of the copy is checked; its contents are not compared with the source.
        QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
    }

    void objectListColumnsStandUnderTheirTitles_data() {
        QTest::addColumn<int>("orientation");
        QTest::newRow("portrait") << int(Orientation::Portrait);
        QTest::newRow("landscape") << int(Orientation::Landscape);
    }
    void objectListColumnsStandUnderTheirTitles() {
        QFETCH(int, orientation);
        Report r = load(QStringLiteral("ObjectList.rtm"));
        samples::addObjectList(r, 120);
        r.setOrientation(Orientation(orientation));
        const Document d = r.render();
        QCOMPARE(d.pageLines(0).first(), QStringLiteral("Objects list"));
        // The count runs over all pages and expects one line with a phone number for each of the
        // 120 rows, so a row lost or printed twice at a page break changes it.
        QCOMPARE(lines(d).filter(QStringLiteral("+3706")).size(), 120);
        // arg() replaces both "%1" with the same number, so a report of three pages must end with
        // "3 / 3".
        QVERIFY(d.pageLines(d.pageCount() - 1)
                    .last()
                    .endsWith(QStringLiteral("%1 / %1").arg(d.pageCount())));
        // Document lines carry text but no position here, so the columns are measured in the
        // written PDF. Its pages count from 1, those of Document from 0, which is why the loop
        // below goes to pageCount() itself. If the list fitted one page, both rounds would look at
        // page 1.
        QTemporaryDir dir;
        const QList<PdfWord> words = pdfWords(pdfOf(dir, r, QStringLiteral("list.pdf")));
        // "Address" over the first row's street, on a later page too.
        for (int page : {1, d.pageCount()}) {
            const PdfWord title = findWord(words, QStringLiteral("Address"), page);
            // -1 stands for "nothing found". A word counts when it lies below the title on the
            // same page and its left edge is within 0.3 of the title's; one such word is enough.
            double street = -1;
            for (const PdfWord& w : words)
                if (w.page == page && w.yMin > title.yMax && qAbs(w.xMin - title.xMin) < 0.3)
                    street = w.xMin;
            QVERIFY2(street >= 0, "no value stands under its title");
        }
    }

    void eventReportPrintsHeadingRowsAndNotes() {
        Report r = load(QStringLiteral("EventsReport.rtm"));
        samples::addEventReport(r, 60);
        const Document d = r.render();
        const QStringList all = lines(d);
        // The title may be the first or the second line, so another line printed at the same
        // height or above it does not fail the test.
        QVERIFY(all.mid(0, 2).contains(QStringLiteral("Events report")));
        // Counted over all pages: the period belongs to the report's heading and must not come
        // again on a later page.
        QVERIFY(
            all.filter(QStringLiteral("Period 2026-03-01 00:00:00 - 2026-03-31 23:59:59")).size() ==
            1);
        QVERIFY(d.pageLines(0)
                    .filter(QRegularExpression(QStringLiteral("^Date +Time +Object No\\.")))
                    .size() == 1);
        // A note line follows its event line, prefixed by its time.
        const int first =
            int(all.indexOf(QRegularExpression(QStringLiteral(".*Išsiųstas ekipažas Nr. 4"))));
        // indexOf() with a regular expression matches whole lines, hence the leading ".*" and
        // nothing after "4". A missing note gives -1, and 0 is refused too, because the next check
        // reads the line before it.
        QVERIFY(first > 0);
        // The line above the note must be an event line, known by one of five codes with a space
        // behind it, such as "E130 ".
        QVERIFY(
            all[first - 1].contains(QRegularExpression(QStringLiteral("E(130|110|120|401|301) "))));
        QVERIFY(all[first].contains(
            QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Išsiųstas"))));
        // Landscape keeps the whole line and the page count.
        r.setOrientation(Orientation::Landscape);
        const Document wide = r.render();
        // Checked first because the next line asks for page pageCount() - 1, which would be -1 for
        // an empty document.
        QVERIFY(wide.pageCount() >= 1);
        QVERIFY(wide.pageLines(wide.pageCount() - 1)
                    .last()
                    .endsWith(QStringLiteral("%1 / %1").arg(wide.pageCount())));
    }

    // Each row pairs a column of the object's record with a text from the section that column
    // switches. The text must come from no other section, since the test also expects it to vanish
    // when the flag is off.
    void objectCardSectionsFollowTheirFlags_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("sectionText");
        QTest::newRow("header") << QStringLiteral("HeaderVisible")
                                << QStringLiteral("General information");
        QTest::newRow("test") << QStringLiteral("TestVisible") << QStringLiteral("Periodic test");
        QTest::newRow("persons") << QStringLiteral("CorrespondingPersonsVisible")
                                 << QStringLiteral("Rasa Petraitienė");
        QTest::newRow("events") << QStringLiteral("EventsVisible")
                                << QStringLiteral("Pavojaus mygtukas");
        QTest::newRow("open/close")
            << QStringLiteral("OpenCloseVisible") << QStringLiteral("By schedule");
        QTest::newRow("notes") << QStringLiteral("Notes1Visible") << QStringLiteral("4471#");
        QTest::newRow("more notes") << QStringLiteral("Notes2Visible") << QStringLiteral("degios");
        QTest::newRow("schemes") << QStringLiteral("Schemes") << QStringLiteral("Pirmas aukštas");
        QTest::newRow("keyword") << QStringLiteral("keywordVisible") << QStringLiteral("Sargas");
    }
    void objectCardSectionsFollowTheirFlags() {
        QFETCH(QString, flag);
        QFETCH(QString, sectionText);
        // A new report is loaded for each state, so the row changed for "on" is not carried into
        // "off".
        for (const bool on : {true, false}) {
            Report r = load(QStringLiteral("Objects.rtm"));
            samples::addObjectCard(r);
            auto object = std::dynamic_pointer_cast<TableSource>(
                r.sources().find(QStringLiteral("ObjectPpl")));
            // Rebuilds the single object row in the column order given by fields(), replacing only
            // the flag under test. The names and values must be read before setRows() replaces
            // them, and both lists must keep the same order because values are matched to columns
            // by position.
            QStringList columns = object->fields();
            QVariantList row;
            for (const QString& c : columns)
                row.append(c == flag ? QVariant(on) : object->value(0, c));
            object->setRows(columns, {row});
            const Document d = r.render();
            const QString text = lines(d).join(QLatin1Char('\n'));
            QCOMPARE(text.contains(sectionText), on);
            QVERIFY(text.contains(QStringLiteral("UAB Ąžuolynas, sandėlis"))); // the title stays
            // A picture is expected in every case except "Schemes" switched off: there the
            // expression below is false || false, while "HeaderVisible" switched off still gives
            // true.
            bool picture = false;
            for (const Page& p : d.pages)
                for (const Item& i : p.items)
                    picture = picture || i.kind == Item::Kind::Image;
            QCOMPARE(picture, flag != QLatin1String("Schemes") || on);
        }
    }

    void sectionHeaderStaysWithItsFirstRow() {
        // The card's first page is full before the schemes: their heading goes over with the
        // picture rather than stand alone at the foot of the page.
        Report r = load(QStringLiteral("Objects.rtm"));
        samples::addObjectCard(r);
        const Document d = r.render();
        // Page by page, heading and picture must both be there or both be missing. A heading left
        // alone at the foot of a page gives true against false, and so does a picture on a page
        // without it. contains() wants a line that is exactly "Schemes".
        for (int p = 0; p < d.pageCount(); ++p) {
            const bool heading = d.pageLines(p).contains(QStringLiteral("Schemes"));
            bool picture = false;
            for (const Item& i : d.pages[p].items)
                picture = picture || i.kind == Item::Kind::Image;
            QCOMPARE(heading, picture);
        }
    }

    void emptyObjectQueryGivesABlankPage() {
        Report r = load(QStringLiteral("Objects.rtm"));
        samples::addObjectCard(r);
        // Only the object's own rows are emptied; the other sources keep their sample rows.
        // Without an object they must print nothing, yet the result still has one page rather than
        // none.
        std::dynamic_pointer_cast<TableSource>(r.sources().find(QStringLiteral("ObjectPpl")))
            ->setRows({QStringLiteral("id")}, {});
        const Document d = r.render();
        QCOMPARE(d.pageCount(), 1);
        QVERIFY(d.pages[0].items.isEmpty());
    }
};

QTEST_MAIN(TestReportTemplates)
#include "tst_ReportTemplates.moc"
