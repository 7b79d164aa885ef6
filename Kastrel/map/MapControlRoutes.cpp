// The map's driver routes and its two dispatch zooms.

#include "MapControl.h"

#include "Pictures.h"
#include "sql/ResultSet.h"

namespace {
QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

double ToDouble(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return ParseDegrees(value.toString());
    return value.toDouble();
}

// NaN fails both comparisons.
bool OnTheGlobe(double latitude, double longitude) {
    return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

// Nulls and empty strings both count as missing. Without this test a null coordinate would turn
// into 0.0, which OnTheGlobe accepts, and the row would be drawn as a point on the equator.
bool IsEmpty(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}
} // namespace

// ---- Driver routes ------------------------------------------------------------------------------

// A reload starts the routes afresh: the rows hold every point still young enough, so points
// kept from before would only be drawn twice. A row without a time is passed over.
void MapControl::DrawDriverHistory(const sql::ResultSet& table) {
    try {
        // The overlay is emptied before any row is read and filled again only after the last one.
        // If reading a row throws, no route is drawn, while the points read up to then stay in
        // FHistory.
        MapOverlay* history = Overlay(HistoryOverlay);
        history->ClearRoutes();
        FHistory.Clear();
        // Ids are kept in the order of their first row, one entry each: rows for drivers 7, 3 and
        // 7 give the routes 7, 3. The search is linear, which is cheap as long as the drivers are
        // few.
        QList<int> drivers;
        int skipped = 0;
        int offTheGlobe = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            const QVariant id = table.value(row, QStringLiteral("DriverID"));
            const QVariant latitude = table.value(row, QStringLiteral("Latitude"));
            const QVariant longitude = table.value(row, QStringLiteral("Longitude"));
            // Rows lacking an id or a coordinate are dropped without being counted, so the log
            // lines below do not include them.
            if (IsEmpty(id) || IsEmpty(latitude) || IsEmpty(longitude))
                continue;
            // The position is tested before the time, so a row that fails on both counts once, as
            // off the globe.
            if (!OnTheGlobe(ToDouble(latitude), ToDouble(longitude))) {
                ++offTheGlobe;
                continue;
            }
            const QDateTime time =
                sql::ResultSet::toDateTime(table.value(row, QStringLiteral("Time")));
            if (!time.isValid()) {
                ++skipped;
                continue;
            }
            FHistory.AddPointFor(id.toInt(), time, ToDouble(latitude), ToDouble(longitude));
            AddDriverToRefreshQueue(id.toInt());
            if (!drivers.contains(id.toInt()))
                drivers << id.toInt();
        }
        if (skipped > 0)
            FServices.Log(
                QStringLiteral("%1 driver history row(s) without a time were passed over.")
                    .arg(skipped));
        if (offTheGlobe > 0)
            FServices.Log(
                QStringLiteral("%1 driver history row(s) with a position off the globe were "
                               "passed over.")
                    .arg(offTheGlobe));
        // Routes are built only now because GetRouteFor must see all of a driver's points. The
        // route's name is the id as decimal text, the same key that SyncRoute and DeleteHistory
        // use to find it again.
        for (int driverId : drivers)
            history->AddRoute(std::make_shared<MapRoute>(QString::number(driverId),
                                                         FHistory.GetRouteFor(driverId)));
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to draw driver history. ") +
                      ErrorText(e));
    }
}

// Takes in one new point: store it, redraw the route, then mark the driver as just refreshed. The
// point has to be stored first, since the redraw reads the route back from FHistory.
void MapControl::UpdateDriverHistory(int driverId, const QDateTime& time, double latitude,
                                     double longitude, int) {
    try {
        FHistory.AddPointFor(driverId, time, latitude, longitude);
        UpdateDriverHistory(driverId);
        // SyncRoute catches std exceptions itself, so the driver is queued even when drawing its
        // route failed that way.
        AddDriverToRefreshQueue(driverId);
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to update driver history. ") +
                      ErrorText(e));
    }
}

void MapControl::UpdateDriverHistory(int driverId) {
    // With false the route is redrawn even if no old point was trimmed, which a freshly added
    // point needs.
    SyncRoute(driverId, false);
}

