#include "MapFrm.h"

#include "Language.h"
#include "MapFra.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TMapFrm::TMapFrm(TMapControlSlot& controls, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("MapFrm"));
    setWindowTitle(QStringLiteral("Map"));
    setMinimumSize(300, 400);
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MapFra1 = new TMapFra(controls, this);
    layout->addWidget(MapFra1);
    TranslateForm(this);
}

void TMapFrm::closeEvent(QCloseEvent* event) {
    // The window stays for the rest of the run; the operator only puts it aside.
    event->ignore();
    showMinimized();
}
