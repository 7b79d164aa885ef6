// The semicolon files: the event report's heading block, column line and one line per note,
// the object list's titles and rows, compared with golden files byte for byte; values that
// would break a column are quoted; a failed write leaves no file behind.
#include "PdfTools.h"

#include "report/Csv.h"
#include "report/Output.h"
#include "report/Report.h"
#include "report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {
// The macro is a string literal joined at compile time. It points into the source tree, so golden
// files are read from there and a new one is written there.
const QString kGolden = QStringLiteral(ORVEX_SOURCE_DIR "/tests/platform/report/golden/");

// Stands in for the program's translations. A key without an entry comes back unchanged, and
// different keys may share one text: name and objectnamerpt both give "Pavadinimas".
QString text(const QString& key) {
    static const QHash<QString, QString> texts{
        {QStringLiteral("DateFromTo"), QStringLiteral("Laikotarpis")},
        {QStringLiteral("ObjectID"), QStringLiteral("Objekto Nr.")},
        {QStringLiteral("ObjectName"), QStringLiteral("Objektas")},
        {QStringLiteral("EventCode"), QStringLiteral("Įvykio kodas")},
        {QStringLiteral("ShowRepeated"), QStringLiteral("Rodyti pasikartojančius")},
        {QStringLiteral("address"), QStringLiteral("Adresas")},
        {QStringLiteral("city"), QStringLiteral("Miestas")},
        {QStringLiteral("receivernr"), QStringLiteral("Imtuvas")},
        {QStringLiteral("linenr"), QStringLiteral("Linija")},
        {QStringLiteral("objectid"), QStringLiteral("Objektas")},
        {QStringLiteral("subgroup"), QStringLiteral("Pogrupis")},
        {QStringLiteral("receivedtimerpt"), QStringLiteral("Gauta")},
        {QStringLiteral("objectnamerpt"), QStringLiteral("Pavadinimas")},
        {QStringLiteral("eventnamerpt"), QStringLiteral("Įvykis")},
        {QStringLiteral("notes"), QStringLiteral("Pastabos")},
        {QStringLiteral("notetimeFull"), QStringLiteral("Pastabos laikas")},
        {QStringLiteral("name"), QStringLiteral("Pavadinimas")},
        {QStringLiteral("phone"), QStringLiteral("Telefonas")},
    };
    return texts.value(key, key);
}

// Turns field keys into CSV columns with translated titles. The key objectnrrpt is special: one
// stored value fills four columns, split at the dash, so "01-1-001A-00" is written as
// 01;1;001A;00. For the other keys a null QChar means the value is not split.
QList<CsvColumn> columns(const QStringList& keys) {
    QList<CsvColumn> out;
    for (const QString& k : keys) {
        if (k == QLatin1String("objectnrrpt"))
            out.append({k,
                        {text("receivernr"), text("linenr"), text("objectid"), text("subgroup")},
                        QLatin1Char('-')});
        else
            out.append({k, {text(k)}, QChar()});
    }
    return out;
}

// The file query of an event report: FullString and receivedtime first (not written), the
// chosen file fields, id last (not written).
std::shared_ptr<TableSource> eventRows() {
    // The writer picks fields by the keys in the column list, so the extra fields here check that
    // a source may hold more than the file shows. The id is still needed, as the notes refer to
    // it.
    const QStringList cols{QStringLiteral("FullString"),
                           QStringLiteral("receivedtime"),
                           QStringLiteral("receivedtimerpt"),
                           QStringLiteral("objectnrrpt"),
                           QStringLiteral("objectnamerpt"),
                           QStringLiteral("eventnamerpt"),
                           QStringLiteral("id")};
    // The three events cover different cases: 11 has several notes, 12 has a null object name and
    // no notes, 13 has quotes in its name and a single note.
    return std::make_shared<TableSource>(
        cols, QList<QVariantList>{
                  {QString(), QString(), QStringLiteral("2026-03-01 08:15:02"),
                   QStringLiteral("01-1-001A-00"), QStringLiteral("UAB Ąžuolas"),
                   QStringLiteral("Gaisro signalas"), 11},
                  {QString(), QString(), QStringLiteral("2026-03-01 08:16:40"),
                   QStringLiteral("01-1-001A-00"), QVariant(), QStringLiteral("Atstatymas"), 12},
                  {QString(), QString(), QStringLiteral("2026-03-01 09:00:00"),
                   QStringLiteral("02-3-00FF-01"), QStringLiteral("Parduotuvė \"Vakaras\""),
                   QStringLiteral("Įsilaužimas"), 13}});
}

