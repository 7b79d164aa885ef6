#pragma once
// The report data module: the one report of the program's printed reports, the data
// pipelines that feed its templates, the preview with its export button and the designer.

#include "OperatorMessages.h"
#include "report/Document.h"
#include "report/PreviewDialog.h"
#include "report/Report.h"

#include "sql/Connection.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class IEventReportWindow;
class IReportFileQuestions;
class QWidget;

namespace report {
class TableSource;
}

// The sections of the object card report: MSObjectQuery's nine visibility parameters.
struct TObjectCardSections {
    bool HeaderVisible = true;
    bool TestVisible = true;
    bool CorrespondingPersonsVisible = true;
    bool EventsVisible = true;
    bool OpenCloseVisible = true;
    bool Notes1Visible = true;
    bool Notes2Visible = true;
    bool Schemes = true;
    // Printed only with the contact persons (the caller ands the two boxes).
    bool keywordVisible = false;
};

class TReportDataModule : public QObject {
    Q_OBJECT
public:
    enum TReportKind { rkObjectCard = 0, rkEvents = 1 };

    // The export buttons ask the file questions for their files.
    explicit TReportDataModule(IReportFileQuestions& files, QObject* parent = nullptr);
    ~TReportDataModule() override;

    IReportFileQuestions& Files() const { return FFiles; }
    // What a template or a file that fails tells the operator.
    TOperatorMessagesPort Messages{"ReportDataModule.Messages"};
    // The event report window while it is open: its criteria make the event report's heading
    // and notes, and it writes the event report's file.
    void SetEventReportWindow(IEventReportWindow* window) { FEventWindow = window; }
    IEventReportWindow* EventReportWindow() const { return FEventWindow; }

    // Where the report's queries run (the program's main connection); without one a report
    // fails with sql::Error.
    sql::Connection* Connection = nullptr;
    // Where the station's settings are read (the program's settings connection); without one,
    // on Connection.
    sql::Connection* SettingsConnection = nullptr;
    // Templates the designer saves, looked for before those beside the program.
    QString WritableReportsDir;
    // The program's folder: its "Reports" templates and the translation file's keys.
    QString ProgramFolder;
    report::Report AllReport;
    // The kind of the report last previewed or designed: it chooses the export.
    int ReportKind = rkObjectCard;

    QString GetTemplatePath(int kind) const;
    // A template file of the Reports folder, the designer's saved one first.
    QString TemplatePath(const QString& file) const;
    // Where the designer saves templates.
    QString TemplateSaveDir() const;
    // The events query of the event report (MSReportQuery), set by the report window.
    void SetEventsQuery(const QString& text, const sql::Params& params);
    QString EventsQuery() const { return FEventsQuery; }

    // ---- the object card report (kind 0) ----
    // MSObjectQuery's parameters: id and the nine section flags.
    sql::Params ObjectQueryParams;
    void SetObjectCardSections(const TObjectCardSections& sections);
    // Sets the object id of the object, contact-person, event and picture queries and reads
    // the four again. Throws sql::Error.
    void OpenObjectCardQueries(qint64 objectId);
    // The object card's pages from the queries as last read. Throws report::Error.
    report::Document RenderObjectCard(bool landscape = false);
    // The four queries' statements.
    static QString ObjectQueryStatement();
    static QString ObjectContactPersonsStatement();
    static QString ObjectEventsStatement();
    static QString ObjectImagesStatement();

    // Loads the kind's template and shows its pages in the modal preview. False when the
    // template could not be loaded (the operator was told). A failure while the pages are
    // made (an SQL error) is raised to the caller.
    bool PreviewReport(int kind, bool landscape, QWidget* parent = nullptr);
    // The event report's pages as the preview shows them. Throws report::Error, sql::Error.
    report::Document RenderEventReport(bool landscape);
    // Opens the designer on the kind's template; it saves into WritableReportsDir.
    void DesignReport(int kind, QWidget* parent = nullptr);
    // The preview's export button.
    void ExportFromPreview();
    report::PreviewDialog* Preview() const { return FPreview; }
    // Every key of the translation table (the designer lists them as dictionary fields).
    QStringList DictionaryKeys() const;

signals:
    // The preview is up, while it is open (anyone watching it may close it).
    void PreviewShown(report::PreviewDialog* preview);

private:
    bool LoadTemplate(int kind);
    void AddEventPipelines();
    void AddObjectCardPipelines();
    QVariant ObjectStateName() const;
    void AddDictionary();
    sql::Connection& Db() const;

    IReportFileQuestions& FFiles;
    IEventReportWindow* FEventWindow = nullptr;
    QString FEventsQuery;
    sql::Params FEventsParams;
    QPointer<report::PreviewDialog> FPreview;
    // The object card's rows as last read (empty until the print options read them).
    std::shared_ptr<report::TableSource> FObject;
    std::shared_ptr<report::TableSource> FContactPersons;
    std::shared_ptr<report::TableSource> FObjectEvents;
    std::shared_ptr<report::TableSource> FObjectImages;
    QStringList FStateNames; // 'ObjectStateColorsNames' val1..val3
};
