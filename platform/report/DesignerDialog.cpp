/*
 * Edits a copy of a report's template, edited_, on a canvas beside a property panel, and hands it
 * to report_ on save. The canvas points into edited_; when its selection changes, showSelection()
 * loads the panel, and when a panel control changes, applyBand() or applyElement() writes the
 * page's values back. filling_ is set while the panel is loaded, so that loading does not count as
 * editing. Edits set modified_, which save() clears and reject() asks about. Code that adds or
 * removes bands must call the canvas's rebuild() before its band pointers are used again.
 */
#include "report/DesignerDialog.h"

#include "report/PreviewDialog.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {
// The range and the two decimals also limit what is stored, because the apply methods read the
// boxes back: no length below 0, and nothing finer than 0.01 mm.
QDoubleSpinBox* mmBox(QWidget* parent, double max = 1000) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Details and children may repeat; addBand() allows one of each other type.
bool singleBand(BandType t) {
    return t != BandType::Detail && t != BandType::Child;
}
} // namespace

DesignerDialog::DesignerDialog(Report& report, QString savePath, Translate translate,
                               QWidget* parent)
    : QDialog(parent), report_(report), path_(std::move(savePath)),
      translate_(std::move(translate)), edited_(report.layout()) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(tr_("Report designer") + QStringLiteral(" - ") + path_);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // This comes first because it creates canvas_. setTemplate() emits no selection signal, so
    // showSelection() is called by hand below to put up the empty page.
    buildUi();
    // Callback sources answer at design time: labels show their translations.
    canvas_->setLabel([this](const Element& e) -> QString {
        // Other kinds of source give no label, so no query rows are read just to draw the canvas.
        // Row 0 supplies the value, and a callback that throws leaves the plain binding on show
        // instead of breaking the paint.
        const auto source =
            std::dynamic_pointer_cast<CallbackSource>(report_.sources().find(e.source));
        if (!source || e.field.isEmpty())
            return {};
        try {
            return formatValue(source->value(0, e.field));
        } catch (const std::exception&) {
            return {};
        }
    });
    canvas_->setTemplate(&edited_);
    showSelection();
    resize(1100, 750);
}

void DesignerDialog::buildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);

    auto* bandMenu = new QMenu(this);
    for (BandType t : {BandType::Title, BandType::PageHeader, BandType::Detail, BandType::Child,
                       BandType::Summary, BandType::PageFooter})
        bandMenu->addAction(bandTypeName(t), this, [this, t] { addBand(t); });
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(tr_("Add band"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);

    auto* elementMenu = new QMenu(this);
    for (ElementType t : {ElementType::Text, ElementType::Field, ElementType::Memo,
                          ElementType::Rule, ElementType::Box, ElementType::Image})
        elementMenu->addAction(elementTypeName(t), this, [this, t] { addElement(t); });
    auto* elementButton = new QToolButton(bar);
    elementButton->setText(tr_("Add element"));
    elementButton->setMenu(elementMenu);
    elementButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(elementButton);

    bar->addAction(tr_("Delete"), this, [this] { removeSelected(); });
    bar->addSeparator();
    auto* orientation = new QComboBox(bar);
    orientation->addItems({tr_("Portrait"), tr_("Landscape")});
    orientation->setCurrentIndex(edited_.orientation == Orientation::Landscape ? 1 : 0);
    // Connected after the starting index is set, so that opening the dialog does not mark the
    // template as changed. The strips are as wide as the printable width, so turning the page
    // needs a new layout.
    connect(orientation, &QComboBox::currentIndexChanged, this, [this](int i) {
        edited_.orientation = i == 1 ? Orientation::Landscape : Orientation::Portrait;
        canvas_->rebuild();
        markChanged();
    });
    bar->addWidget(orientation);
    bar->addSeparator();
    bar->addAction(tr_("Preview"), this, [this] { preview(); });
    bar->addAction(tr_("Save"), this, [this] { save(); });

    auto* splitter = new QSplitter(this);
    auto* scroll = new QScrollArea(splitter);
    canvas_ = new DesignCanvas(scroll);
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(true);
    splitter->addWidget(scroll);
    panel_ = new QStackedWidget(splitter);
    // showSelection() picks the pages by number: 0 empty, 1 band, 2 element. The order of these
    // calls must match.
    panel_->addWidget(new QWidget(panel_));
    panel_->addWidget(buildBandPanel());
    panel_->addWidget(buildElementPanel());
    splitter->addWidget(panel_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    connect(canvas_, &DesignCanvas::selectionChanged, this, [this] { showSelection(); });
    // Dragging and arrow keys change the template directly, so the panel is loaded again to show
    // the new numbers.
    connect(canvas_, &DesignCanvas::changed, this, [this] {
        markChanged();
        showSelection();
    });
}

QWidget* DesignerDialog::buildBandPanel() {
    auto* page = new QWidget(panel_);
    auto* form = new QFormLayout(page);
    bandName_ = new QLineEdit(page);
    bandHeight_ = mmBox(page, 280);
    bandSource_ = new QComboBox(page);
    // The blank entry lets a band have no source, and an editable box accepts a name that is not
    // in the list.
    bandSource_->setEditable(true);
    bandSource_->addItem(QString());
    bandSource_->addItems(report_.sources().names());
    masterField_ = new QLineEdit(page);
    childField_ = new QLineEdit(page);
    bandVisibleIf_ = new QLineEdit(page);
    headerHeight_ = mmBox(page, 280);
    form->addRow(tr_("Name"), bandName_);
    form->addRow(tr_("Height"), bandHeight_);
    form->addRow(tr_("Data source"), bandSource_);
    form->addRow(tr_("Master field"), masterField_);
    form->addRow(tr_("Child field"), childField_);
    form->addRow(tr_("Shown when"), bandVisibleIf_);
    form->addRow(tr_("Header height"), headerHeight_);
    // Line edits apply when Enter is pressed or the focus leaves; spin boxes and the source box
    // apply at each change of value or text.
    for (QLineEdit* e : {bandName_, masterField_, childField_, bandVisibleIf_})
        connect(e, &QLineEdit::editingFinished, this, [this] { applyBand(); });
    for (QDoubleSpinBox* b : {bandHeight_, headerHeight_})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyBand(); });
    connect(bandSource_, &QComboBox::currentTextChanged, this, [this] { applyBand(); });
    return page;
}

