#pragma once

#include "EventReportCriteria.h"

#include "sql/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace Ui {
class TReportFieldsFra;
}

// The event report's field chooser, the second page of the report window: which fields the
// printed report and the CSV file show, in which order, and how many characters wide each is
// on the printed line. The report and the file share one width per field. The choices are the
// operator's settings "DefaultReportFields", "DefaultReportSaveFields" and "AllReportFields".
class TReportFieldsFra : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 16;
    static constexpr int MinWidth = 1;
    static constexpr int MaxWidth = 50;

    explicit TReportFieldsFra(QWidget* parent = nullptr);
    ~TReportFieldsFra() override;

    // Where the settings are read and written (the main connection when null), and whose rows:
    // the operator's login name.
    sql::Connection* Connection = nullptr;
    QString Login;

    // The field table from "AllReportFields" (every offered field, 16 wide when not stored)
    // and the two lists of available fields in the offered order.
    void GenerateFieldsList();
    // The two chosen lists from the stored settings; keys no longer offered are dropped.
    void LoadDefaultFieldsAndRemoveTheSame();
    int GetFieldWidth(const QString& key) const;
    void SetFieldWidth(const QString& key, int width);
    QStringList GetDefaultFields(const QString& title) const;
    // Stores the three settings as the operator's own rows.
    void StoreFields() const;

    QList<TReportField> ChosenReportFields() const;
    QList<TReportField> ChosenFileFields() const;
    // Every entry of the field table, in its stored order.
    QList<TReportField> AllFields() const { return FAllFields; }
    // The key of the field whose width the spin edit shows (empty when none).
    QString FieldInFocus() const { return FFocused; }

    // Moves (all or the selected) items of a list to the end of the other list of its pair.
    void MoveItems(QListWidget* from, QListWidget* to, bool all);
    // The field display: the field of the focused list's current item, or none.
    void ShowFieldInFocus();

    QListWidget* ItemsList() const;
    QListWidget* SelectedList() const;
    QListWidget* ItemsSaveList() const;
    QListWidget* SelectedSaveList() const;

signals:
    // The chosen report list changed: whether it holds a field now.
    void ReportFieldsChanged(bool any);
    // "Back": the choices were stored; the criteria page is to be shown.
    void BackRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillChosen(QListWidget* available, QListWidget* chosen, const QString& title);
    QList<TReportField> Chosen(const QListWidget* list) const;
    static QString StoredList(const QListWidget* list);
    void WidthChanged(int width);
    void BackBtnClick();
    QListWidgetItem* NewItem(const QString& key) const;

    Ui::TReportFieldsFra* ui;
    QList<TReportField> FAllFields;
    QString FFocused;
    // The item being dragged in a chosen list.
    QListWidget* FDragList = nullptr;
    int FDragIndex = -1;
};
