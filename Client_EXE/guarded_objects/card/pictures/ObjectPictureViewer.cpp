/*
 * Passes stored pictures to the shared decoder and to the viewing window, which it opens
 * maximised.
 */
#include "ObjectPictureViewer.h"

#include "PictureJpeg.h"

QImage TObjectPictureViewer::Picture(const QByteArray& stored) const {
    return StoredPicture(stored);
}

void TObjectPictureViewer::Preview(const QString& name, const QByteArray& stored, QWidget* owner) {
    ShowObjectImage(*FDialogs, FBoxes, name, stored, true, owner);
}
