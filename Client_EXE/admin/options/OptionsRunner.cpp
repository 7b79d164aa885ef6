/*
 * Opens the options dialog for the session's operator and spreads the result of a save.
 * ShowOptions works on its own clone of the module's connection, loads the data, collects lookups,
 * rights and general choices, and runs the dialog modally. When the dialog reports Stored(),
 * AfterSave reloads what the client holds in memory, then emits signals and sends commands
 * according to the titles saved. A standard exception on the way is logged and shown to the
 * operator instead of leaving ShowOptions.
 */
#include "OptionsRunner.h"

#include "ConnectionsModule.h"
#include "Globals.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "Options.h"
#include "OptionsFrm.h"
#include "ProgramLog.h"
#include "ProgramStart.h"
#include "ReactionFrm.h"
#include "ReactionsData.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QDir>

namespace {
// The value the save left in the title's row, read back on the connection given.
QString StoredText(sql::Connection& db, const char* title, const char* column) {
    // Uses the same condition and order as TOptionsData for the station's row, so it finds the row
    // the save wrote. The column name cannot be bound and is put into the text, so callers should
    // pass literals only.
    const sql::ResultSet rows =
        db.queryFirst(QStringLiteral("SELECT %1 FROM nedu.dbo.variables WHERE title = :title AND "
                                     "(login IS NULL OR login = '') ORDER BY id")
                          .arg(QLatin1String(column)),
                      {{QStringLiteral("title"), QString::fromUtf8(title)}});
    // A missing row and a NULL value both read as an empty string, which the callers take as
    // switched off.
    return rows.rowCount() > 0 ? rows.value(0, 0).toString() : QString();
}
} // namespace

TOptionsDialogRunner::TOptionsDialogRunner(TSession& session, TConnectionsModule* module,
                                           TGlobals* globals, TOptions* options,
                                           const QString& programDir,
                                           IDialogRunner<TOptionsFrm>* runner,
                                           IColorChooser* colors, ILanguageSetting* language,
                                           QObject* parent)
    : TWiredObject(parent), FSession(session), FModule(module), FGlobals(globals),
      FOptions(options), FProgramDir(programDir), FRunner(runner) {
    // A chooser or language setting passed in stays the caller's and must outlive the runner; the
    // ones made here are held by the runner itself.
    if (!colors) {
        FOwnColors = std::make_unique<TPlatformColorChooser>();
        colors = FOwnColors.get();
    }
    FColors = colors;
    if (!language) {
        FOwnLanguage = std::make_unique<TRegistryLanguageSetting>();
        language = FOwnLanguage.get();
    }
    FLanguage = language;
}

TOptionsDialogRunner::~TOptionsDialogRunner() = default;

void TOptionsDialogRunner::ShowOptions() {
    if (!FModule || !FModule->MSConnection.isOpen())
        return;
    try {
        // The clone keeps the dialog's transaction apart from the connection the rest of the
        // client uses.
        sql::Connection db = FModule->MSConnection.clone();
        // Has to run on the clone before the save's statements, since it is this connection that
        // carries them.
        db.exec(UserContextInfo(FSession.UserId()));
        TOptionsData data(db, FSession.UserName());
        data.Load();

        TSettingLookups lookups;
        // The lookups point into data, which is declared before the dialog and so is destroyed
        // after it.
        lookups.Reactions = &data.Reactions;
        lookups.SmsTemplates = &data.SmsTemplates;
        lookups.Sounds = SoundFileNames(QDir(FProgramDir).filePath(QStringLiteral("Sounds")));
        lookups.Colors = FColors;
        TOptionsRights rights;
        rights.SeeConfiguration = FSession.HasPermission(pcSeeServerConfiguration);
        rights.ChangeConfiguration = FSession.HasPermission(pcChangeServerConfiguration);
        rights.ChangeDriverReactionTimes = FSession.HasPermission(24);
        TOptionsGeneral general;
        TLanguage names;
        names.ProgramDir = FProgramDir;
        names.LoadLanguageNames(QStringLiteral("Language.lng"));
        general.Languages = names.LanguageNames;
        general.CurrentLanguage = FLanguage->Read();
        general.LanguageSetting = FLanguage;
        general.CrashReportUpload = FModule->GetCrashReportUpload();

        TOptionsFrm dialog(data, lookups, rights, general, FSession.Boxes());
        TranslateForm(&dialog);
        // Must come before the dialog runs: without it ChangedRows has no baseline and would take
        // untouched controls for edits.
        dialog.FormShow();
        ProgramLog(QStringLiteral("Options window open."));
        (FRunner ? *FRunner : ModalDialogRunner<TOptionsFrm>()).Run(dialog);
        ProgramLog(QStringLiteral("Options window closed."));
        // Also true when OK found nothing to write; AfterSave then still compares the crash-report
        // choice.
        if (dialog.Stored())
            AfterSave(dialog);
    } catch (const std::exception& e) {
        // An error thrown in AfterSave arrives here too, at a point where the settings are already
        // committed.
        ProgramLog(QStringLiteral("ShowOptions: ") + QString::fromUtf8(e.what()));
        ShowPlainMessage(FSession.Boxes(), QString::fromUtf8(e.what()));
    }
}

