/*
 * Builds the map with its overlays and zoom buttons and keeps the markers in step with result
 * tables and single position updates. A timer tick walks the queue of position times, syncs the
 * routes that are due, drops drivers silent too long and then serves the object layer. Work given
 * to Invoke runs on the thread of ParentOwner while the caller waits; methods without it touch the
 * map on the caller's thread. The limits have their own lock, so they can be read and set from
 * other threads.
 */
#include "MapControl.h"

#include "ImageButton.h"
#include "Invoke.h"
#include "Pictures.h"
#include "sql/ResultSet.h"

#include <QResizeEvent>
#include <QSet>
#include <QTimer>
#include <QWheelEvent>

#include <stdexcept>

const PointLatLng MapControl::DefaultPosition{54.6872, 25.2797};

namespace {

// Guards the four limits of every map.
QMutex& LimitsLock() {
    static QMutex lock;
    return lock;
}

// Text coordinates go through ParseDegrees; other types use the variant's own conversion, which
// gives 0 for a value it cannot convert.
double ToDouble(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return ParseDegrees(value.toString());
    return value.toDouble();
}

// Only null and zero-length text count as empty: "0" and a blank " " are values.
bool IsEmpty(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// "yyyy.MM.dd" and "HH:mm:ss" with an optional fraction of a second, as local time.
QDateTime ParseGpsTime(const QString& date, const QString& time) {
    const QStringList d = date.split(QLatin1Char('.'));
    const QStringList t = time.split(QLatin1Char(':'));
    bool ok = d.size() == 3 && t.size() == 3;
    // Remembers a failure in `ok` and returns a value anyway, so the fields can be read in a row
    // and tested once at the end.
    const auto number = [&ok](const QString& text) {
        bool good = false;
        const int value = text.trimmed().toInt(&good);
        ok = ok && good;
        return value;
    };
    // Must come before the parts are indexed, since a text with too few parts would be read past
    // its end.
    if (!ok)
        throw std::runtime_error("String was not recognized as a valid DateTime.");
    const QStringList seconds = t.at(2).split(QLatin1Char('.'));
    int msec = 0;
    if (seconds.size() == 2) {
        // Pads or cuts the fraction to milliseconds: "5" becomes 500, "12" becomes 120 and
        // "1234567" becomes 123.
        const QString fraction = (seconds.at(1) + QStringLiteral("000")).left(3);
        msec = number(fraction);
    }
    const QDate day(number(d.at(0)), number(d.at(1)), number(d.at(2)));
    const QTime clock(number(t.at(0)), number(t.at(1)), number(seconds.at(0)), msec);
    // Catches text that is not a number as well as numbers that form no real day or time, such as
    // month 13 or hour 25.
    if (!ok || seconds.size() > 2 || !day.isValid() || !clock.isValid())
        throw std::runtime_error("String was not recognized as a valid DateTime.");
    return QDateTime(day, clock);
}

QString ErrorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

MapControl::MapControl(const MapServices& services, QWidget* parent)
    : QWidget(parent), FServices(services), FMap(new SlippyMapWidget(this, services.Logger)),
      FZoomPlus(new ImageButton(this, services.Translation)),
      FZoomMinus(new ImageButton(this, services.Translation)), FRefresher(new QTimer(this)) {
    setFocusPolicy(Qt::NoFocus);
    FMap->setObjectName(QStringLiteral("MainMap"));
    FMap->SetZoomLimits(2.0, 18.0);
    FMap->SetPositionAndZoom(DefaultPosition, DefaultZoom);
    // Other methods fetch these overlays by id and use the result without a null test, so an id
    // they ask for has to be added here.
    for (const QString& id : {HistoryOverlay, DriversOverlay, ObjectsOverlay, BaseObjectsOverlay,
                              ZonesOverlay, CustomZoomOverlay})
        FMap->AddOverlay(std::make_shared<MapOverlay>(id));
    Overlay(BaseObjectsOverlay)->SetVisible(false);

    FZoomPlus->setObjectName(QStringLiteral("zoomPlusImg"));
    FZoomPlus->SetImageNormal(Pictures::Image(QStringLiteral("zoomPlus_normal")));
    FZoomPlus->SetImageOver(Pictures::Image(QStringLiteral("zoomPlus_over")));
    FZoomPlus->SetImageDown(Pictures::Image(QStringLiteral("zoomPlus_Down")));
    FZoomMinus->setObjectName(QStringLiteral("zoomMinusImg"));
    FZoomMinus->SetImageNormal(Pictures::Image(QStringLiteral("zoomMinus_Normal")));
    FZoomMinus->SetImageOver(Pictures::Image(QStringLiteral("zoomMinus_Over")));
    FZoomMinus->SetImageDown(Pictures::Image(QStringLiteral("zoomMinus_Down")));
    // The buttons are siblings of the map widget, not its children, so they must be raised to stay
    // visible above it.
    for (ImageButton* button : {FZoomPlus, FZoomMinus}) {
        button->setFixedSize(30, 20);
        button->raise();
    }
    connect(FZoomPlus, &QAbstractButton::clicked, this, [this] { Zoom(true); });
    connect(FZoomMinus, &QAbstractButton::clicked, this, [this] { Zoom(false); });

    // Marker events reach the marker (left clicks only); a polygon click names the polygon.
    connect(FMap, &SlippyMapWidget::MarkerEnter, this, [](MapMarker* marker) {
        // Markers of other kinds are ignored here and in the two handlers below.
        if (auto* nav = dynamic_cast<OrvexNavMarker*>(marker))
            nav->Enter();
    });
    connect(FMap, &SlippyMapWidget::MarkerLeave, this, [](MapMarker* marker) {
        if (auto* nav = dynamic_cast<OrvexNavMarker*>(marker))
            nav->Leave();
    });
    connect(FMap, &SlippyMapWidget::MarkerClick, this,
            [](MapMarker* marker, Qt::MouseButton button) {
                if (button != Qt::LeftButton)
                    return;
                if (auto* nav = dynamic_cast<OrvexNavMarker*>(marker))
                    nav->Click();
            });
    connect(FMap, &SlippyMapWidget::PolygonClick, this,
            [this](MapPolygon* polygon, Qt::MouseButton) { emit PolygonSelected(polygon->Name); });
    ConnectPolygonMouse();

    FRefresher->setObjectName(QStringLiteral("MapRefresher"));
    FRefresher->setInterval(RefresherIntervalMs);
    // Switching the refresh off only clears a flag; the timer notices at its next timeout and
    // stops itself.
    connect(FRefresher, &QTimer::timeout, this, [this] {
        if (!EnabledMapRefresh()) {
            FRefresher->stop(); // the refresh ends after the pause that follows switching off
            return;
        }
        RefresherTick();
    });
}

MapControl::~MapControl() = default;

// Returns only after the work has ended, which is why callers may capture arguments and locals by
// reference. Do not hold LimitsLock across this call: the work may read a limit, as
// RefresherTick's does, and would wait for that lock forever.
void MapControl::Invoke(const char* component, std::function<void()> work) {
    InvokeOn(ParentOwner(), QLatin1String(component), std::move(work), Qt::BlockingQueuedConnection,
             FServices.Logger);
}

// ---- Start and the limits -----------------------------------------------------------------------

void MapControl::Start() {
    // The refresh flag must be on before the first timeout, or the timer would stop at once. A
    // second call applies the provider again but leaves a running timer's phase alone. A QTimer
    // has to be started from its own thread, so this belongs on the widget's thread.
    FServices.Log(QStringLiteral("Starting map refresher."));
    SetProvider();
    SetEnabledMapRefresh(true);
    if (!FRefresher->isActive())
        FRefresher->start();
}

// The provider index is read from the current settings at this moment, so a changed setting needs
// another call.
void MapControl::SetProvider() {
    FMap->SetMapProvider(FProviders.ProviderFor(FServices.Current().ProviderIndex));
}

// Stays true after the refresh is switched off until the next timeout has stopped the timer.
bool MapControl::RefresherRunning() const {
    return FRefresher->isActive();
}

// Each getter returns a copy taken under the lock; two limits read one after the other can still
// come from different moments.
int MapControl::MaxHistoryTime() const {
    QMutexLocker lock(&LimitsLock());
    return FMaxHistoryTime;
}

void MapControl::SetMaxHistoryTime(int seconds) {
    QMutexLocker lock(&LimitsLock());
    FMaxHistoryTime = seconds;
}

int MapControl::MaxInactiveTime() const {
    QMutexLocker lock(&LimitsLock());
    return FMaxInactiveTime;
}

// This limit is in minutes while the history limit is in seconds. 0 switches the silence test in
// RefresherTick off.
void MapControl::SetMaxInactiveTime(int minutes) {
    QMutexLocker lock(&LimitsLock());
    FMaxInactiveTime = minutes;
}

bool MapControl::EnabledMapRefresh() const {
    QMutexLocker lock(&LimitsLock());
    return FEnabledMapRefresh;
}

// Leaves the timer alone, so it can be called from any thread; stopping a QTimer is allowed only
// on the timer's own thread.
void MapControl::SetEnabledMapRefresh(bool on) {
    QMutexLocker lock(&LimitsLock());
    FEnabledMapRefresh = on;
}

int MapControl::RedrawAfter() const {
    QMutexLocker lock(&LimitsLock());
    return FRedrawAfter;
}

void MapControl::SetRedrawAfter(int seconds) {
    QMutexLocker lock(&LimitsLock());
    // A value below 1 is ignored and the old one kept, since with 0 even a position from this very
    // moment would count as due.
    if (seconds >= 1)
        FRedrawAfter = seconds;
}

// ---- The refresher ------------------------------------------------------------------------------

void MapControl::RefresherTick() {
    Invoke("MapRefresher", [this] {
        // Both limits are read once, so the whole pass works with the same values and a change
        // takes effect at the next tick.
        const int redrawAfter = RedrawAfter();
        const int inactive = MaxInactiveTime();
        QList<QDateTime> silent;
        for (auto entry = FDriverQueue.cbegin(); entry != FDriverQueue.cend(); ++entry) {
            const QDateTime now = Clock();
            // Relies on the queue running from the oldest time to the newest. With a redraw delay
            // of 30 seconds and a silence limit of 10 minutes, at 12:00:00 an entry of 11:49:59 is
            // dropped, one of 11:59:00 is synced and one of 11:59:40 ends the walk.
            if (entry.key() > now.addSecs(-redrawAfter))
                break; // this one and the later ones wait for a later tick
            if (inactive != 0 && entry.key() < now.addSecs(-60LL * inactive)) {
                for (int driverId : entry.value()) {
                    DeleteHistory(driverId);
                    RemoveDriverMarker(driverId);
                    FDriverQueueIndex.remove(driverId);
                }
                // Only noted here and removed after the loop, because removing an entry during the
                // walk would invalidate the iterator.
                silent << entry.key();
            } else {
                for (int driverId : entry.value())
                    SyncRoute(driverId, true);
            }
        }
        for (const QDateTime& time : silent)
            FDriverQueue.remove(time);
        ObjectLayerTick();
    });
}

// ---- Driver markers -----------------------------------------------------------------------------

QString MapControl::IconNameByPriority(int priority) {
    // Priority 1 and every value outside 2 to 5 get plain green. DrawDriverMarkers uses 1 for a
    // row without a priority, so such a driver is green too.
    switch (priority) {
    case 2:
        return QStringLiteral("l_green");
    case 3:
        return QStringLiteral("yellow");
    case 4:
        return QStringLiteral("orange");
    case 5:
        return QStringLiteral("red");
    default:
        return QStringLiteral("green");
    }
}

QImage MapControl::IconByPriority(int priority) {
    return Pictures::Image(IconNameByPriority(priority));
}

QColor MapControl::ColorByPriority(int priority) {
    return Pictures::PriorityColor(priority);
}

// Searches the layer one marker after another and skips other kinds. The shared pointer keeps the
// marker alive for the caller even after the overlay has let it go.
std::shared_ptr<DriverMarker> MapControl::FindDriverMarker(int driverId) const {
    for (const MapMarkerPtr& marker : Overlay(DriversOverlay)->Markers())
        if (auto driver = std::dynamic_pointer_cast<DriverMarker>(marker);
            driver && driver->ID == driverId)
            return driver;
    return nullptr;
}

std::shared_ptr<ObjectMarker> MapControl::FindObjectMarker(int objectId) const {
    for (const MapMarkerPtr& marker : Overlay(ObjectsOverlay)->Markers())
        if (auto object = std::dynamic_pointer_cast<ObjectMarker>(marker);
            object && object->ID == objectId)
            return object;
    return nullptr;
}

// A new marker gets its formats before its first tooltip, so it never shows the start text.
std::shared_ptr<DriverMarker> MapControl::NewDriverMarker(int driverId, int priority,
                                                          const PointLatLng& position,
                                                          const QString& name, float speed) {
    // The marker is not on the map yet; the caller adds it to the drivers overlay.
    auto marker = std::make_shared<DriverMarker>(FServices, position, IconByPriority(priority),
                                                 driverId, name, speed);
    marker->TooltipTextFormat = FServices.Text(QStringLiteral("driverMarkerFormat"));
    marker->TooltipCompactTextFormat = FServices.Text(QStringLiteral("driverMarkerFormat_compact"));
    marker->SetTooltipStrokeColor(ColorByPriority(priority));
    marker->Refresh();
    return marker;
}

// Brings the driver layer in line with the table: a usable row moves or adds its driver's marker,
// an unusable one removes it, and a final sweep takes the markers that no row placed. The GPS text
// must hold date, time, latitude and longitude joined by "_". An inactivity limit of 0 switches
// the age test off.
void MapControl::DrawDriverMarkers(const sql::ResultSet& table, int maxInactiveMinutes) {
    Invoke("MainMap", [&] {
        try {
            // An empty table leaves before the sweep, so the markers already shown stay.
            if (table.isEmpty())
                return;
            MapOverlay* drivers = Overlay(DriversOverlay);
            QSet<int> present;
            for (int row = 0; row < table.rowCount(); ++row) {
                const QString lastGps = table.value(row, QStringLiteral("LastGPS")).toString();
                FServices.Log(QStringLiteral("GPS string is ") + lastGps);
                const QVariant idValue = table.value(row, QStringLiteral("ID"));
                // A row without an ID cannot be matched to a marker, so it neither places nor
                // drops one.
                if (IsEmpty(idValue))
                    continue;
                const int id = idValue.toInt();
                const std::shared_ptr<DriverMarker> marker = FindDriverMarker(id);
                // Removing at once, not just leaving it to the sweep, matters when a driver has
                // several rows: the last row decides, so a good row followed by an "OFF" row
                // leaves no marker.
                const auto drop = [&] {
                    if (marker)
                        drivers->RemoveMarker(marker.get());
                };
                const QString gsm = table.value(row, QStringLiteral("GSM")).toString();
                if (lastGps.isEmpty() || gsm.isEmpty() || gsm == QLatin1String("OFF")) {
                    drop();
                    continue;
                }
                const QVariant priorityValue = table.value(row, QStringLiteral("StatePriority"));
                const int priority = IsEmpty(priorityValue) ? 1 : priorityValue.toInt();
                const QStringList parts = lastGps.split(QLatin1Char('_'));
                if (parts.size() != 4) {
                    drop();
                    continue;
                }
                QString time = parts.at(1);
                // A fourth field is cut off because ParseGpsTime accepts exactly three:
                // "12:30:15:250" becomes "12:30:15".
                if (const QStringList pieces = time.split(QLatin1Char(':')); pieces.size() == 4)
                    time = pieces.mid(0, 3).join(QLatin1Char(':'));
                // With a limit of 10 a position of 12:00:00 is kept at 12:10:00 and dropped after
                // that. The time is parsed only when a limit is set; one that cannot be parsed
                // throws, which ends the drawing before the sweep and is logged below.
                if (maxInactiveMinutes != 0 &&
                    ParseGpsTime(parts.at(0), time).addSecs(60LL * maxInactiveMinutes) < Clock()) {
                    drop();
                    continue;
                }
                const PointLatLng position{ParseDegrees(parts.at(2)), ParseDegrees(parts.at(3))};
                present.insert(id);
                // A marker already present keeps its name and speed; the row's name is used only
                // for a new one, which starts at speed 0 until UpdateDriverMarker sets another.
                if (marker) {
                    marker->SetPosition(position);
                    marker->SetMarkerImage(IconByPriority(priority));
                    marker->SetTooltipStrokeColor(ColorByPriority(priority));
                } else {
                    drivers->AddMarker(NewDriverMarker(
                        id, priority, position,
                        table.value(row, QStringLiteral("DriverName")).toString(), 0.0f));
                }
            }
            const QList<MapMarkerPtr> markers = drivers->Markers();
            // Runs backwards because the indexes come from a list taken before the removals:
            // taking out 3 and then 1 leaves the lower positions unchanged, while going upwards
            // would shift them. Markers of other kinds are removed as well.
            for (int i = int(markers.size()) - 1; i >= 0; --i) {
                const auto driver = std::dynamic_pointer_cast<DriverMarker>(markers.at(i));
                if (!driver || !present.contains(driver->ID))
                    drivers->RemoveMarkerAt(i);
            }
        } catch (const std::exception& e) {
            FServices.Log(QStringLiteral("Error occured while trying to draw driver markers. ") +
                          ErrorText(e));
        }
    });
}

// Moves the driver's marker or creates it when there is none; `driverName` counts only for a new
// one. There is no Invoke here, so the caller has to be on the map's thread already.
void MapControl::UpdateDriverMarker(int driverId, int priority, double latitude, double longitude,
                                    const QString& driverName, float speed) {
    const PointLatLng position{latitude, longitude};
    if (const auto marker = FindDriverMarker(driverId)) {
        marker->SetPosition(position);
        marker->SetMarkerImage(IconByPriority(priority));
        marker->SetSpeed(speed);
        marker->SetTooltipStrokeColor(ColorByPriority(priority));
        return;
    }
    Overlay(DriversOverlay)
        ->AddMarker(NewDriverMarker(driverId, priority, position, driverName, speed));
}

// A driver without a marker is no error. RefresherTick calls this from work that already runs
// through Invoke, so it does not switch threads itself.
void MapControl::RemoveDriverMarker(int driverId) {
    try {
        if (const auto marker = FindDriverMarker(driverId))
            Overlay(DriversOverlay)->RemoveMarker(marker.get());
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to remove driver marker. ") +
                      ErrorText(e));
    }
}

void MapControl::PanToDriver(int driverId) {
    Invoke("MainMap", [this, driverId] {
        const auto marker = FindDriverMarker(driverId);
        if (!marker) {
            FServices.Log(
                QStringLiteral("No marker on the map. Cannot pan to driver %1").arg(driverId));
            return;
        }
        const PointLatLng position = marker->Position();
        FServices.Log(QStringLiteral("Panning to driver %1. Lat:%2; Lon:%3.")
                          .arg(driverId)
                          .arg(position.Lat)
                          .arg(position.Lng));
        // Exactly 0, 0 is taken as no position. A single zero is accepted, so a point on the
        // equator can still be panned to.
        if (position.Lat == 0.0 && position.Lng == 0.0) {
            FServices.Log(QStringLiteral("Cannot pan. Invalid coordinates."));
            return;
        }
        FMap->SetPosition(position);
    });
}

// ---- Objects of assigned events -----------------------------------------------------------------

std::shared_ptr<ObjectMarker> MapControl::NewObjectMarker(int objectId, const PointLatLng& position,
                                                          const QString& name,
                                                          const QString& number,
                                                          const QString& address) {
    auto marker = std::make_shared<ObjectMarker>(FServices, position,
                                                 Pictures::Image(QStringLiteral("target")),
                                                 objectId, name, number, address);
    marker->TooltipTextFormat = FServices.Text(QStringLiteral("objectMarkerFormat"));
    marker->TooltipCompactTextFormat = FServices.Text(QStringLiteral("objectMarkerFormat_compact"));
    // Object tooltips start in the compact form.
    marker->TooltipCompact = true;
    return marker;
}

// Rebuilds the layer from nothing, so unlike the driver layer an empty table clears it. It works
// on the caller's thread, without Invoke.
void MapControl::DrawObjectMarkers(const sql::ResultSet& table) {
    try {
        MapOverlay* objects = Overlay(ObjectsOverlay);
        objects->ClearMarkers();
        for (int row = 0; row < table.rowCount(); ++row) {
            const QVariant id = table.value(row, QStringLiteral("ObjectDbId"));
            const QVariant latitude = table.value(row, QStringLiteral("Latitude"));
            const QVariant longitude = table.value(row, QStringLiteral("Longitude"));
            if (IsEmpty(id) || IsEmpty(latitude) || IsEmpty(longitude))
                continue;
            const PointLatLng position{ToDouble(latitude), ToDouble(longitude)};
            // The layer was cleared above, so a hit comes from an earlier row of the same table.
            // Two rows for one object give one marker, with the texts of the first row and the
            // position of the last.
            if (const auto marker = FindObjectMarker(id.toInt())) {
                marker->SetPosition(position);
                marker->SetMarkerImage(Pictures::Image(QStringLiteral("target")));
                continue;
            }
            objects->AddMarker(NewObjectMarker(
                id.toInt(), position, table.value(row, QStringLiteral("ObjectName")).toString(),
                table.value(row, QStringLiteral("ObjectID")).toString(),
                table.value(row, QStringLiteral("ObjectAddress")).toString()));
        }
    } catch (const std::exception& e) {
        FServices.Log(QStringLiteral("Error occured while trying to draw object markers. ") +
                      ErrorText(e));
    }
}

// ---- View ---------------------------------------------------------------------------------------

void MapControl::Zoom(bool in) {
    // Asks for one whole level up or down from the present zoom, so 12.5 leads to 13.5 or 11.5.
    FMap->SetZoom(FMap->Zoom() + (in ? 1.0 : -1.0));
}

void MapControl::SaveLocation() {
    // There is one slot, so each save replaces the one before.
    FSavedLocation = {FMap->Position().Lat, FMap->Position().Lng, FMap->Zoom()};
}

// A location never saved (zoom 0) moves nothing; the dispatch zoom's markers go either way.
void MapControl::RestoreLocation() {
    Invoke("MainMap", [this] {
        // Has to be matched by ResumeLayout below; a return added in between would leave the
        // layout suspended.
        FMap->SuspendLayout();
        if (FSavedLocation.Zoom > 0)
            FMap->SetPositionAndZoom({FSavedLocation.Latitude, FSavedLocation.Longitude},
                                     FSavedLocation.Zoom);
        Overlay(CustomZoomOverlay)->ClearMarkers();
        FMap->ResumeLayout();
    });
}

void MapControl::ApplyLocationAndSave(double latitude, double longitude, double zoom) {
    FMap->SetPositionAndZoom({latitude, longitude}, zoom);
    // Must follow the move, because SaveLocation reads the values back from the map and not from
    // the arguments.
    SaveLocation();
}

void MapControl::GetCurrentLocation(double& latitude, double& longitude, double& zoom) const {
    // Hands out the saved location, not the present view; the two differ once the map has moved
    // after the last save.
    latitude = FSavedLocation.Latitude;
    longitude = FSavedLocation.Longitude;
    zoom = FSavedLocation.Zoom;
}

void MapControl::resizeEvent(QResizeEvent* event) {
    // No layout manages the children, so the map is stretched and the buttons placed by hand at
    // each resize.
    FMap->setGeometry(rect());
    LayoutZoomButtons();
    QWidget::resizeEvent(event);
}

// The two buttons meet at the top edge's middle, 4 pixels apart.
void MapControl::LayoutZoomButtons() {
    // At a width of 800 the middle is 400: plus starts at 402, and minus, 30 wide, starts at 368
    // and ends at 398.
    const int middle = width() / 2;
    FZoomPlus->move(middle + 2, 0);
    FZoomMinus->move(middle - FZoomMinus->width() - 2, 0);
    FZoomPlus->raise();
    FZoomMinus->raise();
}

// The window zooms on the wheel.
void MapControl::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event is passed on by Qt to the parent widget.
    event->ignore();
}
