/*
 * Sets up the program log and holds settings read from the variables table. Both constructors go
 * through Init, which picks the log folder, starts the logger, and then attaches the listener, the
 * crash hook and the flush timer to it; the destructor detaches them before it stops the log.
 * Loading and saving go through SettingsStore() and do nothing while it gives nullptr, so the
 * fields then keep their values.
 */
#include "Globals.h"
#include "crash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace {
QString WithSlash(QString dir) {
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Hands the program log's lines to the log file.
class TLogFileListener final : public TProgramLogListener {
public:
    explicit TLogFileListener(TSQLLogger& logger) : Logger(logger) {}
    void Receive(const QString& text, bool flush) override {
        if (flush)
            Logger.LogAndFlush(text);
        else
            Logger.Log(text);
    }

private:
    TSQLLogger& Logger;
};

// Leaves out untouched on failure, so callers can pass the current value as the default: " 20 "
// gives 20, while a missing column, an empty text or "2.5" changes nothing.
bool ToInt(const QVariant& value, int& out) {
    bool ok = false;
    const int v = value.toString().trimmed().toInt(&ok);
    if (ok)
        out = v;
    return ok;
}
} // namespace

TGlobals::TGlobals(QObject* parent) : QObject(parent) {
    QString documents;
    try {
        documents = GetMyDocumentsDir();
    } catch (const std::exception&) {
        documents.clear();
    }
    Init(documents, QCoreApplication::applicationDirPath());
    // The program's crash reports go beside its log.
    crash::install();
}

TGlobals::TGlobals(const QString& documentsDir, const QString& programDir, QObject* parent)
    : QObject(parent) {
    Init(documentsDir, programDir);
}

TGlobals::~TGlobals() {
    // The listener goes first so that no more lines are routed to the logger. The crash hook is
    // cleared because it holds a plain pointer to the logger, which is freed with the members
    // after this body.
    Listening.reset();
    FlushTimer.stop();
    crash::setBeforeReport(nullptr);
    Logger->StopLog();
}

QString TGlobals::GetMyDocumentsDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        throw std::runtime_error("Could not find MyDocuments folder location.");
    return dir;
}

// Returns the documents folder itself, not the log folder below it; empty when a folder cannot be
// made, which Init treats like an unknown documents folder.
QString TGlobals::PrepareLogFolder(const QString& documentsDir) {
    if (documentsDir.isEmpty())
        return QString();
    const QDir base(documentsDir);
    for (const char* sub : {"OrvexMS", "OrvexMS/Client"}) {
        const QString path = base.filePath(QLatin1String(sub));
        if (!QDir(path).exists() && !base.mkpath(QLatin1String(sub)))
            return QString();
    }
    return documentsDir;
}

void TGlobals::Init(const QString& documentsDir, const QString& programDir) {
    MyDocumentsDir = PrepareLogFolder(documentsDir);
    LoggerOwner = std::make_unique<TSQLLogger>();
    Logger = LoggerOwner.get();
    // With D:/Docs the log is D:/Docs/OrvexMS/Client/program_log_1.txt; without a documents folder
    // and with the program in D:/Prog it is D:/Prog/program_log_1.txt.
    const QString folder = MyDocumentsDir.isEmpty()
                               ? WithSlash(programDir)
                               : WithSlash(MyDocumentsDir) + QStringLiteral("OrvexMS/Client/");
    Logger->SetFileName(folder + QLatin1String(LogFileName));
    Logger->SetMaxFiles(LogMaxFiles);
    Logger->StartLog();
    Logger->SetMaxFileSize(LogMaxFileSize);
    Listening = std::make_unique<TLogFileListener>(*Logger);

    TSQLLogger* logger = Logger;

    // A crash flushes the log first, so the lines that explain it are on disk; the wait is
    // short because the crashing thread may hold the log's lock.
    crash::setReportFolder(QFileInfo(Logger->FileName()).absolutePath());
    crash::setBeforeReport([logger] { logger->TryFlush(500); });

    FlushTimer.setInterval(LogFlushIntervalMs);
    connect(&FlushTimer, &QTimer::timeout, this, [this] { Logger->Flush(); });
    FlushTimer.start();
}

ISettingsStore* TGlobals::SettingsStore() const {
    return Settings.IsConnected() && Settings.Get()->Ready() ? Settings.Get() : nullptr;
}