std::shared_ptr<TableSource> noteRows() {
    // Event 12 is left out on purpose of the test: its row must still be written, with empty note
    // cells. One note holds a semicolon and another a line break, both of which need quoting in
    // the file.
    return std::make_shared<TableSource>(
        QStringList{QStringLiteral("eventid"), QStringLiteral("note"), QStringLiteral("notetime")},
        QList<QVariantList>{
            {11, QStringLiteral("Išsiųstas ekipažas"), QStringLiteral("2026-03-01 08:15:30")},
            {11, QStringLiteral("Ekipažas vietoje; durys uždarytos"),
             QStringLiteral("2026-03-01 08:22:10")},
            {11, QStringLiteral("Savininkas informuotas\r\nsignalas klaidingas"),
             QStringLiteral("2026-03-01 08:30:00")},
            {13, QStringLiteral("Paskambinta savininkui"), QStringLiteral("2026-03-01 09:01:00")}});
}

// A file that cannot be opened reads as empty, so a missing output differs from a golden file that
// has content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares raw bytes, so encoding and line ends count as well as the text. A failed check returns
// from this helper but not from the test slot that called it, which goes on with its own checks.
void compareWithGolden(const QString& written, const QString& golden) {
    const QByteArray actual = readAll(written);
    // A golden file that does not exist yet is created from the current output, and the test still
    // fails, so that a person looks at the new file before it becomes the measure.
    if (!QFile::exists(kGolden + golden)) {
        QFile out(kGolden + golden);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual);
        QFAIL(qPrintable(QStringLiteral("golden file %1 written: check it").arg(golden)));
    }
    QCOMPARE(actual, readAll(kGolden + golden));
}
} // namespace

// Each test writes into a temporary folder of its own that goes away with the test. Slots ending
// in _data supply the rows for the slot of the same name, which runs once per row.
class TestReportCsv : public QObject {
    Q_OBJECT
private slots:
    void eventReportFile_data() {
        QTest::addColumn<bool>("notesOn");
        QTest::addColumn<QString>("golden");
        // Both rows use the same events and notes; they differ in whether the notes are attached,
        // and so in the golden file.
        QTest::newRow("notes on") << true << QStringLiteral("events-notes.csv");
        QTest::newRow("notes off") << false << QStringLiteral("events-no-notes.csv");
    }
    void eventReportFile() {
        QFETCH(bool, notesOn);
        QFETCH(QString, golden);
        // MasterDetailCsv holds plain pointers to the two sources, so these shared pointers have
        // to live until the file has been written.
        const auto events = eventRows();
        const auto notes = noteRows();
        MasterDetailCsv file;
        // The heading values include semicolons, quotes and an empty text, so the block above the
        // rows is put through the same quoting cases as the rows.
        file.heading = {
            {text("DateFromTo"), QStringLiteral("2026-03-01 00:00:00 - 2026-03-01 23:59:59")},
            {text("ObjectID"), QStringLiteral("01-1-001A-00; 02-3-00FF-01; ")},
            {text("ObjectName"), QStringLiteral("UAB Ąžuolas; Parduotuvė \"Vakaras\"; ")},
            {text("EventCode"), QString()},
            {text("ShowRepeated"), QStringLiteral("No")},
            {text("address"), QStringLiteral("Laisvės al. 5; Kaunas")},
            {text("city"), QStringLiteral("Kaunas")}};
        file.columns = columns({QStringLiteral("receivedtimerpt"), QStringLiteral("objectnrrpt"),
                                QStringLiteral("objectnamerpt"), QStringLiteral("eventnamerpt")});
        file.master = events.get();
        // A null pointer turns the notes off. The child columns below are set in both cases, and
        // their titles must then still be missing from the file.
        file.children = notesOn ? notes.get() : nullptr;
        file.childColumns = {{QStringLiteral("note"), {text("notes")}, QChar()},
                             {QStringLiteral("notetime"), {text("notetimeFull")}, QChar()}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("events.csv"));
        writeCsvFile(path, [&](CsvWriter& out) { writeMasterDetail(out, file); });
        compareWithGolden(path, golden);

        // The note of event 11 with a line break inside is cut into two pieces by this split. The
        // count below still holds, because the first piece alone starts with the event's columns.
        const QStringList lines = QString::fromUtf8(readAll(path)).split(QStringLiteral("\r\n"));
        // Event 11 has three notes: three lines repeating its columns.
        QCOMPARE(lines.filter(QStringLiteral("2026-03-01 08:15:02;01;1;001A;00;")).size(),
                 notesOn ? 3 : 1);
        // Without notes nothing ends in ";;" and the note titles are gone.
        QCOMPARE(lines.mid(9).filter(QRegularExpression(QStringLiteral(";;$"))).isEmpty(),
                 !notesOn);
        QCOMPARE(lines.filter(text("notetimeFull")).isEmpty(), !notesOn);
    }

