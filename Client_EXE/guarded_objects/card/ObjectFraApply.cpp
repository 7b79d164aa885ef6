// The object card's Apply and Cancel: the checks in their order, the save in one short
// transaction, the notices to the server, and the ways an edit ends.
#include "ObjectFra.h"
#include "ui_ObjectFra.h"

#include "ObjectServer.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectPermissions.h"
#include "ProgramLog.h"
#include "Session.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Clears the re-entry mark however Apply ends.
struct TApplying {
    bool& Flag;
    explicit TApplying(bool& flag) : Flag(flag) { Flag = true; }
    ~TApplying() { Flag = false; }
};
} // namespace

bool TObjectFra::ApplyBtnClick(bool automatic) {
    // No change is saved without the notices that tell every client about it.
    if (!(FServer && FServer->ServerLinkConnected())) {
        ProgramLog(QStringLiteral("[OBJECTS] Apply: no connection with the server; the edit is "
                                  "kept."));
        if (!automatic)
            ShowPlainMessage(FOperator.Boxes(), Tr(QStringLiteral("ObjectApplyNoServerLink")));
        return false;
    }
    if (FSession.NumberTaken()) {
        ShowPlainMessage(FOperator.Boxes(), Tr(QStringLiteral("Toks objekto numeris jau ivestas")));
        return false;
    }
    if (Applying)
        return false;
    const TApplying applying(Applying);
    if (!SaveChanges()) {
        EditFinished = false;
        return false;
    }
    return true;
}

bool TObjectFra::SaveChanges() {
    // A coordinate still in its editor is stored first, or the save stops at it.
    if (!CommitCoordinates())
        return false;
    StoreNotesText();
    const TObjectRefusal refusal = FSession.CheckRights(FOperator);
    if (refusal.Refused)
        return Refuse(refusal);
    const TObjectInvalid invalid = FSession.Validate();
    if (invalid.Invalid) {
        ShowInvalid(invalid);
        return false;
    }
    TObjectSaved saved;
    try {
        saved = FSession.Write(FOperator.UserId());
    } catch (const EObjectNumberTaken&) {
        ShowPlainMessage(FOperator.Boxes(), Tr(QStringLiteral("Toks objekto numeris jau ivestas")));
        return false;
    } catch (const EObjectPartInvalid& e) {
        ShowInvalid(e.Invalid);
        return false;
    } catch (const std::exception& e) {
        // Nothing was written; the operator's changes wait for another Apply or a Cancel.
        ProgramLog(QStringLiteral("[OBJECTS] The object could not be saved: ") +
                   QString::fromUtf8(e.what()));
        ShowPlainMessage(FOperator.Boxes(), Tr(QStringLiteral("ObjectSaveFailed")) +
                                                QStringLiteral("\n") + QString::fromUtf8(e.what()));
        return false;
    }
    SetModified(false);
    ui->CopyBtn->setEnabled(FOperator.HasPermission(opChangeObjectsSettings) && !ReadOnlyCard);
    ObjectIdText = QString::number(saved.Id);
    Loading = true;
    LoadNotesText();
    FillEditors();
    Loading = false;
    SendNotices(saved);
    ui->ApplyBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
    emit DeskEnableRequested(true);
    EditFinished = true;
    LastObjectId = QString::number(saved.Id);
    TSelectedObject object;
    object.NumberText = saved.NumberText;
    object.NumberText.replace(u'-', QStringLiteral(" - "));
    object.Id = int(saved.Id);
    object.Subgroup = saved.Subgroup;
    object.RelationId = int(saved.RelationId);
    object.MainSubId = int(saved.MainSubId);
    object.GroupId = int(saved.GroupId);
    emit ObjectSaved(object);
    if (FServer)
        FServer->SendObjectEdited(saved.Id, saved.GroupId, saved.Kind);
    emit RefreshListRequested();
    return true;
}

void TObjectFra::SendNotices(const TObjectSaved& saved) {
    if (!FServer)
        return;
    for (const QString& notice : saved.Notices)
        FServer->SendObjectNotice(notice, saved.Id);
}

bool TObjectFra::Refuse(const TObjectRefusal& refusal) {
    ProgramLog(refusal.Log);
    // The operator learns which change his rights do not cover; it is undone, and whatever
    // else he changed stays for another Apply or a Cancel.
    QString text = Tr(QStringLiteral("ObjectChangeRefused"));
    text.replace(QStringLiteral("%s"), Tr(refusal.Change));
    ShowPlainMessage(FOperator.Boxes(), text);
    const bool stillEditing = FSession.Revert(refusal);
    Loading = true;
    FillEditors();
    if (refusal.Everything)
        LoadNotesText();
    Loading = false;
    if (!stillEditing)
        EndEdit();
    return false;
}

void TObjectFra::ShowInvalid(const TObjectInvalid& invalid) {
    if (QWidget* page = Page(invalid.Page)) {
        ui->ObjectPageControl->setCurrentWidget(page);
        for (TObjectCardTab* tab : TabsOf(page))
            tab->InvalidShown(invalid);
    }
    ShowPlainMessage(FOperator.Boxes(), Tr(invalid.Key));
    if (!invalid.Focus.isEmpty())
        if (QWidget* editor = findChild<QWidget*>(invalid.Focus))
            editor->setFocus();
}

void TObjectFra::EndEdit() {
    SetModified(false);
    ui->ApplyBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
    ui->CopyBtn->setEnabled(FOperator.HasPermission(opChangeObjectsSettings) && !ReadOnlyCard);
    emit DeskEnableRequested(true);
    EditFinished = true;
}

void TObjectFra::CancelBtnClick() {
    if (!IsModified())
        return;
    if (ShowMessageBox(FOperator.Boxes(), Tr(QStringLiteral("AskCancelChanges")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) != mrYes)
        return;
    const bool newRow = FSession.Row().IsNew();
    FSession.Discard();
    EndEdit();
    LastObjectId = newRow ? QString() : QString::number(FSession.Row().Id());
    Loading = true;
    LoadNotesText();
    FillEditors();
    Loading = false;
    // The sharing boxes are back as stored, and so is what they switch.
    RefreshStates();
    ObjectPageControlChange(nullptr);
    SetModified(false);
    // A new row that was never written leaves the card to the list's current object.
    if (newRow)
        emit RefreshListRequested();
}

void TObjectFra::ApplyPending() {
    if (!ui->ApplyBtn->isEnabled() || !ui->ApplyBtn->isVisible())
        return;
    ProgramLog(QStringLiteral("*** Objects APPLY button was found enabled."));
    ApplyBtnClick(true);
}

void TObjectFra::RestartEdit() {
    // The pages' buttons follow their lists as read on the new connection.
    ObjectFraAllBtnsRefresh();
    if (!EditMode())
        return;
    // Nothing of the edit was in the database: it goes on as it was, on the new connection.
    ProgramLog(QStringLiteral("Object frame transaction was in progress"));
    UpdateButtons();
}

void TObjectFra::ObjectChangedElsewhere(qint64 objectId) {
    // Only the row shown is read anew, and never over the operator's own pending edit: his
    // changes stand until he applies or cancels them.
    if (LastObjectId.isEmpty() || LastObjectId.toLongLong() != objectId)
        return;
    if (EditMode() || IsModified() || Applying || EditBlocked)
        return;
    ProgramLog(QStringLiteral("[OBJECTS] Object %1 was changed by another operator; the card "
                              "reads it anew.")
                   .arg(objectId));
    ShowObjectFrm(LastObjectId, ReadOnlyCard);
}
