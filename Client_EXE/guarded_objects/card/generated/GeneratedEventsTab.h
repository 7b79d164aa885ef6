#pragma once
// The generated-events page of the object card: the template of events an operator may
// generate by hand for the object (a visit, a check on site), the template's events, and the
// button that asks the server to generate the chosen one. A subgroup that uses its main
// subgroup's data shows the main subgroup's template.

#include "ObjectCardTab.h"

#include <QVariant>

class QCheckBox;
class QComboBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

class TGeneratedEventsTab : public TObjectCardTab {
    Q_OBJECT
public:
    explicit TGeneratedEventsTab(IObjectCard& card, QWidget* parent = nullptr);

    void ObjectShown() override;
    void LoadPage(bool pageChange) override;
    void ButtonsRefresh() override { GeneratedEventsBtnsRefresh(); }

    // The combo shows the row's template (the main subgroup's when shared) and the list its
    // events.
    void LoadGeneratedEvents();
    // Generate only for an operator who may generate events.
    void GeneratedEventsBtnsRefresh();
    // The server is asked to generate the chosen event for the object.
    void GenerateBtnClick();
    // A double click generates, or tells an operator without the right that he has none.
    void GeneratedEventsDbgDblClick();
    // The operator chose another template for the row.
    void TemplateChosen(int index);

    // The template the page shows (null: none).
    QVariant ShownTemplate() const;
    // The id of the grid's current event (0: none).
    qint64 CurrentEventId() const;

private:
    bool Shared() const;
    void FillTemplates();
    void Translate();

    QComboBox* FTemplates;
    QTableView* FGrid;
    QStandardItemModel* FEvents;
    QPushButton* FGenerate;
    QCheckBox* FSharingBox = nullptr;
};
