#pragma once
// A map browser that records the pages it is asked to load and shows a plain coloured picture.

#include "MapControl.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

struct RecordingMapControl : IMapControl {
    QStringList* Loads;
    QPointer<QWidget> Widget = new QWidget;
    QString Last;
    explicit RecordingMapControl(QStringList* loads) : Loads(loads) {
        Widget->setObjectName(QStringLiteral("MapView"));
    }
    ~RecordingMapControl() override { delete Widget.data(); }
    QWidget* View() override { return Widget; }
    void LoadPage(const QString& address) override {
        Last = address;
        *Loads << address;
    }
    QString Address() const override { return Last; }
    QImage Snapshot() override {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 10, 20));
        return image;
    }
};

struct RecordingMapFactory : IMapControlFactory {
    QStringList Loads;
    int Made = 0;
    std::unique_ptr<IMapControl> CreateMapControl() override {
        ++Made;
        return std::make_unique<RecordingMapControl>(&Loads);
    }
};

// The save dialog: answers the paths it was given, in turn (empty, or none left: cancelled).
struct AnsweredMapImageFile : IMapImageFile {
    QStringList Paths;
    int Asked = 0;
    QString AskMapImageFile(QWidget*) override {
        ++Asked;
        return Paths.isEmpty() ? QString() : Paths.takeFirst();
    }
};
