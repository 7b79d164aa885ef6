#include "Rows.h"

namespace stationdb::rows {

// The patrol side of the demo: the five built-in driver states and a few patrol cars, each
// covering one or two of the demo's cities, and their finishing notes. The manager-server
// stand-in drives them.
void insertDemoDrivers(const Exec& exec) {
    struct State {
        int id;
        const char* name;
        int priority;
        int seconds;
    };
    const State states[] = {{1, "idle", 1, 0},
                            {2, "waitingForConfirmation", 5, 30},
                            {3, "movingToObject", 5, 600},
                            {4, "arrivedToObject", 5, 300},
                            {5, "confirmCompletion", 5, 0}};
    for (const State& s : states)
        exec(QStringLiteral("INSERT INTO NavigatorStates (id, Name, Priority, Text, Time) "
                            "VALUES (:id, :name, :priority, '', :time)"),
             {{"id", s.id},
              {"name", QString::fromLatin1(s.name)},
              {"priority", s.priority},
              {"time", s.seconds}});

    struct Driver {
        const char* name;
        QList<int> cities; // cities.id
    };
    const Driver drivers[] = {{"Ekipažas 11", {1}},
                              {"Ekipažas 12", {1, 2}},
                              {"Ekipažas 21", {2}},
                              {"Ekipažas 31", {3, 4}},
                              {"Ekipažas 41", {5}}};
    int id = 1;
    for (const Driver& d : drivers) {
        exec(QStringLiteral("INSERT INTO NavigatorDrivers (id, Name, Password, Active, Object, "
                            "EventId, State, GPS, GSM) VALUES (:id, :name, '', 1, '', NULL, 1, 0, "
                            "0)"),
             {{"id", id}, {"name", QString::fromUtf8(d.name)}});
        for (int city : d.cities)
            exec(QStringLiteral("INSERT INTO NavigatorRegionRelations (DriverID, RegionID) "
                                "VALUES (:driver, :city)"),
                 {{"driver", id}, {"city", city}});
        ++id;
    }

    // The finishing notes a driver picks when he reports an event done.
    int position = 1;
    for (const char* note : {"Everything in order", "False alarm", "Damage found, owner told"})
        exec(QStringLiteral("INSERT INTO NavigatorNotes (text, position, type) VALUES (:text, "
                            ":position, 16)"),
             {{"text", QString::fromUtf8(note)}, {"position", position++}});
}

} // namespace stationdb::rows
