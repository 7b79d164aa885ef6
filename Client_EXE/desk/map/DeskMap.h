#pragma once
// The desk's map: where the monitoring server's map page is shown (the main window's map tab or
// the detached map window, by the operator's "gpsmapmode" setting), hidden for technicians and
// while nobody is logged in, and what the event card's "Show on map" sends the page.

#include "MapControl.h"
#include "Wiring.h"

#include <QObject>
#include <QString>

#include <memory>

class IOperatorMessages;
class QTabWidget;
class TMapFra;
class TMapFrm;
class TSession;
struct TStationLink;

class TDeskMap : public QObject {
    Q_OBJECT
public:
    // The map tab is `page` of `pages`; the link is the window's, read when used.
    TDeskMap(TSession& session, const TStationLink& link, QTabWidget* pages, QWidget* page,
             QObject* parent = nullptr);
    ~TDeskMap() override;

    // The program's map browser; without one the page addresses wait in the frames.
    TPort<IMapControlFactory> Controls{"MainFrm.MapControls"};
    // Where a saved map picture goes.
    TPort<IMapImageFile> ImageFile{"MainFrm.MapImageFile"};

    // "http://" + the server's host + ":8780/?id=" + the operator's id.
    QString BuildMapAddress() const;
    // Places, moves or hides the map; see the definition.
    void UpdateMapView(bool enabled, bool force);
    // Nobody is logged in any more: the map is hidden with an empty page.
    void HideForLogoff();
    // Activates the map tab (attaching the browser there).
    void ShowMapTab();
    // The card's "Show on map": the markers, tracked objects and tracks of the objects whose
    // events the operator holds go to the map page; for an archived event, its object's marker.
    void ShowEventObjectsOnMap(bool archived, const QString& eventId);
    // The server asks for a picture of the map in use.
    void SaveHistoryImage();

    // "0" tab, other window, empty before the first showing.
    const QString& MapMode() const { return FMapMode; }
    const QString& MapAddress() const { return FMapAddress; }
    bool MapEnabled() const { return FMapEnabled; }
    TMapFra* TabFrame() const { return FTabFrame; }
    TMapFrm* Window() const { return FWindow.get(); }

private:
    void Blank();
    void SetTabVisible(bool visible);
    void PageChanged(int index);
    TMapFrm* MapWindow();
    QString ReadMapMode();
    IOperatorMessages* Boxes() const;

    TSession& FSession;
    const TStationLink& FLink;
    QTabWidget* FPages;
    QWidget* FPage;
    std::unique_ptr<IMapControlFactory> FFactory; // asks the port when first needed
    TMapControlSlot FControls;
    TMapFra* FTabFrame;
    std::unique_ptr<TMapFrm> FWindow;
    QString FMapMode;
    QString FMapAddress;
    bool FMapEnabled = false;
};
