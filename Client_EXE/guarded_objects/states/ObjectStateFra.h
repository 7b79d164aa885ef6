#pragma once
// The object state list: every guarded object the operator may see, one row per object, with
// its arming state over the tracked subgroups, its work-control status and its guard state.

#include "ObjectColors.h"
#include "ObjectStates.h"

#include "sql/Connection.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TObjectStateFra;
}
namespace sound {
class Player;
}
class QTableView;
class TObjectStateModel;
class TObjectsFra;

class TObjectStateFra : public QWidget {
    Q_OBJECT
public:
    explicit TObjectStateFra(QWidget* parent = nullptr);
    ~TObjectStateFra() override;

    // The object list frame: its connection, its permission query (the list's condition) and
    // where a double-clicked object is shown.
    void SetObjectsFra(TObjectsFra* objects);

    // The tab is shown or Refresh pressed: the colours and names read, the list refreshed.
    void PrepareForUse();
    void RefreshList();
    // The permission query was read: the list runs again when its condition changed.
    void MSPermissionQueryAfterOpen();
    // "ObjectEdited_" from any client.
    void ObjectEdited(const QString& mark);

    void Find();
    void QuickLocate();
    void ObjectStateDBGridHeaderClick(int column);
    void ObjectStateDBGridDblClick();

    bool DeletedSinceRefresh = false;
    bool FullRefreshRequested = false;
    bool SearchFromTop = false;
    int LastId = 0;
    // The not-found sound's player (made when first needed) and folder (the program's folder +
    // "/Sounds", as the program sets it).
    std::unique_ptr<sound::Player> SoundPlayer;
    QString SoundsDir;

    // ---- what the list holds ----
    bool IsOpen() const { return FOpen; }
    int RowCount() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The shown text of a cell; its colour (invalid: the grid's own).
    QString CellText(int row, int column) const;
    QColor CellColor(int row, int column) const;
    QVariant RowValue(int row, const QString& field) const;
    // The condition the list runs with, after the permission query.
    QString PermissionsCondition() const { return FPermissions; }
    QString Preference() const { return FPreference; }
    QTableView* Grid() const;
    Ui::TObjectStateFra* Form() const { return ui; }

    // The list's statement (MSObjectsQuery): macros table and permissions.
    static QString ListStatement();

signals:
    // A double click: the main window's objects tab is to be shown.
    void ObjectsPageRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Open();
    bool Locate(bool fromTop);
    void PlayNotFound();

    Ui::TObjectStateFra* ui;
    TObjectStateModel* FModel;
    TObjectsFra* FObjects = nullptr;
    bool FOpen = false;
    QString FPermissions;
    QString FPreference;
    QString FSortField;
    bool FSortDescending = false;
    TObjectColors FColors;
    TObjectStateNames FNames;
};
