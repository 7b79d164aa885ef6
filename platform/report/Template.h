#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace report {

enum class Orientation { Portrait, Landscape };

// A font as the template names it. A fixed-pitch font keeps padded lines in their columns:
// when the family named is not fixed-pitch here, the system's fixed font takes its place.
struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool fixedPitch = false;

    bool operator==(const FontSpec&) const = default;
};

enum class ElementType {
    Text,  // static text; "{page}", "{pages}", "{date}", "{time}", "{tr:Key}", "{Source.field}"
    Field, // the value of a field of a data source
    Memo,  // a field or a text, word-wrapped; its band grows with it
    Rule,  // a line: horizontal unless vertical
    Box,   // a frame, optionally shaded
    Image, // a picture from a field (JPEG/PNG bytes or an image) or from a file
};

enum class Anchor {
    Left,  // keeps its place when the page gets wider (landscape)
    Right, // keeps its distance to the right edge
    Both,  // keeps both distances: grows with the page
};

struct Element {
    ElementType type = ElementType::Text;
    QString name;
    QRectF rect; // mm, relative to the band's top left, at the template's own orientation
    Anchor anchor = Anchor::Left;
    QString text;   // Text, Memo without a field
    QString key;    // dictionary key: the text is its translation
    QString source; // pipeline name; empty = the band's own source
    QString field;
    QString format;    // date-time or number format for a Field
    QString file;      // Image from a file, relative to the template's folder
    QString visibleIf; // "[!][Source.]field": hidden unless the value is true
    FontSpec font;
    bool hasFont = false; // false: the template's default font
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double lineWidth = 0.25; // Rule and Box, points
    bool vertical = false;   // Rule
    bool shaded = false;     // Box
};

enum class BandType { Title, PageHeader, Detail, Child, Summary, PageFooter };

struct Band {
    BandType type = BandType::Detail;
    QString name;
    double height = 5; // mm, the least height
    QString source;    // Detail: the master source; Child: the child source (empty: once)
    // Child: only the child rows whose childField equals the master row's masterField.
    QString masterField;
    QString childField;
    QString visibleIf; // as for elements, evaluated per row
    // Child: printed once above the child's rows when there are any.
    QList<Element> header;
    double headerHeight = 0;
    QList<Element> elements;
    QList<Band> children; // Detail: printed under each master row, in order
};

struct Template {
    static constexpr int kFormatVersion = 1;

    QString name;
    QSizeF pageSize{210.08, 297.128}; // mm, portrait
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    Orientation orientation = Orientation::Portrait; // as designed; the caller may change it
    FontSpec font;
    QString documentName = QStringLiteral("Report");
    QList<Band> bands; // top-level bands; Detail bands carry their Child bands

    // The width between the margins at an orientation, mm.
    double printableWidth(Orientation o) const;
    double printableHeight(Orientation o) const;
    QSizeF pageSizeAt(Orientation o) const;

    Band* findBand(BandType type);
    const Band* findBand(BandType type) const;
    // Every pipeline name the template binds (for checking before a preview).
    QStringList sourceNames() const;
};

QString bandTypeName(BandType t);
QString elementTypeName(ElementType t);

} // namespace report
