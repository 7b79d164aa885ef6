/*
 * Converts report templates between JSON text and Template objects. Reading goes from loadTemplate
 * through parseTemplate, which checks the format mark and version and then lets Reader build the
 * bands and their elements; a refused value throws, so a caller gets a whole Template or none.
 * Writing goes the other way, through bandJson and elementJson, up to saveTemplate. The two halves
 * depend on each other: the writer omits values equal to the reader's fallbacks, so a fallback
 * changed on one side must change on the other. Fonts are stored as differences from the document
 * font, which is therefore read before the bands.
 */
#include "report/TemplateFile.h"

#include "report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {

namespace {

// templateToJson writes this mark and parseTemplate demands it, so changing it makes existing
// files unreadable.
const QString kFormat = QStringLiteral("orvex-report");

// Because this never returns, Reader::choice can end with a call to it and needs no return value
// there.
[[noreturn]] void damaged(const QString& where, const QString& what) {
    throw Error(Error::Kind::TemplateDamaged,
                QStringLiteral("Report template %1: %2").arg(where, what));
}

// Typed access to JSON values. The scalar methods share one rule: an absent key gives a default,
// while a present value of the wrong type throws with "where" in the message.
struct Reader {
    QString where;

    // The minimum is inclusive and applies to the value in the file, not to the fallback. With a
    // minimum of 1, a "size" of 1 passes, while 0.5 and the string "8" throw. JSON null throws
    // too, because it is not the same as an absent key.
    double number(const QJsonObject& o, const char* name, double fallback, double min = 0) const {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isUndefined())
            return fallback;
        if (!v.isDouble() || v.toDouble() < min)
            damaged(where, QStringLiteral("\"%1\" is not a number of at least %2")
                               .arg(QLatin1String(name))
                               .arg(min));
        return v.toDouble();
    }