void TGlobals::ConnectSettings(ISettingsStore* store, QObject* owner) {
    Settings.Connect(store);
    // Without an owner nothing clears the port, so the caller must disconnect the store before it
    // dies.
    if (!owner)
        return;
    // The module outlives nothing that reads through it: the store goes with its owner.
    connect(owner, &QObject::destroyed, this, [this, store] {
        // By the time destroyed arrives the store may be gone too, so only its address is
        // compared. If a second store was connected meanwhile, the port keeps it.
        if (Settings.IsConnected() && Settings.Get() == store)
            Settings.Connect(nullptr);
    });
}

QString TGlobals::ReportsDir() const {
    if (MyDocumentsDir.isEmpty())
        return QString();
    return QDir(MyDocumentsDir).filePath(QStringLiteral("OrvexMS/Client/Reports"));
}

void TGlobals::LoadAlarmStateSettings() {
    ISettingsStore* store = SettingsStore();
    if (!store)
        return;
    QVariantMap row;
    try {
        // The two titles are joined into one row, so if either is missing no row comes back and
        // all five fields keep their values.
        if (!store->OpenSQL(
                QStringLiteral("SELECT a.val1 AS Priority, a.val2 AS [Count], a.val3 AS [Time], "
                               "c.text AS BakColor, c.val1 AS TextColor "
                               "FROM variables a, variables c "
                               "WHERE a.title = 'alarmStateSettings' "
                               "AND c.title = 'eventAlarmStateColors'"),
                row))
            return;
    } catch (const std::exception& e) {
        Logger->Log(QStringLiteral("[Globals] Could not read alarm state settings: ") +
                    QString::fromUtf8(e.what()));
        return;
    }
    // A value that is not a number keeps what was there before.
    ToInt(row.value(QStringLiteral("Priority")), AlarmStatePriority);
    ToInt(row.value(QStringLiteral("Count")), AlarmStateCount);
    // Read into a copy so that a negative number can be refused: "-5" leaves the window as it was,
    // "90" sets 90 minutes.
    int minutes = AlarmStateTime;
    if (ToInt(row.value(QStringLiteral("Time")), minutes) && minutes >= 0)
        AlarmStateTime = minutes;
    ToInt(row.value(QStringLiteral("TextColor")), AlarmStateTextColor);
    ToInt(row.value(QStringLiteral("BakColor")), AlarmStateBakColor);
}

void TGlobals::LoadUserSettings() {
    ISettingsStore* store = SettingsStore();
    if (!store)
        return;
    // The operator's own row first, the station's row when the operator has none.
    auto read = [store](const QString& title, QString& text) {
        return store->GetVariable(title, text, false) || store->GetVariable(title, text, true);
    };
    QString text;
    if (read(QStringLiteral("ObjectFilterSorting"), text))
        ObjectFilterSorting = text;

    // read leaves text alone when no row is found, so without this the sorting text could be taken
    // for the list state.
    text.clear();
    read(QStringLiteral("ObjectListInitialState"), text);
    // No row, an empty text and "0" all give true; anything else gives false.
    ObjectListInitialState = text.isEmpty() || text == QLatin1String("0");

    QString mode, val1;
    if (store->GetVariableWithValue(QStringLiteral("ObjectCardOpenMode"), mode, val1, false) ||
        store->GetVariableWithValue(QStringLiteral("ObjectCardOpenMode"), mode, val1, true)) {
        ObjectCardInsteadOfList = mode == QLatin1String("1");
        ToggleObjectView = val1 == QLatin1String("1");
    }

    text.clear();
    read(QStringLiteral("DefaultMap"), text);
    bool ok = false;
    const int map = text.trimmed().toInt(&ok);
    DefaultMap = ok ? map : 0;
}

void TGlobals::SaveUserSettings() {
    ISettingsStore* store = SettingsStore();
    if (!store)
        return;
    // The false writes the operator's own row, which LoadUserSettings reads before the station's.
    store->SetVariable(QStringLiteral("ObjectFilterSorting"), ObjectFilterSorting, false);
    store->SetVariable(QStringLiteral("ObjectCardOpenMode"),
                       ObjectCardInsteadOfList ? QStringLiteral("1") : QStringLiteral("0"), false);
}
