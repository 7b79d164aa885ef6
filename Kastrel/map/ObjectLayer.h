#pragma once
// What the guarded-object layer of the map reads from outside, and its four state pictures.
//
// The layer asks whoever shows it (the dispatch window) for the objects' alarms, states and
// state colours through ObjectStateSource; a read that fails gives an empty answer. The four
// pictures are made again at every load: the alarmed picture as it is, and the open, closed
// and unknown pictures recoloured from it with the operator's object colours (or the stock
// pictures when no colours are stored).

#include "MapMarkers.h"

#include <QHash>
#include <QImage>
#include <QList>

struct ObjectStateReading {
    TObjectState State = TObjectState::Unknown;
    bool Alarmed = false;
    bool operator==(const ObjectStateReading&) const = default;
};
using ObjectStateReadings = QHash<int, ObjectStateReading>;

class ObjectStateSource {
public:
    virtual ~ObjectStateSource() = default;
    // The ids of the objects that have an alarm event.
    virtual QList<int> OnRequestObjectAlarms() = 0;
    // The state and alarm flag of each of these objects.
    virtual ObjectStateReadings OnRequestObjectStates(const QList<int>& ids) = 0;
    // The same for every object with coordinates.
    virtual ObjectStateReadings OnRequestSimplifiedObjectStates() = 0;
    // The colours of the states open, closed and unknown, in this order: red in the lowest
    // byte, green in the next, blue in the third.
    virtual QList<int> OnRequestObjectStateColors() = 0;
};

struct ObjectStateImages {
    QImage Alarmed, Unknown, Open, Closed;
    QImage For(TObjectState state) const;
};

namespace ObjectPictures {
// The alarmed picture with its pure red (255, 0, 0) body in the colour and its light red
// (255, 130, 130) highlight in the colour lightened half way to white; other pixels stay.
QImage Recoloured(const QImage& alarmed, int colour);
// The library's four pictures as they are.
ObjectStateImages Stock();
// From exactly three colours (open, closed, unknown) the recoloured pictures; otherwise stock.
ObjectStateImages FromColours(const QList<int>& colours);
} // namespace ObjectPictures
