/*
 * Runs one dialog in two modes: an editor that collects a picture's name and JPEG bytes, and a
 * viewer that only displays them. StartEdit or StartView must set the mode before the dialog runs,
 * since showing it chooses the focus from that mode. A chosen file is decoded, re-encoded as JPEG
 * and kept as the working copy; SaveImage picks that copy or the stored one as the result, and
 * EditObjectImage hands it to the caller only after acceptance. Buttons, keypad and wheel share
 * the same zoom steps, while showing or resizing the window fits the picture again.
 */
#include "ObjectImageFrm.h"
#include "ui_ObjectImageFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "PictureJpeg.h"
#include "PictureZoom.h"
#include "WindowHandler.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QPixmap>
#include <QWheelEvent>

QString TPictureFileDialog::AskPictureFile(QWidget* owner) {
    return QFileDialog::getOpenFileName(
        owner, Tr(QStringLiteral("Atidaryti paveiksliuka")), QString(),
        QStringLiteral("Bitmaps, JPEG (*.bmp *.jpg *.jpeg);;Bitmaps (*.bmp);;JPEG (*.jpg *.jpeg)"));
}

IPictureFiles& PictureFileDialog() {
    // One instance is built at the first call and lives until the program ends, so callers may
    // hold the reference for as long as they need it.
    static TPictureFileDialog dialog;
    return dialog;
}

TObjectImageFrm::TObjectImageFrm(IOperatorMessages* boxes, IPictureFiles& files, QWidget* parent)
    : QDialog(parent), ui(new Ui::TObjectImageFrm), FBoxes(boxes), FFiles(files) {
    ui->setupUi(this);
    ui->OpenPictureBtn->setText(Tr(QStringLiteral("Atidaryti paveiksliuka")));
    ui->ImageScrollBox->setBackgroundRole(QPalette::Dark);
    // The wheel over the picture zooms; it does not scroll the box or the card behind.
    ui->ImageScrollBox->installEventFilter(this);
    // The viewport is a widget of its own inside the scroll area and receives the wheel events
    // over the picture, so filtering the scroll area alone would not catch them.
    ui->ImageScrollBox->viewport()->installEventFilter(this);
    connect(ui->OpenPictureBtn, &QPushButton::clicked, this, &TObjectImageFrm::OpenPictureBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TObjectImageFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TObjectImageFrm::reject);
    connect(ui->FinishBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->ZoomInBtn, &QPushButton::clicked, this, &TObjectImageFrm::ZoomInBtnClick);
    connect(ui->ZoomOutBtn, &QPushButton::clicked, this, &TObjectImageFrm::ZoomOutBtnClick);
    // textEdited reports typing only, so the setText calls in StartEdit and StartView do not count
    // as a change.
    connect(ui->ImageNameEdt, &QLineEdit::textEdited, this, [this] { FChanged = true; });
}

TObjectImageFrm::~TObjectImageFrm() {
    delete ui;
}

void TObjectImageFrm::StartEdit(const QString& name, const QByteArray& jpeg) {
    FEditMode = true;
    FChanged = false;
    FSaved = false;
    FStoredJpeg = jpeg;
    // An empty working copy means that no file was chosen, which makes SaveImage fall back on
    // FStoredJpeg.
    FWorkingJpeg.clear();
    FResultJpeg.clear();
    ui->FinishBtn->hide();
    ui->OkBtn->show();
    ui->CancelBtn->show();
    ui->InputPanel->show();
    ui->ImageNameEdt->setText(name);
    ui->FileNameDirLab->clear();
    ShowPicture(StoredPicture(jpeg));
}

void TObjectImageFrm::StartView(const QString& name, const QByteArray& jpeg) {
    FEditMode = false;
    FChanged = false;
    FSaved = false;
    FStoredJpeg = jpeg;
    ui->FinishBtn->show();
    ui->OkBtn->hide();
    ui->CancelBtn->hide();
    ui->InputPanel->hide();
    ui->ImageNameEdt->setText(name);
    if (!name.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + name);
    ShowPicture(StoredPicture(jpeg));
}

QString TObjectImageFrm::PictureName() const {
    return ui->ImageNameEdt->text().trimmed();
}

QSize TObjectImageFrm::ShownSize() const {
    return ui->BMPImage1->pixmap().isNull() ? QSize() : ui->BMPImage1->size();
}

// Starts from a fixed size so that an earlier zoom has no effect, then takes the picture's own
// size as the basis for fitting. A null picture empties the control, which makes ShownSize invalid
// and disables both zoom buttons.
void TObjectImageFrm::ShowPicture(const QImage& picture) {
    // The control's size before fitting, as on a fresh window.
    ui->BMPImage1->resize(560, 344);
    if (picture.isNull()) {
        ui->BMPImage1->clear();
    } else {
        ui->BMPImage1->setPixmap(QPixmap::fromImage(picture));
        ui->BMPImage1->resize(picture.size());
    }
    FitPicture();
}

void TObjectImageFrm::FitPicture() {
    if (!ui->BMPImage1->pixmap().isNull()) {
        // This is the room available when no scroll bars are shown, so bars left by an earlier
        // zoom do not make the fitted picture smaller.
        const QSize box = ui->ImageScrollBox->maximumViewportSize();
        FitPictureToBox(ui->BMPImage1, box.width(), box.height());
    }
    ZoomButtonsRefresh();
}

void TObjectImageFrm::ZoomButtonsRefresh() {
    const QSize shown = ShownSize();
    ui->ZoomInBtn->setEnabled(shown.isValid() && CanZoomIn(shown));
    ui->ZoomOutBtn->setEnabled(shown.isValid() && CanZoomOut(shown));
}