QWidget* DesignerDialog::buildElementPanel() {
    auto* page = new QWidget(panel_);
    auto* form = new QFormLayout(page);
    x_ = mmBox(page);
    y_ = mmBox(page);
    w_ = mmBox(page);
    h_ = mmBox(page);
    anchor_ = new QComboBox(page);
    // The entries must stay in the order of the Anchor values, since the index is cast to and from
    // the enum.
    anchor_->addItems({tr_("Left"), tr_("Right"), tr_("Both")});
    text_ = new QLineEdit(page);
    key_ = new QLineEdit(page);
    source_ = new QComboBox(page);
    source_->setEditable(true);
    source_->addItem(QString());
    source_->addItems(report_.sources().names());
    field_ = new QComboBox(page);
    field_->setEditable(true);
    format_ = new QLineEdit(page);
    visibleIf_ = new QLineEdit(page);
    align_ = new QComboBox(page);
    // The order is shared with the aligns table in applyElement() and the index chosen in
    // showSelection().
    align_->addItems({tr_("Left"), tr_("Center"), tr_("Right")});
    font_ = new QPushButton(page);
    fixedPitch_ = new QCheckBox(tr_("Fixed pitch"), page);
    lineWidth_ = new QDoubleSpinBox(page);
    lineWidth_->setRange(0, 10);
    lineWidth_->setSingleStep(0.25);
    lineWidth_->setSuffix(QStringLiteral(" pt"));
    vertical_ = new QCheckBox(tr_("Vertical"), page);
    shaded_ = new QCheckBox(tr_("Shaded"), page);
    file_ = new QLineEdit(page);
    form->addRow(QStringLiteral("X"), x_);
    form->addRow(QStringLiteral("Y"), y_);
    form->addRow(tr_("Width"), w_);
    form->addRow(tr_("Height"), h_);
    form->addRow(tr_("Anchor"), anchor_);
    form->addRow(tr_("Text"), text_);
    form->addRow(tr_("Dictionary key"), key_);
    form->addRow(tr_("Data source"), source_);
    form->addRow(tr_("Field"), field_);
    form->addRow(tr_("Format"), format_);
    form->addRow(tr_("Shown when"), visibleIf_);
    form->addRow(tr_("Alignment"), align_);
    form->addRow(tr_("Font"), font_);
    form->addRow(QString(), fixedPitch_);
    form->addRow(tr_("Line width"), lineWidth_);
    form->addRow(QString(), vertical_);
    form->addRow(QString(), shaded_);
    form->addRow(tr_("Picture file"), file_);
    for (QDoubleSpinBox* b : {x_, y_, w_, h_, lineWidth_})
        connect(b, &QDoubleSpinBox::valueChanged, this, [this] { applyElement(); });
    for (QLineEdit* e : {text_, key_, format_, visibleIf_, file_})
        connect(e, &QLineEdit::editingFinished, this, [this] { applyElement(); });
    for (QComboBox* c : {anchor_, align_})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { applyElement(); });
    for (QCheckBox* c : {fixedPitch_, vertical_, shaded_})
        connect(c, &QCheckBox::toggled, this, [this] { applyElement(); });
    // showSelection() fills the field list itself, so this handler stays out while the panel is
    // loaded.
    connect(source_, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        if (filling_)
            return;
        fillFields(s);
        applyElement();
    });
    connect(field_, &QComboBox::currentTextChanged, this, [this] { applyElement(); });
    connect(font_, &QPushButton::clicked, this, [this] {
        Element* e = canvas_->selectedElement();
        if (!e)
            return;
        QFont current(e->font.family);
        current.setPointSizeF(e->font.size);
        current.setBold(e->font.bold);
        current.setItalic(e->font.italic);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, current, this);
        if (!ok)
            return;
        // The spec starts as the element's own, so what is not taken from the font dialog, such as
        // fixedPitch, survives.
        FontSpec spec = e->font;
        spec.family = chosen.family();
        spec.size = chosen.pointSizeF();
        spec.bold = chosen.bold();
        spec.italic = chosen.italic();
        setElementFont(spec);
    });
    return page;
}

