// The object list report and its CSV file on the small station: the criteria on screen (not
// the grid's rows), the titles over the padded columns, the file as a golden one, and what the
// operator is told when something is missing or fails.
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectFieldChooser.h"
#include "ObjectFilterFrm.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "ReportFixture.h"
#include "SQLHelpers.h"
#include "SearchFixture.h"
#include "Session.h"
#include "ui_ObjectFilterFrm.h"

#include "platform/report/PdfTools.h"

#include "report/Output.h"
#include "report/PreviewDialog.h"

#include <QAction>
#include <QDir>
#include <QToolBar>
#include <QtTest>

#include <optional>

// Drives TObjectFilterFrm on a small fixture database and checks what its report and CSV export
// produce. Each test gets a new frame from init(); when a preview opens, the handler connected
// there copies its document into Shown, runs WhileShown if a test has set it, and closes the
// preview. Answers.Csv stands in for the operator's choice of a file, while messages and log lines
// gather in Messages and Log. Db, Module and the installed language serve the whole run, so a test
// that changes one of them has to put it back.
class TestObjectListReport : public QObject {
    Q_OBJECT

    SearchFixture Station;
    sql::Connection Db;
    TAnsweredBoxes Boxes;       // the operator's message boxes
    TReportFileAnswers Answers; // the operator names the CSV file
    // Built on a reference to Answers, so Answers must stay declared above it: members are
    // constructed in this order and destroyed in reverse.
    TReportDataModule Module{Answers};
    QTemporaryDir Files;
    QTemporaryDir LanguageDir;
    TLanguage Language;
    std::optional<TInstalledLanguage> Installed; // Language, while the tests run
    TSession Session; // nobody logged in
    TObjectFilterFrm* Frm = nullptr;
    QList<TShownMessage> Messages;
    QStringList Log;
    std::optional<TProgramLogLines> LogLines; // while the tests run
    // Empty until a preview has opened, so !Shown proves that no report came up.
    std::optional<report::Document> Shown;
    std::function<void(report::PreviewDialog&)> WhileShown;

    // The texts pass as Latin-1, so a title or field list given here must keep to that range.
    void Store(const char* title, const char* text) {
        SetVariable(QLatin1String(title), QLatin1String(text), true, QString(), &Db);
    }
    // First page alone; without a preview the list is empty, so a check for a text fails instead
    // of reading an empty optional.
    QStringList Lines() const { return Shown ? Shown->pageLines(0) : QStringList(); }

private slots:
    void initTestCase() {
        Station.Create();
        Db = Station.Open();
        // Gives the exported address column a semicolon and a letter outside Latin-1 (ų).
        Db.exec(
            QStringLiteral("UPDATE objects SET address = N'Tiltų g. 2; 2 aukštas' WHERE Id = 6"));
        Module.Connection = &Db;
        // The reports' own folder lies in the temporary directory, so the run leaves nothing in
        // the program's folder, which is set next.
        Module.WritableReportsDir = Files.filePath(QStringLiteral("own"));
        Module.ProgramFolder = QStringLiteral(ORVEX_BIN_DIR);
        QVERIFY(LoadEnglish(Language, LanguageDir));
        Installed.emplace(Language);
        CatchMessages(Boxes, Messages, Log, LogLines);
        Session.Messages.Connect(&Boxes);
        Module.Messages.Connect(&Boxes);
        // The station's choice: the number at 12 characters; the name is not among the
        // widths and prints at 16.
        Store("AllObjectListReportFields", "objectnr_12;address_30;");
        // Chosen fields without widths: objectnr takes 12 from the list above, name falls back to
        // 16, and address_30 gives a width but no column, as address is not chosen here.
        Store("DefaultObjectListReportFields", "objectnr_0;name_0;");
        Store("DefaultObjectListExportFields",
              "objectnr_0;name_0;address_0;latitude_0;transinstdate_0;");
    }
    // Both are let go here, while the Language, Messages and Log they were set up with still
    // exist.
    void cleanupTestCase() {
        Installed.reset();
        LogLines.reset();
    }
    void init() {
        Messages.clear();
        Log.clear();
        Shown.reset();
        WhileShown = nullptr;
        // Made anew for each test, after initTestCase() has stored the field lists; the connection
        // and the context are set before Init() runs.
        Frm = new TObjectFilterFrm(Session, Module);
        Frm->Connection = &Db;
        Frm->Context.CurrentUserId = 3;
        Frm->Context.SeesAllObjects = true; // sees every object
        connect(Frm, &TObjectFilterFrm::ReportPreviewShown, this,
                [this](report::PreviewDialog* shown) {
                    report::PreviewDialog& preview = *shown;
                    // Copied before the close below, so the tests can examine the document once
                    // the preview is gone.
                    Shown = preview.document();
                    if (WhileShown)
                        WhileShown(preview);
                    preview.close();
                });
        QString result;
        Frm->Init(result, 3);
    }
    void cleanup() {
        delete Frm;
        Frm = nullptr;
        // Otherwise this test's file answer would still be given in the next one.
        Answers.Csv = nullptr;
    }

