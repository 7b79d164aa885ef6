// Lays out a report's pages: bands placed top to bottom, a band that does not fit opening a
// new page, memos wrapped at the widths they print at, page numbers written when the page
// count is known.
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>

namespace report {

namespace {
// In dots. Absorbs the rounding of the millimetre conversions, so a block that exactly fills the
// page is not pushed to the next one.
constexpr double kEps = 0.01;
constexpr double kImageDpi = 96; // pictures are kept no finer than this on the page

double dots(double mm) {
    return Document::dotsFromMm(mm);
}

// The pixel size is counted in dots, so metrics taken from this font are page coordinates: 12
// points become 12 * 1200 / 72 = 200. Sizes that round to 0 are raised to 1, as Qt refuses a pixel
// size of 0.
QFont makeFont(const FontSpec& spec) {
    QFont f(spec.family);
    f.setPixelSize(qMax(1, qRound(spec.size * Document::kDotsPerInch / 72)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing turns ligatures off: "fi" stays two letters a reader of the PDF can
    // search for. A 64th of a dot is nothing on paper.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    // The family asked for may be missing or proportional, so the font Qt really resolves is
    // checked and the system's fixed font taken instead. Kerning would spoil the equal columns.
    if (spec.fixedPitch) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        f.setKerning(false);
        if (!QFontInfo(f).fixedPitch())
            f.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
    return f;
}

// Gives one string per printed line. Blank paragraphs inside the text stay as empty strings and
// keep their height; those at the end are dropped, so a text of blanks alone gives an empty list.
QStringList wrapText(const QString& text, const QFont& font, double width) {
    QStringList out;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        if (paragraph.trimmed().isEmpty()) {
            out.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters the line takes, so it must be set before the
            // line's length is read.
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            // A blank left at the wrap would push right-aligned and centred lines off their edge.
            while (part.endsWith(QLatin1Char(' ')))
                part.chop(1);
            out.append(part);
        }
        layout.endLayout();
    }
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}
} // namespace

// Lays out one document and is then spent: pages, fonts and positions pile up in its members. It
// refers to the report and its template without copying them, so both must stay unchanged while
// run() works. Blocks are built relative to their own top and get their page position only when
// placed.
class Layouter {
public:
    explicit Layouter(const Report& report) : r_(report), t_(report.template_) {}
    Document run();

private:
    // The current record of one source. A Context lists these innermost first, a child's row
    // before its master's, and lookup() relies on that order. The pointer does not own the source.
    struct Row {
        const DataSource* source;
        int row;
    };
    using Context = QList<Row>;
    // A band with its texts filled in and its final height, not yet on a page. The two lists run
    // in parallel: whatever adds an item must add its flag too.
    struct Block {
        double height = 0;
        QList<Item> items; // y relative to the block's top
        QList<bool> pageInfo;
    };

    std::shared_ptr<DataSource> source(const QString& name) const;
    QVariant lookup(const QString& ref, const QString& sourceName, const Context& ctx) const;
    bool visible(const QString& condition, const Context& ctx) const;
    QString expand(const QString& text, const Context& ctx, bool* pageInfo) const;
    int fontIndex(const FontSpec& spec);
    QImage pictureOf(const Element& e, const Context& ctx);
    QRectF placeOf(const Element& e) const;

    Block build(const QList<Element>& elements, double heightMm, const Context& ctx);
    // keepWith: the height of what must follow on the same page (a header's first row).
    void place(Block block, double keepWith = 0);
    void startPage();
    void finishPage();
    void printDetail(const Band& band);
    void printChild(const Band& child, const Context& master);
    void writePageNumbers();

