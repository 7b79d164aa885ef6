#pragma once
// The detached map window: one map frame. The operator cannot close it, only minimise it; the
// program hides it when the map goes to the main window's tab or is hidden.

#include <QWidget>

class TMapFra;
class TMapControlSlot;

class TMapFrm : public QWidget {
    Q_OBJECT
public:
    explicit TMapFrm(TMapControlSlot& controls, QWidget* parent = nullptr);
    TMapFra* MapFra1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};
