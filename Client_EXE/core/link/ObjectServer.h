#pragma once

#include <QString>

class TConnectionsModule;

// What the object windows tell the server and ask of it: the notices that make the other desks
// read an object anew, and who is connected now. The program's is the connection module's.
class IObjectServer {
public:
    virtual ~IObjectServer() = default;
    virtual bool ServerLinkConnected() const = 0;
    // Whether the operator of that name is connected now, as the server says.
    virtual bool IsUserConnected(const QString& userName) = 0;
    // A confirmed notice about one object by its command's key ("ReloadObject_",
    // "RemoveObjectAndSubgroups_" …); a key the server does not know is not sent.
    virtual void SendObjectNotice(const QString& key, qint64 objectId) = 0;
    // "ObjectEdited_" with kind "DeletedNo", "DeletedYes" or "FullRefresh".
    virtual void SendObjectEdited(qint64 objectId, qint64 groupId, const QString& kind) = 0;
    // "AddObjectNote_": the server writes the note as an event of the object; no answer comes.
    virtual void SendAddObjectNote(qint64 objectId, const QString& note) = 0;
    // "GenerateEvent_": the server makes the event of the object's template (the generated
    // event's id) for the object, as if it had come in; no answer is awaited.
    virtual void SendGenerateEvent(qint64 objectId, qint64 generatedEventId) = 0;
};

// The connection module as the object windows see it.
class TModuleObjectServer : public IObjectServer {
public:
    explicit TModuleObjectServer(TConnectionsModule& module) : FModule(module) {}

    bool ServerLinkConnected() const override;
    bool IsUserConnected(const QString& userName) override;
    void SendObjectNotice(const QString& key, qint64 objectId) override;
    void SendObjectEdited(qint64 objectId, qint64 groupId, const QString& kind) override;
    void SendAddObjectNote(qint64 objectId, const QString& note) override;
    void SendGenerateEvent(qint64 objectId, qint64 generatedEventId) override;

private:
    TConnectionsModule& FModule;
};