    const Report& r_;
    const Template& t_;
    Document doc_;
    double delta_ = 0; // width gained by the run-time orientation, dots
    // Where the next block goes on the current page, in dots from the page's top.
    double y_ = 0;
    // The lowest y that content may reach: the top of the footer.
    double limit_ = 0;
    // Where content begins below the title and header. While y_ still equals it, the page holds no
    // content of its own.
    double contentTop_ = 0;
    // Title, header and footer are built once before the first page, because their heights decide
    // how much room a page has; header and footer are then copied onto each page.
    Block title_;
    Block header_;
    Block footer_;
    QList<QList<bool>> pageInfo_; // per page, per item: page number still to write
    // Font key to index in doc_.fonts. The metrics below stand in the same order as doc_.fonts, so
    // one index serves both.
    QHash<QString, int> fonts_;
    QList<QFontMetricsF> metrics_;
    // Lower-case field names per source, gathered at the first unqualified lookup. Mutable because
    // lookup() is const.
    mutable QHash<const DataSource*, QSet<QString>> fieldSets_;
    // Pictures by path, failed ones included as null images, so a missing file is read and logged
    // once per run.
    QHash<QString, QImage> files_;
};

// An unknown name ends the rendering with an error, so callers use the result without a null
// check.
std::shared_ptr<DataSource> Layouter::source(const QString& name) const {
    std::shared_ptr<DataSource> s = r_.sources_.find(name);
    if (!s)
        throw Error(Error::Kind::Data,
                    QStringLiteral("The report template names the data source \"%1\", which "
                                   "this report does not have")
                        .arg(name));
    return s;
}

// Resolves a reference in three steps: a named source, then the rows in the context, then the
// innermost source as a last resort. An invalid value means there was nothing to ask, and prints
// as empty text.
QVariant Layouter::lookup(const QString& ref, const QString& sourceName, const Context& ctx) const {
    QString name = sourceName;
    QString field = ref;
    const int dot = ref.indexOf(QLatin1Char('.'));
    // "order.number" is split only when "order" is a source of this report; otherwise the whole
    // string, dot included, is taken as a field name. An explicit source name switches the
    // splitting off.
    if (name.isEmpty() && dot > 0 && r_.sources_.find(ref.left(dot))) {
        name = ref.left(dot);
        field = ref.mid(dot + 1);
    }
    if (!name.isEmpty()) {
        const std::shared_ptr<DataSource> s = source(name);
        // If the named source is being walked right now, its current row counts, not its first.
        for (const Row& row : ctx)
            if (row.source == s.get())
                return s->value(row.row, field);
        return s->rowCount() > 0 ? s->value(0, field) : QVariant(); // one-record sources
    }
    const QString lower = field.toLower();
    // Innermost first, so a child's field hides a field of the same name in its master. Names are
    // compared without regard to case.
    for (const Row& row : ctx) {
        auto it = fieldSets_.find(row.source);
        if (it == fieldSets_.end()) {
            QSet<QString> set;
            for (const QString& f : row.source->fields())
                set.insert(f.toLower());
            it = fieldSets_.insert(row.source, set);
        }
        if (it->contains(lower))
            return row.source->value(row.row, field);
    }
    return ctx.isEmpty() ? QVariant() : ctx.first().source->value(ctx.first().row, field);
}

// The condition is one reference, with an optional "!" in front. A missing value counts as false,
// so "!note" shows the element when there is no note. An empty condition shows it too.
bool Layouter::visible(const QString& condition, const Context& ctx) const {
    if (condition.trimmed().isEmpty())
        return true;
    QString ref = condition.trimmed();
    const bool negate = ref.startsWith(QLatin1Char('!'));
    if (negate)
        ref = ref.mid(1).trimmed();
    return isTrue(lookup(ref, {}, ctx)) != negate;
}

// Fills placeholders in a single pass, so braces inside an inserted value are not expanded again.
// pageInfo must not be null; it is only ever set to true here, and the caller starts it as false.
QString Layouter::expand(const QString& text, const Context& ctx, bool* pageInfo) const {
    static const QRegularExpression placeholder(QStringLiteral("\\{([^{}]+)\\}"));
    if (!text.contains(QLatin1Char('{')))
        return text;
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1).trimmed();
        // A print time set on the report wins over the clock, so a document can be laid out again
        // with the same date and time on it.
        const QDateTime now =
            r_.printTime_.isValid() ? r_.printTime_ : QDateTime::currentDateTime();
        if (name == QLatin1String("page") || name == QLatin1String("pages")) {
            // The page count is not known yet: the placeholder stays in the text and the flag
            // tells writePageNumbers() to fill it in.
            out += m.captured(0);
            *pageInfo = true;
        } else if (name == QLatin1String("date")) {
            out += QLocale::system().toString(now.date(), QLocale::ShortFormat);
        } else if (name == QLatin1String("time")) {
            out += now.time().toString(QStringLiteral("HH:mm:ss"));
        } else if (name.startsWith(QLatin1String("tr:"))) {
            out += r_.translate(name.mid(3).trimmed());
        } else {
            out += formatValue(lookup(name, {}, ctx));
        }
    }
    return out + text.mid(last);
}

