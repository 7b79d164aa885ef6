#pragma once

#include "SQLLogger.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>

// The first data module: owns the program log, the alarm-state thresholds and colours and a
// few per-operator view settings. It reaches the settings store only through the hooks below,
// which the connection bootstrap fills once the database is connected (each hook carries the
// connection it works on), so this module does not link to the connection module.
class TGlobals : public QObject {
    Q_OBJECT
public:
    // title, out text, global row; true when a row was found (text assigned only then).
    using GetVariableHook = std::function<bool(const QString&, QString&, bool)>;
    // title, out text, out val1, global row; true when a row was found.
    using GetVariableWithValueHook = std::function<bool(const QString&, QString&, QString&, bool)>;
    // title, text, global row.
    using SetVariableHook = std::function<void(const QString&, const QString&, bool)>;
    // SQL text, out first row (column name to value); true when a row was read.
    using OpenSQLHook = std::function<bool(const QString&, QVariantMap&)>;

    static constexpr const char* LogFileName = "program_log_1.txt";
    static constexpr qint64 LogMaxFileSize = 5242880;
    static constexpr int LogMaxFiles = 40;
    static constexpr int LogFlushIntervalMs = 2000;

    // Uses the user's documents folder and the program's folder, and installs the crash
    // handler.
    explicit TGlobals(QObject* parent = nullptr);
    // Tests hand in their own folders; an empty documents folder means "none known".
    TGlobals(const QString& documentsDir, const QString& programDir, QObject* parent = nullptr);
    ~TGlobals() override;

    void LoadAlarmStateSettings();
    void LoadUserSettings();
    void SaveUserSettings();

    // The user's documents folder; throws std::runtime_error when the system cannot tell it.
    static QString GetMyDocumentsDir();

    // The program log; callers write Globals->Logger->Log(...).
    TSQLLogger* Logger = nullptr;
    QString MyDocumentsDir;
    int AlarmStatePriority = 5;
    int AlarmStateCount = 3;
    int AlarmStateTime = 20; // minutes; a stored window of an hour or more is kept as it is
    int AlarmStateTextColor = 0;
    int AlarmStateBakColor = 0;
    QString ObjectFilterSorting;
    bool ObjectListInitialState = true;
    bool ObjectCardInsteadOfList = false;
    bool ToggleObjectView = false;
    int DefaultMap = 0;

    GetVariableHook OnGetVariable;
    GetVariableWithValueHook OnGetVariableWithValue;
    SetVariableHook OnSetVariable;
    OpenSQLHook OnOpenSQL;

private:
    void Init(const QString& documentsDir, const QString& programDir);
    static QString PrepareLogFolder(const QString& documentsDir);

    std::unique_ptr<TSQLLogger> LoggerOwner;
    // Lines reach the file within a couple of seconds even when the buffer is far from full.
    QTimer FlushTimer;
};

// The one instance, created first by the program block; the first TGlobals made sets it.
extern TGlobals* Globals;
