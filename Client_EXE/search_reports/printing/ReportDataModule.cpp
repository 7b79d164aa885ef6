/*
 * Runs the printed reports: it loads a template, gives it data sources, renders the pages and
 * shows them in a modal preview or opens the template in the designer. Both report kinds share the
 * single AllReport object, so a run goes in a fixed order: load the template, add the sources,
 * render or design, then clear the sources. The events query and the report window are stored
 * beforehand and read only when a run starts. Exporting works on the document already on screen
 * and follows the kind loaded last.
 */
#include "ReportDataModule.h"

#include "EventReportWindow.h"
#include "Language.h"
#include "LanguageFile.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "ReportFileQuestions.h"
#include "ReportWait.h"
#include "WaitFrm.h"

#include "report/DesignerDialog.h"
#include "report/Output.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QStandardPaths>
#include <QStyle>

namespace {

QString Translate(const QString& key) {
    return Tr(key);
}

void Log(const QString& line) {
    ProgramLog(QStringLiteral("[Reports] ") + line);
}

// Used as the save folder when WritableReportsDir is empty; it lies in the user's application
// data.
QString DefaultWritableDir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Reports"));
}

} // namespace

// The spelling, spaces included, is what the window's HeadingValue receives. AddEventPipelines
// compares the names without regard to case.
const QStringList& EventReportHeadingFields() {
    static const QStringList fields{
        QStringLiteral("DateFromTo"),      QStringLiteral("ObjectName"),
        QStringLiteral("ObjectID"),        QStringLiteral("EventCode"),
        QStringLiteral("ShowRepeated"),    QStringLiteral("HeaderLine"),
        QStringLiteral("Subgroups"),       QStringLiteral("Included events"),
        QStringLiteral("Excluded events"), QStringLiteral("Object address"),
        QStringLiteral("cityName")};
    return fields;
}

TReportDataModule::TReportDataModule(IReportFileQuestions& files, QObject* parent)
    : QObject(parent), FFiles(files) {
    setObjectName(QStringLiteral("ReportDataModule"));
    // Starts with the default sections: everything visible except the keyword.
    SetObjectCardSections({});
}

TReportDataModule::~TReportDataModule() {
    // The sources are released in the destructor body, while the other members still exist.
    AllReport.sources().clear();
}

// Throws instead of returning a null connection, so callers can use the reference without a test.
sql::Connection& TReportDataModule::Db() const {
    if (!Connection)
        throw sql::Error(QStringLiteral("no database connection"));
    return *Connection;
}

// Any kind other than rkObjectCard gets the events template, while PreviewReport renders any kind
// other than rkEvents as an object card. Callers must therefore pass one of these two values.
QString TReportDataModule::GetTemplatePath(int kind) const {
    return TemplatePath(kind == rkObjectCard ? QStringLiteral("Objects.rtm")
                                             : QStringLiteral("EventsReport.rtm"));
}

QString TReportDataModule::TemplateSaveDir() const {
    return WritableReportsDir.isEmpty() ? DefaultWritableDir() : WritableReportsDir;
}

QString TReportDataModule::TemplatePath(const QString& file) const {
    return report::findTemplate(file, {TemplateSaveDir(), ProgramFolder + QStringLiteral("/Reports")});
}

// Only stores the text and its values; the query runs when AddEventPipelines opens it, anew for
// each run.
void TReportDataModule::SetEventsQuery(const QString& text, const sql::Params& params) {
    FEventsQuery = text;
    FEventsParams = params;
}

// Reads the language file again on each call. A file that cannot be opened or parsed gives an
// empty list, and a repeated key stays at its first place.
QStringList TReportDataModule::DictionaryKeys() const {
    QFile file(QDir(ProgramFolder).filePath(QStringLiteral("Language.lng")));
    TLanguageFile table;
    QStringList keys;
    if (file.open(QIODevice::ReadOnly) && ParseLanguageFile(file.readAll(), table))
        for (const TLanguageFileEntry& entry : std::as_const(table.Entries))
            keys << entry.Key;
    keys.removeDuplicates();
    return keys;
}

bool TReportDataModule::LoadTemplate(int kind) {
    // Set before loading, so the kind changes even when the template then fails to load.
    ReportKind = kind;
    const QString path = GetTemplatePath(kind);
    try {
        AllReport.load(path);
    } catch (const report::Error& e) {
        Log(e.message());
        ShowPlainMessage(ConnectedBoxes(Messages),
                         Tr(QStringLiteral("Nepavyko užkrauti ataskaitos")));
        return false;
    }
    AllReport.setTranslate(Translate);
    AllReport.setLog(Log);
    return true;
}

void TReportDataModule::AddDictionary() {
    AllReport.sources().add(QStringLiteral("DictionaryJITPipeline"),
                            report::makeDictionarySource(DictionaryKeys(), Translate, 10),
                            Tr(QStringLiteral("Dictionary")));
}

