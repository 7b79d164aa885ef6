/*
 * Decides where the map browser is shown and sends the map page the objects of an event.
 * UpdateMapView compares the wanted place and address with FMapMode and FMapAddress, leaves the
 * old place and hands the address to the new frame, which loads it or keeps it until the browser
 * is attached. The window attaches the browser at once, the tab when it becomes the current page.
 * Blank changes the address but keeps the mode, so the next placement sees a difference and loads
 * the page again.
 */
#include "DeskMap.h"

#include "ConnectionInfo.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "MapFra.h"
#include "MapFrm.h"
#include "MapMarkers.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "StationLink.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString TabMode = QStringLiteral("0");
const QString MapModeTitle = QStringLiteral("gpsmapmode");

// Lets the slot ask the port for a factory only when a control is first needed.
class TPortFactory final : public IMapControlFactory {
public:
    explicit TPortFactory(const TPort<IMapControlFactory>& port) : FPort(port) {}
    std::unique_ptr<IMapControl> CreateMapControl() override {
        IMapControlFactory* factory = FPort.Get();
        return factory ? factory->CreateMapControl() : nullptr;
    }

private:
    // A reference, so the port must outlive this object; TDeskMap declares Controls before
    // FFactory, and members are destroyed in reverse order.
    const TPort<IMapControlFactory>& FPort;
};
} // namespace

TDeskMap::TDeskMap(TSession& session, const TStationLink& link, QTabWidget* pages, QWidget* page,
                   QObject* parent)
    : QObject(parent), FSession(session), FLink(link), FPages(pages), FPage(page) {
    FFactory = std::make_unique<TPortFactory>(Controls);
    FControls.SetFactory(FFactory.get());
    auto* layout = new QVBoxLayout(FPage);
    layout->setContentsMargins(0, 0, 0, 0);
    FTabFrame = new TMapFra(FControls, FPage);
    layout->addWidget(FTabFrame);
    connect(FPages, &QTabWidget::currentChanged, this, &TDeskMap::PageChanged);
}

TDeskMap::~TDeskMap() {
    // The browser goes before the frames that may hold it.
    FWindow.reset();
}

IOperatorMessages* TDeskMap::Boxes() const {
    return FSession.Boxes();
}

QString TDeskMap::BuildMapAddress() const {
    // Without connection records the host part is left empty and the address is still built.
    const QString host = FLink.Records ? FLink.Records->Server.Host : QString();
    return QStringLiteral("http://") + host + QStringLiteral(":8780/?id=") + FSession.UserId();
}

void TDeskMap::SetTabVisible(bool visible) {
    FPages->setTabVisible(FPages->indexOf(FPage), visible);
}

TMapFrm* TDeskMap::MapWindow() {
    if (!FWindow)
        FWindow = std::make_unique<TMapFrm>(FControls);
    return FWindow.get();
}

QString TDeskMap::ReadMapMode() {
    sql::Connection* db = FLink.Module ? &FLink.Module->MSConnection : nullptr;
    QString mode = TabMode;
    try {
        QString text;
        const QString login = FSession.UserName();
        // The second lookup, with the flag turned, runs only when the first finds nothing. When
        // neither finds a value, "0" is stored with the first lookup's flag. An exception on the
        // way leaves the mode at "0", so the map falls back to the tab.
        if (GetVariable(MapModeTitle, text, false, login, db) ||
            GetVariable(MapModeTitle, text, true, login, db))
            mode = text.trimmed();
        else
            SetVariable(MapModeTitle, TabMode, false, login, db);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Map] The map's place could not be read: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
    return mode;
}

// Before the first placement FMapMode is empty, and then only the stored address changes. The
// window is blanked only if it was already made; it is not created just to be hidden.
void TDeskMap::Blank() {
    FMapAddress = BlankMapAddress();
    if (FMapMode == TabMode) {
        FTabFrame->SetMapAddress(FMapAddress);
        SetTabVisible(false);
    } else if (!FMapMode.isEmpty() && FWindow) {
        FWindow->MapFra1->SetMapAddress(FMapAddress);
        FWindow->hide();
    }
}

