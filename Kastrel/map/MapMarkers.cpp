/*
 * Draws image markers and builds the tooltips of driver and object markers. Entering, leaving or
 * clicking a marker sets flags in OrvexNavMarker and calls GenerateTooltipText; the derived class
 * then takes a format, fills its placeholders through TooltipText::ApplyElement and hands the text
 * to ApplyTooltip, which also decides whether it shows. One lock, shared by these markers, guards
 * the object records and the tooltip building; it is recursive because locked methods call each
 * other. Changing an object's state or alarm only stores the value: the picture and the tooltip
 * follow when UpdateImage and GenerateTooltipText are called.
 */
#include "MapMarkers.h"

#include "ObjectLayer.h"
#include "Pictures.h"

#include <QLocale>
#include <QPainter>

// ---- GMapMarkerImage ----------------------------------------------------------------------------

GMapMarkerImage::GMapMarkerImage(const PointLatLng& position, const QImage& image, int id)
    : MapMarker(position), ID(id) {
    SetMarkerImage(image);
}

// The offset centres the picture on the position: 32 by 32 gives (-16, -16), and an odd width of
// 15 gives -7. A null image keeps the former size and offset, and OnRender then draws nothing.
void GMapMarkerImage::SetMarkerImage(const QImage& image) {
    FImage = image;
    if (!image.isNull()) {
        SetSize(image.size());
        SetOffset(QPoint(-image.width() / 2, -image.height() / 2));
    }
    Changed();
}

void GMapMarkerImage::OnRender(QPainter& painter, const QPointF& screenPosition) const {
    if (FImage.isNull())
        return;
    // The picture is drawn into the same Area that MapControl::PointMarkerAt tests, so what is
    // seen is what can be picked.
    painter.drawImage(Area(screenPosition), FImage);
}

// ---- Tooltip text -------------------------------------------------------------------------------

namespace TooltipText {

namespace {
// Line breaks stay as this mark until Finish, so ApplyElement can tell which breaks belong to a
// hidden element.
const QString LineBreak = QStringLiteral("[n]");
}

// Fills or removes one placeholder, the key in square brackets. A shown element becomes the
// translated text for the key with the value put in; a format without the placeholder is left as
// it is.
void ApplyElement(QString& format, const QString& key, bool shown, const QString& value,
                  const MapServices& services) {
    const QString placeholder = QLatin1Char('[') + key + QLatin1Char(']');
    const qsizetype at = format.indexOf(placeholder);
    if (at < 0)
        return;
    if (shown) {
        format.replace(placeholder, FormatText(services.Text(key), {value}));
        return;
    }
    // A hidden element that fills a whole line takes one break with it, so no blank line is left.
    // Hiding B in "[A][n][B][n][C]" removes "[B][n]" and leaves "[A][n][C]"; hiding C at the end
    // then removes "[n][C]". In "[A] [B][n][C]" B shares its line with A, so only "[B]" goes and
    // the break stays.
    const bool breakAfter = QStringView(format).mid(at + placeholder.size()).startsWith(LineBreak);
    const bool breakBefore = QStringView(format).left(at).endsWith(LineBreak);
    if (breakAfter && (at == 0 || breakBefore))
        format.remove(placeholder + LineBreak);
    else if (!breakAfter && breakBefore)
        format.remove(LineBreak + placeholder);
    else
        format.remove(placeholder);
}

// Starts each line with a space and trims white space from the end, including breaks left by empty
// elements: "A[n]B[n]" becomes " A", a line break and " B".
QString Finish(const QString& text) {
    QString result = QLatin1Char(' ') + text;
    result.replace(LineBreak, QStringLiteral("\n "));
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    return result;
}

} // namespace TooltipText

