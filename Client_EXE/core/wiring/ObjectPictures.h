#pragma once
// The object's pictures as the event desk shows them: stored as JPEG streams, read and shown
// large by the objects' part of the program.

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

class IObjectPictures {
public:
    virtual ~IObjectPictures() = default;
    // The stored picture; a null image when it cannot be read.
    virtual QImage Picture(const QByteArray& stored) const = 0;
    // Shows the picture large, maximised, until the operator closes it.
    virtual void Preview(const QString& name, const QByteArray& stored, QWidget* owner) = 0;
};