// Signals are blocked because clear() and addItem() change the current text, and each change would
// reach applyElement() with a half-filled box. The old text is put back even if the new source has
// no such field; an unknown source leaves just the blank entry.
void DesignerDialog::fillFields(const QString& source) {
    const QSignalBlocker block(field_);
    const QString current = field_->currentText();
    field_->clear();
    field_->addItem(QString());
    if (const auto s = report_.sources().find(source))
        field_->addItems(s->fields());
    field_->setCurrentText(current);
}

// An element is tested first because the canvas also reports its band as selected. Do not return
// before filling_ is cleared at the end, or later edits in the panel would be ignored.
void DesignerDialog::showSelection() {
    filling_ = true;
    Element* e = canvas_->selectedElement();
    Band* b = canvas_->selectedBand();
    if (e) {
        panel_->setCurrentIndex(2);
        x_->setValue(e->rect.x());
        y_->setValue(e->rect.y());
        w_->setValue(e->rect.width());
        h_->setValue(e->rect.height());
        anchor_->setCurrentIndex(int(e->anchor));
        text_->setText(e->text);
        key_->setText(e->key);
        source_->setCurrentText(e->source);
        // An element without a source of its own is offered the fields of its band's source. The
        // field text is set afterwards, because fillFields() keeps what the box held before.
        fillFields(e->source.isEmpty() ? canvas_->selectedBand()->source : e->source);
        field_->setCurrentText(e->field);
        format_->setText(e->format);
        visibleIf_->setText(e->visibleIf);
        // The box shows the horizontal part: AlignRight with AlignVCenter gives index 2, and
        // anything neither centred nor right gives 0.
        align_->setCurrentIndex((e->align & Qt::AlignHCenter) ? 1
                                : (e->align & Qt::AlignRight) ? 2
                                                              : 0);
        font_->setText(QStringLiteral("%1, %2 pt%3%4")
                           .arg(e->font.family)
                           .arg(e->font.size)
                           .arg(e->font.bold ? QStringLiteral(", bold") : QString())
                           .arg(e->font.italic ? QStringLiteral(", italic") : QString()));
        fixedPitch_->setChecked(e->font.fixedPitch);
        lineWidth_->setValue(e->lineWidth);
        vertical_->setChecked(e->vertical);
        shaded_->setChecked(e->shaded);
        file_->setText(e->file);
    } else if (b) {
        panel_->setCurrentIndex(1);
        bandName_->setText(b->name);
        bandHeight_->setValue(b->height);
        bandSource_->setCurrentText(b->source);
        masterField_->setText(b->masterField);
        childField_->setText(b->childField);
        bandVisibleIf_->setText(b->visibleIf);
        headerHeight_->setValue(b->headerHeight);
        // For other bands these boxes are disabled but still filled, since applyBand() writes them
        // back in any case.
        const bool child = b->type == BandType::Child;
        for (QWidget* w : {static_cast<QWidget*>(masterField_), static_cast<QWidget*>(childField_),
                           static_cast<QWidget*>(headerHeight_)})
            w->setEnabled(child);
    } else {
        panel_->setCurrentIndex(0);
    }
    filling_ = false;
}

