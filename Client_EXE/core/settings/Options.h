#pragma once

#include <QString>
#include <QVariantMap>

namespace sql {
class Connection;
}


// Station and operator options copied from the settings store after each log-in. They are
// read through the hooks of Globals, so they work on whatever connection the bootstrap gave.

extern bool ShowEventAfter;
extern int ShowEventAfterTime; // seconds
extern bool HideEventScreen;
extern bool PlaySoundForNewArchiveEvents;
extern int SoundStartAfter;    // seconds
extern int SoundDelayInterval; // seconds
extern bool PlaySoundForNewEvents;
extern int SoundPlayingInterval; // seconds
extern QString SoundForNewEvents;
extern QString HistoryRepeated; // "Yes" or "No"
extern QString HistoryViewAll;  // "Yes" or "No"
// Server time of the last "clear archive list", as "yyyy.mm.dd hh:nn:ss".
extern QString ArchiveStartTime;
// "lockSingleEvent": only the taken event is locked, not every event of its object.
extern bool LockSingleEvent;

void LoadEventOptions();
void LoadSoundOptions();
void LoadHistoryRepeated();
void LoadHistoryViewAll();
bool IsClearScreenOnLogin();
// Restarts the archive list at the server's current time; false when the time could not be
// read (the list is then left as it was). The caller refreshes the list.
bool ClearArchiveList();
// Reads "lockSingleEvent" of the station, on the given connection or the settings store's.
void LoadEventLocking(sql::Connection* connection = nullptr);

// A value of a row read through the hooks, by column name in any case; empty when absent.
QString RowText(const QVariantMap& row, const QString& column);
