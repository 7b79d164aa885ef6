// The object card report on a small station: what its four queries read, the sections the
// nine options hide (read back from the PDF), the preview's PDF file and its failures.
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "ReportFixture.h"
#include "SearchFixture.h"

#include "platform/report/PdfTools.h"

#include "report/Output.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <optional>

namespace {

// Gives object 1 a real picture: a white 320 by 200 image with a black frame, encoded as JPEG in
// memory. A valid image is needed because queriesReadTheObjectAndItsLists looks for an image item
// in the rendered card.
QByteArray Jpeg() {
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(20, 20, 280, 160);
    // The painter lets go of the image before it is encoded, so every stroke is in the pixels that
    // save() reads.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

} // namespace

// All tests share one station, one connection and one report module, set up once in initTestCase.
// init() resets only the messages, the log, the sections and the two hooks, so a test that changes
// a database row or ProgramFolder has to put it back itself. Answers is declared before Module
// because members are built in that order and Module is constructed from it.
class TestReportObjectCard : public QObject {
    Q_OBJECT

    SearchFixture Station;
    sql::Connection Db;
    TAnsweredBoxes Boxes;       // the operator's message boxes
    TReportFileAnswers Answers; // the operator names the PDF file
    TReportDataModule Module{Answers};
    // Called by the PreviewShown handler while the preview dialog exists, so a test can act as the
    // operator on it. Empty means that nothing is done.
    std::function<void(report::PreviewDialog&)> WhilePreviewShown;
    QTemporaryDir Files;
    QTemporaryDir LanguageDir;
    TLanguage Language;
    // Optional, because Language has to be loaded before it is installed, and cleanupTestCase has
    // to end the installation while Language still exists.
    std::optional<TInstalledLanguage> Installed; // Language, while the tests run
    QList<TShownMessage> Messages;
    QStringList Log;
    std::optional<TProgramLogLines> LogLines; // while the tests run

    // Writes into the temporary folder and returns the path for reading back. The same name used
    // again names the same file, so the text has to be read before the next document is written
    // under it.
    QString PdfOf(const report::Document& document, const QString& name) {
        const QString path = Files.filePath(name);
        report::writePdf(document, path, {QStringLiteral("OrvexMSclient")});
        return path;
    }
    // Joins the text of all pages, counted from 1, so a check does not depend on which page a
    // section lands on.
    QString AllText(const QString& pdf) {
        QString text;
        for (int page = 1; page <= pdfPages(pdf); ++page)
            text += pdfText(pdf, page);
        return text;
    }

private slots:
    // The station's rows come first, then the module's connection, folders and signal, and last
    // the language and the message boxes. Language must be loaded before Installed takes it.
    void initTestCase() {
        Station.Create();
        Db = Station.Open();
        // Object 1 gets a full card, with test type 0 and its first test at 06:00:00; object 4
        // gets test type 1 and its own fields. Both templates of object 1 have an assigned id, but
        // only useeventexample is 'Yes', so only that name may show. Jonas gets position 2 and Ona
        // position 1, which lets a test see that persons are sorted by position.
        const char* const rows[] = {
            "INSERT INTO installerCompany (id, name) VALUES (1, 'UAB Signalas')",
            "INSERT INTO installers (id, installer, installedby, phone) VALUES "
            "(1, 1, 'Tomas Montuotojas', '+37061122334')",
            "INSERT INTO eventsexamples (id, name) VALUES (1, N'Parduotuvės')",
            "INSERT INTO groupableeventsexamples (ID, name) VALUES (1, 'Atidarymas')",
            "UPDATE objects SET installer = 1, installerCompany = 1, useeventexample = 'Yes', "
            "assignedeventexampleid = 1, usegroupableeventsexample = 'No', "
            "assignedgroupableeventexampleid = 1, testtype = 0, firsttest = '06:00:00', "
            "timesperday = 2, tolerance = 30, OpenCloseSeekState = 2, notes = 'Kodas 4471#', "
            "reacttoeachevent = 1 WHERE Id = 1",
            "UPDATE objects SET testtype = 1, timebetweentestdays = 3, timebetweentesttime = "
            "'12:00:00', otherevents = 'Yes' WHERE Id = 4",
            "UPDATE corresppersons SET position = 2 WHERE name = 'Jonas Jonaitis'",
            "UPDATE corresppersons SET position = 1 WHERE name = N'Ona Onaitė'",
            "INSERT INTO eventsdescription (objectnr, name, clasificator, value, zonenr, window, "
            "sound, reaction) VALUES (1, 'Gaisras', 'E', '110', '001', 'Yes', 'No', 1), "
            "(1, N'Įsilaužimas', 'E', '130', '___', 'No', 'Yes', 1)",
            "UPDATE variables SET val1 = 'Saugomas', val2 = 'Ypatinga', val3 = 'Nesaugomas' "
            "WHERE title = 'ObjectStateColorsNames'",
        };
        // The literals hold Lithuanian letters as UTF-8, so they are decoded as such before they
        // reach the database.
        for (const char* statement : rows)
            Db.exec(QString::fromUtf8(statement));
        // The rich text is bound as bytes, so its braces and backslashes need no quoting in the
        // statement. Its \par is the paragraph break that the card must turn into a line feed.
        Db.exec(QStringLiteral("UPDATE objects SET NotesText = :rtf WHERE Id = 1"),
                {{QStringLiteral("rtf"),
                  QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 Degios "
                             "medziagos sandelyje\\par Raktas pas budetoja}")}});
        Db.exec(QStringLiteral("INSERT INTO objectimages (objectid, imagename, image) VALUES "
                               "(1, 'Planas', :image)"),
                {{QStringLiteral("image"), Jpeg()}});
        Module.Connection = &Db;
        Module.WritableReportsDir = Files.filePath(QStringLiteral("own"));
        connect(&Module, &TReportDataModule::PreviewShown, this,
                [this](report::PreviewDialog* preview) {
                    // A test that sets no hook leaves the function empty, and calling an empty
                    // std::function throws.
                    if (WhilePreviewShown)
                        WhilePreviewShown(*preview);
                });
        // Report templates are looked for under this folder; missingTemplateIsTold points it
        // elsewhere to make loading fail.
        Module.ProgramFolder = QStringLiteral(ORVEX_BIN_DIR);
        QVERIFY(LoadEnglish(Language, LanguageDir));
        Installed.emplace(Language);
        CatchMessages(Boxes, Messages, Log, LogLines);
        Module.Messages.Connect(&Boxes);
    }