// Writes the whole band page to the selected band, which is the same child whether its header
// strip or its body is chosen. With an element chosen the page may hold values of an earlier
// selection, so nothing is written.
void DesignerDialog::applyBand() {
    Band* b = canvas_->selectedBand();
    if (filling_ || !b || canvas_->selectedElement())
        return;
    b->name = bandName_->text();
    b->height = bandHeight_->value();
    b->source = bandSource_->currentText().trimmed();
    b->masterField = masterField_->text().trimmed();
    b->childField = childField_->text().trimmed();
    b->visibleIf = bandVisibleIf_->text().trimmed();
    const bool hadHeader = b->headerHeight > 0;
    b->headerHeight = headerHeight_->value();
    canvas_->rebuild();
    // A header strip that appears or goes renumbers the strips after it. Take a child at index 1
    // with no header: raising the header height from 0 to 5 puts the header at 1 and the child at
    // 2. The selection is an index, so it is dropped.
    if (hadHeader != (b->headerHeight > 0))
        canvas_->select({});
    markChanged();
}

// Runs for each edit and writes all fields of the page. Strip positions do not depend on elements,
// so a repaint is enough and no rebuild() is needed.
void DesignerDialog::applyElement() {
    Element* e = canvas_->selectedElement();
    if (filling_ || !e)
        return;
    e->rect = QRectF(x_->value(), y_->value(), w_->value(), h_->value());
    e->anchor = Anchor(anchor_->currentIndex());
    e->text = text_->text();
    e->key = key_->text().trimmed();
    e->source = source_->currentText().trimmed();
    e->field = field_->currentText().trimmed();
    e->format = format_->text();
    e->visibleIf = visibleIf_->text().trimmed();
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // The box sets the horizontal flag and the vertical one is carried over: AlignRight |
    // AlignVCenter with Center chosen becomes AlignHCenter | AlignVCenter. The bound also covers
    // index -1, a box without a choice.
    e->align = aligns[qBound(0, align_->currentIndex(), 2)] | (e->align & Qt::AlignVertical_Mask);
    // hasFont is raised only if the pitch differs; otherwise merely moving an element would mark
    // its font as set.
    if (e->font.fixedPitch != fixedPitch_->isChecked()) {
        e->font.fixedPitch = fixedPitch_->isChecked();
        e->hasFont = true;
    }
    e->lineWidth = lineWidth_->value();
    e->vertical = vertical_->isChecked();
    e->shaded = shaded_->isChecked();
    e->file = file_->text().trimmed();
    canvas_->update();
    markChanged();
}

// Returns false and changes nothing when a band of a single type already exists or a child has no
// detail to go under.
bool DesignerDialog::addBand(BandType type) {
    if (singleBand(type) && edited_.findBand(type))
        return false;
    Band band;
    band.type = type;
    band.height = type == BandType::Title ? 15 : 6;
    if (type == BandType::Detail) {
        // value(0) gives an empty name if the report has no sources.
        band.source = report_.sources().names().value(0);
        edited_.bands.append(band);
    } else if (type == BandType::Child) {
        // Under the chosen detail band, or the detail of the chosen child.
        Band* detail = nullptr;
        Band* chosen = canvas_->selectedBand();
        for (Band& b : edited_.bands) {
            if (b.type != BandType::Detail)
                continue;
            // The first detail is the fallback and a match replaces it. With details A and B and a
            // child of B chosen, A is taken first, then the inner loop switches to B.
            if (!detail || &b == chosen)
                detail = &b;
            for (Band& c : b.children)
                if (&c == chosen)
                    detail = &b;
        }
        if (!detail)
            return false;
        detail->children.append(band);
    } else {
        // Page header and title first, summary and footer last.
        const int at = (type == BandType::PageHeader || type == BandType::Title)
                           ? 0
                           : int(edited_.bands.size());
        edited_.bands.insert(at, band);
    }
    // Growing a list may move its bands in memory, so the canvas must collect its pointers anew.
    canvas_->rebuild();
    markChanged();
    return true;
}