    void objectListFile() {
        // The id field is in the source but not in the column list, so it is not written. The rows
        // mix a null phone, an empty address, an address with a comma and one with a semicolon.
        const TableSource objects(
            {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("phone"),
             QStringLiteral("address")},
            {{1, QStringLiteral("Bankas"), QStringLiteral("+37061234567"),
              QStringLiteral("Gedimino pr. 1, Vilnius")},
             {2, QStringLiteral("Mokykla"), QVariant(), QStringLiteral("Vilniaus g. 3; 2 aukštas")},
             {3, QStringLiteral("Šaltinis"), QStringLiteral("8 41 555 111"), QString()}});
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("objects.csv"));
        writeCsvFile(path, [&](CsvWriter& out) {
            writeTable(out,
                       columns({QStringLiteral("name"), QStringLiteral("phone"),
                                QStringLiteral("address")}),
                       objects);
        });
        compareWithGolden(path, QStringLiteral("objects.csv"));
    }

    void valuesThatWouldBreakAColumnAreQuoted_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << QStringLiteral("Kaunas") << QStringLiteral("Kaunas");
        QTest::newRow("semicolon") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
        // A value with quotes is put in quotes and its own quotes are doubled: UAB "X" becomes
        // "UAB ""X""".
        QTest::newRow("quote") << QStringLiteral("UAB \"X\"")
                               << QStringLiteral("\"UAB \"\"X\"\"\"");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        // The separator is the semicolon, so a comma needs no quoting.
        QTest::newRow("comma stays") << QStringLiteral("a, b") << QStringLiteral("a, b");
    }
    void valuesThatWouldBreakAColumnAreQuoted() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(csvField(value), written);
    }

    void failedCsvLeavesNoFile_data() {
        QTest::addColumn<bool>("older");
        // Without an older file the folder must end up empty; with one, that file must remain as
        // it was.
        QTest::newRow("new file") << false;
        QTest::newRow("over an older file") << true;
    }
    void failedCsvLeavesNoFile() {
        QFETCH(bool, older);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("events.csv"));
        if (older) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("older;\r\n");
        }
        // The rows fail after many lines were written (a connection lost mid-way).
        const CallbackSource rows({QStringLiteral("id"), QStringLiteral("name")}, 100000,
                                  [](int row, const QString&) -> QVariant {
                                      if (row == 90000)
                                          throw Error(Error::Kind::Data, QStringLiteral("lost"));
                                      return QStringLiteral("value %1").arg(row);
                                  });
        // The error of the source has to pass through writeTable and writeCsvFile to the caller,
        // as the same Error type.
        QVERIFY_THROWS_EXCEPTION(
            Error, writeCsvFile(path, [&](CsvWriter& out) {
                writeTable(out, {{QStringLiteral("name"), {QStringLiteral("name")}, QChar()}},
                           rows);
            }));
        // QDir::Hidden is included so that a leftover temporary file with a leading dot would be
        // seen too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 older ? QStringList{QStringLiteral("events.csv")} : QStringList());
        // The older content must be unchanged to the byte, which also rules out a file cut short.
        if (older)
            QCOMPARE(readAll(path), QByteArray("older;\r\n"));
    }

    void failedPdfLeavesNoFile() {
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so opening the PDF fails whatever
        // rights the user running the test has.
        QFile blocker(dir.filePath(QStringLiteral("notAFolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A document made by hand with one empty page, without any report. The page size is given
        // both in millimetres and in dots, and the two have to describe the same sheet.
        Document d;
        d.pageSizeMm = QSizeF(210.08, 297.128);
        d.pageSize = QSizeF(Document::dotsFromMm(210.08), Document::dotsFromMm(297.128));
        d.pages.append(Page{});
        // Written as try and catch because the kind and the message are checked as well as the
        // type. QFAIL is reached when writePdf does not throw.
        try {
            writePdf(d, dir.filePath(QStringLiteral("notAFolder/report.pdf")));
            QFAIL("written");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::Write);
            QVERIFY(e.message().contains(QStringLiteral("report.pdf")));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("notAFolder")});
        // A PDF that is written appears whole under its own name only.
        writePdf(d, dir.filePath(QStringLiteral("report.pdf")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("notAFolder"), QStringLiteral("report.pdf")}));
        // A page without items still counts as a page in the PDF.
        QCOMPARE(pdfPages(dir.filePath(QStringLiteral("report.pdf"))), 1);
    }
};

// The tests need the application object that QTEST_MAIN creates. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportCsv)
#include "tst_ReportCsv.moc"