// The route keeps its place and look when its points change; only a route with no point left
// goes. A route the tick finds unchanged is not touched, so the map is not painted for it.
void MapControl::SyncRoute(int driverId, bool onlyIfTrimmed) {
    try {
        // Trimming comes first, so that HasRoute and GetRouteFor below see only what is left after
        // points older than MaxHistoryTime, measured from Clock(), are gone.
        const int removed = FHistory.RemoveOlderThanFor(MaxHistoryTime(), driverId, Clock());
        MapOverlay* history = Overlay(HistoryOverlay);
        const QString name = QString::number(driverId);
        const MapRoutePtr shown = history->FindRoute(name);
        // With onlyIfTrimmed set and nothing removed, there is no work if the route is already
        // shown or if the driver has no points at all. Points without a shown route still go on to
        // the end, where the route is created.
        if (onlyIfTrimmed && removed == 0 && (shown || !FHistory.HasRoute(driverId)))
            return;
        if (!FHistory.HasRoute(driverId)) {
            if (shown)
                history->RemoveRoute(shown.get());
            return;
        }
        if (shown) {
            // The existing route object gets the new points, so its position among the overlay's
            // routes does not change. The overlay is then invalidated to have the change painted.
            shown->SetPoints(FHistory.GetRouteFor(driverId));
            shown->Stroke = MapRoute::RoundStroke();
            history->Invalidate();
            return;
        }
        auto route = std::make_shared<MapRoute>(name, FHistory.GetRouteFor(driverId));
        route->Stroke = MapRoute::RoundStroke();
        history->AddRoute(route);
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to update driver history. ") +
                      ErrorText(e));
    }
}

// Removes both the drawn route and the stored points. The refresh queue is left alone: a later
// SyncRoute for this driver with onlyIfTrimmed finds neither points nor route and changes nothing.
void MapControl::DeleteHistory(int driverId) {
    try {
        MapOverlay* history = Overlay(HistoryOverlay);
        if (const MapRoutePtr route = history->FindRoute(QString::number(driverId)))
            history->RemoveRoute(route.get());
        FHistory.RemoveRoute(driverId);
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to delete driver history. ") +
                      ErrorText(e));
    }
}

// Moves the driver to the current time in the queue. FDriverQueue maps a time to the drivers
// queued then, and FDriverQueueIndex maps a driver to that time, so the old entry is found without
// a scan. Both must change together to keep a driver in one entry at most: driver 7 queued at
// 10:00:00 and again at 10:00:05 is taken out of the first entry before it joins the second.
void MapControl::AddDriverToRefreshQueue(int driverId) {
    Invoke("MainMap", [this, driverId] {
        // The try sits inside the lambda so that it covers the work wherever Invoke runs it.
        try {
            const QDateTime now = Clock();
            if (const auto old = FDriverQueueIndex.constFind(driverId);
                old != FDriverQueueIndex.cend()) {
                const auto entry = FDriverQueue.find(*old);
                if (entry != FDriverQueue.end()) {
                    entry->removeOne(driverId);
                    // An entry whose last driver has left is erased, so no time stays in the queue
                    // without drivers.
                    if (entry->isEmpty())
                        FDriverQueue.erase(entry);
                }
            }
            // The index is overwritten only after the old time has been used above; earlier, the
            // old entry could no longer be found.
            FDriverQueueIndex.insert(driverId, now);
            // Drivers queued at the same instant share one entry, hence a list per time.
            FDriverQueue[now] << driverId;
        } catch (const std::exception& e) {
            FServices.Log(QStringLiteral("Error occured while trying to add to refresh queue. ") +
                          ErrorText(e));
        }
    });
}

// ---- Dispatch zooms -----------------------------------------------------------------------------

