// The state of the object the objects tab shows: the 5 s refresh of the card's state boxes and
// the subgroup tabs' pictures, the server's list refresh, and an object opened from the object
// state list.
#include "ObjectsFra.h"
#include "ui_ObjectFra.h"

#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ProgramLog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {
// The status tick's statement; the six columns are read by position.
const char* const StatusStatement =
    "SELECT \r\n"
    "  oc.[MainSubOpenClose], \r\n"
    "  om.[opencloseseekstate], \r\n"
    "  oc.[objectstate],\r\n"
    "  oc.[opencloseseekstate],\r\n"
    "  oc.[objectstatus],\r\n"
    "  oc.[reacttoeachevent]\r\n"
    "FROM nedu.dbo.objects oc\r\n"
    "  LEFT JOIN nedu.dbo.objects om ON om.[id] = oc.[MainSubId]\r\n"
    "WHERE oc.[id] = :id";
} // namespace

void TObjectsFra::ObjectStatusTimerTimer() {
    TObjectFra* card = ObjectFra1;
    // The tick never reads while the card is being edited: the boxes keep their last values.
    if (!FDb || card->Session().Row().IsEmpty() || card->Session().Row().IsNew() ||
        !ObjectPanel->isVisible() || CardEditing())
        return;
    const sql::ResultSet rs = FDb->queryFirst(QLatin1String(StatusStatement),
                                              {{QStringLiteral("id"), card->Session().Row().Id()}},
                                              {}, QStringLiteral("MSTmpQuery"));
    TObjectStateInput states;
    if (!rs.isEmpty()) {
        states.MainSubOpenClose = rs.value(0, 0);
        states.MainSeekState = rs.value(0, 1);
        states.ObjectState = rs.value(0, 2);
        states.OpenCloseSeekState = rs.value(0, 3);
        states.ObjectStatus = rs.value(0, 4);
        states.ReactToEachEvent = rs.value(0, 5);
    }
    card->FillStateBoxes(states);

    // The tabs' pictures; their captions, count and choice stay.
    const int relation = FSubgroupsOpen  ? FSubgroupsRelation
                         : CurrentObject ? CurrentObject->RelationId
                                         : 0;
    if (relation == 0)
        return;
    FSubgroups =
        FDb->queryFirst(ObjectsInGroupsStatement(), {{QStringLiteral("relationid"), relation}},
                        {{QStringLiteral("table"), QStringLiteral("objects")}},
                        QStringLiteral("MSObjectsInGroupsQuery"));
    FSubgroupsRelation = relation;
    FSubgroupsOpen = true;
    for (int i = 0; i < FSubgroups.rowCount(); ++i)
        PaintSubgroupTabImage(i, FSubgroups.value(i, QStringLiteral("objectstate")).toInt(),
                              FSubgroups.value(i, QStringLiteral("objectstatus")).toInt(),
                              FSubgroups.value(i, QStringLiteral("reacttoeachevent")).toInt());
}

void TObjectsFra::RefreshObjectsStatus() {
    if (ObjectFilterFrm1->IsListOpen())
        ObjectFilterFrm1->RefreshList();
}

void TObjectsFra::ShowStateListObject(int id, int relationId, int subgroup,
                                      const QString& numberText) {
    TDeskObject object;
    object.Id = id;
    object.MainSubId = id;
    object.RelationId = relationId;
    object.Subgroup = subgroup;
    object.NumberText = numberText;
    ShowOutsideObject(object,
                      QStringLiteral("Custom object will be opened by clicking on an object at "
                                     "the object state list."));
}

void TObjectsFra::ShowDeskObject(const TDeskObject& object, const QString& customNote) {
    ShowOutsideObject(object, customNote);
}

bool TObjectsFra::ShowOutsideObject(const TDeskObject& object, const QString& customNote) {
    // An edit with changes is settled first.
    if (CardEditing() && !ObjectFra1->ConfirmLeave())
        return false;
    // The list follows when it holds the object; its own hooks show it.
    const bool listed =
        ObjectFilterFrm1->IsListOpen() && ObjectFilterFrm1->LocateObject(object.MainSubId);
    if (!listed) {
        ProgramLog(customNote);
        ShowCustomObject(object.NumberText, object.RelationId, object.Subgroup, object.Id,
                         object.MainSubId);
    }
    for (int i = 0; i < GroupsTabBar->count(); ++i)
        if (GroupsTabBar->tabData(i).toInt() == object.Id) {
            if (GroupsTabBar->currentIndex() != i)
                GroupsTabBar->setCurrentIndex(i);
            break;
        }
    ShowCard(true);
    PageControl1->show();
    return true;
}
