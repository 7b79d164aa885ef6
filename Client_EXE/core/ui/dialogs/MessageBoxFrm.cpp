/*
 * Shows the program's message boxes and the wait window around a connect. The free functions
 * differ only in the arguments they fill in; all of them end in ShowMessageBox, which passes the
 * message to TellOperator. TOperatorMessageBoxes::Show builds a TMessageBoxFrm, sizes it to its
 * text and runs it modally. It also counts the boxes on screen, so that a second one can tell that
 * another is open.
 */
#include "MessageBoxFrm.h"
#include "Language.h"
#include "ProgramLog.h"
#include "WaitFrm.h"
#include "ui_MessageBoxFrm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QThread>

namespace {
void LogBox(const QString& text) {
    ProgramLog(text);
}

// Frees the box however showing ended.
struct BoxGuard {
    TMessageBoxFrm* Box;
    ~BoxGuard() { delete Box; }
};

// Counts the box as open while it is shown.
struct CountGuard {
    TOperatorMessageBoxes& Boxes;
    explicit CountGuard(TOperatorMessageBoxes& boxes) : Boxes(boxes) { Boxes.BoxOpened(); }
    ~CountGuard() { Boxes.BoxClosed(); }
};
} // namespace

TMessageBoxFrm::TMessageBoxFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MessageBoxFrm) {
    ui->setupUi(this);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(12);
    setFont(font);
    QStyle* style = this->style();
    ui->WarningIcon->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(IconSize, IconSize));
    ui->ErrorIcon->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(IconSize, IconSize));
    ui->ConfirmIcon->setPixmap(
        style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(IconSize, IconSize));
    connect(ui->OkBtn, &QPushButton::clicked, this, [this] { Click(mrOk, "OK"); });
    connect(ui->YesBtn, &QPushButton::clicked, this, [this] { Click(mrYes, "YES"); });
    connect(ui->NoBtn, &QPushButton::clicked, this, [this] { Click(mrNo, "NO"); });
}

TMessageBoxFrm::~TMessageBoxFrm() {
    delete ui;
}

void TMessageBoxFrm::Click(int result, const char* name) {
    LogBox(QStringLiteral("* [MSG] [%1] clicked.").arg(QLatin1String(name)));
    done(result);
}

// Escape and the title bar's close button end up here, giving a result distinct from the No
// button.
void TMessageBoxFrm::reject() {
    done(mrClosed);
}

// Computes the window size from the text's one-line width. The text may take a third of the screen
// less borders and icon column: on a 1920 pixel screen, 640 minus those. The row of buttons sets
// the lower limit of the width.
QSize TMessageBoxFrm::ClientSize(int textWidth, int buttonCount, bool icon, int screenWidth,
                                 const std::function<int(int)>& labelHeight) {
    const int iconWidth = icon ? IconColumnWidth : 0;
    const int maxText = screenWidth / 3 - 2 * TextBorder - iconWidth;
    // The picture stands beside the text: its column is added, so a short text keeps to one
    // line instead of wrapping word by word in what the picture left of it.
    const int width = qMax(qMin(textWidth, maxText) + iconWidth, buttonCount * ButtonPanelWidth);
    const int clientWidth = width + 2 * TextBorder;
    // Works out as width less the icon column. A short text therefore gets its full one-line
    // width, and a long one gets maxText and wraps, unless the buttons need more room.
    const int labelWidth = clientWidth - iconWidth - 2 * TextBorder;
    const int header = icon ? HeaderHeight : 0;
    // labelHeight is called exactly once, with the final width; Build relies on this to set the
    // label's width in the same call.
    int height = FooterHeight + header + labelHeight(labelWidth) + 2 * TextBorder;
    // A one-line text is lower than the picture, so the height is raised until the icon fits with
    // its margin above and below.
    if (icon)
        height = qMax(height, FooterHeight + 2 * IconTop + IconSize + header);
    return {clientWidth, height};
}

