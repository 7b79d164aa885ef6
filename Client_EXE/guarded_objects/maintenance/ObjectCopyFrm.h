#pragma once
// The object copy: the operator picks a source object (or subgroup), the columns of its row
// and the related tables, and they are copied into the object on the card.

#include "DialogRunner.h"
#include "ObjectCopy.h"

#include "sql/Connection.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TObjectCopyFrm;
}
class IObjectServer;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class TObjectSelectionFra;
class TSession;

class TObjectCopyFrm : public QDialog {
    Q_OBJECT
public:
    // Copies for the session's operator.
    explicit TObjectCopyFrm(const TSession& session, QWidget* parent = nullptr,
                            sql::Connection* db = nullptr);
    ~TObjectCopyFrm() override;

    // The field tree from the card's pages and the columns its row holds ("dbo.objects.x"),
    // the target, and the picker's objects.
    void Prepare(QTabWidget* pages, const QSet<QString>& origins, qint64 targetObjectId,
                 qint64 targetGroupId);

    // OK: the questions per table, then the copy; the dialog closes with OK once it is
    // written, and stays open when the source is the target itself.
    void OkBtnClick();

    // Clicking a tab item shows its fields and tables.
    void ShowTab(int index);
    // The tab item's check changed (also by the operator's click).
    void TabChecked(int index, bool checked);
    // A row of the field grid checked or unchecked.
    void RowChecked(int row, bool checked);
    // The source row chosen in the picker is read with its lookups.
    void LoadSource();

    qint64 TargetObjectId = 0;
    qint64 TargetGroupId = 0;
    QList<TRefTable> RefTables;
    TObjectCopyItem* Tree() const { return FTree.get(); }
    TObjectCopyItem* TabNode(int index) const;
    qint64 SourceId() const { return FSourceId; }
    // What OK writes with the current choices (source and answers not yet asked).
    TObjectCopyPlan Plan() const;

    TObjectSelectionFra* ObjectSelectionFra1() const;
    QListWidget* ObjectTabsChk() const;
    QTableWidget* TabFieldsGrd() const;
    Ui::TObjectCopyFrm* Form() const { return ui; }

private:
    void FillTabList();
    void RecomputeTab(TObjectCopyItem* tab);
    QString FieldValue(const TObjectCopyItem* field) const;
    void RefreshValues();

    Ui::TObjectCopyFrm* ui;
    const TSession& FSession;
    sql::Connection* FDb;
    std::unique_ptr<TObjectCopyItem> FTree;
    int FShownTab = -1;
    bool FFilling = false;
    qint64 FSourceId = 0;
    sql::ResultSet FSource;  // MSObjectsQuery: the source row
    sql::ResultSet FLookups; // MSLookupQuery: names of its lookups
};

// A source row's value as the dialog shows it: a lookup without an entry (NULL or a negative
// id) is empty, a coordinate or other real number has the digits it was given with.
QString ObjectCopyValueText(const QString& column, const QVariant& value);

// Runs the dialog with the runner; after a copy the server (when there is one) is told that the
// target changed. True when the copy was written.
bool ShowObjectCopyDialog(IDialogRunner<TObjectCopyFrm>& dialogs, qint64 targetObjectId,
                          qint64 targetGroupId, QTabWidget* pages, const QSet<QString>& origins,
                          sql::Connection* db, const TSession& session, IObjectServer* server,
                          QWidget* owner = nullptr);
