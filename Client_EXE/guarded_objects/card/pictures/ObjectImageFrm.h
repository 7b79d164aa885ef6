#pragma once
// One picture of the object card's row: the editor of its name and picture, and the viewer that
// shows it large, with zoom. The editor only collects what the operator chose; the card's pictures
// page keeps it until Apply.

#include "DialogRunner.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>

namespace Ui {
class TObjectImageFrm;
}

class IOperatorMessages;

// Where the operator picks a picture file.
class IPictureFiles {
public:
    virtual ~IPictureFiles() = default;
    // The file's path; empty when he cancelled.
    virtual QString AskPictureFile(QWidget* owner) = 0;
};

// The program's: an open dialog for bitmaps and JPEG files.
class TPictureFileDialog final : public IPictureFiles {
public:
    QString AskPictureFile(QWidget* owner) override;
};
// The open dialog, for an owner that was handed nothing else (it keeps no state).
IPictureFiles& PictureFileDialog();

class TObjectImageFrm : public QDialog {
    Q_OBJECT
public:
    TObjectImageFrm(IOperatorMessages* boxes, IPictureFiles& files, QWidget* parent = nullptr);
    ~TObjectImageFrm() override;

    // The editor, with the picture's name and stored picture (both empty for a new one).
    void StartEdit(const QString& name, const QByteArray& jpeg);
    // The viewer of a stored picture.
    void StartView(const QString& name, const QByteArray& jpeg);

    bool EditMode() const { return FEditMode; }
    // The name was edited or a file chosen since the editor opened.
    bool Changed() const { return FChanged; }
    // After a save: the name and the picture to store (the stored one when no file was chosen).
    QString PictureName() const;
    QByteArray Jpeg() const { return FResultJpeg; }
    // The size the picture is shown at.
    QSize ShownSize() const;

    void OpenPictureBtnClick();
    void OkBtnClick();
    // Cancel, Esc and the window's close: a change is offered to be saved first.
    void reject() override;
    // The checks, then the picture as it will be stored; False leaves the editor open.
    bool SaveImage();
    // One step each way, when the limits allow it.
    void ZoomInBtnClick();
    void ZoomOutBtnClick();

    Ui::TObjectImageFrm* Form() const { return ui; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The picture into the control, fitted into the box.
    void ShowPicture(const QImage& picture);
    void FitPicture();
    void Zoomed(const QSize& size);
    void ZoomButtonsRefresh();
    void Reset();

    Ui::TObjectImageFrm* ui;
    IOperatorMessages* FBoxes;
    IPictureFiles& FFiles;
    QByteArray FStoredJpeg;  // the picture as stored (empty for a new one)
    QByteArray FWorkingJpeg; // the chosen file as it will be stored
    QByteArray FResultJpeg;
    bool FEditMode = false;
    bool FChanged = false;
    bool FSaved = false;
};

// Edits a picture; True when the operator saved it, with its name and picture.
bool EditObjectImage(IDialogRunner<TObjectImageFrm>& dialogs, IPictureFiles& files,
                     IOperatorMessages* boxes, QString& name, QByteArray& jpeg,
                     QWidget* owner = nullptr);
// Shows a picture large (maximised when asked) until the operator closes it.
void ShowObjectImage(IDialogRunner<TObjectImageFrm>& dialogs, IOperatorMessages* boxes,
                     const QString& name, const QByteArray& jpeg, bool maximised,
                     QWidget* owner = nullptr);
