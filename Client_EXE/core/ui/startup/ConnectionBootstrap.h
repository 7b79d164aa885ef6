#pragma once

#include "ConnectionInfo.h"

#include <QObject>

class IStartupUi;
class QWidget;
class TConnectionsModule;
class TServerListFrm;

// The start-up's connection phase: complete records, the database, its version, the server
// link with its time client. Discovery and then the manual dialogs fill the records whenever a
// step fails; records are stored only once they have been proven. Either both links end up
// working or the program is told to end. The operator's answers are the start-up's (ui).
class TConnectionBootstrap : public QObject {
    Q_OBJECT
public:
    static constexpr int ListenMs = 300;
    static constexpr int MaxAttempts = 3;

    // The records are the program's: the phase fills, proves and stores them.
    TConnectionBootstrap(TConnectionsModule* module, TConnectionRecords& records, IStartupUi& ui,
                         QWidget* owner, QObject* parent = nullptr);

    // True when both connections work; false when the program is being ended.
    bool Run();
    // Fills the records from a server the operator picked or from the manual dialogs;
    // false when the program is being ended.
    bool DiscoverServers();

    // How many discovery rounds ran (for the log and the tests).
    int DiscoveryRounds() const { return FRounds; }

private:
    bool ManualDialogs(bool endWhenDatabaseRefused, bool& ended);
    bool VersionAccepted();
    void OnConnectionInfo(TServerListFrm* list, const QByteArray& answer);

    int ShowServerList(TServerListFrm& list);

    TConnectionsModule* FModule;
    TConnectionRecords& FRecords;
    IStartupUi& FUi;
    QWidget* FOwner;
    int FRounds = 0;
};