void TDeskMap::UpdateMapView(bool enabled, bool force) {
    if (!enabled)
        SetTabVisible(false);
    // Force counts only for an enabled map: true after true goes on when forced, while false after
    // false returns here even when forced.
    if (enabled == FMapEnabled && !(enabled && force))
        return;
    // FMapEnabled records the request, not what is visible. A call with true while nobody is
    // logged in blanks the map and still sets the flag, so the next call with true must be forced
    // to place the map.
    if (!enabled || !FSession.LoggedIn() || FSession.UserType() != 0) {
        Blank();
    } else {
        const QString mode = ReadMapMode();
        const QString address = BuildMapAddress();
        // Same place and same address: the page is left as it is, without a reload.
        if (mode == FMapMode && FMapAddress == address) {
            FMapEnabled = enabled;
            return;
        }
        // Away from where it was.
        if (FMapMode == TabMode) {
            // The operator is moved to the objects page first; otherwise the tab widget would
            // itself pick the page that follows a hidden current one. This also happens when the
            // mode stays "0" and only the address changed.
            if (FPages->currentWidget() == FPage)
                if (QWidget* objects = FPages->findChild<QWidget*>(QStringLiteral("ObjectsTBS")))
                    FPages->setCurrentWidget(objects);
            SetTabVisible(false);
        } else if (FWindow) {
            FWindow->hide();
        }
        FMapAddress = address;
        if (mode != TabMode) {
            TMapFrm* window = MapWindow();
            window->MapFra1->SetMapAddress(address);
            window->MapFra1->AttachMapControl();
            window->show();
        } else {
            // The tab gets the address only; PageChanged attaches the browser when the operator
            // opens the page.
            FTabFrame->SetMapAddress(address);
            SetTabVisible(true);
        }
        // Set last, because the steps above need the old mode to know which place to leave.
        FMapMode = mode;
        if (FLink.Module) {
            FLink.Module->SendGetDislocationZones();
            FLink.Module->SendGetDriverZones();
        }
    }
    FMapEnabled = enabled;
}

void TDeskMap::HideForLogoff() {
    SetTabVisible(false);
    // A map that is already blank, or was never placed, is not blanked a second time. FMapEnabled
    // is left alone, so a map that was enabled comes back only by a forced call or by false and
    // then true.
    if (FMapAddress != BlankMapAddress() && !FMapMode.isEmpty())
        Blank();
}

void TDeskMap::PageChanged(int index) {
    // Runs at each activation of the tab, so the browser is fetched back if another frame holds
    // it.
    if (FPages->widget(index) == FPage)
        FTabFrame->AttachMapControl();
}

void TDeskMap::ShowMapTab() {
    // setCurrentWidget gives no currentChanged signal for the page that is already current, so the
    // attaching is then started by hand.
    if (FPages->currentWidget() == FPage)
        PageChanged(FPages->currentIndex());
    else
        FPages->setCurrentWidget(FPage);
}

void TDeskMap::ShowEventObjectsOnMap(bool archived, const QString& eventId) {
    ProgramLog(QStringLiteral("[Event] Show on map button clicked."));
    TConnectionsModule* module = FLink.Module;
    if (!module)
        return;
    // An archived event's one object is shown, with nothing to follow.
    QList<TMapObjectRow> objects;
    QString tracked, tracks;
    try {
        // All reading is done before anything is sent, so a failed query leaves the page with what
        // it had.
        sql::Connection& db = module->MSConnection;
        if (archived) {
            objects = MapObjectRows(db.queryFirst(
                ArchivedEventObjectSql(),
                {{QStringLiteral("eventid"), eventId.toLongLong()}}));
        } else {
            objects = MapObjectRows(db.queryFirst(
                HeldEventObjectsSql(), {{QStringLiteral("userid"), FSession.UserId()}}));
            // MapTrackQuery needs at least one object: with none, its WHERE would have no
            // condition after it.
            if (!objects.isEmpty()) {
                tracked = TrackedObjectsList(objects);
                const TMapTrackQuery query = MapTrackQuery(objects);
                tracks = MapTracks(db.queryFirst(query.Text, query.Params));
            }
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Map] The objects to show could not be read: %1")
                       .arg(QString::fromUtf8(e.what())));
        return;
    }
    if (FMapMode == TabMode)
        ShowMapTab();
    // With nothing to show, the three messages still go out, with empty texts.
    if (objects.isEmpty()) {
        module->SendAlarmObjectMarkers(QString());
        module->SendTrackedObjects(QString());
        module->SendObjectTracks(QString());
        return;
    }
    const TMapBalloonCaptions captions{Tr(QStringLiteral("Caption")),
                                       Tr(QStringLiteral("address")),
                                       Tr(QStringLiteral("notes"))};
    module->SendAlarmObjectMarkers(MapMarkers(objects, captions));
    module->SendTrackedObjects(tracked);
    module->SendObjectTracks(tracks);
}

void TDeskMap::SaveHistoryImage() {
    // Before the first placement the mode is empty and there is no window, so the tab's frame is
    // used.
    TMapFra* frame = FMapMode != TabMode && FWindow ? FWindow->MapFra1 : FTabFrame;
    if (IMapImageFile* files = ImageFile.Get())
        frame->SaveMapImage(*files, Boxes());
}