namespace {
QString Number(double value) {
    // Uses the fewest digits that still read back as the same value, with the locale's decimal
    // sign, so 52.1 is not padded with zeros.
    return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

// ---- OrvexNavMarker -----------------------------------------------------------------------------

QRecursiveMutex& OrvexNavMarker::MarkerLock() {
    // A local static is built on the first call, and the language ensures this happens once even
    // when threads arrive together.
    static QRecursiveMutex lock;
    return lock;
}

OrvexNavMarker::OrvexNavMarker(const MapServices& services, const PointLatLng& position,
                               const QImage& image, int id)
    : GMapMarkerImage(position, image, id), FServices(services) {
    // The tooltip stays hidden until GenerateTooltipText runs. This constructor cannot start that
    // itself, because a virtual call made here would not reach the derived class.
    SetToolTipMode(TooltipMode::Never);
}

void OrvexNavMarker::Enter() {
    FServices.Log(QStringLiteral("Entered marker %1.").arg(ID));
    // The flag is set before the text is built, since ChooseFormat and ApplyTooltip both read it.
    FActive = true;
    GenerateTooltipText();
}

void OrvexNavMarker::Leave() {
    FServices.Log(QStringLiteral("Left marker %1.").arg(ID));
    FActive = false;
    // Leaving also ends the effect of a click, so the next visit starts with the compact text
    // where that is in use.
    FActivatedByClick = false;
    GenerateTooltipText();
}

void OrvexNavMarker::Click() {
    FServices.Log(QStringLiteral("Marker %1 clicked.").arg(ID));
    FActivatedByClick = true;
    GenerateTooltipText();
}

void OrvexNavMarker::SetTooltipStrokeColor(const QColor& color) {
    QMutexLocker lock(&MarkerLock());
    SetToolTipStroke(QPen(color, 1.0));
}

// The compact text while the mouse is away (or always, for a marker whose tooltip shows only
// under the mouse), the full one from a click until the mouse leaves.
QString OrvexNavMarker::ChooseFormat() {
    // FUseCompact keeps its last value when neither case applies. With a tooltip that is not
    // hidden, entering the marker therefore leaves the compact text standing; the click switches
    // to the full text and leaving switches back.
    if (TootipHidden && TooltipCompact)
        FUseCompact = true;
    else if (!TootipHidden && TooltipCompact && !FActive)
        FUseCompact = true;
    // Tested last, so that a click overrides both cases above.
    if (FActivatedByClick)
        FUseCompact = false;
    return FUseCompact ? TooltipCompactTextFormat : TooltipTextFormat;
}

void OrvexNavMarker::HideTooltip() {
    SetToolTipMode(TooltipMode::Never);
}

// Empty text hides the tooltip altogether. Otherwise a marker with TootipHidden set shows it only
// while the mouse is over it, and other markers show it all the time.
void OrvexNavMarker::ApplyTooltip(const QString& result) {
    if (result.isEmpty()) {
        HideTooltip();
        return;
    }
    SetToolTipText(TooltipText::Finish(result));
    SetToolTipMode(TootipHidden && !FActive ? TooltipMode::Never : TooltipMode::Always);
}

// ---- DriverMarker -------------------------------------------------------------------------------

DriverMarker::DriverMarker(const MapServices& services, const PointLatLng& position,
                           const QImage& image, int driverId, const QString& driverName,
                           float speed)
    : OrvexNavMarker(services, position, image, driverId), FDriverName(driverName), FSpeed(speed) {
    // Called here and not in the base, because name and speed are set only by now.
    GenerateTooltipText();
}

void DriverMarker::SetSpeed(float speed) {
    FSpeed = speed;
    GenerateTooltipText();
}

void DriverMarker::GenerateTooltipText() {
    QMutexLocker lock(&MarkerLock());
    // One copy of the settings serves the whole text, so a change made meanwhile cannot mix old
    // and new choices.
    const MapSettings settings = Services().Current();
    if (!settings.ShowDriverTooltip) {
        HideTooltip();
        return;
    }
    const DriverTooltipConfig& show = settings.DriverTooltipElements;
    QString text = ChooseFormat();
    TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Name"), show.ShowName,
                              FDriverName, Services());
    // Only a speed of exactly zero shows as dashes; 0.04 is rounded to one decimal and shows as a
    // zero with one decimal.
    TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Speed"), show.ShowSpeed,
                              FSpeed == 0.0f ? QStringLiteral("--")
                                             : QLocale().toString(double(FSpeed), 'f', 1),
                              Services());
    TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Latitude"),
                              show.ShowLatitude, Number(Position().Lat), Services());
    TooltipText::ApplyElement(text, QStringLiteral("driverMarkerElement_Longitude"),
                              show.ShowLongitude, Number(Position().Lng), Services());
    ApplyTooltip(text);
}

// ---- ObjectMarker -------------------------------------------------------------------------------

