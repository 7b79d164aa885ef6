/*
 * Lays buttons out left to right in the order of the Add calls, so Finish belongs after the last
 * Add.
 */
#include "PageButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

TPageButtonRow::TPageButtonRow(const QString& name, QWidget* parent, const QMargins& margins)
    : QFrame(parent), FRow(new QHBoxLayout(this)) {
    setObjectName(name);
    FRow->setContentsMargins(margins);
}

QPushButton* TPageButtonRow::Add(const char* name, const QString& caption, int tag) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    // Without a tag the property stays unset, so reading it gives an invalid QVariant, not 0.
    if (tag != 0)
        button->setProperty("tag", tag);
    FRow->addWidget(button);
    return button;
}

void TPageButtonRow::Finish() {
    FRow->addStretch(1);
}
