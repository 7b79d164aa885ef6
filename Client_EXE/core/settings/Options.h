#pragma once

#include "Wiring.h"

#include <QString>
#include <QVariantMap>

class ISettingsStore;
class TGlobals;

namespace sql {
class Connection;
}

// The station's and the operator's options, copied from the settings store after each log-in.
// They are read through the settings store of the data module handed in, so they work on
// whatever connection the bootstrap gave; without one nothing is read. The program owns one and
// hands it to the session, the link, the lists and the windows; a test makes its own.
class TOptions : public TWiredObject {
    Q_OBJECT
public:
    // The archive start of a list that starts from nothing.
    static QString NoArchiveStart() { return QStringLiteral("1899-12-30 00:00:00"); }

    explicit TOptions(const TGlobals* settings = nullptr, QObject* parent = nullptr);
    ~TOptions() override;

    // Where the options are read from; nullptr: nowhere.
    const TGlobals* Settings() const { return FSettings; }

    // "eventoccurtime": the top new event opens by itself after that many idle seconds.
    bool ShowEventAfter() const { return FShowEventAfter; }
    int ShowEventAfterTime() const { return FShowEventAfterTime; } // seconds
    // "clearscreenonlogin": the card's panel narrows between events.
    bool HideEventScreen() const { return FHideEventScreen; }
    bool PlaySoundForNewArchiveEvents() const { return FPlaySoundForNewArchiveEvents; }
    // The top new event's sound: first after SoundStartAfter, then after SoundDelayInterval.
    int SoundStartAfter() const { return FSoundStartAfter; }       // seconds
    int SoundDelayInterval() const { return FSoundDelayInterval; } // seconds
    // The pending-events sound, its period and its file.
    bool PlaySoundForNewEvents() const { return FPlaySoundForNewEvents; }
    int SoundPlayingInterval() const { return FSoundPlayingInterval; } // seconds
    const QString& SoundForNewEvents() const { return FSoundForNewEvents; }
    // The card's history: "Yes" or "No".
    const QString& HistoryRepeated() const { return FHistoryRepeated; }
    const QString& HistoryViewAll() const { return FHistoryViewAll; }
    // Server time of the last "clear archive list", as "yyyy.MM.dd HH:mm:ss"; NoArchiveStart()
    // while the list starts from nothing.
    const QString& ArchiveStartTime() const { return FArchiveStartTime; }
    // "lockSingleEvent": only the taken event is locked, not every event of its object.
    bool LockSingleEvent() const { return FLockSingleEvent; }

    void SetShowEventAfter(bool value);
    void SetShowEventAfterTime(int seconds);
    void SetHideEventScreen(bool value);
    void SetPlaySoundForNewArchiveEvents(bool value);
    void SetSoundStartAfter(int seconds);
    void SetSoundDelayInterval(int seconds);
    void SetPlaySoundForNewEvents(bool value);
    void SetSoundPlayingInterval(int seconds);
    void SetSoundForNewEvents(const QString& fileName);
    void SetHistoryRepeated(const QString& yesNo);
    void SetHistoryViewAll(const QString& yesNo);
    void SetArchiveStartTime(const QString& time);
    void SetLockSingleEvent(bool value);

    void LoadEventOptions();
    void LoadSoundOptions();
    void LoadHistoryRepeated();
    void LoadHistoryViewAll();
    // The station's "clearscreenonlogin" as the store holds it now.
    bool IsClearScreenOnLogin() const;
    // Restarts the archive list at the server's current time; false when the time could not be
    // read (the list is then left as it was). The caller refreshes the list.
    bool ClearArchiveList();
    // Reads "lockSingleEvent" of the station, on the given connection or the settings store's.
    void LoadEventLocking(sql::Connection* connection = nullptr);

signals:
    // Any of the values above changed.
    ORVEX_NOTICE void Changed();

private:
    template <class T> void Assign(T& field, const T& value);
    // The store once it answers; nullptr before that and without a data module.
    ISettingsStore* Store() const;

    const TGlobals* const FSettings;

    bool FShowEventAfter = false;
    int FShowEventAfterTime = 0;
    bool FHideEventScreen = false;
    bool FPlaySoundForNewArchiveEvents = false;
    int FSoundStartAfter = 0;
    int FSoundDelayInterval = 0;
    bool FPlaySoundForNewEvents = true;
    int FSoundPlayingInterval = 15;
    QString FSoundForNewEvents;
    QString FHistoryRepeated = QStringLiteral("No");
    QString FHistoryViewAll = QStringLiteral("No");
    QString FArchiveStartTime = NoArchiveStart();
    bool FLockSingleEvent = false;
};

// A value of a row read through the hooks, by column name in any case; empty when absent.
QString RowText(const QVariantMap& row, const QString& column);
