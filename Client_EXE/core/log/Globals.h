#pragma once

#include "OperatorMessages.h"
#include "ProgramLog.h"
#include "SQLLogger.h"
#include "Wiring.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <memory>

// The settings store (the variables table and the settings connection) as the program's parts
// read it. The connection module implements it; it answers once the database has been
// connected.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // False until the database has been connected; nothing else is asked before.
    virtual bool Ready() const = 0;
    // The operator's (global false) or the station's row; true when a row was found (text
    // assigned only then).
    virtual bool GetVariable(const QString& title, QString& text, bool global) = 0;
    virtual bool GetVariableWithValue(const QString& title, QString& text, QString& val1,
                                      bool global) = 0;
    virtual void SetVariable(const QString& title, const QString& text, bool global) = 0;
    // The first row of the statement (column name to value); true when a row was read.
    virtual bool OpenSQL(const QString& text, QVariantMap& row) = 0;
};

// The first data module: owns the program log, the alarm-state thresholds and colours and a
// few per-operator view settings. It reaches the settings store only through its port, so this
// module links neither the connection module nor any window.
class TGlobals : public QObject {
    Q_OBJECT
public:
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

    // The program log's file; the parts write to it through ProgramLog().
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

    TPort<ISettingsStore> Settings{"Globals.Settings"};
    // The store once it answers; nullptr before the database has been connected.
    ISettingsStore* SettingsStore() const;
    // Reads through the store until its owner goes; a store connected since then stays.
    void ConnectSettings(ISettingsStore* store, QObject* owner);
    // Where the operator's own report templates are kept: under the documents folder; empty
    // when no documents folder is known.
    QString ReportsDir() const;

private:
    void Init(const QString& documentsDir, const QString& programDir);
    static QString PrepareLogFolder(const QString& documentsDir);

    std::unique_ptr<TSQLLogger> LoggerOwner;
    // The program log's lines reach the file while this module lives.
    std::unique_ptr<TProgramLogListener> Listening;
    // Lines reach the file within a couple of seconds even when the buffer is far from full.
    QTimer FlushTimer;
};
