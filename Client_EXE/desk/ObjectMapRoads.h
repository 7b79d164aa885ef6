#pragma once

#include "ConnectionsModule.h"
#include "ObjectMaps.h"
#include "OrvexNavManager.h"

// The found objects' two maps: the server's map page through the link, the patrol-dispatch
// plug-in through its binding (nothing happens while the plug-in is not bound).
class TObjectMapRoads final : public IObjectMaps {
public:
    TObjectMapRoads(TConnectionsModule& module, TOrvexNavManager& navigator)
        : FModule(module), FNavigator(navigator) {}
    void SendObjectMarkers(const QString& records) override { FModule.SendObjectMarkers(records); }
    void ShowObjectsOnMap(const QString& statement) override {
        FNavigator.ShowObjectsOnMap(statement);
    }

private:
    TConnectionsModule& FModule;
    TOrvexNavManager& FNavigator;
};