// The event report's pipelines, opened afresh for this run.
void TReportDataModule::AddEventPipelines() {
    // Both queries are opened before the first source is added, so a failing query leaves none of
    // these sources in the report. Without a window the notes query has the condition 1=2: it
    // returns no rows but still has the table's columns.
    auto events = std::make_shared<report::SqlSource>(Db(), FEventsQuery, FEventsParams);
    IEventReportWindow* window = FEventWindow;
    // The notes query follows the report window's last build.
    auto notes = std::make_shared<report::SqlSource>(
        Db(), window ? window->NotesQuery() : QStringLiteral("SELECT * FROM eventsnotes WHERE 1=2"),
        window ? window->NotesParams() : sql::Params());
    // With no events query set, the source is added unopened, so its pipeline name is still
    // present.
    if (!FEventsQuery.isEmpty())
        events->open();
    notes->open();
    AllReport.sources().add(QStringLiteral("ReportDBPipeline"), events,
                            QStringLiteral("ReportData"));
    AllReport.sources().add(QStringLiteral("EventNotesPipeline"), notes,
                            QStringLiteral("EventNotesPipeline"));
    // One record: the heading values read once from the window.
    QHash<QString, QVariant> heading;
    // Keys are stored and looked up in lower case, so "ObjectName" is also found as "OBJECTNAME".
    // The callback holds its own copy of the values and does not go back to the window while pages
    // are made. Without a window every value is an invalid QVariant.
    for (const QString& field : EventReportHeadingFields())
        heading.insert(field.toLower(), window ? window->HeadingValue(field) : QVariant());
    AllReport.sources().add(
        QStringLiteral("HeadersJITPipeline"),
        std::make_shared<report::CallbackSource>(
            EventReportHeadingFields(), 1,
            [heading](int, const QString& field) { return heading.value(field.toLower()); }),
        QStringLiteral("HeadersJITPipeline"));
    AddDictionary();
}

// Needs the events template loaded already, and leaves the sources in AllReport for the caller to
// clear.
report::Document TReportDataModule::RenderEventReport(bool landscape) {
    AllReport.setOrientation(landscape ? report::Orientation::Landscape
                                       : report::Orientation::Portrait);
    AddEventPipelines();
    return AllReport.render();
}

bool TReportDataModule::PreviewReport(int kind, bool landscape, QWidget* parent) {
    if (!LoadTemplate(kind))
        return false;
    // The run leaves the report reset, whatever happens.
    struct Reset {
        // Declared before the document and the preview, so it is destroyed after them, also when
        // rendering throws.
        report::Report& report;
        ~Reset() { report.sources().clear(); }
    } reset{AllReport};
    report::Document document;
    {
        // The inner block ends the wait display before the preview opens.
        TReportWait wait(parent);
        if (kind == rkEvents) {
            document = RenderEventReport(landscape);
        } else {
            document = RenderObjectCard(landscape);
        }
    }
    report::PreviewDialog preview(document, Translate, parent);
    preview.setLog(Log);
    preview.setExportButton(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton),
                            Tr(QStringLiteral("Export")), [this] { ExportFromPreview(); });
    // ExportFromPreview takes the document and the dialog's parent from this pointer.
    FPreview = &preview;
    // showModal blocks, so the signal is queued and goes out once the dialog's event loop is
    // running. With the preview as context object, the call is dropped if the dialog is destroyed
    // first.
    if (isSignalConnected(QMetaMethod::fromSignal(&TReportDataModule::PreviewShown)))
        QMetaObject::invokeMethod(
            &preview, [this, &preview] { emit PreviewShown(&preview); }, Qt::QueuedConnection);
    preview.showModal();
    FPreview = nullptr;
    return true;
}

// An event report is handed to its window, which chooses the format and writes the file; with no
// window open nothing happens. An object card is written here as a PDF of the pages shown, without
// rendering again. A failed write is logged and reported, and the preview stays open.
void TReportDataModule::ExportFromPreview() {
    if (!FPreview)
        return;
    if (ReportKind == rkEvents) {
        if (FEventWindow)
            FEventWindow->SaveToFile(&FPreview->document());
        return;
    }
    const QString path = FFiles.AskPdfFileName(FPreview);
    if (path.isEmpty())
        return;
    try {
        report::writePdf(FPreview->document(), path, {QStringLiteral("OrvexMSclient")});
    } catch (const report::Error& e) {
        Log(e.message());
        ShowMessageBoxFor(ConnectedBoxes(Messages),
                          Tr(QStringLiteral("reportFileNotWritten")) + QStringLiteral("\n") + path,
                          miError, mbOk, FPreview);
    }
}

void TReportDataModule::DesignReport(int kind, QWidget* parent) {
    if (!LoadTemplate(kind))
        return;
    struct Reset {
        report::Report& report;
        ~Reset() { report.sources().clear(); }
    } reset{AllReport};
    try {
        // Unlike the preview, the designer does not need working data, so an exception here is
        // logged and not passed on.
        if (kind == rkEvents)
            AddEventPipelines();
        else
            AddObjectCardPipelines();
    } catch (const std::exception& e) {
        // The designer still opens; its preview shows what the sources give.
        Log(QString::fromUtf8(e.what()));
        // The failed call may have stopped before its own AddDictionary, and the designer still
        // needs the dictionary fields.
        AddDictionary();
    }
    const QString dir = TemplateSaveDir();
    QDir().mkpath(dir);
    // The save path joins the writable folder with the loaded template's file name. An Objects.rtm
    // loaded from the program folder is thus saved as a separate copy, which TemplatePath finds
    // first next time.
    report::DesignerDialog designer(
        AllReport, QDir(dir).filePath(QFileInfo(AllReport.templatePath()).fileName()), Translate,
        parent);
    designer.setLog(Log);
    designer.exec();
}