void TOptionsDialogRunner::AfterSave(const TOptionsFrm& dialog) {
    const QSet<QString>& saved = dialog.SavedTitles();
    // SavedTitles() holds lower-case titles, so the name is lowered before the lookup.
    const auto changed = [&saved](const char* title) {
        return saved.contains(QString::fromUtf8(title).toLower());
    };
    // This choice is not part of the database transaction and is handed to the module separately,
    // only when it differs.
    if (dialog.CrashReportUpload() != FModule->GetCrashReportUpload())
        FModule->SetCrashReportUpload(dialog.CrashReportUpload());
    // What the client derives from the settings, read anew.
    if (FGlobals) {
        // The reloads come before the signals, so that a slot reading these objects finds the new
        // values.
        FGlobals->LoadUserSettings();
        FGlobals->LoadAlarmStateSettings();
    }
    if (FOptions) {
        FOptions->LoadEventOptions();
        FOptions->LoadSoundOptions();
    }
    // From here to the archive refresh, the notices go out after any stored OK, whichever titles
    // were written.
    emit RunningOptionsReloaded();
    emit EventLockingReloadRequested();
    FModule->SendSettingsUpdated(dialog.DriverListsChanged());
    emit ArchiveListRefreshRequested();
    // The values are read back over the module's own connection, which sees them because the save
    // has been committed.
    sql::Connection* db = &FModule->MSConnection;
    // Each notice only when its settings really changed, after the commit.
    if (changed("ObjectColors") || changed("ObjectColorsNames") || changed("ObjectStateColors") ||
        changed("ObjectStateColorsNames") || changed("ObjectStatusColors") ||
        changed("ObjectStatusColorsNames") || changed("objectstatepreference")) {
        FModule->SendCommand(QStringLiteral("RefreshObjectsColors"));
        emit ObjectColorsChanged();
    }
    if (changed("objectstatepreference"))
        emit ObjectStatePreferenceChanged();
    // The flag sent is true only for a stored text of exactly 1.
    if (changed("lockSingleEvent"))
        FModule->SendReloadEventLocking(StoredText(*db, "lockSingleEvent", "text") ==
                                        QLatin1String("1"));
    if (changed("listAutoRefresh")) {
        FModule->SendCommand(QStringLiteral("listRefreshOptionChange"));
        // A stored "yes" with val1 "30" emits 30, while "No" emits 0. A val1 that is no number
        // also becomes 0, the same as switched off.
        const bool on = StoredText(*db, "listAutoRefresh", "text")
                            .compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        emit ObjectListAutoRefreshChanged(on ? StoredText(*db, "listAutoRefresh", "val1").toInt()
                                             : 0);
    }
    if (changed("alarmStateSettings") || changed("eventAlarmStateColors")) {
        FModule->SendReloadAlarmStateSettings();
        emit AlarmStateSettingsChanged();
    }
    if (changed("ObjectCardOpenMode") || changed("ObjectListInitialState"))
        emit ObjectCardModeChanged();
}
