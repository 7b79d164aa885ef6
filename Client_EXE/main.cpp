// OrvexMSclient: the operator's desktop client of the alarm-monitoring central station.
#include "ConnectionInfo.h"
#include "Language.h"
#include "MainFrm.h"
#include "Program.h"
#include "ProgramStart.h"

#include <QApplication>

int ProgramMain(int argc, char** argv) {
    // The operator's choice of language; it outlives the windows that are translated.
    TRegistryLanguageSetting languageSetting;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexMSClient"));
    InitLanguage(languageSetting);
    ApplyCommandLine(*AppLanguage, QCoreApplication::arguments());

    int exitCode = 0;
    {
        TProgram program(ProgramFolder());
        if (program.Start()) {
            program.MainWindow()->showMaximized();
            exitCode = QApplication::exec();
        }
    }
    return exitCode;
}

int main(int argc, char** argv) {
    return ProgramMain(argc, argv);
}
