#pragma once
// The markers of the dispatch map: a picture marker, the marker base with the configurable
// balloon tooltip, the driver marker and the object marker (which may stand for several guarded
// objects at one position).
//
// Tooltip texts come from translated formats in which each element is a place-holder
// "[<element key>]" and "[n]" is a line break; an element the operator switched off is cut out
// together with one line break next to it.

#include "MapOverlay.h"
#include "MapServices.h"

#include <QImage>
#include <QRecursiveMutex>

using DriverTooltipConfig = DriverTooltipSettings;
using ObjectTooltipConfig = ObjectTooltipSettings;

enum class TObjectState : int { Unknown = 0, Open = 1, Close = 2, Alarmed = 3 };
struct ObjectStateImages;

// A picture centred on its position.
class GMapMarkerImage : public MapMarker {
public:
    GMapMarkerImage(const PointLatLng& position, const QImage& image, int id);

    int ID = 0; // driver id or object id
    QImage MarkerImage() const { return FImage; }
    // Also sizes the marker to the picture and centres it on the position.
    void SetMarkerImage(const QImage& image);

    void OnRender(QPainter& painter, const QPointF& screenPosition) const override;

private:
    QImage FImage;
};

// Tooltip text building, the same for both marker kinds (exposed for the tests).
namespace TooltipText {
// Applies one element to the format: its place-holder replaced by the translated element text
// with the value, or cut out with one adjacent "[n]" when the element is not shown.
void ApplyElement(QString& format, const QString& key, bool shown, const QString& value,
                  const MapServices& services);
// The text shown: a leading blank, each "[n]" a line break followed by a blank, no trailing
// white space.
QString Finish(const QString& text);
} // namespace TooltipText

class OrvexNavMarker : public GMapMarkerImage {
public:
    OrvexNavMarker(const MapServices& services, const PointLatLng& position, const QImage& image,
                   int id);

    QString TooltipTextFormat = QStringLiteral("N/A");
    QString TooltipCompactTextFormat = QStringLiteral("N/A");
    bool TooltipCompact = true;
    bool TootipHidden = false; // the tooltip shows only while the mouse is over the marker

    void Enter();
    void Leave();
    void Click();
    bool Active() const { return FActive; }
    bool ActivatedByClick() const { return FActivatedByClick; }

    // The outline of the balloon: a 1-pixel line of this colour.
    void SetTooltipStrokeColor(const QColor& color);

    virtual void GenerateTooltipText() {}
    virtual void Refresh() {}

    // One lock for every marker's tooltip and object records; re-entered by UpdateImage.
    static QRecursiveMutex& MarkerLock();

protected:
    const MapServices& Services() const { return FServices; }
    // The format for the next generation (compact or full), by the marker's flags.
    QString ChooseFormat();
    // Shows the text as the tooltip, or no tooltip for an empty text.
    void ApplyTooltip(const QString& result);
    void HideTooltip();

private:
    MapServices FServices;
    bool FActive = false;
    bool FActivatedByClick = false;
    bool FUseCompact = false;
};

class DriverMarker : public OrvexNavMarker {
public:
    DriverMarker(const MapServices& services, const PointLatLng& position, const QImage& image,
                 int driverId, const QString& driverName, float speed = 0.0f);

    QString DriverName() const { return FDriverName; }
    float Speed() const { return FSpeed; }
    void SetSpeed(float speed);

    void GenerateTooltipText() override;
    void Refresh() override { GenerateTooltipText(); }

private:
    QString FDriverName;
    float FSpeed = 0.0f;
};

struct ObjectTooltipRecord {
    int ID = 0;
    QString Name;
    QString Number;
    QString Address;
    bool IsAlarmed = false;
    TObjectState State = TObjectState::Unknown;
};

class ObjectMarker : public OrvexNavMarker {
public:
    ObjectMarker(const MapServices& services, const PointLatLng& position, const QImage& image,
                 int objectId, const QString& name, const QString& number = QString(),
                 const QString& address = QString());

    const ObjectTooltipRecord& Record() const { return FRecord; }
    bool IsMultiPart() const;
    QList<ObjectTooltipRecord> SubRecords() const;

    TObjectState State() const;
    void SetState(TObjectState state);
    // The own flag, or for a multi-part marker also any sub-object's.
    bool Alarmed() const;
    void SetAlarmed(bool alarmed);
    bool AlarmedSelf() const;

    void AddSubInfo(int objectId, const QString& name, const QString& number,
                    const QString& address, bool alarmed, TObjectState state);
    // True when the sub-object exists and its flag changed (it is then set).
    bool UpdateSubInfo(int objectId, bool alarmed);
    QList<int> GetSubIds() const;
    QList<int> GetSubIds(bool alarmed) const;
    // The shared picture of the marker's state (alarmed first): from the pictures the marker
    // was handed, or the stock ones.
    void UpdateImage();
    static QImage StateImage(TObjectState state);
    void SetStateImages(std::shared_ptr<const ObjectStateImages> images);
    std::shared_ptr<ObjectMarker> Copy() const;

    void GenerateTooltipText() override;
    void Refresh() override { GenerateTooltipText(); }

private:
    ObjectTooltipRecord FRecord;
    bool FIsMultiPart = false;
    QList<ObjectTooltipRecord> FSubs;
    std::shared_ptr<const ObjectStateImages> FImages;
};
