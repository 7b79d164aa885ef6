#pragma once

#include <QString>

class IOperatorMessages;

// The two connection records kept in the current user's registry under
// "Software\OrvexNetClient": the database server account and the monitoring server address.
// A record is complete when every value its load reads was present and readable; the start-up
// looks for a server when either record is not.

inline constexpr char ClientRegistryKey[] = "\\Software\\OrvexNetClient";
inline constexpr char DBConnectionKey[] = "\\Software\\OrvexNetClient\\DBConnection";
inline constexpr char TCPConnectionKey[] = "\\Software\\OrvexNetClient\\TCPConnection";

class TDatabaseConnectionInfo {
public:
    // Creates the record and loads it from the registry; an unreadable password is told in
    // `messages` (only logged without).
    TDatabaseConnectionInfo() : TDatabaseConnectionInfo(nullptr) {}
    explicit TDatabaseConnectionInfo(IOperatorMessages* messages);
    // An empty record that is not loaded (copies kept by the server list).
    static TDatabaseConnectionInfo Empty();

    QString Host; // SQL Server name, optionally "host\instance"; "file:" + folder = embedded
    QString UserName;
    QString Password; // in the clear in memory only
    QString Database = QStringLiteral("nedu");
    bool Complete = false;

    // False when the stored password cannot be read: it is cleared and the record incomplete.
    bool Load();
    // What the operator is told when the stored password cannot be read.
    static QString CorruptedPasswordText();
    // False when the registry cannot be written (the record stays as it was).
    bool Save();
    void Clear();

private:
    struct NoLoad {};
    explicit TDatabaseConnectionInfo(NoLoad) {}
};

class TTCPConnectionInfo {
public:
    TTCPConnectionInfo();
    static TTCPConnectionInfo Empty();

    QString Host;
    int Port = 0;
    bool Complete = false;

    void Load();
    bool Save();
    void Clear();

private:
    struct NoLoad {};
    explicit TTCPConnectionInfo(NoLoad) {}
};

// The text before the first "\" of an SQL Server name: the host to ping.
QString ExtractServerHost(const QString& serverName);

// The program's two records, loaded from the registry when made. The program owns them and
// hands them to the start-up, the reconnection and the link.
struct TConnectionRecords {
    TDatabaseConnectionInfo Database;
    TTCPConnectionInfo Server;
};

// Network settings of the installation (registry values under "Software\OrvexNetClient\Network",
// all optional): where discovery broadcasts, which port the time service answers on and where
// crash reports may go.
struct TNetworkSettings {
    QString BroadcastAddress = QStringLiteral("255.255.255.255");
    int DiscoveryPort = 2011;
    int TimePort = 37;
    QString CrashReportServer; // where crash reports may be uploaded; none by default
    static TNetworkSettings Load();
};