    void titlesStandOverThePaddedColumns() {
        QCOMPARE(Frm->ReportFields(), (QList<QPair<QString, int>>{{QStringLiteral("objectnr"), 12},
                                                                  {QStringLiteral("name"), 16}}));
        // The last argument cuts as well as pads, so a translated title longer than its column
        // still fills exactly 12 or 16 characters.
        const QString header = Tr(QStringLiteral("objectnr")).leftJustified(12, u' ', true) +
                               Tr(QStringLiteral("name")).leftJustified(16, u' ', true);
        QCOMPARE(Frm->HeaderLine(), header);
        Frm->Form()->ReportBt1->click();
        QVERIFY(Shown);
        QCOMPARE(Shown->orientation, report::Orientation::Portrait);
        QStringList lines;
        for (const QString& line : Lines())
            lines << line.trimmed();
        QVERIFY2(lines.contains(header.trimmed()), qPrintable(lines.join(u'\n')));
        // One line per object, ordered by the printed line; names cut at 16 characters.
        QStringList rows;
        // Picks the object rows by their number: four parts joined by dashes, then a blank. Titles
        // and other lines do not match, while "0?-2-2B-0" does.
        for (const QString& line : lines)
            if (line.contains(QRegularExpression(QStringLiteral("^\\S+-\\S+-\\S+-\\S+ "))))
                rows << line;
        // "01-1-1A-0" has 9 characters and gets three blanks to reach 12, "12-3-100-0" has 10 and
        // gets two. In the order "01" precedes "0?", and "1-" precedes "12".
        QCOMPARE(rows, (QStringList{QStringLiteral("01-1-1A-0   Parduotuvė Šilas"),
                                    QStringLiteral("0?-2-2B-0   O'BRIEN PUB"),
                                    QStringLiteral("1-1-3C-0    Name 100% sure_x"),
                                    QStringLiteral("12-3-100-0  Vaistinė ąžuolas"),
                                    QStringLiteral("21-4-ABC-0  Kavinė")}));
        // On paper the names start under their title.
        const QString pdf = Files.filePath(QStringLiteral("list.pdf"));
        report::writePdf(*Shown, pdf);
        const QList<PdfWord> words = pdfWords(pdf);
        // A title of several words is looked up by its first one, whose left edge is where the
        // column starts.
        const PdfWord title = findWord(words, Tr(QStringLiteral("name")).section(u' ', 0, 0));
        for (const char* name : {"Parduotuvė", "Vaistinė", "Kavinė"})
            QVERIFY2(qAbs(findWord(words, QString::fromUtf8(name)).xMin - title.xMin) < 0.5, name);
        QVERIFY(Messages.isEmpty());
    }

    void criteriaOnScreenNotTheGrid() {
        QTest::mouseClick(Frm->Form()->FindBt1, Qt::LeftButton);
        QCOMPARE(Frm->GetObjectCount(), 5);
        // Typed, not searched: the report follows the criteria; landscape from the header.
        Frm->Form()->ObjectNameEdt->setText(QStringLiteral("šilas"));
        // Clicking one landscape button must also check its counterpart, LandscapeRdb.
        Frm->Form()->LandscapeRd1->click();
        QVERIFY(Frm->Form()->LandscapeRdb->isChecked());
        Frm->ReportBtnClick();
        QVERIFY(Shown);
        QCOMPARE(Shown->orientation, report::Orientation::Landscape);
        const QString text = Lines().join(u'\n');
        QVERIFY(text.contains(QStringLiteral("Parduotuvė Šilas")));
        QVERIFY(!text.contains(QStringLiteral("Kavinė")));
        // Still the five of the search above: making the report has not replaced the grid's list.
        QCOMPARE(Frm->GetObjectCount(), 5);
        // A typed installation date with dots finds the month.
        Frm->Form()->ObjectNameEdt->clear();
        Frm->Form()->TranceiverMontageEdt->setText(QStringLiteral("2010.05"));
        Frm->ReportBtnClick();
        QVERIFY(Lines().join(u'\n').contains(QStringLiteral("Parduotuvė Šilas")));
        QVERIFY(!Lines().join(u'\n').contains(QStringLiteral("Vaistinė")));
    }

