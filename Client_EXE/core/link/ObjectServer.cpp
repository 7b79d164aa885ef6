/*
 * Forwards calls from the object windows to the connection module. Apart from the notices, each
 * method here passes its arguments straight on. A notice arrives as a text key and is mapped to
 * the module method that sends that command, so only keys listed in the table go any further.
 */
#include "ObjectServer.h"

#include "ConnectionsModule.h"
#include "ProgramLog.h"

bool TModuleObjectServer::ServerLinkConnected() const {
    return FModule.ServerLinkConnected();
}

bool TModuleObjectServer::IsUserConnected(const QString& userName) {
    return FModule.IsUserConnected(userName);
}

void TModuleObjectServer::SendObjectNotice(const QString& key, qint64 objectId) {
    // Each key includes its trailing underscore. A new notice needs a row here as well as its
    // method in the module.
    static const struct {
        const char* Key;
        void (TConnectionsModule::*Send)(qint64);
    } notices[] = {
        {"ReloadObjectInformation_", &TConnectionsModule::SendReloadObjectInformation},
        {"RemoveObjectFromTestControl_", &TConnectionsModule::SendRemoveObjectFromTestControl},
        {"RemoveObject_", &TConnectionsModule::SendRemoveObject},
        {"ReloadObjectData_", &TConnectionsModule::SendReloadObjectData},
        {"ReloadObject_", &TConnectionsModule::SendReloadObject},
        {"ReloadObjectDesc_", &TConnectionsModule::SendReloadObjectDesc},
        {"RemoveObjectAndSubgroups_", &TConnectionsModule::SendRemoveObjectAndSubgroups},
        {"ReloadObjectAndSubgroups_", &TConnectionsModule::SendReloadObjectAndSubgroups},
        {"ReloadObjectDisabledEvents_", &TConnectionsModule::SendReloadObjectDisabledEvents},
        {"ReloadObjectStatusSchedule_", &TConnectionsModule::SendReloadObjectStatusSchedule},
    };
    // The whole key is compared, case included, so "RemoveObject_" does not catch
    // "RemoveObjectAndSubgroups_" and the order of the rows does not matter.
    for (const auto& notice : notices)
        if (key == QLatin1String(notice.Key)) {
            (FModule.*notice.Send)(objectId);
            return;
        }
    ProgramLog(QStringLiteral("[SConnection] Unknown object notice %1 not sent.").arg(key));
}

void TModuleObjectServer::SendObjectEdited(qint64 objectId, qint64 groupId, const QString& kind) {
    FModule.SendObjectEdited(objectId, groupId, kind);
}

void TModuleObjectServer::SendAddObjectNote(qint64 objectId, const QString& note) {
    FModule.SendAddObjectNote(objectId, note);
}
