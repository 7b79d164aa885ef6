/*
 * Answers questions about a report template: how much room a page offers, which band has a given
 * type, and which data sources are named. Sizes are derived on request from the portrait page
 * size, so changing the orientation needs no stored value updated. Source names are gathered by
 * walking the bands recursively, and two functions give the text names of band and element types.
 */
#include "report/Template.h"

namespace report {

QSizeF Template::pageSizeAt(Orientation o) const {
    return o == Orientation::Portrait ? pageSize : pageSize.transposed();
}

// The margins do not turn with the page. With the default size and margins of 6.35 mm, portrait
// gives 210.08 - 12.7 = 197.38 mm and landscape 297.128 - 12.7 = 284.428 mm.
double Template::printableWidth(Orientation o) const {
    return pageSizeAt(o).width() - margins.left() - margins.right();
}

double Template::printableHeight(Orientation o) const {
    return pageSizeAt(o).height() - margins.top() - margins.bottom();
}

// Returns the first match among the top-level bands, without searching their children, or null.
// The pointer leads into the list, so adding or removing bands can invalidate it.
Band* Template::findBand(BandType type) {
    for (Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

const Band* Template::findBand(BandType type) const {
    return const_cast<Template*>(this)->findBand(type);
}

namespace {
// Adds names in the order band, header, elements, children. Case is ignored: after "Orders",
// "orders" is dropped and the first spelling stays. An empty element source means the band's own
// and is skipped.
void collect(const Band& b, QStringList& out) {
    auto add = [&out](const QString& name) {
        if (!name.isEmpty() && !out.contains(name, Qt::CaseInsensitive))
            out.append(name);
    };
    add(b.source);
    for (const QList<Element>* list : {&b.header, &b.elements})
        for (const Element& e : *list)
            add(e.source);
    for (const Band& c : b.children)
        collect(c, out);
}
} // namespace

QStringList Template::sourceNames() const {
    QStringList out;
    for (const Band& b : bands)
        collect(b, out);
    return out;
}

QString bandTypeName(BandType t) {
    switch (t) {
    case BandType::Title:
        return QStringLiteral("title");
    case BandType::PageHeader:
        return QStringLiteral("pageHeader");
    case BandType::Detail:
        return QStringLiteral("detail");
    case BandType::Child:
        return QStringLiteral("child");
    case BandType::Summary:
        return QStringLiteral("summary");
    case BandType::PageFooter:
        return QStringLiteral("pageFooter");
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets the
    // compiler warn about a type without a name.
    return {};
}

QString elementTypeName(ElementType t) {
    switch (t) {
    case ElementType::Text:
        return QStringLiteral("text");
    case ElementType::Field:
        return QStringLiteral("field");
    case ElementType::Memo:
        return QStringLiteral("memo");
    case ElementType::Rule:
        return QStringLiteral("rule");
    case ElementType::Box:
        return QStringLiteral("box");
    case ElementType::Image:
        return QStringLiteral("image");
    }
    return {};
}

} // namespace report