// Adds to the chosen strip, also when one of its elements is chosen, and returns false without a
// selection. Start sizes are in millimetres, at the strip's top left corner.
bool DesignerDialog::addElement(ElementType type) {
    DesignCanvas::Selection s = canvas_->selection();
    if (s.area < 0)
        return false;
    Element e;
    e.type = type;
    e.font = edited_.font;
    const double width = edited_.printableWidth(edited_.orientation);
    switch (type) {
    case ElementType::Rule:
        e.rect = QRectF(0, 0, width, 1);
        break;
    case ElementType::Box:
        e.rect = QRectF(0, 0, 40, 10);
        break;
    case ElementType::Image:
        e.rect = QRectF(0, 0, 30, 30);
        break;
    case ElementType::Text:
        e.rect = QRectF(0, 0, 40, 5);
        e.text = tr_("Text");
        break;
    default:
        e.rect = QRectF(0, 0, 40, 5);
        e.field = QStringLiteral("field");
        break;
    }
    // areas() is const, yet elements() returns the band's own list, so this appends to the
    // template being edited.
    QList<Element>& list = canvas_->areas()[s.area].elements();
    list.append(e);
    canvas_->rebuild();
    canvas_->select({s.area, int(list.size()) - 1});
    markChanged();
    return true;
}

// Handles three cases: an element, a child's header, or a whole band, which takes its children
// along.
void DesignerDialog::removeSelected() {
    const DesignCanvas::Selection s = canvas_->selection();
    if (s.area < 0)
        return;
    const DesignCanvas::Area& area = canvas_->areas()[s.area];
    if (s.element >= 0) {
        area.elements().removeAt(s.element);
    } else if (area.header) {
        // Both steps are needed, because rebuild() keeps the strip while either elements or a
        // height remain.
        area.band->header.clear();
        area.band->headerHeight = 0;
    } else {
        // Bands are compared by address, as names may be empty or repeated. A top-level band goes
        // in the first call, a child in the loop after it.
        const Band* doomed = area.band;
        edited_.bands.removeIf([doomed](const Band& b) { return &b == doomed; });
        for (Band& b : edited_.bands)
            b.children.removeIf([doomed](const Band& c) { return &c == doomed; });
    }
    // The old indices would now name whatever moved into their place, so the choice is cleared
    // before the new layout.
    canvas_->select({});
    canvas_->rebuild();
    showSelection();
    markChanged();
}

// A Text element becomes a Field; other types stay as they are. An empty source is accepted, an
// empty field is not.
bool DesignerDialog::bindField(const QString& source, const QString& field) {
    Element* e = canvas_->selectedElement();
    if (!e || field.isEmpty())
        return false;
    if (e->type == ElementType::Text)
        e->type = ElementType::Field;
    e->source = source;
    e->field = field;
    canvas_->update();
    showSelection();
    markChanged();
    return true;
}

bool DesignerDialog::setElementFont(const FontSpec& font) {
    Element* e = canvas_->selectedElement();
    if (!e)
        return false;
    e->font = font;
    e->hasFont = true;
    canvas_->update();
    showSelection();
    markChanged();
    return true;
}

// Takes the rectangle as given, without the snapping and lower limits that dragging applies.
bool DesignerDialog::moveSelected(const QRectF& rectMm) {
    Element* e = canvas_->selectedElement();
    if (!e)
        return false;
    e->rect = rectMm;
    canvas_->update();
    showSelection();
    markChanged();
    return true;
}

void DesignerDialog::markChanged() {
    modified_ = true;
}

// Renders a copy of the report with the unsaved template, so report_ is not given edits that may
// still be dropped. A report::Error is logged and shown; other exceptions pass through.
void DesignerDialog::preview() {
    Report copy = report_;
    copy.setTemplate(edited_, path_);
    try {
        PreviewDialog dialog(copy.render(), translate_, this);
        dialog.showModal();
    } catch (const Error& e) {
        if (log_)
            log_(e.message());
        message(tr_("The report could not be made.") + QStringLiteral("\n") + e.message());
    }
}

// The file is written first: if that throws, report_ is not given the new template and modified_
// stays as it was. The false result keeps reject() from closing the dialog.
bool DesignerDialog::save() {
    try {
        saveTemplate(edited_, path_);
    } catch (const Error& e) {
        if (log_)
            log_(e.message());
        message(tr_("The report template could not be saved."));
        return false;
    }
    report_.setTemplate(edited_, path_);
    modified_ = false;
    return true;
}

void DesignerDialog::message(const QString& text) {
    if (showMessage_)
        showMessage_(text);
    else
        QMessageBox::critical(this, windowTitle(), text);
}

// Qt sends Escape and the window's close button here too. No closes without saving; Cancel, or Yes
// with a failed save, keeps the dialog open.
void DesignerDialog::reject() {
    if (modified_) {
        const auto answer =
            QMessageBox::question(this, windowTitle(), tr_("SaveChanges?"),
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    QDialog::reject();
}

} // namespace report
