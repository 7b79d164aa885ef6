// The event report's file: the chosen file fields as a CSV file, or the report as shown as a
// PDF file.
#include "ReportsFilterFrm.h"
#include "ui_ReportsFilterFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "PrepareReportData.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFieldsFra.h"
#include "ReportFileQuestions.h"
#include "Session.h"

#include "report/Csv.h"
#include "report/DataSource.h"
#include "report/Output.h"
#include "report/ReportError.h"

#include <QFileInfo>

// Writes the event report to disk, as a CSV file of the chosen file fields or as a PDF of the
// document passed in. SaveToFile has PrepareData build the statement with FileBuild set, which
// leaves it in FFileQuery and FFileParams, then asks for a name, completes its extension and lets
// that extension pick the writer. WriteCsv runs the kept statement, so it has to follow
// PrepareData. True comes back only once a writer has finished. Exceptions from PrepareData go on
// to the caller, while standard ones from the writing are logged and shown here.
bool TReportsFilterFrm::SaveToFile(const report::Document* shown) {
    ProgramLog(QStringLiteral("Save to file clicked."));
    const QList<TReportField> fields = FieldsPage()->ChosenFileFields();
    if (fields.isEmpty()) {
        ShowMessageBoxFor(Session.Boxes(), Tr(QStringLiteral("eventReportNoFieldsToFile")), miError,
                          mbOk, this);
        return false;
    }
    // The file's own statement; the report's stays as it is for the preview.
    FileBuild = true;
    // FileBuild has to drop back on the failing way out too: left set, the next preview would put
    // its statement into FFileQuery instead of handing it to FReports.
    try {
        PrepareData(fields);
    } catch (...) {
        FileBuild = false;
        throw;
    }
    FileBuild = false;
    bool csv = true;
    // No value ends the save without a message here, while an empty name gets the warning below.
    const std::optional<QString> asked = FReports.Files().AskEventReportFileName(this, &csv);
    if (!asked)
        return false;
    QString path = *asked;
    if (path.isEmpty()) {
        ShowMessageBoxFor(Session.Boxes(),
                          Tr(QStringLiteral("Nepasirinktas Failas. Ataskaita neissaugota")),
                          miWarning, mbOk, this);
        return false;
    }
    // Only the part after the last dot counts, in any case: for CSV "events.2024" becomes
    // "events.2024.csv" and "EVENTS.CSV" stays as it is.
    const QString suffix = QFileInfo(path).suffix();
    if (csv && suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".csv");
    else if (!csv && suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".pdf");
    // WriteCsv opens its queries inside this try, so a standard exception from reading the rows
    // ends in the same message as one from writing.
    try {
        if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
            // The report as the operator sees it: its lines fit the heading's columns.
            if (!shown)
                return false;
            report::writePdf(*shown, path, {QStringLiteral("OrvexMSclient")});
        } else if (!WriteCsv(path)) {
            return false;
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Reports] The file %1 could not be written: %2")
                       .arg(path, QString::fromUtf8(e.what())));
        ShowMessageBoxFor(Session.Boxes(),
                          Tr(QStringLiteral("reportFileNotWritten")) + QStringLiteral("\n") + path,
                          miError, mbOk, this);
        return false;
    }
    ProgramLog(QStringLiteral("Done saving."));
    return true;
}

// The master and the children are handed over as pointers to local sources, so the file must be
// written before this method returns. There is no failing return: trouble leaves as an exception.
bool TReportsFilterFrm::WriteCsv(const QString& path) {
    report::MasterDetailCsv file;
    // The first name of a pair is translated into the label, the second is what HeadingValue is
    // asked for; they differ for the address and the city.
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("DateFromTo"), QStringLiteral("DateFromTo")},
          std::pair{QStringLiteral("ObjectID"), QStringLiteral("ObjectID")},
          std::pair{QStringLiteral("ObjectName"), QStringLiteral("ObjectName")},
          std::pair{QStringLiteral("EventCode"), QStringLiteral("EventCode")},
          std::pair{QStringLiteral("ShowRepeated"), QStringLiteral("ShowRepeated")},
          std::pair{QStringLiteral("address"), QStringLiteral("Object address")},
          std::pair{QStringLiteral("city"), QStringLiteral("cityName")}})
        file.heading.append({Tr(key), HeadingValue(value).toString()});
    report::SqlSource events(*Connection, FFileQuery, FFileParams);
    events.open();
    // Columns from the third on (after FullString and receivedtime); the number fills four.
    for (int column = 2; column < events.fields().size(); ++column) {
        const QString key = events.fields().at(column);
        if (key.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            continue;
        // The dash divides the value over the four titles, so 1-2-0345-01 fills four cells. Fields
        // FullString, receivedtime, id, objectnrrpt and name thus give five cells a row.
        if (key == QLatin1String("objectnrrpt"))
            file.columns.append({key,
                                 {Tr(QStringLiteral("receivernr")), Tr(QStringLiteral("linenr")),
                                  Tr(QStringLiteral("objectid")), Tr(QStringLiteral("subgroup"))},
                                 u'-'});
        else
            file.columns.append({key, {Tr(key)}, QChar()});
    }
    file.master = &events;
    // Declared outside the block because file.children still points to it when the file is
    // written.
    report::TableSource notes;
    if (ui->ShowNotesChk->isChecked()) {
        report::SqlSource read(*Connection, FReportData.NotesQuery, FReportData.NotesParams);
        read.open();
        // The note's time to the second, whatever form the database gives it in.
        QList<QVariantList> rows;
        for (int row = 0; row < read.rowCount(); ++row) {
            // The first 19 characters end at the seconds: "2024-03-05 14:07:09.123" is read as
            // "2024-03-05 14:07:09". Text that does not parse goes out unchanged.
            const QVariant time = read.value(row, QStringLiteral("notetime"));
            QDateTime at = time.typeId() == QMetaType::QDateTime
                               ? time.toDateTime()
                               : QDateTime::fromString(time.toString().left(19),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            rows.append({read.value(row, QStringLiteral("eventid")),
                         read.value(row, QStringLiteral("note")),
                         at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                      : time.toString()});
        }
        notes.setRows(
            {QStringLiteral("eventid"), QStringLiteral("note"), QStringLiteral("notetime")}, rows);
        file.children = &notes;
        file.childColumns = {
            {QStringLiteral("note"), {Tr(QStringLiteral("notes"))}, QChar()},
            {QStringLiteral("notetime"), {Tr(QStringLiteral("notetimeFull"))}, QChar()}};
    }
    report::writeCsvFile(path,
                         [&](report::CsvWriter& out) { report::writeMasterDetail(out, file); });
    return true;
}
