/*
 * Chooses the picture that stands for an object's state and makes the set of four from stored
 * colours. FromColours takes the alarmed picture once and passes it through Recoloured for the
 * other three states, or falls back to Stock when the colour list is not complete.
 */
#include "ObjectLayer.h"

#include "Pictures.h"

QImage ObjectStateImages::For(TObjectState state) const {
    switch (state) {
    case TObjectState::Alarmed:
        return Alarmed;
    case TObjectState::Open:
        return Open;
    case TObjectState::Close:
        return Closed;
    case TObjectState::Unknown:
        break;
    }
    return Unknown;
}

namespace ObjectPictures {

// Only exact, fully opaque matches are replaced, so blended edge pixels keep their red tint. For
// colour 0x0080FF the body becomes (255, 128, 0) and the highlight (255, 191, 127).
QImage Recoloured(const QImage& alarmed, int colour) {
    const int red = colour & 0xFF;
    const int green = (colour >> 8) & 0xFF;
    const int blue = (colour >> 16) & 0xFF;
    const auto lighter = [](int c) { return c + (255 - c) / 2; };
    const QRgb body = qRgba(red, green, blue, 255);
    const QRgb light = qRgba(lighter(red), lighter(green), lighter(blue), 255);
    const QRgb pureRed = qRgba(255, 0, 0, 255);
    const QRgb lightRed = qRgba(255, 130, 130, 255);
    // The loop reads each pixel as a QRgb, which needs this 32-bit format whatever format the
    // picture came in.
    QImage image = alarmed.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == pureRed)
                line[x] = body;
            else if (line[x] == lightRed)
                line[x] = light;
        }
    }
    return image;
}

ObjectStateImages Stock() {
    return {Pictures::Image(QStringLiteral("object_alarmed")).copy(),
            Pictures::Image(QStringLiteral("object_unknown")).copy(),
            Pictures::Image(QStringLiteral("object_open")).copy(),
            Pictures::Image(QStringLiteral("object_closed")).copy()};
}

ObjectStateImages FromColours(const QList<int>& colours) {
    if (colours.size() != 3)
        return Stock();
    const QImage alarmed = Pictures::Image(QStringLiteral("object_alarmed"));
    // The fields run alarmed, unknown, open, closed while the colours run open, closed, unknown,
    // hence the indexes 2, 0, 1.
    return {alarmed.copy(), Recoloured(alarmed, colours.at(2)), Recoloured(alarmed, colours.at(0)),
            Recoloured(alarmed, colours.at(1))};
}

} // namespace ObjectPictures