// The key holds each attribute that makeFont() reads. One added there must be added here as well,
// or two different fonts would share an index.
int Layouter::fontIndex(const FontSpec& spec) {
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(spec.family)
                            .arg(spec.size)
                            .arg(spec.bold)
                            .arg(spec.italic)
                            .arg(spec.fixedPitch);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return *it;
    doc_.fonts.append(makeFont(spec));
    metrics_.append(QFontMetricsF(doc_.fonts.last()));
    return *fonts_.insert(key, int(doc_.fonts.size()) - 1);
}

// A bound field takes precedence over a file. Its value may be an image or the bytes of an encoded
// one; bytes that cannot be decoded give a null image, which build() leaves out.
QImage Layouter::pictureOf(const Element& e, const Context& ctx) {
    if (!e.field.isEmpty()) {
        const QVariant v = lookup(e.field, e.source, ctx);
        if (v.typeId() == QMetaType::QImage)
            return v.value<QImage>();
        return QImage::fromData(v.toByteArray());
    }
    if (e.file.isEmpty())
        return {};
    // Relative picture paths start from the template's folder, not from the working directory.
    const QString path = QFileInfo(e.file).isAbsolute()
                             ? e.file
                             : QFileInfo(r_.path_).absoluteDir().filePath(e.file);
    auto it = files_.find(path);
    if (it == files_.end()) {
        QImage image(path);
        if (image.isNull() && r_.log_)
            r_.log_(QStringLiteral("Report picture %1 cannot be read").arg(path));
        it = files_.insert(path, image);
    }
    return *it;
}

// The result is relative to the printable area's left edge and the band's top. If the page gains
// 1000 dots, a Right element moves by 1000 and a Both element becomes 1000 wider; other anchors
// stay. A loss can shrink the width to 0 but not below.
QRectF Layouter::placeOf(const Element& e) const {
    QRectF r(dots(e.rect.x()), dots(e.rect.y()), dots(e.rect.width()), dots(e.rect.height()));
    if (e.anchor == Anchor::Right)
        r.translate(delta_, 0);
    else if (e.anchor == Anchor::Both)
        r.setWidth(qMax(0.0, r.width() + delta_));
    return r;
}

