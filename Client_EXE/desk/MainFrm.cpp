#include "MainFrm.h"

#include "ConnectionBootstrap.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "ServerClock.h"
#include "StartupUi.h"
#include "WindowTitleHandler.h"

#include "ui_MainFrm.h"

#include <QCloseEvent>

TMainFrm* MainFrm = nullptr;

TMainFrm::TMainFrm(QWidget* parent) : QMainWindow(parent), ui(new Ui::TMainFrm) {
    ui->setupUi(this);
}

TMainFrm::~TMainFrm() {
    if (MainFrm == this)
        MainFrm = nullptr;
    delete ui;
}

bool TMainFrm::DiscoverServers() {
    TConnectionBootstrap bootstrap(ConnectionsModule, this);
    return bootstrap.DiscoverServers();
}

bool TMainFrm::FormCreate() {
    if (!ConnectionsModule || !DatabaseConnection || !TCPConnection)
        return false;
    // A connection dialog that ends the program closes this window without a question.
    if (!StartupUi().EndProgram)
        StartupUi().EndProgram = [this] {
            ForceClose = true;
            close();
            QCoreApplication::exit(0);
        };
    ConnectionsModule->DatabasePingTimer->stop();
    if (ServerClock)
        ServerClock->Reset();
    TConnectionBootstrap bootstrap(ConnectionsModule, this);
    if (!bootstrap.Run())
        return false;
    if (AppLanguage)
        AppLanguage->RegisterForm(this);
    RegisterTitle(this);
    ConnectionsModule->DatabasePingTimer->start();
    ConnectionReady = true;
    return true;
}

void TMainFrm::closeEvent(QCloseEvent* event) {
    if (ConnectionsModule && ConnectionReady) {
        ConnectionsModule->DatabasePingTimer->stop();
        ConnectionsModule->DisconnectServer();
        ConnectionsModule->DisconnectDatabase();
    }
    if (AppLanguage)
        AppLanguage->UnregisterForm(this);
    UnregisterTitle(this);
    event->accept();
}
