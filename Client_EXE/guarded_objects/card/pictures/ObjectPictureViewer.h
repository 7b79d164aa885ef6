#pragma once
// The pictures of objects for the rest of the program: read with libjpeg, shown large in the
// picture window.

#include "ObjectImageFrm.h"
#include "ObjectPictures.h"

class TObjectPictureViewer final : public IObjectPictures {
public:
    // The operator's message boxes; the window run by `dialogs` (the modal loop when none).
    explicit TObjectPictureViewer(IOperatorMessages* boxes,
                                  IDialogRunner<TObjectImageFrm>* dialogs = nullptr)
        : FBoxes(boxes), FDialogs(dialogs ? dialogs : &ModalDialogRunner<TObjectImageFrm>()) {}

    QImage Picture(const QByteArray& stored) const override;
    void Preview(const QString& name, const QByteArray& stored, QWidget* owner) override;

private:
    IOperatorMessages* FBoxes;
    IDialogRunner<TObjectImageFrm>* FDialogs;
};
