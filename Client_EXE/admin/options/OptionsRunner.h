#pragma once
// The options dialog as the Configuration menu opens it: on a connection of its own, on which
// the database's history names the operator; after a save the client re-reads what it derives
// from the settings and the server and the other clients are told.

#include "DialogRunner.h"
#include "OptionsDialog.h"
#include "Wiring.h"

#include <QString>

#include <memory>

class IColorChooser;
class ILanguageSetting;
class QWidget;
class TConnectionsModule;
class TGlobals;
class TOptions;
class TOptionsFrm;
class TSession;

class TOptionsDialogRunner : public TWiredObject, public IOptionsDialog {
    Q_OBJECT
public:
    // Runners left null are the modal loop, the platform's colour dialog and the registry's
    // language choice. The program's folder holds the sounds and the translation file.
    TOptionsDialogRunner(TSession& session, TConnectionsModule* module, TGlobals* globals,
                         TOptions* options, const QString& programDir,
                         IDialogRunner<TOptionsFrm>* runner = nullptr,
                         IColorChooser* colors = nullptr, ILanguageSetting* language = nullptr,
                         QObject* parent = nullptr);
    ~TOptionsDialogRunner() override;
    void ShowOptions() override;
    TConnectionsModule* Module() const { return FModule; }
    IDialogRunner<TOptionsFrm>* Dialogs() const { return FRunner; }
    const QString& ProgramDir() const { return FProgramDir; }

signals:
    // After every OK: the event desk reads the locking mode again.
    void EventLockingReloadRequested();
    // After every OK: the archive list follows its new length.
    void ArchiveListRefreshRequested();
    // The running options were read again (the event panel follows "hide event screen").
    void RunningOptionsReloaded();
    // The object colours or their names changed.
    void ObjectColorsChanged();
    // The alarm-state settings or colours changed.
    void AlarmStateSettingsChanged();
    // The preferred object state changed: the object list reads its rights again.
    void ObjectStatePreferenceChanged();
    // The object card's opening mode changed: the objects page is shown again.
    void ObjectCardModeChanged();
    // The object list's automatic refresh changed: its period in minutes, 0 for none.
    void ObjectListAutoRefreshChanged(int minutes);

private:
    void AfterSave(const TOptionsFrm& dialog);

    TSession& FSession;
    TConnectionsModule* FModule;
    TGlobals* FGlobals;
    TOptions* FOptions;
    QString FProgramDir;
    IDialogRunner<TOptionsFrm>* FRunner;
    std::unique_ptr<IColorChooser> FOwnColors;
    IColorChooser* FColors;
    std::unique_ptr<ILanguageSetting> FOwnLanguage;
    ILanguageSetting* FLanguage;
};
