#pragma once

class TClientCommandHandler;
class TConnectionsModule;
class TServerClock;
class TStationData;
struct TConnectionRecords;

// The program's link to the station as the parts built on it receive it: the connection
// module, the displayed server time, the station state the server announces, the table of the
// server's commands and the records of where the database and the server are. The program owns
// them; a part keeps the pointers it is given and asks nobody else. A null pointer is a link
// without that part (tests): nothing is sent, read or told through it.
struct TStationLink {
    TConnectionsModule* Module = nullptr;
    TServerClock* Clock = nullptr;
    TStationData* Station = nullptr;
    TClientCommandHandler* Commands = nullptr;
    TConnectionRecords* Records = nullptr;
};