void TObjectImageFrm::Zoomed(const QSize& size) {
    ui->BMPImage1->resize(size);
    ZoomButtonsRefresh();
}

void TObjectImageFrm::ZoomInBtnClick() {
    const QSize shown = ShownSize();
    // The limit is tested here as well as in ZoomButtonsRefresh, because the keypad and the wheel
    // call this directly and are not stopped by a disabled button.
    if (shown.isValid() && CanZoomIn(shown))
        Zoomed(ZoomedIn(shown));
}

void TObjectImageFrm::ZoomOutBtnClick() {
    const QSize shown = ShownSize();
    if (shown.isValid() && CanZoomOut(shown))
        Zoomed(ZoomedOut(shown));
}

void TObjectImageFrm::OpenPictureBtnClick() {
    const QString path = FFiles.AskPictureFile(this);
    if (path.isEmpty())
        return;
    const QImage picture = ReadPictureFile(path);
    // An unreadable file and a failed encoding both end as an empty array, so the one test below
    // covers them.
    const QByteArray jpeg = picture.isNull() ? QByteArray() : EncodeJpeg(picture);
    if (jpeg.isEmpty()) {
        // What was chosen or stored before stays as it was.
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Neteisingas paveiksliuko formatas")));
        return;
    }
    FWorkingJpeg = jpeg;
    // A new file is a change the operator is asked about before it is dropped.
    FChanged = true;
    // Shown as it will be stored.
    ShowPicture(DecodeJpeg(jpeg));
    ui->FileNameDirLab->setText(path);
    ui->FileNameDirLab->setToolTip(path);
}

// Checks the name first and the picture second; a failed check moves the focus to what is needed
// and leaves the result and the change mark untouched. A name of spaces only counts as empty,
// since PictureName trims it.
bool TObjectImageFrm::SaveImage() {
    if (PictureName().isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Iveskite paveiksliuko pavadinima")));
        ui->ImageNameEdt->setFocus();
        return false;
    }
    // A renamed picture keeps its stored picture when no other file was chosen.
    const QByteArray jpeg = FWorkingJpeg.isEmpty() ? FStoredJpeg : FWorkingJpeg;
    if (jpeg.isEmpty()) {
        ShowPlainMessage(FBoxes, Tr(QStringLiteral("Nurodykite paveiksleli")));
        ui->OpenPictureBtn->setFocus();
        return false;
    }
    FResultJpeg = jpeg;
    // With the mark cleared, a later reject would not ask again about changes that are already
    // saved.
    FChanged = false;
    FEditMode = false;
    FSaved = true;
    return true;
}

void TObjectImageFrm::OkBtnClick() {
    if (SaveImage())
        accept();
}

void TObjectImageFrm::Reset() {
    FChanged = false;
    FEditMode = false;
    FSaved = false;
    FResultJpeg.clear();
}

// Without changes the dialog closes at once. With changes, Yes goes through the same checks as OK,
// and a failed check keeps the dialog open so that the input can be completed. Another answer
// drops the changes.
void TObjectImageFrm::reject() {
    if (FChanged) {
        const int answer =
            ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
        if (answer == mrYes) {
            if (SaveImage())
                accept();
            return;
        }
    }
    Reset();
    QDialog::reject();
}

void TObjectImageFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The picture was first fitted before the window was shown, when the box may not have had its
    // final size, so it is fitted again here.
    FitPicture();
    if (FEditMode)
        ui->ImageNameEdt->setFocus();
    else
        ui->ImageScrollBox->setFocus();
}

void TObjectImageFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Fitting replaces the zoom the operator had chosen, so a resized window starts again from the
    // fitted size.
    FitPicture();
}

void TObjectImageFrm::keyPressEvent(QKeyEvent* event) {
    // The numeric pad's plus and minus zoom.
    if (event->modifiers() & Qt::KeypadModifier) {
        // Plus and minus on the main keyboard lack the keypad modifier and go on to the base
        // class.
        if (event->key() == Qt::Key_Plus) {
            ZoomInBtnClick();
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            ZoomOutBtnClick();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool TObjectImageFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == ui->ImageScrollBox || watched == ui->ImageScrollBox->viewport())) {
        // Turned towards the operator: in; away from him: out.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta < 0)
            ZoomInBtnClick();
        else if (delta > 0)
            ZoomOutBtnClick();
        // The event ends here even when the vertical delta is 0, so a sideways wheel movement does
        // not scroll the box either.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditObjectImage(IDialogRunner<TObjectImageFrm>& dialogs, IPictureFiles& files,
                     IOperatorMessages* boxes, QString& name, QByteArray& jpeg, QWidget* owner) {
    TObjectImageFrm dialog(boxes, files, owner);
    TranslateForm(&dialog);
    dialog.StartEdit(name, jpeg);
    dialogs.Run(dialog);
    // The caller's name and picture are overwritten only past this point, so after a cancel they
    // still hold what was passed in.
    if (dialog.result() != QDialog::Accepted || dialog.Jpeg().isEmpty())
        return false;
    name = dialog.PictureName();
    jpeg = dialog.Jpeg();
    return true;
}

void ShowObjectImage(IDialogRunner<TObjectImageFrm>& dialogs, IOperatorMessages* boxes,
                     const QString& name, const QByteArray& jpeg, bool maximised,
                     QWidget* owner) {
    TObjectImageFrm dialog(boxes, PictureFileDialog(), owner);
    TranslateForm(&dialog);
    // Comes after TranslateForm because StartView appends the name to the title that the window
    // has by then.
    dialog.StartView(name, jpeg);
    if (maximised)
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialogs.Run(dialog);
}
