// Show on map for the object search frame, and the frame's part in the object search window.
#include "ObjectFilterFrm.h"
#include "ui_ObjectFilterFrm.h"

#include "Globals.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectFieldChooser.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace {

TStateNames GuardStateNames() {
    return {Tr(QStringLiteral("NormalObjectState")), Tr(QStringLiteral("SpecialObjectState")),
            Tr(QStringLiteral("UnguardedObjectState"))};
}

TObjectMarkerLabels BalloonLabels() {
    return {Tr(QStringLiteral("Caption")), Tr(QStringLiteral("address")),
            Tr(QStringLiteral("notes"))};
}

} // namespace

void TObjectFilterFrm::ShowOnMapBtnClick() {
    const int map = FViewSettings ? FViewSettings->DefaultMap : 0;
    if (map == 0 || map == 1 || map == 3) {
        SendObjectMarkers();
    } else if (map == 2) {
        if (IObjectMaps* maps = Maps.Get())
            maps->ShowObjectsOnMap(PluginStatement());
    }
}

TObjectMarkerList TObjectFilterFrm::SendObjectMarkers() {
    TObjectMarkerList list;
    IObjectMaps* maps = Maps.Get();
    if (!maps)
        return list;
    try {
        if (!Connection)
            throw sql::Error(QStringLiteral("The object search has no database connection"));
        const TSearchStatement statement =
            BuildObjectMarkerSQL(ReadCriteria(), Context, GuardStateNames());
        ProgramLog(QStringLiteral("Performing object filter query for map."));
        const sql::ResultSet rows = Connection->queryFirst(statement.Text, statement.Params, {},
                                                           QStringLiteral("MSObjectsSearchQuery"));
        ProgramLog(QStringLiteral("Filter returned %1 objects").arg(rows.rowCount()));
        ProgramLog(QStringLiteral("Generating object markers."));
        list = BuildObjectMarkers(rows, BalloonLabels());
    } catch (const std::exception& e) {
        // No part list: the map shows none rather than some of the objects.
        ProgramLog(
            QStringLiteral("** Exception occured while trying to generate object marker string."));
        ProgramLog(QString::fromUtf8(e.what()));
        maps->SendObjectMarkers(QString());
        ShowPlainMessage(Session.Boxes(), Tr(QStringLiteral("ObjectMarkersFailed")) + u' ' +
                                              QString::fromUtf8(e.what()));
        return {};
    }
    ProgramLog(list.Count > 0
                   ? QStringLiteral("Object marker string has been generated.")
                   : QStringLiteral("Object marker string is empty. Sending to clear markers."));
    maps->SendObjectMarkers(list.Records);
    if (list.LeftOut > 0)
        ShowPlainMessage(Session.Boxes(), Tr(QStringLiteral("ObjectsWithoutPosition"))
                                              .arg(list.LeftOut)
                                              .arg(list.LeftOut + list.Count));
    // The window closes instead of bringing a map to the front.
    if (list.Count > 0 && FWindowMode == 0)
        emit OnShowMap();
    return list;
}

QString TObjectFilterFrm::PluginStatement() const {
    QString text;
    if (FSearchRun) {
        text = SearchSQL.Literal;
    } else {
        TObjectCriteria every;
        every.Subgroups = ui->SubgroupsChk->isChecked();
        text = BuildObjectSearchSQL(every, Context, {FWindowMode != 0, FWindowMode == 3}).Literal;
    }
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TObjectFilterFrm::UseInWindow(int windowMode) {
    FWindowMode = windowMode;
    // Select, the report and the embedded header are not the window's; Show on map, Clear and
    // Cancel are, the field choosers only for the plug-in's map.
    SetMode(1);
    ui->ResultPgc->setTabVisible(ui->ResultPgc->indexOf(ui->ChooseFieldsTbs), windowMode == 3);
    // The window prints nothing and writes no file: only the grid's chooser is its own.
    FReportChooser->hide();
    FExportChooser->hide();
    // The window matches the number parts anywhere, and its subgroups check waits for Find.
    ui->exactNumberChk->setChecked(false);
    ui->exactNumberChk->hide();
    disconnect(ui->SubgroupsChk, &QCheckBox::clicked, this, &TObjectFilterFrm::RunSearchSafely);
    QTableView* grid = ui->ObjectSearchDBG;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(false);
}

void TObjectFilterFrm::PrepareWindowShowing() {
    Context.AllText = Tr(QStringLiteral("All"));
    // The operator's typed lookup texts outlive the lists read again.
    QHash<QComboBox*, QString> typed;
    for (auto it = Picked.cbegin(); it != Picked.cend(); ++it)
        if (!it.value())
            typed.insert(it.key(), it.key()->currentText());
    const QHash<QComboBox*, bool> picked = Picked;
    FillLookups();
    Picked = picked;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        it.key()->setEditText(it.value());
    if (!typed.isEmpty())
        FilterStreets();
    // The statement names only the groups the operator's user group receives from: the
    // grid names every object's group by its id.
    SetGroupNames(Connection->queryFirst(
        QStringLiteral("SELECT id, groupname, 'No' AS allowed FROM objectgroups")));
    TranslateComponent(this);
    SearchSQL = BuildObjectBaseSQL(ui->SubgroupsChk->isChecked(), Context);
    FSearchRun = false;
    Initialized = true;
    RunSearchSafely();
}

QString TObjectFilterFrm::PluginStatementOfCurrent() const {
    if (!SelectedObject)
        return QString();
    TObjectCriteria one;
    one.Subgroups = true;
    one.OnlyObjectId = SelectedObject->Id;
    QString text = BuildObjectSearchSQL(one, Context, {true, FWindowMode == 3}).Literal;
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
