#pragma once
// The list of the station's reactions with New, Change and Delete (code 3), and the runner the
// main window's Data menu opens it through.

#include "DialogRunner.h"
#include "ReactionFrm.h"
#include "ReactionsDialog.h"

#include <QDialog>

namespace Ui {
class TReactionsFrm;
}
class QStandardItemModel;

class TReactionsFrm : public QDialog {
    Q_OBJECT
public:
    // The editor runs through editors; colours are asked through colors; sounds are listed
    // from soundsDir.
    TReactionsFrm(TSession& session, TConnectionsModule* module,
                  IDialogRunner<TReactionFrm>& editors, IColorChooser& colors,
                  const QString& soundsDir, QWidget* parent = nullptr);
    ~TReactionsFrm() override;

    // Reads the list and sets the buttons; throws sql::Error when the list cannot be read.
    void FormShow();
    // A reaction was written or deleted while the list was open.
    bool ReactionsChanged() const { return FReactionsChanged; }
    // The id of the current row (0: none).
    qint64 CurrentId() const;
    QStandardItemModel* Model() const { return FModel; }

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();

    Ui::TReactionsFrm* ui;

private:
    // Reads the list again; the row of the id becomes current (the first row when it is gone).
    void LoadList(qint64 currentId);
    void EnableButtons();
    void Edit(qint64 id);

    TSession& FSession;
    TConnectionsModule* FModule;
    IDialogRunner<TReactionFrm>& FEditors;
    IColorChooser& FColors;
    QString FSoundsDir;
    QStandardItemModel* FModel;
    bool FReactionsChanged = false;
};

// Shows the list modally; true when a reaction was written or deleted meanwhile. The list and
// its editor run through the runners given.
bool ShowReactions(TSession& session, TConnectionsModule* module,
                   IDialogRunner<TReactionsFrm>& lists, IDialogRunner<TReactionFrm>& editors,
                   IColorChooser& colors, const QString& soundsDir);

// The reactions as the Data menu opens them: the list between its two log lines, then the
// main connection's open transaction committed, and the server told to read the reactions
// again when one changed.
class TReactionsDialogRunner : public IReactionsDialog {
public:
    // Runners left null are the modal loops; the colour chooser is the platform's.
    TReactionsDialogRunner(TSession& session, TConnectionsModule* module, const QString& soundsDir,
                           IDialogRunner<TReactionsFrm>* lists = nullptr,
                           IDialogRunner<TReactionFrm>* editors = nullptr,
                           IColorChooser* colors = nullptr);
    void ShowReactions() override;
    TConnectionsModule* Module() const { return FModule; }
    const QString& SoundsDir() const { return FSoundsDir; }
    IDialogRunner<TReactionsFrm>* Lists() const { return &FLists; }
    IDialogRunner<TReactionFrm>* Editors() const { return &FEditors; }

private:
    TSession& FSession;
    TConnectionsModule* FModule;
    QString FSoundsDir;
    IDialogRunner<TReactionsFrm>& FLists;
    IDialogRunner<TReactionFrm>& FEditors;
    TPlatformColorChooser FPlatformColors;
    IColorChooser& FColors;
};
