/*
 * Shows a finished document one page at a time and lets the operator print or export it. Toolbar
 * actions and the page box lead to setPage(), which clamps the number, updates the controls and
 * has showPage() render the page when it changed. Printing runs from printClicked() through
 * print(), where an Error is logged and shown instead of leaving the dialog. The dialogs also
 * share a process-wide registry, which each enters on construction and leaves on destruction, so
 * that closeAll() can find them.
 */
#include "report/PreviewDialog.h"

#include "report/Output.h"
#include "report/ReportError.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {
// The list is created on first use and has no lock, so it belongs to the GUI thread like the
// dialogs in it. A QPointer turns null when its dialog is destroyed.
QList<QPointer<PreviewDialog>>& registry() {
    static QList<QPointer<PreviewDialog>> list;
    return list;
}
} // namespace

PreviewDialog::PreviewDialog(Document document, Translate translate, QWidget* parent)
    : QDialog(parent), document_(std::move(document)), translate_(std::move(translate)) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(document_.name);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    build();
    registry().append(this);
    // page_ is already 0 here; the first page is still rendered because shown_ is null. build()
    // must have run, since setPage() uses the controls it creates.
    setPage(0);
}

PreviewDialog::~PreviewDialog() {
    // The pointer to this dialog is not yet null at this point, so it is matched by address; null
    // entries go in the same pass.
    registry().removeIf([this](const QPointer<PreviewDialog>& p) { return !p || p == this; });
}

void PreviewDialog::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolBar_);

    QStyle* s = style();
    first_ = toolBar_->addAction(s->standardIcon(QStyle::SP_MediaSkipBackward), tr_("First page"),
                                 this, [this] { setPage(0); });
    previous_ = toolBar_->addAction(s->standardIcon(QStyle::SP_MediaSeekBackward),
                                    tr_("Previous page"), this, [this] { setPage(page_ - 1); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("PageEdt"));
    // The lower limit of 1 lifts the box from its initial 0, which emits valueChanged. The signal
    // is therefore connected later: setPage() would otherwise run before next_, last_ and view_
    // exist.
    pageBox_->setRange(1, qMax(1, document_.pageCount()));
    toolBar_->addWidget(pageBox_);
    countLabel_ = new QLabel(QStringLiteral(" / %1 ").arg(document_.pageCount()), this);
    toolBar_->addWidget(countLabel_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { setPage(v - 1); });
    next_ = toolBar_->addAction(s->standardIcon(QStyle::SP_MediaSeekForward), tr_("Next page"),
                                this, [this] { setPage(page_ + 1); });
    last_ = toolBar_->addAction(s->standardIcon(QStyle::SP_MediaSkipForward), tr_("Last page"),
                                this, [this] { setPage(document_.pageCount() - 1); });
    first_->setShortcut(QKeySequence::MoveToStartOfDocument);
    previous_->setShortcut(QKeySequence::MoveToPreviousPage);
    next_->setShortcut(QKeySequence::MoveToNextPage);
    last_->setShortcut(QKeySequence::MoveToEndOfDocument);
    toolBar_->addSeparator();
    QAction* print = toolBar_->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                         tr_("Print"), this, [this] { printClicked(); });
    print->setObjectName(QStringLiteral("PrintAct"));
    // Created empty and hidden to hold its place between Print and Close until setExportButton()
    // fills it.
    export_ = toolBar_->addAction(QString());
    export_->setObjectName(QStringLiteral("ExportAct"));
    export_->setVisible(false);
    toolBar_->addSeparator();
    toolBar_->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), tr_("Close"), this,
                        &QDialog::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new QLabel(scroll_);
    view_->setObjectName(QStringLiteral("PageView"));
    scroll_->setWidget(view_);
    layout->addWidget(scroll_, 1);
}

QAction* PreviewDialog::setExportButton(const QIcon& icon, const QString& text,
                                        std::function<void()> onClick) {
    export_->setIcon(icon);
    export_->setText(text);
    export_->setVisible(true);
    // Removing the earlier connections makes a second call replace the click handler instead of
    // running both. The returned action still belongs to the toolbar.
    disconnect(export_, &QAction::triggered, nullptr, nullptr);
    connect(export_, &QAction::triggered, this, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return export_;
}

void PreviewDialog::setPage(int page) {
    // Callers may pass page_ - 1 or page_ + 1 unchecked. With 5 pages, 7 becomes 4, the box shows
    // 5, and Next and Last are disabled because 5 < 5 is false.
    page = qBound(0, page, qMax(0, document_.pageCount() - 1));
    // Compared before page_ is overwritten; a request for the page already shown skips the
    // rendering.
    const bool changed = page != page_ || shown_.isNull();
    page_ = page;
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < document_.pageCount());
    last_->setEnabled(page_ + 1 < document_.pageCount());
    // Without the blocker, setValue() would emit valueChanged and call setPage() again from inside
    // itself.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(page_ + 1);
    if (changed)
        showPage();
}

void PreviewDialog::showPage() {
    // 100 %: the page at its real size on this screen.
    const double dpi = logicalDpiX();
    const double ratio = devicePixelRatioF();
    // At 96 dpi and a pixel ratio of 2 the page is rendered at 192 dpi, then marked with the ratio
    // so that it keeps its size on screen but gains detail. The ratio must be set before the
    // pixmap is made, which takes it over.
    shown_ = renderPage(document_, page_, dpi * ratio);
    shown_.setDevicePixelRatio(ratio);
    view_->setPixmap(QPixmap::fromImage(shown_));
    // The scroll area does not resize its widget by default, so the label has to follow the page
    // size itself, in device-independent pixels.
    view_->resize(view_->pixmap().deviceIndependentSize().toSize());
}

QImage PreviewDialog::shownPage() const {
    return shown_;
}

// exec() runs its own event loop, so the caller waits here. closeAll() ends it through reject(),
// giving the same result as the Close button.
int PreviewDialog::showModal() {
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

bool PreviewDialog::print(QPrinter& printer, int fromPage, int toPage) {
    try {
        printDocument(document_, printer, fromPage, toPage);
        return true;
    } catch (const Error& e) {
        // The log gets the detailed cause, the operator only a general translated sentence.
        // Exceptions other than Error pass through.
        if (log_)
            log_(e.message());
        message(tr_("The report could not be printed."));
        return false;
    }
}

void PreviewDialog::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(document_.name);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, document_.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog writes the choice into the printer. Page numbers count only when a range was
    // picked; otherwise 0 and 0 ask for the whole document.
    const bool range = printer.printRange() == QPrinter::PageRange;
    print(printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
}

void PreviewDialog::message(const QString& text) {
    if (showMessage_)
        showMessage_(text);
    else
        QMessageBox::critical(this, windowTitle(), text);
}

// Returns a separate list, so closeAll() does not walk the registry while dialogs are closing. A
// dialog is listed from construction to destruction, even before it is shown or after it is
// closed.
QList<PreviewDialog*> PreviewDialog::openPreviews() {
    QList<PreviewDialog*> out;
    for (const QPointer<PreviewDialog>& p : registry())
        if (p)
            out.append(p);
    return out;
}

void PreviewDialog::closeAll() {
    for (PreviewDialog* p : openPreviews())
        p->reject();
}

} // namespace report
