/*
 * Fills the shared session hooks with lambdas that pass questions and commands to one connection
 * module. They keep the bare pointer, so the module must outlive their use.
 */
#include "SessionWiring.h"

#include "ConnectionsModule.h"
#include "Session.h"
#include "WireText.h"

void InstallSessionServerHooks(TConnectionsModule* module) {
    TSessionHooks& s = SessionHooks();
    // The module's own waits, with the session's time-out.
    s.CheckIfReadyForWork = [module] {
        return module->ReadyForWorkWait.Wait(
            [module] { return module->SendCommand(QStringLiteral("CheckIfReadyForWork")); },
            ServerAnswerMs);
    };
    s.CheckIfConnected = [module](const QString& userName, int userType) {
        // Name and type are joined by an underscore: a cleaned name "ann" with type 2 gives
        // "CheckIfConnectedann_2".
        const QString line = QStringLiteral("CheckIfConnected") +
                             WireField::StripControls(userName) + u'_' +
                             QString::number(userType);
        return module->CanLoginWait.Wait([&] { return module->SendCommand(line); },
                                         ServerAnswerMs);
    };
    s.SendCommand = [module](const QString& line) { return module->SendCommand(line); };
}
