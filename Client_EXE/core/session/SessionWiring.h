#pragma once

class TConnectionsModule;
class TConnectionWatch;

// Points the session at the connection module: the main connection, the log-in's server
// questions and the permission reading; and the connection watch and the reconnection at the
// module's connect and disconnect routines. The watch runs on the module's DatabasePingTimer.
// Returns the watch (owned by the module).
TConnectionWatch* InstallSessionWiring(TConnectionsModule* module);

// The program's connection watch (made by InstallSessionWiring).
extern TConnectionWatch* ConnectionWatch;
