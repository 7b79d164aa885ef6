// The zone-drawing mode of the dispatch window (the zone editor made on entry and connected
// with the map both ways, taken apart again on leaving; the save announces the new zone list to
// the manager server), and the drivers dialog.
#include "WindowMain.h"

#include "KastrelTranslator.h"
#include "ManageDriversFrm.h"
#include "ManagerContext.h"
#include "MapControl.h"
#include "ZoneManager.h"

#include <QMessageBox>

void WindowMain::EnterZoneDrawing() {
    FZoneEditor = std::make_unique<KastrelZoneManager>(FContext);
    KastrelZoneManager* editor = FZoneEditor.get();
    MapControl* map = FMainMap;
    map->SetPolygonEditListener(editor);
    map->PolygonDrawingMode(true);
    connect(editor, &KastrelZoneManager::ZoneAdded, map, &MapControl::InitializePolygon);
    connect(editor, &KastrelZoneManager::ZoneDeleted, map, &MapControl::DeletePolygon);
    connect(editor, &KastrelZoneManager::ZoneRenamed, map, &MapControl::RenamePolygon);
    connect(editor, &KastrelZoneManager::ZoneLoaded, map, &MapControl::AddPolygon);
    editor->SetListGrid(FZoneGrid);
    editor->LoadZoneList();
}

void WindowMain::LeaveZoneDrawing() {
    FMainMap->SetPolygonEditListener(nullptr);
    FMainMap->PolygonDrawingMode(false);
    FMainMap->ClearPolygons();
    FZoneEditor.reset(); // its connections go with it
}

void WindowMain::ManageDrivers() {
    FContext.Log(QStringLiteral("Opening driver list managment window."));
    ManageDriversFrm dialog(FContext, nullptr, this);
    FContext.Translation().TranslateWindow(&dialog);
    dialog.LoadList();
    const bool saved = dialog.exec() == QDialog::Accepted;
    FContext.Log(saved ? QStringLiteral("Driver list managment window closed.")
                       : QStringLiteral("Driver list managment window cancelled out."));
    if (dialog.Changed())
        SendToServer(ManagerMessages::DriverListChanged());
}

// A save that failed wrote nothing: the operator is told and keeps the edits to try again or
// cancel.
void WindowMain::SaveZonesAndLeave() {
    if (FZoneEditor && !FZoneEditor->SaveZones()) {
        ShowMessage(QStringLiteral("zonesNotSaved"), QStringLiteral("Error"),
                    QMessageBox::Warning);
        return;
    }
    SetManagerMode(ManagerMode::Free);
    SendToServer(ManagerMessages::ZoneListChanged());
}