ObjectMarker::ObjectMarker(const MapServices& services, const PointLatLng& position,
                           const QImage& image, int objectId, const QString& name,
                           const QString& number, const QString& address)
    : OrvexNavMarker(services, position, image, objectId) {
    // No tooltip text is built yet, so the caller can still set the formats and flags before the
    // first GenerateTooltipText.
    FRecord.ID = objectId;
    FRecord.Name = name;
    FRecord.Number = number;
    FRecord.Address = address;
}

bool ObjectMarker::IsMultiPart() const {
    QMutexLocker lock(&MarkerLock());
    return FIsMultiPart;
}

// The list is copied under the lock, so the caller can walk through it without holding the lock;
// later changes do not reach that copy.
QList<ObjectTooltipRecord> ObjectMarker::SubRecords() const {
    QMutexLocker lock(&MarkerLock());
    return FSubs;
}

TObjectState ObjectMarker::State() const {
    QMutexLocker lock(&MarkerLock());
    return FRecord.State;
}

void ObjectMarker::SetState(TObjectState state) {
    QMutexLocker lock(&MarkerLock());
    FRecord.State = state;
}

// A multi-part marker counts as alarmed when its own record or one of its sub records is. With its
// own flag off and subs off and on, this gives true while AlarmedSelf gives false.
bool ObjectMarker::Alarmed() const {
    QMutexLocker lock(&MarkerLock());
    if (FRecord.IsAlarmed || !FIsMultiPart)
        return FRecord.IsAlarmed;
    for (const ObjectTooltipRecord& sub : FSubs)
        if (sub.IsAlarmed)
            return true;
    return false;
}

void ObjectMarker::SetAlarmed(bool alarmed) {
    QMutexLocker lock(&MarkerLock());
    FRecord.IsAlarmed = alarmed;
}

bool ObjectMarker::AlarmedSelf() const {
    QMutexLocker lock(&MarkerLock());
    return FRecord.IsAlarmed;
}

void ObjectMarker::AddSubInfo(int objectId, const QString& name, const QString& number,
                              const QString& address, bool alarmed, TObjectState state) {
    QMutexLocker lock(&MarkerLock());
    // The first sub record makes the marker multi-part; Alarmed and the tooltip look at the sub
    // records only when this flag is set.
    FIsMultiPart = true;
    FSubs << ObjectTooltipRecord{objectId, name, number, address, alarmed, state};
}

// True means that the flag really changed, so the caller can tell whether a redraw is worthwhile.
// An unknown id, an equal value or a marker without parts gives false.
bool ObjectMarker::UpdateSubInfo(int objectId, bool alarmed) {
    QMutexLocker lock(&MarkerLock());
    if (!FIsMultiPart)
        return false;
    for (ObjectTooltipRecord& sub : FSubs)
        if (sub.ID == objectId) {
            if (sub.IsAlarmed == alarmed)
                return false;
            sub.IsAlarmed = alarmed;
            return true;
        }
    return false;
}

QList<int> ObjectMarker::GetSubIds() const {
    QMutexLocker lock(&MarkerLock());
    QList<int> ids;
    for (const ObjectTooltipRecord& sub : FSubs)
        ids << sub.ID;
    return ids;
}

// Lists only sub records whose own flag matches; the marker's own id is not among them, whatever
// its alarm.
QList<int> ObjectMarker::GetSubIds(bool alarmed) const {
    QMutexLocker lock(&MarkerLock());
    QList<int> ids;
    for (const ObjectTooltipRecord& sub : FSubs)
        if (sub.IsAlarmed == alarmed)
            ids << sub.ID;
    return ids;
}

// Every object marker shares the four pictures.
QImage ObjectMarker::StateImage(TObjectState state) {
    // Each picture is loaded once, on the first call, and kept for the life of the program.
    static const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
    static const QImage unknown = Pictures::Image(QStringLiteral("object_unknown"));
    static const QImage open = Pictures::Image(QStringLiteral("object_open"));
    static const QImage closed = Pictures::Image(QStringLiteral("object_closed"));
    switch (state) {
    case TObjectState::Alarmed:
        return alarmed;
    case TObjectState::Open:
        return open;
    case TObjectState::Close:
        return closed;
    case TObjectState::Unknown:
        break;
    }
    return unknown;
}

void ObjectMarker::SetStateImages(std::shared_ptr<const ObjectStateImages> images) {
    QMutexLocker lock(&MarkerLock());
    FImages = std::move(images);
}