    // An absent key and an empty string both come back empty. A caller that must tell them apart
    // checks contains() first, as font() does.
    QString text(const QJsonObject& o, const char* name) const {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isUndefined())
            return {};
        if (!v.isString())
            damaged(where, QStringLiteral("\"%1\" is not a text").arg(QLatin1String(name)));
        return v.toString();
    }

    bool flag(const QJsonObject& o, const char* name) const {
        const QJsonValue v = o.value(QLatin1String(name));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            damaged(where, QStringLiteral("\"%1\" is not true or false").arg(QLatin1String(name)));
        return v.toBool();
    }

    // Finds the enum value by name, ignoring case, so "Right" matches "right". An absent or empty
    // name gives the fallback, but an unknown one throws, so a misspelling cannot quietly change
    // the layout.
    template <typename E>
    E choice(const QJsonObject& o, const char* name, const QList<std::pair<QString, E>>& items,
             E fallback) const {
        const QString v = text(o, name);
        if (v.isEmpty())
            return fallback;
        for (const auto& [n, e] : items)
            if (n.compare(v, Qt::CaseInsensitive) == 0)
                return e;
        damaged(where,
                QStringLiteral("\"%1\" has the unknown value \"%2\"").arg(QLatin1String(name), v));
    }

    // Lays the given keys over a copy of the base font. The contains() checks matter because
    // text() and flag() answer empty or false for an absent key, which would wipe out the
    // inherited value. Over a bold base of size 10, {"size": 8} gives bold at 8, and {"bold":
    // false} gives size 10 without bold.
    FontSpec font(const QJsonObject& o, const FontSpec& base) const {
        FontSpec f = base;
        if (o.contains(QLatin1String("family")))
            f.family = text(o, "family");
        f.size = number(o, "size", base.size, 1);
        if (o.contains(QLatin1String("bold")))
            f.bold = flag(o, "bold");
        if (o.contains(QLatin1String("italic")))
            f.italic = flag(o, "italic");
        if (o.contains(QLatin1String("fixedPitch")))
            f.fixedPitch = flag(o, "fixedPitch");
        return f;
    }

    Element element(const QJsonObject& o, const FontSpec& base) const {
        Element e;
        e.type = choice<ElementType>(o, "type",
                                     {{QStringLiteral("text"), ElementType::Text},
                                      {QStringLiteral("field"), ElementType::Field},
                                      {QStringLiteral("memo"), ElementType::Memo},
                                      {QStringLiteral("rule"), ElementType::Rule},
                                      {QStringLiteral("box"), ElementType::Box},
                                      {QStringLiteral("image"), ElementType::Image}},
                                     ElementType::Text);
        e.name = text(o, "name");
        // The default minimum of number() applies to all four values, so a negative position or
        // size is refused.
        e.rect =
            QRectF(number(o, "x", 0), number(o, "y", 0), number(o, "w", 10), number(o, "h", 0));
        e.anchor = choice<Anchor>(o, "anchor",
                                  {{QStringLiteral("left"), Anchor::Left},
                                   {QStringLiteral("right"), Anchor::Right},
                                   {QStringLiteral("both"), Anchor::Both}},
                                  Anchor::Left);
        e.text = text(o, "text");
        e.key = text(o, "key");
        e.source = text(o, "source");
        e.field = text(o, "field");
        e.format = text(o, "format");
        e.file = text(o, "file");
        e.visibleIf = text(o, "visibleIf");
        // Records that the element has a "font" key, not that its font differs from the base.
        // elementJson relies on this to write the key back.
        e.hasFont = o.contains(QLatin1String("font"));
        e.font = e.hasFont ? font(o.value(QLatin1String("font")).toObject(), base) : base;
        // Horizontal and vertical alignment are separate keys in the file but flags of one value
        // in memory; alignName and valignName take them apart again.
        const Qt::Alignment h = choice<Qt::Alignment>(o, "align",
                                                      {{QStringLiteral("left"), Qt::AlignLeft},
                                                       {QStringLiteral("center"), Qt::AlignHCenter},
                                                       {QStringLiteral("right"), Qt::AlignRight}},
                                                      Qt::AlignLeft);
        const Qt::Alignment v = choice<Qt::Alignment>(o, "valign",
                                                      {{QStringLiteral("top"), Qt::AlignTop},
                                                       {QStringLiteral("center"), Qt::AlignVCenter},
                                                       {QStringLiteral("bottom"), Qt::AlignBottom}},
                                                      Qt::AlignVCenter);
        e.align = h | v;
        // elementJson leaves the key out at exactly 0.25, so the two numbers must stay equal.
        e.lineWidth = number(o, "lineWidth", 0.25, 0);
        e.vertical = flag(o, "vertical");
        e.shaded = flag(o, "shaded");
        // Checked last because the type, the field and the name for the message must all have been
        // read.
        if (e.type == ElementType::Field && e.field.isEmpty())
            damaged(where, QStringLiteral("a field element \"%1\" names no field").arg(e.name));
        return e;
    }

    // An absent list counts as an empty one, while a null or any other value that is not a list
    // throws. File order is kept.
    QList<Element> elements(const QJsonValue& v, const FontSpec& base) const {
        QList<Element> out;
        if (v.isUndefined())
            return out;
        if (!v.isArray())
            damaged(where, QStringLiteral("\"elements\" is not a list"));
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isObject())
                damaged(where, QStringLiteral("an element is not an object"));
            out.append(element(e.toObject(), base));
        }
        return out;
    }

    // The child argument says where the band stands: false at the top level, true inside a detail
    // band's "children". The recursion stops after one level, because a child band that has its
    // own "children" key is refused below.
    Band band(const QJsonObject& o, const FontSpec& base, bool child) const {
        Band b;
        b.type = choice<BandType>(o, "type",
                                  {{QStringLiteral("title"), BandType::Title},
                                   {QStringLiteral("pageHeader"), BandType::PageHeader},
                                   {QStringLiteral("detail"), BandType::Detail},
                                   {QStringLiteral("child"), BandType::Child},
                                   {QStringLiteral("summary"), BandType::Summary},
                                   {QStringLiteral("pageFooter"), BandType::PageFooter}},
                                  child ? BandType::Child : BandType::Detail);
        // Catches a mismatch in both directions: "child" at the top level and, for example,
        // "title" inside "children". A band without a type passes, since its fallback follows its
        // position.
        if (child != (b.type == BandType::Child))
            damaged(where, child ? QStringLiteral("a band under a detail band must be a child")
                                 : QStringLiteral("a child band stands outside a detail band"));
        b.name = text(o, "name");
        b.height = number(o, "height", 5);
        b.source = text(o, "source");
        b.masterField = text(o, "masterField");
        b.childField = text(o, "childField");
        b.visibleIf = text(o, "visibleIf");
        if (b.type == BandType::Detail && b.source.isEmpty())
            damaged(where, QStringLiteral("a detail band names no source"));
        // Comparing the two emptiness tests accepts both names or neither. With masterField "id"
        // and no childField it compares false with true and throws.
        if (b.masterField.isEmpty() != b.childField.isEmpty())
            damaged(where, QStringLiteral("a child band needs both masterField and childField"));
        // Without a "header" key this is an empty object, which leads to a height of 0 and no
        // header elements.
        const QJsonObject header = o.value(QLatin1String("header")).toObject();
        b.headerHeight = number(header, "height", 0);
        b.header = elements(header.value(QLatin1String("elements")), base);
        b.elements = elements(o.value(QLatin1String("elements")), base);
        const QJsonValue children = o.value(QLatin1String("children"));
        if (!children.isUndefined()) {
            // The test is on the key being there, so even an empty list is refused on a band that
            // is not a detail band.
            if (b.type != BandType::Detail || !children.isArray())
                damaged(where, QStringLiteral("only a detail band has a list of children"));
            for (const QJsonValue& c : children.toArray())
                b.children.append(band(c.toObject(), base, true));
        }
        return b;
    }
};

