#pragma once
// One event-description template: its name and its descriptions. The dialog keeps every change
// with itself while the operator works (the description editor and the copy dialog work on its
// rows) and writes the template with its descriptions in one transaction at OK; Cancel leaves
// the station as it was, a new template included.

#include "DialogRunner.h"
#include "EventDescriptionFrm.h"
#include "EventTemplates.h"
#include "EventsCopyFrm.h"

#include <QDialog>

namespace Ui {
class TEventsExampleFrm;
}

class IOperatorMessages;
class QStandardItemModel;
class TConnectionsModule;

class TEventsExampleFrm : public QDialog, private IEventDescriptionKeeper {
    Q_OBJECT
public:
    enum TColumn {
        CodeColumn,
        NameColumn,
        ReactionColumn,
        WindowColumn,
        SoundColumn,
        SendSMSColumn,
        SmsNameColumn,
        SendViaTCPColumn,
        ColumnCount
    };

    // canChange: the operator holds code 3; viewOnly: the template is only looked at.
    TEventsExampleFrm(sql::Connection& db, IOperatorMessages* boxes, bool canChange, bool viewOnly,
                      IDialogRunner<TEventDescriptionFrm>& descriptions,
                      IDialogRunner<TEventsCopyFrm>& copies, QWidget* parent = nullptr);
    ~TEventsExampleFrm() override;

    // Reads the template (0: a new, empty one).
    void Load(qint64 templateId);
    qint64 TemplateId() const { return FEdit.Id; }
    bool Changed() const { return FChanged; }
    // Every description as the dialog holds it, main and restore rows.
    const QList<TEventDescription>& Rows() const { return FEdit.Rows.Rows(); }
    // The stored descriptions the last save deleted.
    const QList<qint64>& Deleted() const { return FDeleted; }
    // The key of the list's current description (0: none) and choosing one.
    qint64 CurrentKey() const;
    void Select(qint64 key);

    void NewBtnClick();
    void ChangeBtnClick();
    void DeleteBtnClick();
    void CopyBtnClick();
    // Writes the template; False (the dialog stays open) on an empty name or a failed write.
    bool Save();
    void OkBtnClick();
    // Cancel, Escape and the close box: a changed template is asked about first.
    void reject() override;

    Ui::TEventsExampleFrm* Form() const { return ui; }

private:
    // IEventDescriptionKeeper: the editor works on this dialog's rows.
    std::optional<TEventDescription> Row(qint64 key) override;
    QList<TEventDescription> RowsWithCode(const QString& c, const QString& v, const QString& z,
                                          const QList<qint64>& except) override;
    bool ForwardCycle(const TEventDescriptionSave& save, bool restoreRow) override;
    qint64 Save(const TEventDescriptionSave& save) override;

    TEventDescriptionOwner Owner() const { return {-1, FEdit.Id > 0 ? FEdit.Id : -1}; }
    void ShowRows(qint64 currentKey);
    void SetChanged();
    void UpdateButtons();
    void EditDescription(qint64 key);

    Ui::TEventsExampleFrm* ui;
    sql::Connection& FDb;
    IOperatorMessages* FBoxes;
    bool FCanChange;
    bool FViewOnly;
    IDialogRunner<TEventDescriptionFrm>& FDescriptions;
    IDialogRunner<TEventsCopyFrm>& FCopies;
    QStandardItemModel* FModel;
    TEventTemplateEdit FEdit;
    TDescriptionNames FNames;
    QList<qint64> FDeleted;
    bool FChanged = false;
    bool FLoading = false;
    bool FAsking = false;
};

// The dialogs a template opens, each run by its runner (the modal loop when none is given).
struct TEventTemplateDialogs {
    IDialogRunner<TEventsExampleFrm>* Template = nullptr;
    IDialogRunner<TEventDescriptionFrm>* Description = nullptr;
    IDialogRunner<TEventsCopyFrm>* Copy = nullptr;
};

// Shows the template (0: a new one) and returns whether it closed with OK, the template then
// stored. After a stored change the server is told: each stored description deleted, then the
// template itself reloaded (when it existed before). A template only looked at tells nothing.
// `storedId` gets the stored template's id.
bool EditEventsExample(sql::Connection& db, TConnectionsModule* module, qint64 templateId,
                       IOperatorMessages* boxes, bool canChange, bool viewOnly,
                       const TEventTemplateDialogs& dialogs, QWidget* owner = nullptr,
                       qint64* storedId = nullptr);
