// The object list report and its CSV file: both run their own statement built from the
// criteria on screen, not the rows the grid shows.
#include "ObjectFieldChooser.h"
#include "ObjectFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "ReportFileQuestions.h"
#include "ReportWait.h"
#include "Session.h"

#include "report/Csv.h"
#include "report/DataSource.h"
#include "report/DesignerDialog.h"
#include "report/PreviewDialog.h"
#include "report/ReportError.h"

#include "sql/ResultSet.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QStyle>

namespace {

const QString TemplateFile = QStringLiteral("ObjectList.rtm");

QString Translate(const QString& key) {
    return Tr(key);
}

void Log(const QString& line) {
    ProgramLog(QStringLiteral("[OBJECTS] [REPORT] ") + line);
}

} // namespace

// Gives the chosen fields in the chooser's order with their widths in characters, using 16 where
// the chooser has no positive width. Both the statement and the header line take their widths from
// here, which keeps titles and columns aligned.
QList<QPair<QString, int>> TObjectFilterFrm::ReportFields() const {
    QList<QPair<QString, int>> fields;
    for (const QString& field : FReportChooser->Chosen()) {
        const int width = FReportChooser->Width(field);
        fields.append({field, width > 0 ? width : 16});
    }
    return fields;
}

// Each title fills exactly its field's width, so at a width of 16 a title of 20 characters loses
// its last four and touches the next one.
QString TObjectFilterFrm::HeaderLine() const {
    QString line;
    for (const auto& [field, width] : ReportFields())
        line += Tr(field).leftJustified(width, u' ', true);
    return line;
}

// Copies the choice of one pair of orientation buttons to the other pair, whose LandscapeRdb is
// what RenderObjectList() reads.
void TObjectFilterFrm::ReportOrientationRd1Click() {
    (ui->LandscapeRd1->isChecked() ? ui->LandscapeRdb : ui->PortraitRdb)->setChecked(true);
}

// Reads the template anew for each report or design. On false the user has already been told, so
// callers simply return; only report::Error is handled here and other exceptions pass through.
bool TObjectFilterFrm::LoadListReport() {
    try {
        FListReport.load(FReports.TemplatePath(TemplateFile));
    } catch (const report::Error& e) {
        Log(e.message());
        ShowMessageBoxIcon(Session.Boxes(), Tr(QStringLiteral("Nepavyko užkrauti ataskaitos")),
                           miError, mbOk);
        return false;
    }
    FListReport.setTranslate(Translate);
    FListReport.setLog(Log);
    return true;
}

void TObjectFilterFrm::AddListPipelines(const sql::ResultSet& rows) {
    // The sources of an earlier run are removed before new ones are added. The names given below
    // are how the template finds its data, so they have to change together with it.
    FListReport.sources().clear();
    FListReport.sources().add(QStringLiteral("ObjectListReportDBPipeline"),
                              std::make_shared<report::TableSource>(rows));
    const QString header = HeaderLine();
    // A source with a single row and a single field. The header is captured by value because the
    // callback runs later, during rendering, when this function has returned.
    FListReport.sources().add(QStringLiteral("ObjectListReportJITPipeline1"),
                              std::make_shared<report::CallbackSource>(
                                  QStringList{QStringLiteral("HeaderLine")}, 1,
                                  [header](int, const QString&) { return QVariant(header); }));
    // The dictionary is made on first use and kept for later runs, while the rows and header are
    // made afresh.
    if (!FListDictionary)
        FListDictionary =
            report::makeDictionarySource(FReports.DictionaryKeys(), Translate);
    FListReport.sources().add(QStringLiteral("ObjectListReportJITPipeline"), FListDictionary,
                              Tr(QStringLiteral("Dictionary")));
}

// Builds the statement from the criteria, fills the sources and lays out the report.
// LoadListReport() must have succeeded first, and callers have to catch what this throws.
report::Document TObjectFilterFrm::RenderObjectList() {
    if (!Connection)
        throw sql::Error(QStringLiteral("The object list has no database connection"));
    // This has to come before ReadCriteria(), or what it resets would not reach the statement.
    ResetHiddenCriteria();
    const TSearchStatement statement =
        BuildObjectReportSQL(ReadCriteria(), Context, ReportFields());
    FListReport.setOrientation(ui->LandscapeRdb->isChecked() ? report::Orientation::Landscape
                                                             : report::Orientation::Portrait);
    AddListPipelines(Connection->queryFirst(statement.Text, statement.Params, {},
                                            QStringLiteral("ObjectListReportQuery")));
    return FListReport.render();
}

