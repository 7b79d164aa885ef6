// OrvexMSclient: the operator's desktop client of the alarm-monitoring central station.
#include "ConnectionInfo.h"
#include "Language.h"
#include "MainFrm.h"
#include "Program.h"
#include "ProgramStart.h"
#include "WebMapControl.h"

#include <QApplication>

int ProgramMain(int argc, char** argv) {
    // The operator's choice of language; it outlives the windows that are translated.
    TRegistryLanguageSetting languageSetting;
    // The map page's browser: its web processes, and the contexts it shares with the window.
    PrepareWebEngineProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvexMSClient"));
    // The translation table, the application's translator while the program runs.
    TLanguage language;
    const TInstalledLanguage installed(language);
    InitLanguage(language, languageSetting);
    ApplyCommandLine(language, QCoreApplication::arguments());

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