void MapControl::ZoomToObjectAndClosestDrivers(const OrvexObject& object, int count) {
    const QString tag = QStringLiteral("[MAP][ZoomObjectAndDrivers] ");
    FServices.Log(tag + QStringLiteral("Zooming to object %1 and %2 closest drivers "
                                       "around it.")
                            .arg(object.DbId)
                            .arg(count));
    MapOverlay* zoom = Overlay(CustomZoomOverlay);
    zoom->ClearMarkers();
    std::shared_ptr<ObjectMarker> objectMarker = FindObjectMarker(object.DbId);
    if (objectMarker) {
        FServices.Log(tag + QStringLiteral("Object marker found in the object markers. "
                                           "Lat:%1, Lon:%2")
                                .arg(objectMarker->Position().Lat)
                                .arg(objectMarker->Position().Lng));
    } else {
        // An object without a marker can still be zoomed to: one is made from the object's own
        // coordinates and texts.
        objectMarker = NewObjectMarker(object.DbId, {object.Latitude, object.Longitude},
                                       object.Name, object.ObjectNr_Full(), object.Address);
        FServices.Log(tag + QStringLiteral("Object marker was not found in the object "
                                           "markers. Created new with Lat:%1, Lon:%2")
                                .arg(object.Latitude)
                                .arg(object.Longitude));
    }
    const Position at{objectMarker->Position().Lat, objectMarker->Position().Lng};
    const QList<MapMarkerPtr> drivers = Overlay(DriversOverlay)->Markers();
    // Distance i belongs to driver i, so the indexes from NearestIndexes can be used directly on
    // the drivers list. Keep the two lists the same length and in the same order.
    QList<double> distances;
    for (const MapMarkerPtr& driver : drivers)
        distances << Haversine::Distance(at, {driver->Position().Lat, driver->Position().Lng},
                                         DistanceType::Kilometers);
    zoom->AddMarker(objectMarker);
    for (int index : NearestIndexes(distances, count)) {
        const MapMarkerPtr& driver = drivers.at(index);
        // The marker object itself joins the zoom overlay, not a copy, so it is shared with the
        // drivers overlay.
        zoom->AddMarker(driver);
        FServices.Log(tag + QStringLiteral("Driver marker added. Lat:%1, Lon:%2")
                                .arg(driver->Position().Lat)
                                .arg(driver->Position().Lng));
    }
    // With the object alone there is no area to fit, so the view stays where it was.
    if (zoom->Markers().size() > 1) {
        FMap->SuspendLayout();
        FMap->ZoomAndCenterMarkers(CustomZoomOverlay);
        // Markers lying close together could be fitted at a very high zoom; the cap is applied
        // after the fit because only then is the zoom known.
        if (FMap->Zoom() > MaxDispatchZoom)
            FMap->SetZoom(MaxDispatchZoom);
        FMap->ResumeLayout();
    }
}

// Both markers are required. Each early return leaves the zoom overlay empty, so no half of the
// pair remains in it.
void MapControl::CenterObjectAndDriver(int objectId, int driverId) {
    Invoke("MainMap", [this, objectId, driverId] {
        FServices.Log(
            QStringLiteral("Center object '%1' and driver '%2'.").arg(objectId).arg(driverId));
        MapOverlay* zoom = Overlay(CustomZoomOverlay);
        zoom->ClearMarkers();
        const auto object = FindObjectMarker(objectId);
        if (!object) {
            FServices.Log(QStringLiteral("Cannot center. No object marker on the map."));
            return;
        }
        zoom->AddMarker(object);
        const auto driver = FindDriverMarker(driverId);
        if (!driver) {
            zoom->ClearMarkers();
            FServices.Log(QStringLiteral("Cannot center. No driver marker on the map."));
            return;
        }
        zoom->AddMarker(driver);
        FServices.Log(
            QStringLiteral("Zooming to LAt:%1, Lon:%2 and Lat:%3, Lon:%4 markers on the map.")
                .arg(object->Position().Lat)
                .arg(object->Position().Lng)
                .arg(driver->Position().Lat)
                .arg(driver->Position().Lng));
        const auto rect = FMap->GetRectOfAllMarkers(CustomZoomOverlay);
        if (!rect) {
            FServices.Log(QStringLiteral("Unable to get rectangle for zoom markers."));
            zoom->ClearMarkers();
            return;
        }
        // A tenth of each side is passed as margin, to keep the markers off the very edge: a
        // rectangle 0.5 degrees high and 1 degree wide gives 0.05 and 0.1. Two markers on the same
        // latitude give a height, and so a latitude margin, of 0.
        FMap->SetZoomToFitRect(rect->Inflated(rect->HeightLat() / 10.0, rect->WidthLng() / 10.0));
    });
}