// Tests single flags, since the value also carries the vertical ones. Without a centre or right
// flag the answer is "left", the reader's fallback.
QString alignName(Qt::Alignment a) {
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// Without a top or bottom flag the answer is "center", which is the reader's fallback for the
// vertical direction.
QString valignName(Qt::Alignment a) {
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// The counterpart of Reader::font: writes only what differs from the base. A plain font over a
// bold base yields "bold": false, which is why false has to be written out here. Reading gives the
// same font back only over the same base.
QJsonObject fontJson(const FontSpec& f, const FontSpec& base) {
    QJsonObject o;
    if (f.family != base.family)
        o.insert(QStringLiteral("family"), f.family);
    if (f.size != base.size)
        o.insert(QStringLiteral("size"), f.size);
    if (f.bold != base.bold)
        o.insert(QStringLiteral("bold"), f.bold);
    if (f.italic != base.italic)
        o.insert(QStringLiteral("italic"), f.italic);
    if (f.fixedPitch != base.fixedPitch)
        o.insert(QStringLiteral("fixedPitch"), f.fixedPitch);
    return o;
}

// Leaving out an empty text loses nothing, because Reader::text returns an empty string for an
// absent key.
void putText(QJsonObject& o, const char* name, const QString& v) {
    if (!v.isEmpty())
        o.insert(QLatin1String(name), v);
}

QJsonObject elementJson(const Element& e, const FontSpec& base) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), elementTypeName(e.type));
    putText(o, "name", e.name);
    o.insert(QStringLiteral("x"), e.rect.x());
    o.insert(QStringLiteral("y"), e.rect.y());
    o.insert(QStringLiteral("w"), e.rect.width());
    o.insert(QStringLiteral("h"), e.rect.height());
    // Left is not written because it is the fallback in Reader::element.
    if (e.anchor == Anchor::Right)
        o.insert(QStringLiteral("anchor"), QStringLiteral("right"));
    else if (e.anchor == Anchor::Both)
        o.insert(QStringLiteral("anchor"), QStringLiteral("both"));
    putText(o, "text", e.text);
    putText(o, "key", e.key);
    putText(o, "source", e.source);
    putText(o, "field", e.field);
    putText(o, "format", e.format);
    putText(o, "file", e.file);
    putText(o, "visibleIf", e.visibleIf);
    const QJsonObject font = fontJson(e.font, base);
    // Depends on hasFont rather than on a difference: an element whose own font equals the base
    // gets an empty "font" object, so hasFont is still true after loading.
    if (e.hasFont)
        o.insert(QStringLiteral("font"), font);
    if (alignName(e.align) != QLatin1String("left"))
        o.insert(QStringLiteral("align"), alignName(e.align));
    if (valignName(e.align) != QLatin1String("center"))
        o.insert(QStringLiteral("valign"), valignName(e.align));
    // The exact comparison is reliable because 0.25 has an exact binary representation.
    if (e.lineWidth != 0.25)
        o.insert(QStringLiteral("lineWidth"), e.lineWidth);
    if (e.vertical)
        o.insert(QStringLiteral("vertical"), true);
    if (e.shaded)
        o.insert(QStringLiteral("shaded"), true);
    return o;
}

