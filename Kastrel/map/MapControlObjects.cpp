// The guarded-object layer of the map: the objects of the window's object query as markers
// coloured by their arming state (red while an object has an alarm event), objects at one
// position sharing a marker, and only the states the operator chose shown. The others wait in
// the hidden markers. The refresher's tick keeps the states live: the alarm list on every tick,
// the objects the main program reported changed on the next tick, all states every 5 seconds.
#include "MapControl.h"

#include "sql/ResultSet.h"

#include <QSet>

#include <optional>

namespace {

// Least gap between two reads of all states. UpdateObjectStates compares it with the clock, so
// ticks in between read only the queued objects. A tick spent on a visibility change can stretch
// the gap a little.
constexpr int FullRefreshSeconds = 5;

// A null cell or an empty text counts as missing. A numeric 0 does not, so a coordinate of exactly
// 0 degrees is still accepted.
bool Missing(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Text that is no number also gives 0, because toInt fails to 0. An unreadable Id therefore ends
// up with the missing ones and its row is skipped.
int IntOrZero(const QVariant& value) {
    return Missing(value) ? 0 : value.toInt();
}

// Coordinates may arrive as text or as numbers, and only text goes through ParseDegrees. Callers
// test for Missing first, since an empty cell would otherwise become a position.
double Degrees(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return ParseDegrees(value.toString());
    return value.toDouble();
}

// Receiver and line numbers are stored as hexadecimal text with "_" wildcards.
QString HexNumber(const QVariant& value) {
    return value.toString().toUpper().replace(QLatin1Char('_'), QLatin1Char('?'));
}

// Codes 0 to 3 are cast straight to the enumerators, so the order of TObjectState must match the
// stored numbers. A 7 or a -1 gives Unknown, but an empty status cell has already become 0 in
// IntOrZero and is cast like a real 0.
TObjectState ArmingState(int status) {
    return status >= 0 && status <= 3 ? TObjectState(status) : TObjectState::Unknown;
}

} // namespace

// Shown and hidden markers together, a shared marker counting once. The other methods use zero
// here as the sign that nothing is loaded.
int MapControl::ObjectMarkerCount() const {
    return int(Overlay(BaseObjectsOverlay)->Markers().size() + FHiddenObjects.size());
}

// The overlay holds plain map markers, so each is cast and those of another type are left out. The
// list is a snapshot, but its pointers are the live markers.
QList<std::shared_ptr<ObjectMarker>> MapControl::ShownObjectMarkers() const {
    QList<std::shared_ptr<ObjectMarker>> markers;
    for (const MapMarkerPtr& marker : Overlay(BaseObjectsOverlay)->Markers())
        if (auto object = std::dynamic_pointer_cast<ObjectMarker>(marker))
            markers << object;
    return markers;
}

// An alarmed marker (by any of its objects) shows when alarms are chosen, whatever its state.
bool MapControl::BelongsShown(const ObjectMarker& marker) const {
    // The alarm decides alone: with every state but Alarmed chosen, an alarmed marker is hidden
    // even though its own state is among the chosen ones.
    if (marker.Alarmed())
        return FStatesToShow.contains(TObjectState::Alarmed);
    return FStatesToShow.contains(marker.State());
}

// ---- Loading ------------------------------------------------------------------------------------

void MapControl::DrawBaseObjectMarkers(const sql::ResultSet& table) {
    // The table is captured by reference, which holds only because Invoke waits for the work to
    // finish.
    Invoke("MainMap", [this, &table] { LoadObjectLayer(table); });
}

void MapControl::UpdateObjectStateImages() {
    FServices.Log(QStringLiteral("[OB_MARKERS] Generating images."));
    // Without a source the colour list is empty. A new picture set is built at each load and
    // replaces the shared pointer, so a holder of the earlier set keeps it unchanged.
    const QList<int> colours =
        FObjectSource ? FObjectSource->OnRequestObjectStateColors() : QList<int>();
    FObjectImages = std::make_shared<const ObjectStateImages>(ObjectPictures::FromColours(colours));
    FServices.Log(QStringLiteral("[OB_MARKERS] OK"));
}

void MapControl::LoadObjectLayer(const sql::ResultSet& table) {
    MapOverlay* layer = Overlay(BaseObjectsOverlay);
    // Declared outside the try so that the handler can still redraw the last marker.
    std::shared_ptr<ObjectMarker> previous;
    try {
        FServices.Log(QStringLiteral("[OB_MARKERS] Clearing markers."));
        // Both lists are emptied before the table is looked at, so an empty table clears the
        // layer. The chosen states and the overlay's visibility stay as they were.
        layer->ClearMarkers();
        FHiddenObjects.clear();
        FServices.Log(QStringLiteral("[OB_MARKERS] OK"));
        if (table.isEmpty()) {
            FServices.Log(QStringLiteral("No objects to display. Exit function."));
            return;
        }
        FServices.Log(
            QStringLiteral("[OB_MARKERS] %1 object(s) are going to be displayed on the map.")
                .arg(table.rowCount()));
        UpdateObjectStateImages();
        FServices.Log(QStringLiteral("[OB_MARKERS] Handle markers."));
        const QString format = FServices.Text(QStringLiteral("objectMarkerFormat"));
        const QString compact = FServices.Text(QStringLiteral("objectMarkerFormat_compact"));
        int badIds = 0, badCoordinates = 0, subObjects = 0;
        for (int row = 0; row < table.rowCount(); ++row) {
            // Every column is read first: a table lacking one fails at its first row.
            const auto cell = [&](const char* column) {
                return table.value(row, QLatin1String(column));
            };
            const int id = IntOrZero(cell("Id"));
            const QVariant latitude = cell("Latitude");
            const QVariant longitude = cell("Longitude");
            const QString name = cell("Name").toString();
            const QString address = cell("Address").toString();
            // For example, receiver "1_a", line "2" and object 255 give "1?A-2-FF". An empty
            // objectid2 gives a last part of "0".
            const QString number =
                HexNumber(cell("receivernr")) + QLatin1Char('-') + HexNumber(cell("linenr")) +
                QLatin1Char('-') + QString::number(IntOrZero(cell("objectid2")), 16).toUpper();
            const TObjectState state = ArmingState(IntOrZero(cell("status")));
            const bool alarmed = IntOrZero(cell("alarms")) > 0;
            // A skipped row leaves `previous` alone, so the row after it can still join the marker
            // made before it.
            if (id == 0) {
                ++badIds;
                continue;
            }
            if (Missing(latitude) || Missing(longitude)) {
                ++badCoordinates;
                continue;
            }
            const PointLatLng position{Degrees(latitude), Degrees(longitude)};
            // Only the marker made last is compared, so the rows must come ordered by position for
            // objects to share one. Rows at A, A, B, A give three markers: A with two objects, B,
            // and a second A.
            if (previous && previous->Position() == position) {
                previous->AddSubInfo(id, name, number, address, alarmed, state);
                ++subObjects;
                continue;
            }
            // Objects may have joined the last marker since its picture was made. It is redrawn
            // once here, when the next marker begins, and not for each joined object; the last one
            // is redrawn after the loop.
            if (previous)
                previous->UpdateImage();
            // The marker starts with an empty picture, so its state, alarm flag and picture set
            // are filled in before UpdateImage.
            auto marker = std::make_shared<ObjectMarker>(FServices, position, QImage(), id, name,
                                                         number, address);
            marker->TooltipTextFormat = format;
            marker->TooltipCompactTextFormat = compact;
            marker->TootipHidden = true;
            marker->TooltipCompact = true;
            marker->SetState(state);
            marker->SetAlarmed(alarmed);
            marker->SetStateImages(FObjectImages);
            marker->UpdateImage();
            previous = marker;
            // The states chosen earlier apply to a new load as well. While none are chosen, every
            // marker goes to the hidden list.
            if (BelongsShown(*marker))
                layer->AddMarker(marker);
            else
                FHiddenObjects << marker;
        }
        if (previous)
            previous->UpdateImage();
        // The last figure counts the markers in the overlay only; those put in the hidden list are
        // not part of it.
        FServices.Log(
            QStringLiteral("[OB_MARKERS] Bad ID: %1; Bad coords: %2; Total subs: %3; Total main: %4")
                .arg(badIds)
                .arg(badCoordinates)
                .arg(subObjects)
                .arg(layer->Markers().size()));
        FServices.Log(QStringLiteral("[OB_MARKERS] Make visible."));
        // A load that gets this far shows the layer even if it was hidden before. The wish is set
        // along with it, so that both agree at the next tick.
        if (!layer->IsVisible()) {
            FShowObjectLayer = true;
            layer->SetVisible(true);
        }
        FServices.Log(QStringLiteral("[OB_MARKERS] Done."));
    } catch (const std::exception& e) {
        // Markers made before the failure stay on the map. The last one may have gained objects
        // since its picture was made.
        if (previous)
            previous->UpdateImage();
        FServices.Log(QStringLiteral("Error occured while trying to draw base object markers. ") +
                      QString::fromUtf8(e.what()));
    }
}

// ---- Showing and hiding -------------------------------------------------------------------------

void MapControl::SetObjectMarkerVisibility(const QList<TObjectState>& states) {
    // Nothing moves here: the flag makes the next ObjectLayerTick sort the markers. Of several
    // calls before that tick, the last list wins.
    FStatesToShow = states;
    FObjectVisibilityUpdate = true;
}

void MapControl::ShowBaseObjectMarkers(bool show, const QList<TObjectState>& states) {
    Invoke("MainMap", [this, show, states] {
        MapOverlay* layer = Overlay(BaseObjectsOverlay);
        if (!show) {
            FServices.Log(QStringLiteral("Hiding object markers."));
            // The markers and chosen states are kept. The wish must be dropped too, or
            // UpdateObjectStates would make the overlay visible again.
            layer->SetVisible(false);
            FShowObjectLayer = false;
            return;
        }
        if (layer->IsVisible()) {
            FServices.Log(
                QStringLiteral("Object markers are already visible. Assigning new visible states."));
            // An empty list is accepted here and hides every marker while the overlay stays on.
            // For a hidden layer, the check below ignores an empty list.
            SetObjectMarkerVisibility(states);
            return;
        }
        if (states.isEmpty())
            return;
        // With nothing loaded, neither the states nor the wish are stored, so a later load sorts
        // by the states chosen before.
        if (ObjectMarkerCount() == 0) {
            FServices.Log(QStringLiteral("No object markers to show."));
            return;
        }
        FServices.Log(QStringLiteral("Preparing to show object markers."));
        // The markers are sorted by the new states at the next tick, which then shows them.
        SetObjectMarkerVisibility(states);
        // UpdateObjectStates acts on this wish, and it runs only on a tick with no visibility
        // change pending. One tick sorts the markers and the one after it turns the overlay on.
        FShowObjectLayer = true;
    });
}

void MapControl::AddObjectToBeUpdated(int objectId) {
    // Duplicates may enter the queue; UpdateObjectStates drops them before reading.
    Invoke("MainMap", [this, objectId] { FObjectUpdateQueue << objectId; });
}

// ---- The tick -----------------------------------------------------------------------------------

void MapControl::ObjectLayerTick() {
    // Runs first so that the objects it queues can be read in the same tick.
    CheckObjectAlarms();
    // Sorting takes the place of the state update for this tick. Queued ids are kept and read on
    // the next one.
    if (FObjectVisibilityUpdate) {
        FObjectVisibilityUpdate = false;
        ApplyObjectVisibility();
    } else {
        UpdateObjectStates();
    }
}

// Queues every object whose alarm flag disagrees with the alarm list; a multi-part marker is
// queued with its differing objects, so that its own picture follows them.
void MapControl::CheckObjectAlarms() {
    // A hidden layer costs no alarm read, though UpdateObjectStates goes on refreshing its states.
    if (!FObjectSource || ObjectMarkerCount() == 0 || !Overlay(BaseObjectsOverlay)->IsVisible())
        return;
    const QList<int> alarmList = FObjectSource->OnRequestObjectAlarms();
    const QSet<int> alarmed(alarmList.cbegin(), alarmList.cend());
    const auto check = [&](const ObjectMarker& marker) {
        // The flag is only compared here, not changed. An object is queued again on each tick
        // until a state answer brings its marker into line with the alarm list.
        const bool ownDiffers = marker.AlarmedSelf() != alarmed.contains(marker.ID);
        if (!marker.IsMultiPart()) {
            if (ownDiffers)
                FObjectUpdateQueue << marker.ID;
            return;
        }
        bool subQueued = false;
        for (const ObjectTooltipRecord& sub : marker.SubRecords())
            if (sub.IsAlarmed != alarmed.contains(sub.ID)) {
                FObjectUpdateQueue << sub.ID;
                subQueued = true;
            }
        if (subQueued || ownDiffers)
            FObjectUpdateQueue << marker.ID;
    };
    for (const auto& marker : ShownObjectMarkers())
        check(*marker);
    // Hidden markers are checked as well, since a new alarm may be what brings them onto the map.
    for (const auto& marker : FHiddenObjects)
        check(*marker);
}

void MapControl::ApplyObjectVisibility() {
    if (ObjectMarkerCount() == 0)
        return;
    MapOverlay* layer = Overlay(BaseObjectsOverlay);
    FServices.Log(QStringLiteral("Handling base object marker visibility change."));
    FServices.Log(QStringLiteral("Currently there are %1/%2 object markers.")
                      .arg(layer->Markers().size())
                      .arg(FHiddenObjects.size()));
    QList<std::shared_ptr<ObjectMarker>> toHide, toShow;
    // A copy of the list, walked from the end: removing entry i from the overlay shifts only
    // entries already visited, so the remaining indexes still match.
    const QList<MapMarkerPtr> shown = layer->Markers();
    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        const auto marker = std::dynamic_pointer_cast<ObjectMarker>(shown.at(i));
        if (marker && !BelongsShown(*marker)) {
            // The other list receives a copy, so a pointer taken earlier from ShownObjectMarkers
            // refers to a marker no longer on the map.
            toHide << marker->Copy();
            layer->RemoveMarkerAt(i);
        }
    }
    FServices.Log(QStringLiteral("%1 object markers left.").arg(layer->Markers().size()));
    for (int i = int(FHiddenObjects.size()) - 1; i >= 0; --i)
        if (BelongsShown(*FHiddenObjects.at(i))) {
            toShow << FHiddenObjects.at(i)->Copy();
            FHiddenObjects.removeAt(i);
        }
    FServices.Log(QStringLiteral("%1 hidden object markers left.").arg(FHiddenObjects.size()));
    FHiddenObjects << toHide;
    FServices.Log(QStringLiteral("Additional %1 object(s) hidden.").arg(toHide.size()));
    for (const auto& marker : toShow)
        layer->AddMarker(marker);
    FServices.Log(QStringLiteral("Additional %1 object(s) shown.").arg(toShow.size()));
}

