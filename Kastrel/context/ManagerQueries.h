#pragma once
// Every statement the plug-in runs on the shared database, by name. Values are bound as
// :Name parameters; the two texts with a place-holder take integers only, through the
// data-access layer's &name macros (&driverId, &where), never text from an operator.

#include <QList>
#include <QString>
#include <QStringList>

struct ManagerQueries {
    // The place-holder values, built from integers only. An empty id list has no statement to
    // run: callers test for it first.
    static QString DriverIdMacro(int driverId) { return QString::number(driverId); }
    static QString IdListMacro(const QList<int>& ids) {
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        return texts.join(QLatin1Char(','));
    }

    // Drivers and their assignments
    static const QString GQuery_LoadActiveDriverList;
    static const QString Query_FreeDriversWithoutEvent;
    static const QString Query_LoadAssignedEvents;
    static const QString Query_LoadPendingEvents; // &driverId
    static const QString Query_CheckIfOrvexEventExists;
    static const QString Query_GetIdOfAssignedDriverEvent;
    static const QString Query_GetOrvexEventIdByDriverEvent;
    static const QString Query_GetDriverCountForOrvexEvent;
    static const QString Query_GetAssignedEventDetails;
    static const QString Query_GetAssignedEventDetailsEx;
    static const QString Query_AddEventNote;
    static const QString Query_LoadQuickNotes;
    static const QString Query_LoadNavigatorNote;
    static const QString Query_GetOrvexObjectByOrvexEvent;
    static const QString Query_GetStateNameAndText;
    static const QString Query_GetDriversHistory;
    // Objects on the map
    static const QString Query_GetAllBaseObjects;
    static const QString Query_GetAllBaseObjectsLess;
    static const QString Query_GetObjectStates; // &where: object ids joined by ","
    static const QString Query_GetObjectAlarmsStates;
    static const QString Query_GetObjectStateColors;
    // Drivers dialog and driver editor
    static const QString Query_GetDriverListForEditing;
    static const QString Query_UpdateDriver;
    static const QString Query_InsertDriver;
    static const QString Query_DeleteDriver;
    static const QString Query_CheckIfDriverFreeAndOffline;
    static const QString Query_LoadZoneList;
    static const QString Query_LoadRegionList;
    static const QString Query_InsertZoneRelation;
    static const QString Query_DeleteZoneRelation;
    static const QString Query_InsertRegionRelation;
    static const QString Query_DeleteRegionRelation;
    static const QString LockTable_Drivers;
    static const QString Query_GetCurrentDriverID;
    // States dialog
    static const QString Query_GetStates;
    static const QString Query_UpdateState;
    static const QString Query_InsertState;
    static const QString Query_InsertDefaultState;
    static QString IdentityInsert_States(bool on);
    static const QString Query_DeleteState;
    static const QString LockTable_States;
    static const QString Query_CountDriversInState;
    // Zone editor
    static const QString Query_GetZoneList;
    static const QString Query_GetZonePoints;
    static const QString Query_InsertZone;
    static const QString Query_UpdateZone;
    static const QString Query_DeleteZone;
    static const QString Query_InsertZonePoint;
    static const QString Query_UpdateZonePoint;
    static const QString Query_DeleteZonePoint;
    static const QString Query_DeleteZonePoints;
    static const QString Query_DeleteZoneRelations; // the drivers' links to a deleted zone
    static const QString LockTable_Zones;
    static const QString LockTable_ZonePoints;
    static const QString Query_GetCurrentZoneId;
    // Notes dialog
    static const QString Query_LoadAllNavigatorNotes;
    static const QString Query_InsertNote;
    static const QString Query_UpdateNote;
    static const QString Query_RemoveNote;
    static const QString Query_DeleteAllNotes;
};