QJsonArray elementsJson(const QList<Element>& elements, const FontSpec& base) {
    QJsonArray a;
    for (const Element& e : elements)
        a.append(elementJson(e, base));
    return a;
}

// Calls itself for the children, with the same document font as base, just as Reader::band reads
// them. The type name must be one that Reader::band accepts, or the saved file will not load.
QJsonObject bandJson(const Band& b, const FontSpec& base) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), bandTypeName(b.type));
    putText(o, "name", b.name);
    o.insert(QStringLiteral("height"), b.height);
    putText(o, "source", b.source);
    putText(o, "masterField", b.masterField);
    putText(o, "childField", b.childField);
    putText(o, "visibleIf", b.visibleIf);
    // A header is kept if it has elements or only a height, so blank header space survives a save.
    if (!b.header.isEmpty() || b.headerHeight > 0)
        o.insert(QStringLiteral("header"),
                 QJsonObject{{QStringLiteral("height"), b.headerHeight},
                             {QStringLiteral("elements"), elementsJson(b.header, base)}});
    o.insert(QStringLiteral("elements"), elementsJson(b.elements, base));
    if (!b.children.isEmpty()) {
        QJsonArray children;
        for (const Band& c : b.children)
            children.append(bandJson(c, base));
        o.insert(QStringLiteral("children"), children);
    }
    return o;
}

} // namespace