void TMessageBoxFrm::Build(const QString& text, int buttons, int iconKind, const QString& caption,
                           int screenWidth) {
    LogBox(QStringLiteral("* [MSG] ") + text);
    ui->WarningIcon->setVisible(iconKind == miWarning);
    ui->ErrorIcon->setVisible(iconKind == miError);
    ui->ConfirmIcon->setVisible(iconKind == miConfirm);
    // Must be known before ClientSize, which reserves the icon column and header from it. Any
    // other kind, such as miNone, shows no picture.
    IconShown = iconKind == miWarning || iconKind == miError || iconKind == miConfirm;
    ui->HeaderPnl->setVisible(IconShown);
    ui->IconContainerPnl->setVisible(IconShown);

    setWindowTitle(caption);
    ui->DialogTextLab->setText(text);

    ui->OkPnl->setVisible(buttons & mbOk);
    ui->YesPnl->setVisible(buttons & mbYes);
    ui->NoPnl->setVisible(buttons & mbNo);
    // buttons is a set of flags: mbYes | mbNo gives 2, which sets both the smallest window width
    // and the width of the button row.
    Buttons = bool(buttons & mbOk) + bool(buttons & mbYes) + bool(buttons & mbNo);

    const QFontMetrics metrics(ui->DialogTextLab->font());
    const QSize size = ClientSize(
        metrics.horizontalAdvance(text), Buttons, IconShown, screenWidth, [&](int labelWidth) {
            // The label gets the very width the text is measured with, so it wraps on screen as it
            // did in the measurement. The minimum of 1 covers a width used up by the icon column,
            // and the rectangle's great height keeps it from limiting the result.
            ui->DialogTextLab->setFixedWidth(qMax(1, labelWidth));
            return metrics
                .boundingRect(QRect(0, 0, qMax(1, labelWidth), 100000), Qt::TextWordWrap, text)
                .height();
        });
    ui->ButtonContainerPnl->setFixedWidth(Buttons * ButtonPanelWidth);
    setFixedSize(size);

    ui->OkBtn->setText(Tr(QStringLiteral("Ok")));
    ui->YesBtn->setText(Tr(QStringLiteral("Yes")));
    ui->NoBtn->setText(Tr(QStringLiteral("No")));
}

int ShowMessageBox(IOperatorMessages* boxes, const QString& text, const QString& caption,
                   int iconKind, QWidget* owner, int buttons) {
    // The owner has no effect here; Show takes the active window as the parent.
    Q_UNUSED(owner);
    return TellOperator(boxes, text, caption, iconKind, buttons);
}

int ShowMessageBoxCaption(IOperatorMessages* boxes, const QString& text, const QString& caption,
                          int iconKind, int buttons) {
    return ShowMessageBox(boxes, text, caption, iconKind, nullptr, buttons);
}

int ShowMessageBoxIcon(IOperatorMessages* boxes, const QString& text, int iconKind, int buttons) {
    // An empty caption is handed on, as in the two functions below.
    return ShowMessageBox(boxes, text, QString(), iconKind, nullptr, buttons);
}

int ShowMessageBoxFor(IOperatorMessages* boxes, const QString& text, int iconKind, int buttons,
                      QWidget* owner) {
    return ShowMessageBox(boxes, text, QString(), iconKind, owner, buttons);
}

void ShowPlainMessage(IOperatorMessages* boxes, const QString& text) {
    ShowMessageBox(boxes, text, QString(), miNone, nullptr, mbOk);
}

TOperatorMessageBoxes::~TOperatorMessageBoxes() {
    // Closes a wait window still open when the boxes go away.
    HideConnectWait();
}

int TOperatorMessageBoxes::Show(const TShownMessage& message) {
    QWidget* parent = QApplication::activeWindow();
    auto* box = new TMessageBoxFrm(parent);
    // Declared before the CountGuard, so on leaving, the count drops first and the box is deleted
    // after it.
    BoxGuard guard{box};
    // With no active window the primary screen sets the width, and 1024 serves when there is no
    // screen at all.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    box->Build(message.Text, message.Buttons, message.Icon, message.Caption,
               screen ? screen->geometry().width() : 1024);
    // A box asked for while another is on screen (a server push during a question) waits a
    // moment so that the two do not appear in the same instant.
    if (IsBoxOpen())
        for (int i = 0; i < 10; ++i) {
            // Ten rounds of 100 ms make about a second. Events are served in between so the open
            // box keeps painting; the new one then appears even if the other is still there.
            QThread::msleep(100);
            QCoreApplication::processEvents();
        }
    // Counted only after the check above, or the box would find itself open and wait for nothing.
    CountGuard count(*this);
    return box->exec();
}

bool TOperatorMessageBoxes::IsBoxOpen() const {
    // FOpenBoxes is read and changed only under this lock.
    QMutexLocker locker(&FLock);
    return FOpenBoxes > 0;
}

void TOperatorMessageBoxes::BoxOpened() {
    QMutexLocker locker(&FLock);
    ++FOpenBoxes;
}

void TOperatorMessageBoxes::BoxClosed() {
    QMutexLocker locker(&FLock);
    // The count never drops below zero, even if a close comes without its open.
    if (FOpenBoxes > 0)
        --FOpenBoxes;
}

// The wait window around a connect.
void TOperatorMessageBoxes::ShowConnectWait() {
    // At most one wait window exists, and calls are not counted: a single HideConnectWait ends any
    // number of shows. Without a QApplication no widget can be created, so nothing is shown.
    if (FWait || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    FWait = new TWaitFrm;
    FWait->show();
    // Lets the window paint now, before the caller goes on to a connect that may block this
    // thread.
    QCoreApplication::processEvents();
}

void TOperatorMessageBoxes::HideConnectWait() {
    if (!FWait)
        return;
    delete FWait;
    // Cleared so that the next ShowConnectWait creates a new window and a repeated hide does
    // nothing.
    FWait = nullptr;
}