    // Exports through the preview's toolbar and compares the bytes, so encoding, line ends and
    // field order all count.
    void csvFileAsTheGoldenOne() {
        const QString path = Files.filePath(QStringLiteral("objects.csv"));
        Answers.Csv = [path] { return path; };
        // From the preview's own button.
        WhileShown = [](report::PreviewDialog& preview) {
            // The button is found by its translated text, which needs the language installed in
            // initTestCase().
            for (QAction* action : preview.findChild<QToolBar*>()->actions())
                if (action->text() == Tr(QStringLiteral("Export")))
                    action->trigger();
        };
        // The export runs inside this call, while the preview is open, so the file can be read
        // right after it.
        Frm->ReportBtnClick();
        QVERIFY(Messages.isEmpty());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile golden(QStringLiteral(ORVEX_SOURCE_DIR
                                    "/tests/search_reports/objectlist/golden/object-list.csv"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const QByteArray got = written.readAll();
        if (got != golden.readAll()) {
            qWarning().noquote() << QString::fromUtf8(got);
            QFAIL("the file differs from the golden one");
        }
    }

    void missingFieldsOrTemplateAreTold() {
        // Empties the chosen fields; the export has a list of its own, emptied separately below.
        Frm->ReportChooser()->ReturnAll();
        Frm->ReportBtnClick();
        QVERIFY(!Shown);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, Tr(QStringLiteral("NoFieldsSelected")));
        QCOMPARE(Messages.first().Icon, int(miError));

        Messages.clear();
        Frm->ExportChooser()->ReturnAll();
        Frm->ExportCSV();
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, Tr(QStringLiteral("NoFieldsSelected")));

        Messages.clear();
        // Fields are chosen again, so the missing template is the one thing left to fail.
        Frm->ReportChooser()->MoveAll();
        const QString program = Module.ProgramFolder;
        Module.ProgramFolder = Files.filePath(QStringLiteral("nowhere"));
        Frm->ReportBtnClick();
        // Restored before the checks, because a failing QVERIFY leaves the test at once and Module
        // is shared with the other tests.
        Module.ProgramFolder = program;
        QVERIFY(!Shown);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, Tr(QStringLiteral("Nepavyko užkrauti ataskaitos")));
    }

    // Three outcomes: no value means cancelled and stays silent, an empty name is told, and a path
    // in a folder that does not exist is told and logged.
    void fileNotChosenOrNotWritten() {
        Answers.Csv = [] { return std::optional<QString>(); };
        Frm->ExportCSV();
        QVERIFY(Messages.isEmpty()); // cancelled
        Answers.Csv = [] { return std::optional<QString>(QString()); };
        Frm->ExportCSV();
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text,
                 Tr(QStringLiteral("Nepasirinktas Failas. Ataskaita neissaugota")));

        Messages.clear();
        const QString path = Files.filePath(QStringLiteral("no-such-folder/objects.csv"));
        Answers.Csv = [path] { return path; };
        Frm->ExportCSV();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Messages.size(), 1);
        // Compared by its beginning, as more text may follow the translated part.
        QVERIFY(Messages.first().Text.startsWith(Tr(QStringLiteral("reportFileNotWritten"))));
        QVERIFY(!Log.filter(QStringLiteral("could not be written")).isEmpty());
    }

    void failedStatementIsToldAndLeavesAnOlderFile() {
        const QString path = Files.filePath(QStringLiteral("kept.csv"));
        {
            // The inner block closes the file, so its content is on disk before the export runs.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older file\r\n");
        }
        Answers.Csv = [path] { return path; };
        // A second station of its own, so that dropping the table leaves the shared one whole.
        SearchFixture other;
        other.Create();
        sql::Connection broken = other.Open();
        broken.exec(QStringLiteral("DROP TABLE objects"));
        Frm->Connection = &broken;
        Frm->ExportCSV();
        Frm->ReportBtnClick();
        // Put back before any check can leave the test: broken is a local variable and the frame
        // outlives it until cleanup().
        Frm->Connection = &Db;
        QVERIFY(!Shown);
        // One message per attempt, in the order of the calls: the export first, then the report.
        QCOMPARE(Messages.size(), 2);
        QVERIFY(Messages[0].Text.startsWith(Tr(QStringLiteral("reportFileNotWritten"))));
        QVERIFY(Messages[1].Text.startsWith(Tr(QStringLiteral("reportFailed"))));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("older file\r\n"));
    }
};

// The test clicks widgets, so it needs the full application object this macro creates.
QTEST_MAIN(TestObjectListReport)
#include "tst_ObjectListReport.moc"
