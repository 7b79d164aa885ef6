// OrvexMSclient: the operator's desktop client of the alarm-monitoring central station.
#include "MainFrm.h"

#include <QApplication>

int ProgramMain(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexMSClient"));
    TMainFrm mainFrm;
    mainFrm.show();
    return QApplication::exec();
}

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
