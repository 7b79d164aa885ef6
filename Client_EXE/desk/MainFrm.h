#pragma once

#include <QMainWindow>

namespace Ui {
class TMainFrm;
}

// The operator's working desk: event lists, the event card and the main menu.
class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainFrm(QWidget* parent = nullptr);
    ~TMainFrm() override;

private:
    Ui::TMainFrm* ui;
};