void ObjectMarker::UpdateImage() {
    QMutexLocker lock(&MarkerLock());
    const auto picture = [this](TObjectState state) {
        // A set given through SetStateImages takes precedence over the shared pictures.
        return FImages ? FImages->For(state) : StateImage(state);
    };
    // An alarm, the marker's own or a part's, wins over the stored state: an open object with an
    // alarmed part gets the alarmed picture.
    if (Alarmed()) {
        SetMarkerImage(picture(TObjectState::Alarmed).copy());
        return;
    }
    // When no alarm stands but the stored state is still Alarmed, the present picture is kept
    // until SetState brings another state.
    if (FRecord.State != TObjectState::Alarmed)
        SetMarkerImage(picture(FRecord.State).copy());
}

// Fields the constructor does not take are carried over by hand, so a new field has to be added
// here too. Hover and click flags are not carried over, and the copy's tooltip stays hidden until
// its GenerateTooltipText runs. The state pictures are shared, not duplicated.
std::shared_ptr<ObjectMarker> ObjectMarker::Copy() const {
    QMutexLocker lock(&MarkerLock());
    auto copy = std::make_shared<ObjectMarker>(Services(), Position(), MarkerImage(), ID,
                                               FRecord.Name, FRecord.Number, FRecord.Address);
    copy->FRecord = FRecord;
    copy->TooltipCompact = TooltipCompact;
    copy->TooltipTextFormat = TooltipTextFormat;
    copy->TooltipCompactTextFormat = TooltipCompactTextFormat;
    copy->TootipHidden = TootipHidden;
    copy->FIsMultiPart = FIsMultiPart;
    copy->FSubs = FSubs;
    copy->FImages = FImages;
    copy->SetToolTipStroke(ToolTip().Stroke);
    return copy;
}

void ObjectMarker::GenerateTooltipText() {
    QMutexLocker lock(&MarkerLock());
    const MapSettings settings = Services().Current();
    if (!settings.ShowObjectTooltip) {
        HideTooltip();
        return;
    }
    const ObjectTooltipConfig& show = settings.ObjectTooltipElements;
    // The untouched format is kept beside the text, because filling it in uses up the placeholders
    // and each sub record needs them again.
    const QString format = ChooseFormat();
    QString text = format;
    TooltipText::ApplyElement(text, QStringLiteral("objectMarkerElement_Name"), show.ShowName,
                              FRecord.Name, Services());
    TooltipText::ApplyElement(text, QStringLiteral("objectMarkerElement_Address"), show.ShowAddress,
                              FRecord.Address, Services());
    TooltipText::ApplyElement(text, QStringLiteral("objectMarkerElement_Number"), show.ShowNumber,
                              FRecord.Number, Services());
    TooltipText::ApplyElement(text, QStringLiteral("objectMarkerElement_Latitude"),
                              show.ShowLatitude, Number(Position().Lat), Services());
    TooltipText::ApplyElement(text, QStringLiteral("objectMarkerElement_Longitude"),
                              show.ShowLongitude, Number(Position().Lng), Services());
    if (FIsMultiPart)
        for (const ObjectTooltipRecord& sub : FSubs) {
            // Each part repeats the format below a dashed line, with its own name and number.
            // Address and coordinates are passed as hidden whatever the settings say, which takes
            // their placeholders and line breaks out of the part.
            QString part = format;
            TooltipText::ApplyElement(part, QStringLiteral("objectMarkerElement_Name"),
                                      show.ShowName, sub.Name, Services());
            TooltipText::ApplyElement(part, QStringLiteral("objectMarkerElement_Address"), false,
                                      sub.Address, Services());
            TooltipText::ApplyElement(part, QStringLiteral("objectMarkerElement_Number"),
                                      show.ShowNumber, sub.Number, Services());
            TooltipText::ApplyElement(part, QStringLiteral("objectMarkerElement_Latitude"), false,
                                      QString(), Services());
            TooltipText::ApplyElement(part, QStringLiteral("objectMarkerElement_Longitude"), false,
                                      QString(), Services());
            // The separator uses the break mark, which Finish turns into real line breaks together
            // with those of the format.
            text += QStringLiteral("[n]----------[n]") + part;
        }
    ApplyTooltip(text);
}
