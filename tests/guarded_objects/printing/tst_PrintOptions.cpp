// The print options of the object card report (kept per operator, the keyword only with the
// contact persons, OK previewing the object with the main window's activation at rest) and the
// card's long notes on a printer that writes PDF.
#include "Language.h"
#include "ObjectsFixture.h"
#include "PrintOptionsFrm.h"
#include "ProgramLogLines.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "Session.h"
#include "ui_PrintOptionsFrm.h"

#include "platform/report/PdfTools.h"

#include <QPrinter>
#include <QTextEdit>
#include <optional>

// Exercises the print options dialog and the printing of notes on one copy of the station, which
// initTestCase() opens and all tests share. Saved choices therefore stay for later tests; the
// first-use test signs in as viewer, a login no other test uses. OK in the dialog leads through
// the report module to a preview, which a slot on PreviewShown counts, reads and closes again.
// init() clears what was collected and signs the operator back in before each test and data row.
class TestPrintOptions : public QObject {
    Q_OBJECT

    QString Path;
    TAnsweredBoxes Boxes; // the operator's message boxes; every question answered No
    TSession Session;     // the operator whose choices are kept
    sql::Connection Db;
    TReportFileAnswers Answers;
    // Constructed with Answers, which therefore has to be declared above it, since members are
    // made in the order of their declaration.
    TReportDataModule Module{Answers};
    QTemporaryDir Files;
    QList<TShownMessage> Messages;
    QStringList Log;
    std::optional<TProgramLogLines> LogLines; // while a test runs
    int Previews = 0;
    QStringList PreviewLines;
    // What the session said while the preview was open; by the time OK returns the session's own
    // flag is down again.
    bool ShownFlag = false;

    // The dialog as ShowPrintOptions prepares it.
    std::unique_ptr<TPrintOptionsFrm> Dialog() {
        auto dialog = std::make_unique<TPrintOptionsFrm>(Session, Module);
        dialog->Connection = &Db;
        dialog->ObjectId = 1;
        // Has to come after the connection is set, and reads for the login signed in at this
        // moment, so a test must call SetUserName() before Dialog().
        dialog->LoadOptions();
        return dialog;
    }
    // Reads the stored choice straight from the table, which proves the saving apart from the
    // dialog's own loading.
    QString Setting(const QString& title, const QString& login) {
        return ObjectsStation::Scalar(
                   Db,
                   QStringLiteral("SELECT text FROM variables WHERE title = "
                                  ":title AND login = :login"),
                   {{QStringLiteral("title"), title}, {QStringLiteral("login"), login}})
            .toString();
    }
    // Lists the ticked boxes in the order of Options(). Each option's Box is used as an object
    // name, so a check box of that name has to exist on the form.
    QStringList Checked(TPrintOptionsFrm& dialog) {
        QStringList boxes;
        for (const auto& option : TPrintOptionsFrm::Options())
            if (dialog.findChild<QCheckBox*>(QLatin1String(option.Box))->isChecked())
                boxes << QLatin1String(option.Box);
        return boxes;
    }

private slots:
    void initTestCase() {
        Path = ObjectsStation::Master().Copy();
        Db = ObjectsStation::Open(Path);
        Module.Connection = &Db;
        // The module's own reports go to the temporary folder, which is removed together with the
        // test object.
        Module.WritableReportsDir = Files.filePath(QStringLiteral("own"));
        Module.ProgramFolder = QStringLiteral(ORVEX_BIN_DIR);
        connect(&Module, &TReportDataModule::PreviewShown, this,
                [this](report::PreviewDialog* shown) {
                    report::PreviewDialog& preview = *shown;
                    ++Previews;
                    // Taken here because this is the only moment at which the preview is known to
                    // be open.
                    ShownFlag = Session.PrintPreviewShown();
                    PreviewLines = preview.document().pageLines(0);
                    // No operator is there to close the preview, so the test does it after reading
                    // the first page.
                    preview.close();
                });
        Boxes.Answer = [this](const TShownMessage& m) {
            Messages << m;
            return int(mrNo);
        };
        // Session and module tell their messages through the same boxes, so a failure in either
        // ends up in Messages.
        Session.Messages.Connect(&Boxes);
        Module.Messages.Connect(&Boxes);
        LogLines.emplace(Log);
    }
    void cleanupTestCase() {
        LogLines.reset();
        Session.SetUserName(QString());
    }
    void init() {
        Messages.clear();
        Log.clear();
        Previews = 0;
        PreviewLines.clear();
        Session.SetUserName(QStringLiteral("operator"));
    }

