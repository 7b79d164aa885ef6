/*
 * Maps the class name sent on the wire to a function that builds an empty message of that class,
 * so that a received name can become an object whose fields are then filled through VisitFields.
 */
#include "ManagerMessages.h"

const MessageRegistry& MessageRegistry::All() {
    using namespace ManagerMessages;
    // The lambda runs on the first call only, and C++ guards that initialisation across threads;
    // later calls share the same const registry.
    static const MessageRegistry registry = [] {
        MessageRegistry r;
        r.Register<ManagerPing>();
        r.Register<RPCUserID>();
        r.Register<RPCDriverStateChanged>();
        r.Register<StateTimeout>();
        r.Register<StateRequest>();
        r.Register<RPCConfirmFinish>();
        r.Register<DriverGPSChanged>();
        r.Register<OwnershipRequest>();
        r.Register<DriverListChanged>();
        r.Register<StateListChanged>();
        r.Register<CancelStateRequest>();
        r.Register<AssignEvent>();
        r.Register<SetObjectCoordinatesResponse>();
        r.Register<CheckHealth>();
        r.Register<UnassignEvent>();
        r.Register<GenerateEventNote>();
        r.Register<SetObjectCoordinates>();
        r.Register<ZoneListChanged>();
        r.Register<NoteListChanged>();
        return r;
    }();
    return registry;
}

void MessageRegistry::Register(const char* className, Factory factory) {
    // A name registered twice keeps the later factory, because QHash::insert replaces the value.
    m_factories.insert(QString::fromLatin1(className), std::move(factory));
}

std::unique_ptr<ManagerMessage> MessageRegistry::Create(const QString& className) const {
    const auto it = m_factories.constFind(className);
    return it == m_factories.cend() ? nullptr : (*it)();
}

QStringList MessageRegistry::ClassNames() const {
    QStringList names = m_factories.keys();
    names.sort();
    return names;
}