// Checks run from general to specific: JSON syntax, format mark, version, and only then the
// contents, so a foreign file is reported as such and not by some key it lacks.
Template parseTemplate(const QByteArray& json, const QString& where) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        damaged(where,
                QStringLiteral("not JSON (%1 at %2)").arg(error.errorString()).arg(error.offset));
    // If the document is a list, this is an empty object, and the format check below refuses it.
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != kFormat)
        damaged(where, QStringLiteral("not a report template of this program"));
    // A missing or non-numeric version becomes 0 here and fails the lower bound.
    const int version = root.value(QStringLiteral("version")).toInt();
    if (version < 1 || version > Template::kFormatVersion)
        damaged(where, QStringLiteral("format version %1 is not known").arg(version));
    const Reader r{where};
    Template t;
    t.name = r.text(root, "name");
    // Read into a local first so that an absent or empty name leaves the value that Template
    // starts with.
    const QString documentName = r.text(root, "documentName");
    if (!documentName.isEmpty())
        t.documentName = documentName;
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    // The fallbacks are the sizes Template starts with; a width or height below 20 in the file is
    // refused.
    t.pageSize = QSizeF(r.number(page, "width", t.pageSize.width(), 20),
                        r.number(page, "height", t.pageSize.height(), 20));
    // A missing or empty list keeps the default margins. Otherwise the order is left, top, right,
    // bottom, the same order templateToJson writes.
    const QJsonArray m = page.value(QStringLiteral("margins")).toArray();
    if (!m.isEmpty()) {
        if (m.size() != 4)
            damaged(where, QStringLiteral("\"margins\" needs four numbers"));
        t.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    }
    t.orientation = r.choice<Orientation>(page, "orientation",
                                          {{QStringLiteral("portrait"), Orientation::Portrait},
                                           {QStringLiteral("landscape"), Orientation::Landscape}},
                                          Orientation::Portrait);
    // Has to follow the page size and the margins, since values that are acceptable one by one can
    // still leave too little room together.
    if (t.printableWidth(Orientation::Portrait) < 10 ||
        t.printableHeight(Orientation::Portrait) < 10)
        damaged(where, QStringLiteral("the margins leave no room on the page"));
    // Must come before the bands, which take this font as the base for their elements.
    t.font = r.font(root.value(QStringLiteral("font")).toObject(), FontSpec{});
    const QJsonValue bands = root.value(QStringLiteral("bands"));
    if (!bands.isArray())
        damaged(where, QStringLiteral("\"bands\" is missing"));
    for (const QJsonValue& b : bands.toArray()) {
        if (!b.isObject())
            damaged(where, QStringLiteral("a band is not an object"));
        t.bands.append(r.band(b.toObject(), t.font, false));
    }
    return t;
}

Template loadTemplate(const QString& path) {
    QFile file(path);
    // A path that is absent or names a folder is reported as missing. A file that exists but
    // cannot be opened is reported as damaged further down.
    if (!QFileInfo(path).isFile())
        throw Error(Error::Kind::TemplateMissing,
                    QStringLiteral("Report template %1 does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            Error::Kind::TemplateDamaged,
            QStringLiteral("Report template %1 cannot be read: %2").arg(path, file.errorString()));
    return parseTemplate(file.readAll(), path);
}

QByteArray templateToJson(const Template& t) {
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("version"), Template::kFormatVersion);
    putText(root, "name", t.name);
    // Leaving the name out at "Report" gives the same name back only while Template starts with
    // that text.
    if (t.documentName != QLatin1String("Report"))
        root.insert(QStringLiteral("documentName"), t.documentName);
    QJsonObject page;
    page.insert(QStringLiteral("width"), t.pageSize.width());
    page.insert(QStringLiteral("height"), t.pageSize.height());
    page.insert(QStringLiteral("margins"), QJsonArray{t.margins.left(), t.margins.top(),
                                                      t.margins.right(), t.margins.bottom()});
    page.insert(QStringLiteral("orientation"), t.orientation == Orientation::Landscape
                                                   ? QStringLiteral("landscape")
                                                   : QStringLiteral("portrait"));
    root.insert(QStringLiteral("page"), page);
    // The document font is stored against a default FontSpec and the elements' fonts against the
    // document font, the same two bases parseTemplate uses.
    root.insert(QStringLiteral("font"), fontJson(t.font, FontSpec{}));
    QJsonArray bands;
    for (const Band& b : t.bands)
        bands.append(bandJson(b, t.font));
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString findTemplate(const QString& fileName, const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    // With no folders at all the bare name is returned, because last() needs a non-empty list.
    // Passing the resulting path to loadTemplate gives an error that names where the file was
    // expected.
    return folders.isEmpty() ? fileName : QDir(folders.last()).filePath(fileName);
}

void saveTemplate(const Template& t, const QString& path) {
    QSaveFile file(path);
    // The steps stop at the first failure, so commit() is reached only after a complete write;
    // without it QSaveFile discards the new content.
    if (!file.open(QIODevice::WriteOnly) || file.write(templateToJson(t)) < 0 || !file.commit())
        throw Error(Error::Kind::Write, QStringLiteral("Report template %1 cannot be written: %2")
                                            .arg(path, file.errorString()));
}

} // namespace report