    void firstUseShowsAllButTheKeyword() {
        Session.SetUserName(QStringLiteral("viewer"));
        const auto dialog = Dialog();
        QStringList all;
        for (const auto& option : TPrintOptionsFrm::Options())
            all << QLatin1String(option.Box);
        // The keyword box is the only one that starts unticked.
        all.removeOne(QStringLiteral("doNotPrintKeyChk"));
        QCOMPARE(Checked(*dialog), all);
        QVERIFY(dialog->Form()->doNotPrintKeyChk->isEnabled());
        // The keyword box follows the contact persons' box.
        dialog->Form()->CorrespondingPersonsChk->click();
        QVERIFY(!dialog->Form()->doNotPrintKeyChk->isEnabled());
    }

    void choicesAreKeptPerOperator() {
        {
            // This dialog lives only inside the block, so what the later dialogs show can come
            // only from the stored choices.
            const auto dialog = Dialog();
            dialog->Form()->TestChk->setChecked(false);
            dialog->Form()->SchemesChk->setChecked(false);
            // In spite of its name, ticking this box means that the keyword is printed: it is
            // stored as POCorPerKeyword = true and sets keywordVisible.
            dialog->Form()->doNotPrintKeyChk->setChecked(true);
            dialog->OkBtnClick();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }
        QCOMPARE(Previews, 1);
        QCOMPARE(Setting(QStringLiteral("POTest"), QStringLiteral("operator")),
                 QStringLiteral("false"));
        QCOMPARE(Setting(QStringLiteral("POSchemes"), QStringLiteral("operator")),
                 QStringLiteral("false"));
        QCOMPARE(Setting(QStringLiteral("POCorPerKeyword"), QStringLiteral("operator")),
                 QStringLiteral("true"));
        // An option nobody touched is written too, with the value it had on the form.
        QCOMPARE(Setting(QStringLiteral("POHeader"), QStringLiteral("operator")),
                 QStringLiteral("true"));
        // Another operator keeps the design's choice; the first finds his own again.
        Session.SetUserName(QStringLiteral("other"));
        // The dialog made in this expression lives until the statement ends, long enough for
        // Checked() to read it.
        QVERIFY(Checked(*Dialog()).contains(QStringLiteral("TestChk")));
        QVERIFY(!Checked(*Dialog()).contains(QStringLiteral("doNotPrintKeyChk")));
        Session.SetUserName(QStringLiteral("operator"));
        const QStringList mine = Checked(*Dialog());
        QVERIFY(!mine.contains(QStringLiteral("TestChk")));
        QVERIFY(!mine.contains(QStringLiteral("SchemesChk")));
        QVERIFY(mine.contains(QStringLiteral("doNotPrintKeyChk")));
        QVERIFY(mine.contains(QStringLiteral("EventsChk")));
    }

    void keywordOnlyWithThePersons_data() {
        QTest::addColumn<bool>("persons");
        QTest::addColumn<bool>("keyword");
        QTest::addColumn<bool>("printed");
        QTest::newRow("both") << true << true << true;
        // The one row where box and print differ: the keyword is ticked, but without the persons
        // it must not be printed.
        QTest::newRow("keyword without persons") << false << true << false;
        QTest::newRow("persons without keyword") << true << false << false;
    }
    void keywordOnlyWithThePersons() {
        QFETCH(bool, persons);
        QFETCH(bool, keyword);
        QFETCH(bool, printed);
        const auto dialog = Dialog();
        // Set before the persons' box, because clearing that one disables this one. The dialog
        // therefore has to work out the printed value from both boxes.
        dialog->Form()->doNotPrintKeyChk->setChecked(keyword);
        dialog->Form()->CorrespondingPersonsChk->setChecked(persons);
        dialog->OkBtnClick();
        QCOMPARE(Module.ObjectQueryParams.value(QStringLiteral("keywordVisible")).toBool(),
                 printed);
        QCOMPARE(
            Module.ObjectQueryParams.value(QStringLiteral("CorrespondingPersonsVisible")).toBool(),
            persons);
    }

