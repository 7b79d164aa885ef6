#pragma once
// The object picker: the main subgroups of the objects the operator may see, narrowed by typed
// number parts, and the subgroups of the objects chosen.

#include "sql/Connection.h"

#include <QList>
#include <QWidget>

namespace Ui {
class TObjectSelectionFra;
}
class QCheckBox;
class QStandardItemModel;
class QTableView;

class TObjectSelectionFra : public QWidget {
    Q_OBJECT
public:
    explicit TObjectSelectionFra(QWidget* parent = nullptr);
    ~TObjectSelectionFra() override;

    // Reads the objects (main connection, as the user logged in); the list is filtered locally
    // afterwards.
    void Open(sql::Connection* db, const QString& userId, bool seesAll);

    // The id chosen: the object row's, or the subgroup row's when subgroups are chosen and not
    // all of them; `id` is left as it is when nothing can be chosen.
    void GetSelectedId(QString& id);

    // Grid columns, in the order callers read them.
    enum TObjectColumn {
        ocId,
        ocObjectNr,
        ocName,
        ocReceiverNr,
        ocLineNr,
        ocObjectNumber,
        ocGroupNr,
        ocRelationId,
        ocObjectColumns
    };
    enum TSubgroupColumn { scSubgroup, scName, scGroupNr, scRelationId, scId, scSubgroupColumns };

    void AllObjectsChkClick();
    void AllSubgroupsChkClick();
    // Any of the three number edits: the list keeps the objects whose number parts match.
    void ReceiverNrFilterEdtChange();

    QTableView* ObjectsDBGrid() const;
    QTableView* SubgroupsDBGrid() const;
    QCheckBox* AllObjectsChk() const;
    QCheckBox* AllSubgroupsChk() const;
    int ObjectCount() const;
    int SubgroupCount() const;
    Ui::TObjectSelectionFra* Form() const { return ui; }

    // receiver "-" line "-" hexadecimal object id; "_" shown as "?".
    static QString ObjectNrText(const QString& receiverNr, const QString& lineNr, qint64 objectId);
    // The number filter: a LIKE pattern ("_" one character, "%" any text, otherwise whole and
    // literal, upper case) against a value.
    static bool LikeMatch(const QString& value, const QString& pattern);

signals:
    void ObjectSelected(TObjectSelectionFra* sender);
    void SubgroupSelected(TObjectSelectionFra* sender);
    void FilterChanged(TObjectSelectionFra* sender);

private:
    void ShowObjects();
    void LoadSubgroups();
    void SelectFirstWhenNone();
    QList<int> SelectedObjectRows() const;

    Ui::TObjectSelectionFra* ui;
    sql::Connection* FDb = nullptr;
    sql::ResultSet FObjects;
    QList<int> FShown; // rows of FObjects the filter keeps, in order
    sql::ResultSet FSubgroups;
    QStandardItemModel* FObjectsModel;
    QStandardItemModel* FSubgroupsModel;
    bool FLoading = false;
};
