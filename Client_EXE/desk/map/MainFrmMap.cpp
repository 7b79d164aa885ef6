// The main window's map tab: its frame, the view's placement at log-in, activation and log-off,
// and the event card's Show on map.
#include "MainFrm.h"

#include "DeskMap.h"
#include "EventCardFra.h"
#include "EventRoad.h"

#include <QTabWidget>

void TMainFrm::BuildMap() {
    QWidget* page = MainPGC->findChild<QWidget*>(QStringLiteral("MapSht"));
    FMap = std::make_unique<TDeskMap>(FSession, FLink, MainPGC, page);
}

void TMainFrm::ConnectMapButton() {
    if (FRoad)
        connect(FRoad->Card(), &TEventCardFra::ShowOnMapClicked, this,
                &TMainFrm::ShowOnMapBtnClick, Qt::UniqueConnection);
}

void TMainFrm::UpdateMapView(bool enabled, bool force) {
    FMap->UpdateMapView(enabled, force);
}

void TMainFrm::ShowMapTab() {
    FMap->ShowMapTab();
}

void TMainFrm::HideMapForLogoff() {
    FMap->HideForLogoff();
}

void TMainFrm::ShowOnMapBtnClick() {
    if (!FRoad || !FRoad->Card())
        return;
    const TEventCardData& shown = FRoad->Card()->Shown();
    FMap->ShowEventObjectsOnMap(shown.Archived, FRoad->Card()->EventId());
}
