#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TConnectionsModule;

// One registered incoming command: the handler takes the text after the command's key.
struct TCommandData {
    std::function<void(const QString& argument)> Handler;
};

// A table of incoming command names (case-insensitive, sorted) and their handlers.
class TCommandHandler {
public:
    virtual ~TCommandHandler() = default;

    void RegisterCommand(const QString& name, std::function<void(const QString&)> handler);
    // Runs the handler of the line: the key up to and including the first "_" (the whole line
    // without one) looked up ignoring case; a line without "_" whose key is not registered goes
    // to the first name that is a case-sensitive prefix of it. True when a handler ran.
    // A handler that throws is logged with the line; the link goes on.
    bool ProcessCommand(const QString& line);
    bool IsRegistered(const QString& name) const { return FCommands.count(name) > 0; }
    QStringList Names() const;

    std::function<void(const QString& line)> OnUnknownCommand;
    const QString Separator = QStringLiteral("_");

private:
    struct CaseInsensitiveLess {
        bool operator()(const QString& a, const QString& b) const {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    bool Run(const TCommandData& data, const QString& name, const QString& argument,
             const QString& line);
    std::map<QString, TCommandData, CaseInsensitiveLess> FCommands;
};

// The client's incoming command table.
class TClientCommandHandler : public TCommandHandler {
public:
    explicit TClientCommandHandler(TConnectionsModule* module);

    void HandleListRefreshOptionChange();
    void HandleRestart(const QString& argument);

private:
    void RegisterAnswers();
    void RegisterDesk();
    void RegisterForwarding();
    void RegisterDrivers();
    void RegisterAcknowledgements();
    void Acknowledge(const QString& key, const QString& tag);
    void HandleForwardEvent(const QString& argument);
    void HandleForwardEventDeclined(const QString& argument);
    void HandleConnectedUsers(const QString& argument);
    void HandleObjectStatusUpdated(const QString& argument);
    void HandleObjectEdited(const QString& argument);
    void HandleDriverAction(const QString& argument);
    void HandleCallerCallback(const QString& argument);
    void HandleOCoords(const QString& argument);
    void HandleIsWorkTime(const QString& argument);

    TConnectionsModule* FModule;
};

// The program's command table (made at start-up) and the line entry point of the main window.
extern TClientCommandHandler* ClientCommandHandler;
void HandleServerLine(const QString& line);

// User names of the connected operators, as last told by the server.
extern QStringList ConnectedUserNames;
