#pragma once
// Pictures for the pictures tests: a gradient with text (as a site plan might look), files of
// each kind the operator might choose, and how far two pictures lie apart.
#include "PictureJpeg.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

// A gradient from `from` to `to` with a framed caption.
inline QImage TestPicture(int width, int height, const QColor& from = QColor(30, 90, 200),
                          const QColor& to = QColor(250, 230, 120),
                          const QString& caption = QStringLiteral("Planas")) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    if (width >= 40 && height >= 20) {
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(picture.rect().adjusted(width / 8, height / 8, -width / 8, -height / 8));
        QFont font;
        font.setPixelSize(qMax(8, height / 8));
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter, caption);
    }
    return picture;
}

// The mean difference of the two pictures' channels (0..255); 255 when their sizes differ.
inline double MeanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 255;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// The kinds of file the tests hand the operator's file dialog.
enum class TTestFile { Bitmap, Jpeg, Png, TruncatedJpeg, GarbledJpeg, Text, Empty, Missing };

// Writes the picture as a file of the kind into `dir`, named `name`; returns its path.
inline QString WritePictureFile(const QDir& dir, const QString& name, TTestFile kind,
                                const QImage& picture) {
    const QString path = dir.filePath(name);
    QByteArray data;
    switch (kind) {
    case TTestFile::Bitmap:
        picture.save(path, "BMP");
        return path;
    case TTestFile::Png:
        picture.save(path, "PNG");
        return path;
    case TTestFile::Jpeg:
        data = EncodeJpeg(picture);
        break;
    case TTestFile::TruncatedJpeg:
        data = EncodeJpeg(picture);
        data.truncate(data.size() / 2);
        break;
    case TTestFile::GarbledJpeg:
        // A JPEG's start and then noise.
        data = EncodeJpeg(picture).left(4);
        for (int i = 0; i < 2000; ++i)
            data.append(char((i * 7919) % 251));
        break;
    case TTestFile::Text:
        data = "Ne paveikslas\n";
        break;
    case TTestFile::Empty:
        break;
    case TTestFile::Missing:
        return path;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}