void TObjectFilterFrm::ReportBtnClick() {
    Log(QStringLiteral("Report button clicked."));
    if (FReportChooser->Chosen().isEmpty()) {
        ShowMessageBoxIcon(Session.Boxes(), Tr(QStringLiteral("NoFieldsSelected")), miError, mbOk);
        return;
    }
    if (!LoadListReport())
        return;
    // The report leaves its rows behind it, whatever happens.
    struct Reset {
        report::Report& report;
        // Runs on every way out from here on, including after the modal preview closes. Only the
        // sources go; the loaded template stays in FListReport.
        ~Reset() { report.sources().clear(); }
    } reset{FListReport};
    report::Document document;
    try {
        // The wait object lives only inside the try block, so it is gone before either the error
        // box or the preview appears.
        TReportWait wait(this);
        document = RenderObjectList();
    } catch (const std::exception& e) {
        Log(QStringLiteral("The object list report failed: ") + QString::fromUtf8(e.what()));
        ShowMessageBoxFor(Session.Boxes(),
                          Tr(QStringLiteral("reportFailed")) + QStringLiteral("\n") +
                              QString::fromUtf8(e.what()),
                          miError, mbOk, this);
        return;
    }
    report::PreviewDialog preview(document, Translate, this);
    preview.setLog(Log);
    // The export reads the criteria again and uses the fields of the export chooser, so the file
    // may have other columns than the report on screen.
    preview.setExportButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                            Tr(QStringLiteral("Export")), [this] { ExportCSV(); });
    // showModal() blocks until the preview closes, so the signal is queued and goes out once the
    // event loop of the preview runs. The preview is also the context object, so the call is
    // dropped if it is destroyed first.
    if (isSignalConnected(QMetaMethod::fromSignal(&TObjectFilterFrm::ReportPreviewShown)))
        QMetaObject::invokeMethod(
            &preview, [this, &preview] { emit ReportPreviewShown(&preview); },
            Qt::QueuedConnection);
    preview.showModal();
}

void TObjectFilterFrm::ExportCSV() {
    Log(QStringLiteral("CSV export clicked."));
    const QStringList fields = FExportChooser->Chosen();
    if (fields.isEmpty()) {
        ShowMessageBoxIcon(Session.Boxes(), Tr(QStringLiteral("NoFieldsSelected")), miError, mbOk);
        return;
    }
    // The statement is built before the file name is asked, so the file follows the criteria as
    // they were at the click.
    const TSearchStatement statement = BuildObjectCsvSQL(ReadCriteria(), Context, fields);
    // When called from the preview, that is the active modal window and has to own the dialogs;
    // otherwise this window does.
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
    const std::optional<QString> asked = FReports.Files().AskCsvFileName(owner);
    // No value ends the export silently, while an empty path is answered with a message that
    // nothing was saved.
    if (!asked)
        return;
    const QString path = *asked;
    if (path.isEmpty()) {
        ShowPlainMessage(Session.Boxes(),
                         Tr(QStringLiteral("Nepasirinktas Failas. Ataskaita neissaugota")));
        return;
    }
    try {
        // The check sits inside the try block so that a missing connection is logged and reported
        // like a failed query or write.
        if (!Connection)
            throw sql::Error(QStringLiteral("The object list has no database connection"));
        const report::TableSource rows(Connection->queryFirst(
            statement.Text, statement.Params, {}, QStringLiteral("ObjectListExportQuery")));
        // Every column but the id, titled by its translated name.
        QList<report::CsvColumn> columns;
        // The id is left out by position, not by name: columns id, a, b give a, b. The statement
        // therefore has to keep it as the first column.
        for (const QString& column : rows.fields().mid(1))
            columns.append({column, {Tr(column)}, QChar()});
        report::writeCsvFile(
            path, [&](report::CsvWriter& out) { report::writeTable(out, columns, rows); });
    } catch (const std::exception& e) {
        Log(QStringLiteral("The file %1 could not be written: %2")
                .arg(path, QString::fromUtf8(e.what())));
        ShowMessageBoxFor(Session.Boxes(),
                          Tr(QStringLiteral("reportFileNotWritten")) + QStringLiteral("\n") + path,
                          miError, mbOk, owner);
        return;
    }
    Log(QStringLiteral("Saved ") + path);
}

void TObjectFilterFrm::DesignBtnClick() {
    if (!LoadListReport())
        return;
    struct Reset {
        report::Report& report;
        ~Reset() { report.sources().clear(); }
    } reset{FListReport};
    try {
        TReportWait wait(this);
        // The returned document is not needed; the call is made for its side effects, as it leaves
        // the sources and the orientation in FListReport for the designer.
        RenderObjectList();
    } catch (const std::exception& e) {
        // The designer still opens; its preview shows what the sources give.
        Log(QString::fromUtf8(e.what()));
        // An empty result set still registers all three sources, so their names, the header line
        // and the dictionary are there for the designer even when the query failed.
        AddListPipelines(sql::ResultSet());
    }
    const QString dir = FReports.TemplateSaveDir();
    // Creates the folder with any missing parents and does nothing when it already exists.
    QDir().mkpath(dir);
    report::DesignerDialog designer(FListReport, QDir(dir).filePath(TemplateFile), Translate, this);
    designer.setLog(Log);
    // The sources must last until the designer closes, which holds because the guard above clears
    // them only when this function returns.
    designer.exec();
}
