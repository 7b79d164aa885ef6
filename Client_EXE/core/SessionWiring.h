#pragma once

class TConnectionsModule;

// Points the session's server questions and commands at the connection module's link.
void InstallSessionServerHooks(TConnectionsModule* module);