    void okPreviewsTheObjectWhileTheDeskRests() {
        const auto dialog = Dialog();
        // Replaces the 1 set by Dialog(), so the preview must use the object that is set when OK
        // is pressed.
        dialog->ObjectId = 4;
        QVERIFY(!Session.PrintPreviewShown());
        // Enter on a box is OK.
        QTest::keyClick(dialog->Form()->TestChk, Qt::Key_Return);
        QCOMPARE(Previews, 1);
        // The two checks belong together: the flag is up during the preview and down again once OK
        // has returned.
        QVERIFY(ShownFlag);
        QVERIFY(!Session.PrintPreviewShown());
        QVERIFY2(PreviewLines.join(u'\n').contains(QStringLiteral("Vaistinė")),
                 qPrintable(PreviewLines.join(u'\n')));
        QCOMPARE(Module.ObjectQueryParams.value(QStringLiteral("id")).toLongLong(), 4);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void failedReportIsToldAndTheDialogStays() {
        // The module is shared, so its folder is kept here and put back as soon as OK returns.
        // This comes before the checks, because a failing QCOMPARE leaves the method at once.
        const QString program = Module.ProgramFolder;
        Module.ProgramFolder = Files.filePath(QStringLiteral("nowhere"));
        auto dialog = Dialog();
        dialog->OkBtnClick();
        Module.ProgramFolder = program;
        // The missing template is the report module's message.
        QCOMPARE(Messages.size(), 1);
        QVERIFY(!Session.PrintPreviewShown());
        QCOMPARE(Previews, 0);

        // The second kind of failure: the template is found, but a table the report reads is gone.
        // It is dropped in a separate copy, so the shared one stays whole.
        Messages.clear();
        const QString other = ObjectsStation::Master().Copy();
        sql::Connection broken = ObjectsStation::Open(other, QStringLiteral("broken"));
        broken.exec(QStringLiteral("DROP TABLE objectimages"));
        Module.Connection = &broken;
        dialog = Dialog();
        dialog->OkBtnClick();
        Module.Connection = &Db;
        QCOMPARE(Messages.size(), 1);
        // Only the beginning is compared, which leaves room for details after the fixed words.
        QVERIFY(Messages.first().Text.startsWith(Tr(QStringLiteral("reportFailed"))));
        QVERIFY(!Log.filter(QStringLiteral("[OBJECTS] [PRINT]")).isEmpty());
        // The dialog is not accepted, so the operator can try again with the same choices.
        QVERIFY(dialog->result() != QDialog::Accepted);
        QVERIFY(!Session.PrintPreviewShown());
    }

    void notesPrintInsideTheirMargins_data() {
        QTest::addColumn<int>("unitKind");
        QTest::addColumn<double>("leftMm");
        QTest::addColumn<double>("topMm");
        // 31.7 and 25.4 mm are the 3.17 and 2.54 cm margins of the notes, not those set on the
        // printer.
        QTest::newRow("the card's notes") << 2 << 31.7 << 25.4;
        // With kind 0 the margins passed to PrintRichEdit() do not count: 3.17 and 2.54 go in, yet
        // the printer's 12 and 15 mm are expected.
        QTest::newRow("the printer's own margins") << 0 << 12.0 << 15.0;
    }
    void notesPrintInsideTheirMargins() {
        QFETCH(int, unitKind);
        QFETCH(double, leftMm);
        QFETCH(double, topMm);
        QTextEdit notes;
        notes.setPlainText(QStringLiteral("Raktai pas budėtoją.\nKodas 4471#."));
        const QString path = Files.filePath(QStringLiteral("notes.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Differs from the margins of the notes on purpose of the comparison: the position of the
        // first word shows which set was used.
        printer.setPageMargins(QMarginsF(12, 15, 12, 15), QPageLayout::Millimeter);
        if (unitKind == 2)
            QVERIFY(PrintNotes(&notes, &printer));
        else
            QVERIFY(PrintRichEdit(&notes, 0, 1, 3.17, 3.17, 2.54, 2.54, &printer));
        QCOMPARE(pdfPages(path), 1); // one copy
        const PdfWord first = findWord(pdfWords(path), QStringLiteral("Raktai"));
        // PDF positions are in points, 72 to an inch of 25.4 mm: 31.7 mm gives about 89.9 and 12
        // mm about 34.0.
        QVERIFY2(qAbs(first.xMin - leftMm / 25.4 * 72) < 1.5,
                 qPrintable(QString::number(first.xMin)));
        // The limit is wider than for the left edge, as a word's box need not begin exactly at the
        // top of its line.
        QVERIFY2(qAbs(first.yMin - topMm / 25.4 * 72) < 4, qPrintable(QString::number(first.yMin)));
        // The word stands in the second line of the notes, so the text after the line break is
        // printed too.
        QVERIFY(pdfText(path, 1).contains(QStringLiteral("4471#")));
    }

    void notesButtonAsksFirst() {
        QTextEdit notes;
        // Printing may start in neither call, since the notes are empty first and the question is
        // answered No later, so no printer is given.
        NotesPrintBtnClick(&notes, nullptr, &Boxes);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, Tr(QStringLiteral("Pastabu nera")));
        Messages.clear();
        notes.setPlainText(QStringLiteral("Raktai pas budėtoją."));
        NotesPrintBtnClick(&notes, nullptr, &Boxes); // the operator answers No
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text,
                 Tr(QStringLiteral("Ar tikrai norite spausdinti pastabas ?")));
        // Both buttons must be offered and no others, which makes it a real question and not a
        // notice.
        QCOMPARE(Messages.first().Buttons, int(mbYes | mbNo));
    }
};

QTEST_MAIN(TestPrintOptions)
#include "tst_PrintOptions.moc"