void MapControl::UpdateObjectStates() {
    MapOverlay* layer = Overlay(BaseObjectsOverlay);
    // Stays unset when nothing was asked this tick; an unset and an empty answer both leave the
    // markers alone.
    std::optional<ObjectStateReadings> answer;
    const int count = ObjectMarkerCount();
    const QDateTime now = Clock();
    if (FObjectSource && count > 0 &&
        (!FLastFullObjectRefresh.isValid() ||
         FLastFullObjectRefresh.addSecs(FullRefreshSeconds) <= now)) {
        FServices.Log(
            QStringLiteral("Refreshing all object states. Current state: %1 - visible, %2 - hidden.")
                .arg(layer->Markers().size())
                .arg(FHiddenObjects.size()));
        // Stamped before the read, so a read that throws is not repeated on the very next tick but
        // after the full gap.
        FLastFullObjectRefresh = now;
        answer = FObjectSource->OnRequestSimplifiedObjectStates();
        FServices.Log(QStringLiteral("Loaded %1 objects, which had coordinates, for state updates.")
                          .arg(answer->size()));
    }
    if (FObjectSource && count > 0 && !FObjectUpdateQueue.isEmpty()) {
        FServices.Log(
            QStringLiteral("Handling object marker updates. Current state: %1 - visible, %2 - hidden.")
                .arg(layer->Markers().size())
                .arg(FHiddenObjects.size()));
        // Keeps the first of each id in queue order: 7, 5, 7 is asked as 7, 5.
        QList<int> ids;
        for (int id : std::as_const(FObjectUpdateQueue))
            if (!ids.contains(id))
                ids << id;
        const ObjectStateReadings queued = FObjectSource->OnRequestObjectStates(ids);
        FServices.Log(QStringLiteral("Got %1 state updates from db.").arg(queued.size()));
        // Cleared only after the read has returned, so a read that throws leaves the ids for a
        // later tick.
        FObjectUpdateQueue.clear();
        // Both reads in one tick: the queued objects' fresher answer over the full one.
        if (!answer)
            answer = queued;
        else
            answer->insert(queued);
    }
    if (answer && !answer->isEmpty()) {
        // True when the marker took a changed state or alarm flag from the answer (its own or
        // one of its objects'); its picture then follows. The objects' own states are read at
        // load only.
        const auto take = [&answer](ObjectMarker& marker) {
            bool changed = false;
            // An object the answer does not mention keeps its state and alarm flag.
            if (const auto it = answer->constFind(marker.ID); it != answer->cend()) {
                if (it->State != marker.State() || it->Alarmed != marker.AlarmedSelf()) {
                    marker.SetState(it->State);
                    marker.SetAlarmed(it->Alarmed);
                    changed = true;
                }
            }
            // UpdateSubInfo stands before `|| changed` on purpose: the other way round, the first
            // change would short-circuit the calls for the remaining objects.
            if (marker.IsMultiPart())
                for (const ObjectTooltipRecord& sub : marker.SubRecords())
                    if (const auto it = answer->constFind(sub.ID); it != answer->cend())
                        changed = marker.UpdateSubInfo(sub.ID, it->Alarmed) || changed;
            if (changed)
                marker.UpdateImage();
            return changed;
        };
        QList<std::shared_ptr<ObjectMarker>> readded, shown, hidden;
        const QList<MapMarkerPtr> markers = layer->Markers();
        for (int i = int(markers.size()) - 1; i >= 0; --i) {
            const auto marker = std::dynamic_pointer_cast<ObjectMarker>(markers.at(i));
            if (!marker)
                continue;
            // The answer is tried on a copy. An unchanged marker that still belongs stays in the
            // overlay untouched and the copy is dropped; otherwise the original is removed and the
            // copy goes back in or to the hidden list.
            auto copy = marker->Copy();
            const bool changed = take(*copy);
            if (BelongsShown(*copy)) {
                if (!changed)
                    continue;
                readded << copy;
            } else {
                hidden << copy;
            }
            layer->RemoveMarkerAt(i);
        }
        FServices.Log(QStringLiteral("%1 object markers left after first operation.")
                          .arg(layer->Markers().size()));
        for (int i = int(FHiddenObjects.size()) - 1; i >= 0; --i) {
            const auto& marker = FHiddenObjects.at(i);
            // Hidden markers are not in the overlay, so they take the answer in place.
            take(*marker);
            if (BelongsShown(*marker)) {
                // Copied before removeAt, which invalidates the reference `marker` into the list.
                shown << marker->Copy();
                FHiddenObjects.removeAt(i);
            }
        }
        FServices.Log(QStringLiteral("%1 hidden markers left after second operation.")
                          .arg(FHiddenObjects.size()));
        for (const auto& marker : readded)
            layer->AddMarker(marker);
        FServices.Log(QStringLiteral("Readded %1 marker(s).").arg(readded.size()));
        for (const auto& marker : shown)
            layer->AddMarker(marker);
        FServices.Log(QStringLiteral("Shown %1 marker(s).").arg(shown.size()));
        // Appended only after the hidden list was walked, so a marker hidden this tick is not
        // handled twice.
        FHiddenObjects << hidden;
        FServices.Log(QStringLiteral("Hid %1 marker(s).").arg(hidden.size()));
    }
    // Reached with or without an answer, and after the markers were updated, so the layer appears
    // with its new states already in place.
    if (FShowObjectLayer && !layer->IsVisible()) {
        FServices.Log(QStringLiteral("Object marker overlay was not visible - showing."));
        layer->SetVisible(true);
    }
}
