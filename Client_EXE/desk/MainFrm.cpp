#include "MainFrm.h"

#include "ui_MainFrm.h"

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent), ui(new Ui::TMainFrm) {
    ui->setupUi(this);
}

TMainFrm::~TMainFrm() { delete ui; }