// Works in two passes. The first fills in the texts and finds how far each memo outgrows its
// place; the second moves, stretches and emits the items. One pass would not do, since an element
// may be listed before the memo it stands under.
Layouter::Block Layouter::build(const QList<Element>& elements, double heightMm,
                                const Context& ctx) {
    struct Grown {
        double top, bottom, grow; // design bottom of a memo and how much it grew
    };
    struct Laid {
        const Element* e;
        QRectF rect;
        QString text;
        QStringList lines;
        bool pageInfo = false;
    };
    QList<Laid> laid;
    QList<Grown> grown;
    for (const Element& e : elements) {
        // Hidden elements are dropped before measuring, so a hidden memo pushes nothing down.
        if (!visible(e.visibleIf, ctx))
            continue;
        Laid l{&e, placeOf(e), {}, {}};
        if (e.type == ElementType::Text) {
            l.text = expand(e.key.isEmpty() ? e.text : r_.translate(e.key), ctx, &l.pageInfo);
        } else if (e.type == ElementType::Field) {
            l.text = formatValue(lookup(e.field, e.source, ctx), e.format);
        } else if (e.type == ElementType::Memo) {
            // Only the template's own text has its placeholders expanded; braces in a field's
            // value print as they are.
            const QString text =
                !e.field.isEmpty()
                    ? formatValue(lookup(e.field, e.source, ctx), e.format)
                    : expand(e.key.isEmpty() ? e.text : r_.translate(e.key), ctx, &l.pageInfo);
            const int font = fontIndex(e.font);
            // The width already includes the anchor's gain, so a memo anchored on both sides wraps
            // into fewer lines on a wider page.
            l.lines = wrapText(text, doc_.fonts[font], l.rect.width());
            const double need = l.lines.size() * metrics_[font].lineSpacing();
            // Memos grow but do not shrink: a short text keeps the designed height, and what is
            // below it keeps its place.
            if (need > l.rect.height() + kEps) {
                grown.append({l.rect.top(), l.rect.bottom(), need - l.rect.height()});
                l.rect.setHeight(need);
            }
        }
        laid.append(l);
    }
    // What stands below a memo that grew moves down with it; a frame around it grows.
    const auto shiftFor = [&grown](const QRectF& r) {
        // Positions are compared as designed, before any shift. If two memos side by side grow by
        // 300 and 500 dots, what stands below both moves down by 500.
        double shift = 0;
        for (const Grown& g : grown)
            if (r.top() >= g.bottom - kEps)
                shift = qMax(shift, g.grow);
        return shift;
    };
    Block block;
    const double designHeight = dots(heightMm);
    double designBottom = 0;
    double bottom = 0;
    const double left = doc_.printable.left();
    for (Laid& l : laid) {
        designBottom = qMax(designBottom, dots(l.e->rect.bottom()));
        l.rect.translate(left, shiftFor(l.rect));
        const Element& e = *l.e;
        // Vertical rules stretch like frames, so column separators beside a memo still reach its
        // new bottom.
        if (e.type == ElementType::Box || (e.type == ElementType::Rule && e.vertical))
            for (const Grown& g : grown)
                if (l.rect.top() <= g.top + kEps && l.rect.bottom() >= g.bottom - kEps)
                    l.rect.setHeight(l.rect.height() + g.grow);
        bottom = qMax(bottom, l.rect.bottom());
        // Shapes and pictures register no font, which keeps the document's font list to those used
        // by texts.
        const int font = (e.type == ElementType::Rule || e.type == ElementType::Box ||
                          e.type == ElementType::Image)
                             ? -1
                             : fontIndex(e.font);
        Item item;
        switch (e.type) {
        case ElementType::Text:
        case ElementType::Field:
            item.rect = l.rect;
            item.text = l.text;
            item.font = font;
            item.align = e.align;
            // Texts waiting for page numbers are not clipped: "{pages}" is usually wider than the
            // number that replaces it, so its width now says nothing.
            item.clip = !l.pageInfo && metrics_[font].horizontalAdvance(l.text) > l.rect.width();
            block.items.append(item);
            block.pageInfo.append(l.pageInfo);
            break;
        case ElementType::Memo: {
            const double lh = metrics_[font].lineSpacing();
            // Each line becomes an item of its own, which lets place() cut a long memo between
            // lines. An empty line adds no item, but the index still counts it, so the gap
            // remains.
            for (int i = 0; i < l.lines.size(); ++i) {
                if (l.lines[i].isEmpty())
                    continue;
                item.rect = QRectF(l.rect.left(), l.rect.top() + i * lh, l.rect.width(), lh);
                item.text = l.lines[i];
                item.font = font;
                // The item is exactly one line high, so the memo's vertical alignment is replaced
                // by the top.
                item.align = (e.align & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
                block.items.append(item);
                block.pageInfo.append(l.pageInfo);
            }
            break;
        }
        case ElementType::Rule: {
            item.kind = Item::Kind::Line;
            item.pen = e.lineWidth * Document::kDotsPerInch / 72;
            // The rule runs through the middle of its place. A vertical one thus gets a width of
            // 0, and place() recognises by that width the lines it may split.
            const QPointF c = l.rect.center();
            item.rect = e.vertical
                            ? QRectF(QPointF(c.x(), l.rect.top()), QPointF(c.x(), l.rect.bottom()))
                            : QRectF(QPointF(l.rect.left(), c.y()), QPointF(l.rect.right(), c.y()));
            block.items.append(item);
            block.pageInfo.append(false);
            break;
        }
        case ElementType::Box:
            item.kind = Item::Kind::Box;
            item.rect = l.rect;
            item.pen = e.lineWidth * Document::kDotsPerInch / 72;
            item.shaded = e.shaded;
            block.items.append(item);
            block.pageInfo.append(false);
            break;
        case ElementType::Image: {
            QImage image = pictureOf(e, ctx);
            // No item is added for a missing picture, but its place already counts towards the
            // band's height.
            if (image.isNull())
                break;
            // The picture keeps its proportions: one twice as wide as high fills 1200 x 600 of a
            // square of 1200 dots. It stays at the top of its place; only the horizontal alignment
            // moves it.
            const QSizeF size = QSizeF(image.size()).scaled(l.rect.size(), Qt::KeepAspectRatio);
            QRectF r(l.rect.topLeft(), size);
            if (e.align & Qt::AlignHCenter)
                r.moveLeft(l.rect.left() + (l.rect.width() - size.width()) / 2);
            else if (e.align & Qt::AlignRight)
                r.moveRight(l.rect.right());
            // A picture 1200 dots wide covers one inch and is reduced to 96 pixels if it has more.
            // Smaller ones are not enlarged, and a target that rounds to 0 is skipped.
            const QSize most = (size / Document::kDotsPerInch * kImageDpi).toSize();
            if (image.width() > most.width() && most.width() > 0)
                image = image.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            item.kind = Item::Kind::Image;
            item.rect = r;
            item.image = image;
            block.items.append(item);
            block.pageInfo.append(false);
            break;
        }
        }
    }
    // Keeps the designed gap under the lowest element. With a band of 500 dots, a lowest element
    // ending at 450 and a memo that grew to 750, the gap is 50 and the height 800. Without growth
    // the height stays 500.
    const double padding = qMax(0.0, designHeight - designBottom);
    block.height = qMax(designHeight, bottom + padding);
    return block;
}

// Needs title_, header_ and footer_ to be built already, as it takes the room on the page from
// their heights.
void Layouter::startPage() {
    doc_.pages.append(Page{});
    pageInfo_.append(QList<bool>());
    y_ = doc_.printable.top();
    limit_ = doc_.printable.bottom() - footer_.height;
    // The title opens the first page; the page header (column titles) follows it there and
    // heads every other page.
    for (const Block* block : {doc_.pages.size() == 1 ? &title_ : nullptr, &header_}) {
        if (!block)
            continue;
        for (int i = 0; i < block->items.size(); ++i) {
            Item item = block->items[i];
            // The item is a copy; the header's own items must stay relative to its top for the
            // next page.
            item.rect.translate(0, y_);
            doc_.pages.last().items.append(item);
            pageInfo_.last().append(block->pageInfo[i]);
        }
        y_ += block->height;
    }
    contentTop_ = y_;
}

// Puts the footer at the bottom margin however far the content reached. It must run once per page,
// before startPage() adds the next one.
void Layouter::finishPage() {
    const double top = doc_.printable.bottom() - footer_.height;
    for (int i = 0; i < footer_.items.size(); ++i) {
        Item item = footer_.items[i];
        item.rect.translate(0, top);
        doc_.pages.last().items.append(item);
        pageInfo_.last().append(footer_.pageInfo[i]);
    }
}

// Puts a block at y_ and moves y_ below it, opening pages as needed. The block is taken by value
// because a tall one is cut down piece by piece.
void Layouter::place(Block block, double keepWith) {
    // What follows can be kept together only if both fit on an empty page; otherwise the wish is
    // dropped and the block placed by its own height.
    const bool keep = block.height + keepWith <= limit_ - contentTop_ + kEps;
    // With 600 dots free, a header of 500 and a first row of 300 both go to a new page. A page
    // without content is not left, as a new one would offer no more room.
    if (y_ + block.height + (keep ? keepWith : 0) > limit_ + kEps && y_ > contentTop_ + kEps) {
        finishPage();
        startPage();
    }
    // Taller than a whole page: cut between lines and go on over the next pages.
    while (block.height > limit_ - y_ + kEps && limit_ - y_ > kEps) {
        // The cut starts at the room left and moves up to the top of a text or picture it would
        // split: with 1000 dots free and a line from 950 to 1100 it becomes 950. Items at the
        // block's very top are ignored here, since a cut at 0 would never get any further.
        double cut = limit_ - y_;
        for (const Item& i : block.items)
            if (i.kind != Item::Kind::Box &&
                !(i.kind == Item::Kind::Line && i.rect.width() < kEps) && i.rect.top() > kEps &&
                i.rect.top() < cut && i.rect.bottom() > cut + kEps)
                cut = qMin(cut, i.rect.top());
        Block rest;
        rest.height = block.height - cut;
        for (int n = 0; n < block.items.size(); ++n) {
            Item i = block.items[n];
            // Boxes and vertical rules may be divided at any height; other items stay whole.
            const bool splits =
                i.kind == Item::Kind::Box || (i.kind == Item::Kind::Line && i.rect.width() < kEps);
            // Items from the cut downwards go to the next page, measured from the top of the
            // remaining block.
            if (i.rect.top() >= cut - kEps && !(i.rect.top() < kEps)) {
                i.rect.translate(0, -cut);
                rest.items.append(i);
                rest.pageInfo.append(block.pageInfo[n]);
                continue;
            }
            // A box from 0 to 1500 cut at 950 leaves 0 to 950 here and continues as 0 to 550 on
            // the next page.
            if (splits && i.rect.bottom() > cut + kEps) {
                Item tail = i;
                tail.rect.setTop(0);
                tail.rect.setBottom(i.rect.bottom() - cut);
                rest.items.append(tail);
                rest.pageInfo.append(false);
                i.rect.setBottom(cut);
            }
            i.rect.translate(0, y_);
            doc_.pages.last().items.append(i);
            pageInfo_.last().append(block.pageInfo[n]);
        }
        // The remainder goes round again below the new page's header, and is cut once more if it
        // is still too tall.
        block = rest;
        finishPage();
        startPage();
    }
    for (int n = 0; n < block.items.size(); ++n) {
        Item i = block.items[n];
        i.rect.translate(0, y_);
        doc_.pages.last().items.append(i);
        pageInfo_.last().append(block.pageInfo[n]);
    }
    y_ += block.height;
}

// Prints a child band for one master row. Without a source it prints once, with the master's
// values; with one it prints the rows whose childField matches the master's value, or all rows
// when no masterField is given.
void Layouter::printChild(const Band& child, const Context& master) {
    if (child.source.isEmpty()) {
        if (visible(child.visibleIf, master))
            place(build(child.elements, child.height, master));
        return;
    }
    const std::shared_ptr<DataSource> s = source(child.source);
    QList<int> rows;
    if (!child.masterField.isEmpty()) {
        rows = s->rowsWhere(child.childField, lookup(child.masterField, {}, master));
    } else {
        for (int i = 0, n = s->rowCount(); i < n; ++i)
            rows.append(i);
    }
    bool headed = false;
    for (int row : rows) {
        // The child's own row comes first, so its fields win over the master's in unqualified
        // references.
        Context ctx{{s.get(), row}};
        ctx += master;
        if (!visible(child.visibleIf, ctx))
            continue;
        // The row is built before its header is placed, because the header needs the row's height
        // to stay on the same page with it.
        Block block = build(child.elements, child.height, ctx);
        // The header waits for the first visible row: a child without any prints no header.
        if (!headed && (!child.header.isEmpty() || child.headerHeight > 0))
            place(build(child.header, child.headerHeight, ctx), block.height);
        headed = true;
        place(std::move(block));
    }
}

// Prints each row followed by its children, in template order. A row hidden by the condition takes
// its children with it.
void Layouter::printDetail(const Band& band) {
    const std::shared_ptr<DataSource> s = source(band.source);
    for (int row = 0, n = s->rowCount(); row < n; ++row) {
        const Context ctx{{s.get(), row}};
        if (!visible(band.visibleIf, ctx))
            continue;
        place(build(band.elements, band.height, ctx));
        for (const Band& child : band.children)
            printChild(child, ctx);
    }
}

// Can run only after the last finishPage(), when the page count is final and the footers are in
// place. Only flagged items are touched, so a field value that happens to read "{page}" stays as
// it is.
void Layouter::writePageNumbers() {
    const QString count = QString::number(doc_.pageCount());
    for (int p = 0; p < doc_.pageCount(); ++p) {
        QList<Item>& items = doc_.pages[p].items;
        for (int i = 0; i < items.size(); ++i)
            if (pageInfo_[p].value(i)) {
                items[i].text.replace(QLatin1String("{pages}"), count);
                items[i].text.replace(QLatin1String("{page}"), QString::number(p + 1));
            }
    }
}

// The order matters: page size and delta_ first, as build() needs them, then header, footer and
// title, as startPage() needs their heights, then the rows, the summary and last the page numbers.
Document Layouter::run() {
    const Orientation o = r_.orientation_;
    doc_.name = t_.documentName;
    doc_.orientation = o;
    doc_.pageSizeMm = t_.pageSizeAt(o);
    doc_.pageSize = QSizeF(dots(doc_.pageSizeMm.width()), dots(doc_.pageSizeMm.height()));
    doc_.printable = QRectF(QPointF(dots(t_.margins.left()), dots(t_.margins.top())),
                            QPointF(doc_.pageSize.width() - dots(t_.margins.right()),
                                    doc_.pageSize.height() - dots(t_.margins.bottom())));
    // Can be negative. A printable width going from 190 mm to 277 mm gives 87 mm, about 4110 dots.
    delta_ = dots(t_.printableWidth(o) - t_.printableWidth(t_.orientation));

    bool anyRows = false;
    bool anyDetail = false;
    for (const Band& b : t_.bands)
        if (b.type == BandType::Detail) {
            anyDetail = true;
            anyRows = anyRows || source(b.source)->rowCount() > 0;
        }
    // Applies only when the template has detail bands and none of their sources has a row. A
    // template without detail bands still prints its title, header, footer and summary.
    if (anyDetail && !anyRows) {
        doc_.pages.append(Page{}); // no data: one blank page
        return doc_;
    }
    // These bands belong to no row: a field must name its source, and is then read from that
    // source's first record. Without a source name it prints empty.
    if (const Band* b = t_.findBand(BandType::PageHeader))
        header_ = build(b->elements, b->height, {});
    if (const Band* b = t_.findBand(BandType::PageFooter))
        footer_ = build(b->elements, b->height, {});
    if (const Band* b = t_.findBand(BandType::Title); b && visible(b->visibleIf, {}))
        title_ = build(b->elements, b->height, {});
    startPage();
    for (const Band& b : t_.bands)
        if (b.type == BandType::Detail)
            printDetail(b);
    // The summary follows directly after the last row and moves to a new page if it does not fit.
    if (const Band* b = t_.findBand(BandType::Summary); b && visible(b->visibleIf, {}))
        place(build(b->elements, b->height, {}));
    finishPage();
    writePageNumbers();
    return doc_;
}

// If loading throws, the report keeps its former template and path. The orientation goes back to
// the template's own, so a different one has to be chosen after this call.
void Report::load(const QString& path) {
    template_ = loadTemplate(path);
    path_ = path;
    orientation_ = template_.orientation;
}

// Takes over a template already in memory. The path is not read here; it gives the folder for
// relative picture paths.
void Report::setTemplate(const Template& t, const QString& path) {
    template_ = t;
    path_ = path;
    orientation_ = t.orientation;
}

// Without a translation function the key itself is printed.
QString Report::translate(const QString& key) const {
    return translate_ ? translate_(key) : key;
}

// Each call lays out afresh with its own Layouter. Report errors pass through with their kind;
// other standard exceptions, such as one from a data source, become data errors, so callers have
// one type to catch.
Document Report::render() const {
    try {
        return Layouter(*this).run();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(Error::Kind::Data, QString::fromUtf8(e.what()));
    }
}

QString formatValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                            : format);
    case QMetaType::QDate:
        return value.toDate().toString(format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format);
    // Binary values have no text form; pictures are printed through pictureOf().
    case QMetaType::QByteArray:
    case QMetaType::QImage:
        return {};
    case QMetaType::Double:
    case QMetaType::Float: {
        // Only the number of characters after the point matters: "0.00" gives two decimals, and a
        // format without a point gives none.
        const int point = format.indexOf(QLatin1Char('.'));
        if (!format.isEmpty())
            return QString::number(value.toDouble(), 'f',
                                   point < 0 ? 0 : format.size() - point - 1);
        // Fifteen significant digits hide the binary rounding: 0.1 + 0.2 prints as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    }
    default:
        break;
    }
    const QString text = value.toString();
    // The length check comes first so that the fifth character exists. Text that does not parse as
    // a date prints unchanged, as do integers, which also end up here and ignore the format.
    if (!format.isEmpty() && text.size() >= 10 && text[4] == QLatin1Char('-')) {
        // Date-times arrive as text from the station ("yyyy-MM-dd HH:mm:ss.zzz").
        QString iso = text;
        iso.replace(QLatin1Char(' '), QLatin1Char('T'));
        const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
        if (t.isValid())
            return t.toString(format);
    }
    return text;
}

// Decides the visibility conditions. Numbers are true unless zero, while text must be one of the
// listed words: the number 2 is true, the text "2" is not. Missing values are false.
bool isTrue(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    default:
        break;
    }
    const QString t = value.toString().trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("y") ||
           t == QLatin1String("1") || t == QLatin1String("t");
}

} // namespace report