    // Ends the language installation and the log capture before the members they work with are
    // destroyed.
    void cleanupTestCase() {
        Installed.reset();
        LogLines.reset();
        // Every text the report printed has one in the table.
        QFile missing(LanguageDir.filePath(QStringLiteral("Language.missing")));
        // No such file is the good outcome. If it opens, some text had no translation, and the
        // file's content becomes the failure message.
        if (missing.open(QIODevice::ReadOnly))
            QFAIL(missing.readAll().constData());
    }

    // Qt Test calls this before each test and before each data row, so what one row caught or set
    // does not reach the next.
    void init() {
        Messages.clear();
        Log.clear();
        // Default sections: the header is shown and the keyword is not, as
        // queriesReadTheObjectAndItsLists checks.
        Module.SetObjectCardSections({});
        // The hooks capture locals of the test that set them by reference, so none may outlive its
        // test.
        WhilePreviewShown = nullptr;
        Answers.Pdf = nullptr;
    }

    // Follows object 1 from the queries through the template to the rendered card, then checks the
    // data sources and the PDF text. The sources are read after RenderObjectCard and without
    // PreviewReport, because a preview run resets the report and its sources are gone afterwards.
    void queriesReadTheObjectAndItsLists() {
        Module.OpenObjectCardQueries(1);
        Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkObjectCard));
        const report::Document card = Module.RenderObjectCard();
        const auto object = Module.AllReport.sources().find(QStringLiteral("ObjectPpl"));
        QVERIFY(object);
        QCOMPARE(object->rowCount(), 1);
        const auto value = [&](const char* field) {
            return object->value(0, QLatin1String(field)).toString();
        };
        QCOMPARE(value("objectnr"), QStringLiteral("01-1-1A-0"));
        QCOMPARE(value("name"), QStringLiteral("Parduotuvė Šilas"));
        QCOMPARE(value("cityName"), QStringLiteral("Vilnius"));
        QCOMPARE(value("DestinationName"), QStringLiteral("Patrol"));
        QCOMPARE(value("installer"), QStringLiteral("UAB Signalas"));
        QCOMPARE(value("contact"), QStringLiteral("Tomas Montuotojas"));
        QCOMPARE(value("instphone"), QStringLiteral("+37061122334"));
        QCOMPARE(value("EventExample"), QStringLiteral("Parduotuvės"));
        QCOMPARE(value("GroupName"), QString()); // the template is not used
        // Test type 0 fills the SinchroTest fields and leaves the ASinchroTest ones at "No" or
        // empty; object 4 in testOfTheOtherKind shows the reverse.
        QCOMPARE(value("SinchroTest"), QStringLiteral("Yes"));
        QCOMPARE(value("SinchroTestTime"), QStringLiteral("06:00:00"));
        QCOMPARE(value("SinchroTestTimesPerDay"), QStringLiteral("2"));
        QCOMPARE(value("ASinchroTest"), QStringLiteral("No"));
        QCOMPARE(value("ASinchroTestDays"), QString());
        QCOMPARE(value("NotesText"),
                 QStringLiteral("Degios medziagos sandelyje\nRaktas pas budetoja"));
        // The short field holds the first 50 characters. This text has 26 + 1 + 19 = 46 with its
        // line feed, so here both fields are equal.
        QCOMPARE(value("NotesBlobText"), value("NotesText").left(50));
        QVERIFY(report::isTrue(object->value(0, QStringLiteral("HeaderVisible"))));
        QVERIFY(!report::isTrue(object->value(0, QStringLiteral("keywordVisible"))));

        const auto persons =
            Module.AllReport.sources().find(QStringLiteral("ObjectContactPersonsPpl"));
        // Ona has position 1 and must come first, although Jonas precedes her by name.
        QCOMPARE(persons->rowCount(), 2);
        QCOMPARE(persons->value(0, QStringLiteral("name")).toString(),
                 QStringLiteral("Ona Onaitė"));
        const auto events = Module.AllReport.sources().find(QStringLiteral("ObjectEventsPpl"));
        QCOMPARE(events->rowCount(), 2);
        // The code is the classifier, the value and the zone with spaces between: 'E', '110' and
        // '001' give "E 110 001".
        QCOMPARE(events->value(0, QStringLiteral("eventcode")).toString(),
                 QStringLiteral("E 110 001"));
        // The stored 'Yes' and 'No' are turned into "+" and "-" for the card.
        QCOMPARE(events->value(0, QStringLiteral("window")).toString(), QStringLiteral("+"));
        QCOMPARE(events->value(0, QStringLiteral("sound")).toString(), QStringLiteral("-"));
        // Each underscore of a zone stored as '___' is printed as a question mark.
        QCOMPARE(events->value(1, QStringLiteral("eventcode")).toString(),
                 QStringLiteral("E 130 ???"));
        QCOMPARE(events->value(1, QStringLiteral("reactionname")).toString(),
                 QStringLiteral("Burglary"));
        const auto state =
            Module.AllReport.sources().find(QStringLiteral("ObjectStateJITPipeline"));
        QCOMPARE(state->rowCount(), 2);
        // "Ypatinga" is val2 of the ObjectStateColorsNames row that initTestCase filled, so the
        // state name comes from the station's variables and not from the language table.
        QCOMPARE(state->value(0, QStringLiteral("ObjectStateName")).toString(),
                 QStringLiteral("Ypatinga"));
        QCOMPARE(state->value(1, QStringLiteral("ObjectOpenCloseSeekType")).toString(),
                 Tr(QStringLiteral("ObjectSeekedBySchedual")));

        // The page as printed.
        const QString text = AllText(PdfOf(card, QStringLiteral("card.pdf")));
        for (const QString& shown :
             {QStringLiteral("01-1-1A-0"), QStringLiteral("UAB Signalas"),
              QStringLiteral("Ona Onaitė"), QStringLiteral("E 130 ???"), QStringLiteral("Ypatinga"),
              Tr(QStringLiteral("ObjectSeekedBySchedual")), QStringLiteral("Raktas pas budetoja"),
              QStringLiteral("Planas")})
            QVERIFY2(text.contains(shown), qPrintable(shown));
        // The notes must be printed as plain text, with no rich text markup left in them.
        QVERIFY(!text.contains(QStringLiteral("rtf1")));
        // Text read from the PDF cannot prove that the picture was drawn, so the rendered pages
        // are searched for an image item.
        bool picture = false;
        for (const report::Page& p : card.pages)
            for (const report::Item& i : p.items)
                picture = picture || i.kind == report::Item::Kind::Image;
        QVERIFY(picture);
    }

    // Object 4 has test type 1 and neither installer nor persons. Its row must still be read, with
    // an empty installer, and the persons source must exist with no rows.
    void testOfTheOtherKind() {
        Module.OpenObjectCardQueries(4);
        Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkObjectCard));
        Module.RenderObjectCard();
        const auto object = Module.AllReport.sources().find(QStringLiteral("ObjectPpl"));
        QCOMPARE(object->value(0, QStringLiteral("SinchroTest")).toString(), QStringLiteral("No"));
        QCOMPARE(object->value(0, QStringLiteral("SinchroTestTime")).toString(), QString());
        QCOMPARE(object->value(0, QStringLiteral("ASinchroTest")).toString(),
                 QStringLiteral("Yes"));
        QCOMPARE(object->value(0, QStringLiteral("ASinchroTestDays")).toString(),
                 QStringLiteral("3"));
        QCOMPARE(object->value(0, QStringLiteral("ASinchroTestOtherEvents")).toString(),
                 QStringLiteral("Yes"));
        QCOMPARE(object->value(0, QStringLiteral("installer")).toString(), QString());
        QCOMPARE(
            Module.AllReport.sources().find(QStringLiteral("ObjectContactPersonsPpl"))->rowCount(),
            0);
    }

    // Pairs the column of the objects table that allows sharing with the data source it should
    // fill.
    void subgroupPrintsTheListsItShares_data() {
        QTest::addColumn<QString>("sharing");
        QTest::addColumn<QString>("list");
        QTest::newRow("persons") << QStringLiteral("MainSubPersons")
                                 << QStringLiteral("ObjectContactPersonsPpl");
        QTest::newRow("descriptions")
            << QStringLiteral("MainSubEvents") << QStringLiteral("ObjectEventsPpl");
        QTest::newRow("pictures") << QStringLiteral("MainSubSchemes")
                                  << QStringLiteral("ObjectImagesPpl");
    }
    // Object 1 has persons, events and a picture, so the source for object 2 must be empty with
    // the column at 'No' and filled with it at 'Yes'. Running both values shows that the rows come
    // from sharing alone.
    void subgroupPrintsTheListsItShares() {
        // Object 2 is a subgroup of object 1 with no lists of its own.
        QFETCH(QString, sharing);
        QFETCH(QString, list);
        for (const bool shared : {false, true}) {
            // A column name cannot be a bound value, so it is put into the text from the fixed
            // test data; the value itself is bound.
            Db.exec(
                QStringLiteral("UPDATE objects SET %1 = :yes WHERE Id = 2").arg(sharing),
                {{QStringLiteral("yes"), shared ? QStringLiteral("Yes") : QStringLiteral("No")}});
            Module.OpenObjectCardQueries(2);
            Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkObjectCard));
            Module.RenderObjectCard();
            QCOMPARE(Module.AllReport.sources().find(list)->rowCount() > 0, shared);
        }
        // Turns sharing off again, so the next data row starts with object 2 sharing nothing.
        Db.exec(QStringLiteral("UPDATE objects SET %1 = 'No' WHERE Id = 2").arg(sharing));
    }

    // The option number is an index into the flags array of sectionsFollowTheNineOptions, so the
    // two orders must stay the same. "4471#" comes from the notes column and "budetoja" from the
    // rich text, which tells the two notes sections apart.
    void sectionsFollowTheNineOptions_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("sectionText");
        // Texts printed only in that section of object 1's card.
        QTest::newRow("header") << 0 << QStringLiteral("UAB Signalas");
        QTest::newRow("test") << 1 << QStringLiteral("06:00:00");
        QTest::newRow("persons") << 2 << QStringLiteral("+37068888888");
        QTest::newRow("events") << 3 << QStringLiteral("Gaisras");
        // Tr already answers in English here, because Qt Test calls the data functions after
        // initTestCase.
        QTest::newRow("open/close") << 4 << Tr(QStringLiteral("ObjectSeekedBySchedual"));
        QTest::newRow("notes") << 5 << QStringLiteral("4471#");
        QTest::newRow("more notes") << 6 << QStringLiteral("budetoja");
        QTest::newRow("schemes") << 7 << QStringLiteral("Planas");
        QTest::newRow("keyword") << 8 << QStringLiteral("K-78");
    }
    // Prints the card twice for each option and changes only that flag. The run with the section
    // on proves that the text can be found at all, which gives its absence in the second run a
    // meaning.
    void sectionsFollowTheNineOptions() {
        QFETCH(int, option);
        QFETCH(QString, sectionText);
        for (const bool on : {true, false}) {
            TObjectCardSections s;
            // The keyword section is off by default; it is turned on so that all nine sections
            // start visible.
            s.keywordVisible = true;
            bool* flags[] = {&s.HeaderVisible, &s.TestVisible,      &s.CorrespondingPersonsVisible,
                             &s.EventsVisible, &s.OpenCloseVisible, &s.Notes1Visible,
                             &s.Notes2Visible, &s.Schemes,          &s.keywordVisible};
            *flags[option] = on;
            // The choice is handed over before the queries are opened and the card is rendered, so
            // that it applies to this run.
            Module.SetObjectCardSections(s);
            Module.OpenObjectCardQueries(1);
            Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkObjectCard));
            const QString text =
                AllText(PdfOf(Module.RenderObjectCard(), QStringLiteral("sections.pdf")));
            QVERIFY2(text.contains(sectionText) == on,
                     qPrintable(QStringLiteral("%1 %2").arg(sectionText).arg(on)));
            // The card's title stays whatever is hidden.
            QVERIFY(text.contains(QStringLiteral("Parduotuvė Šilas")));
        }
    }

    // The preview hook plays the operator: it exports, gets the file path from Answers.Pdf and
    // closes the dialog. The hook has to run before PreviewReport returns, as the count right
    // after the call shows.
    void previewSavesThePdf() {
        Module.OpenObjectCardQueries(1);
        const QString path = Files.filePath(QStringLiteral("saved.pdf"));
        Answers.Pdf = [path] { return path; };
        int shown = 0;
        WhilePreviewShown = [&](report::PreviewDialog& preview) {
            ++shown;
            QVERIFY(preview.document().pageCount() >= 1);
            Module.ExportFromPreview();
            preview.close();
        };
        QVERIFY(Module.PreviewReport(TReportDataModule::rkObjectCard, false));
        QCOMPARE(shown, 1);
        QCOMPARE(Module.ReportKind, int(TReportDataModule::rkObjectCard));
        QVERIFY(pdfText(path, 1).contains(QStringLiteral("Parduotuvė Šilas")));
        // The run leaves the report reset.
        QVERIFY(!Module.AllReport.sources().find(QStringLiteral("ObjectPpl")));
        QVERIFY(Messages.isEmpty());
    }

    // The path lies in a folder that does not exist, so the file cannot be created. PreviewReport
    // still returns true, because showing the preview worked; the failed export is told in one
    // error message and one or more "[Reports]" log lines.
    void failedPdfIsToldAndLogged() {
        Module.OpenObjectCardQueries(1);
        const QString path = Files.filePath(QStringLiteral("missing-folder/card.pdf"));
        Answers.Pdf = [path] { return path; };
        WhilePreviewShown = [&](report::PreviewDialog& preview) {
            Module.ExportFromPreview();
            preview.close();
        };
        QVERIFY(Module.PreviewReport(TReportDataModule::rkObjectCard, false));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Messages.size(), 1);
        // Only the beginning is compared, which leaves room for details after the translated text.
        QVERIFY(Messages.first().Text.startsWith(Tr(QStringLiteral("reportFileNotWritten"))));
        QCOMPARE(Messages.first().Icon, int(miError));
        QVERIFY(!Log.filter(QStringLiteral("[Reports]")).isEmpty());
    }

    // With no template to load, PreviewReport returns false, no preview is shown and the operator
    // gets one message.
    void missingTemplateIsTold() {
        const QString program = Module.ProgramFolder;
        Module.ProgramFolder = Files.filePath(QStringLiteral("nowhere"));
        int shown = 0;
        WhilePreviewShown = [&](report::PreviewDialog&) { ++shown; };
        QVERIFY(!Module.PreviewReport(TReportDataModule::rkObjectCard, false));
        // Put back before the remaining checks, because a failing check leaves the function at
        // once and later tests need the real folder.
        Module.ProgramFolder = program;
        QCOMPARE(shown, 0);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, Tr(QStringLiteral("Nepavyko užkrauti ataskaitos")));
    }
};

QTEST_MAIN(TestReportObjectCard)
#include "tst_ReportObjectCard.moc"
