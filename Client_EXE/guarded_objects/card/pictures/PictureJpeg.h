#pragma once
// The object's pictures as the station stores them: JPEG streams, written and read with libjpeg.
// Whatever file the operator chose (a bitmap or a JPEG), what is stored is JPEG.

#include <QByteArray>
#include <QImage>
#include <QString>

// The picture as a JPEG stream, with the encoder's default settings; empty for a null picture.
QByteArray EncodeJpeg(const QImage& picture);
// The picture of a JPEG stream; a null image when the stream is no JPEG, is damaged (libjpeg
// reports corrupt or missing data) or uses a colour space that has no RGB form.
QImage DecodeJpeg(const QByteArray& jpeg);

// A stored picture for showing: a JPEG stream through libjpeg; a stream of another kind that
// an older program stored (a bitmap) through Qt's readers. Null when unreadable.
QImage StoredPicture(const QByteArray& stored);

enum class TPictureFormat { Unknown, Jpeg, Bitmap };
// What the data is, by its first bytes (the file's name does not decide it).
TPictureFormat PictureFormat(const QByteArray& data);
// A picture file as the operator chose it: a bitmap or a JPEG by its content. A null image when
// the file cannot be read, is of another kind, or is damaged.
QImage ReadPictureFile(const QString& path);
