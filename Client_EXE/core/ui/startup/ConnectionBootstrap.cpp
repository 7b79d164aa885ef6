/*
 * Brings up the database connection and then the server connection at start, asking the operator
 * when the stored settings do not work. Run tries complete stored records first; after any failure
 * it goes through discovery, which broadcasts, gathers answers in a list and falls back to manual
 * dialogs. All steps share the same two connection records, so discovery hands over its choice by
 * filling them. Records are saved only after a connection has succeeded with them.
 */
#include "ConnectionBootstrap.h"

#include "ConnectionFrms.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "ServerDiscovery.h"
#include "ServerListFrm.h"
#include "StartupUi.h"

TConnectionBootstrap::TConnectionBootstrap(TConnectionsModule* module,
                                           TConnectionRecords& records, IStartupUi& ui,
                                           QWidget* owner, QObject* parent)
    : QObject(parent), FModule(module), FRecords(records), FUi(ui), FOwner(owner) {}

int TConnectionBootstrap::ShowServerList(TServerListFrm& list) {
    if (FUi.ProgramEnding())
        return QDialog::Rejected;
    return FUi.ServerList(list);
}

// A version that does not match and a check that throws both give false, so the caller handles
// them alike.
bool TConnectionBootstrap::VersionAccepted() {
    try {
        if (CheckDatabaseVersion(FModule->MSConnection))
            return true;
    } catch (const std::exception& e) {
        // A database without the version rows (or the table) is not one this client knows.
        ProgramLog(QStringLiteral("[DB] Version check failed: %1").arg(QString::fromUtf8(e.what())));
    }
    return false;
}

bool TConnectionBootstrap::Run() {
    bool needDiscovery = !(FRecords.Database.Complete && FRecords.Server.Complete);
    for (;;) {
        if (needDiscovery && !DiscoverServers())
            return false;
        // Set after the first pass: once the stored settings have failed, every further round
        // needs a new choice.
        needDiscovery = true;
        if (!FModule->ConnectDatabase(FRecords.Database, true))
            continue;
        if (!VersionAccepted()) {
            FUi.MessageBox(Tr(QStringLiteral("WrongDBVersionContactVendor")), QString(), miError,
                           mbOk);
            // The connection to the wrong database is closed before the next round tries another
            // one.
            FModule->DisconnectDatabase();
            continue;
        }
        // Stored only now: the account connects to a database of the right version.
        FRecords.Database.Save();
        // Needs the database connection made above. On failure the loop returns to discovery, with
        // the database record already saved.
        if (FModule->ConnectServer(FRecords.Server, &FRecords.Database))
            break;
    }
    FRecords.Server.Save();
    return true;
}

void TConnectionBootstrap::OnConnectionInfo(TServerListFrm* list, const QByteArray& answer) {
    // Each answer passes through the global records, as the list keeps a copy at once.
    if (ParseDiscoveryAnswer(answer, FRecords.Database, FRecords.Server))
        list->AddServer(FRecords.Database, FRecords.Server);
}

// Returns true when both dialogs were confirmed. On false, "ended" tells whether the program is
// closing or another round may follow. Refusing the server dialog ends the program in either case;
// refusing the database dialog does so only if the caller asks for it.
bool TConnectionBootstrap::ManualDialogs(bool endWhenDatabaseRefused, bool& ended) {
    ended = false;
    if (!RunDatabaseDialog(FUi, FRecords.Database)) {
        if (endWhenDatabaseRefused) {
            FUi.EndProgram();
            ended = true;
        }
        return false;
    }
    if (!RunServerDialog(FUi, FRecords.Server)) {
        FUi.EndProgram();
        ended = true;
        return false;
    }
    return true;
}

bool TConnectionBootstrap::DiscoverServers() {
    TServerListFrm list(FUi, FOwner);
    TranslateForm(&list);
    TServerDiscovery discovery;
    // The list is declared before the discovery object and so outlives it, which the captured
    // reference relies on.
    connect(&discovery, &TServerDiscovery::ConnectionInfo, &list,
            [this, &list](const QByteArray& answer) { OnConnectionInfo(&list, answer); });

    bool success = false;
    // When the program is already ending, the loop is skipped and no broadcast is sent.
    bool ended = FUi.ProgramEnding();
    for (int attempt = 1; !success && !ended && attempt <= MaxAttempts; ++attempt) {
        list.ClearServers();
        ++FRounds;
        discovery.Broadcast();
        discovery.Listen(ListenMs);
        const bool found = !list.IsEmpty();
        // Only a server the operator picks (or types) may be used afterwards.
        FRecords.Database.Clear();
        FRecords.Server.Clear();
        if (found) {
            const int result = ShowServerList(list);
            if (result == QDialog::Accepted) {
                list.GetSelectedServer(FRecords.Database, FRecords.Server);
                // The database name is fixed here, whatever name the chosen answer carried.
                FRecords.Database.Database = QStringLiteral("nedu");
                success = true;
            } else if (result == TServerListFrm::Retry) {
                attempt = 0; // three fresh attempts
            } else {
                success = ManualDialogs(true, ended);
            }
        } else {
            // With no server found, refusing the database dialog leads to another broadcast rather
            // than the end.
            success = ManualDialogs(false, ended);
        }
        // Reached when the last round brought no choice, for example when no server answered and
        // the database dialog was refused each time.
        if (!success && !ended && attempt == MaxAttempts) {
            FUi.EndProgram();
            ended = true;
        }
    }
    ProgramLog(QStringLiteral("[Discovery] %1 after %2 round(s).")
            .arg(success ? QStringLiteral("Settings chosen") : QStringLiteral("Nothing usable"))
            .arg(FRounds));
    return success;
}
