/*
 * Edits one rule and passes it to a keeper while the dialog is still open. SetRule fills the
 * fields, Rule reads them back over the kept FRule, and Save pads, checks, asks PairTaken and then
 * calls Post; OK closes the dialog only when that succeeded. The keeper decides where the rule
 * goes: the template dialog keeps it in memory, TStoredGroupableRules writes it to the database.
 * The second EditGroupableEvent prepares a rule for that stored case and then runs the first.
 */
#include "NewGroupableEventFrm.h"
#include "ui_NewGroupableEventFrm.h"

#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ProgramLog.h"

#include <QCloseEvent>

namespace {

// The check's text with the example the operator can follow.
QString WithExample(const QString& key, const char* example) {
    return Tr(key) + QStringLiteral(" \"") + QLatin1String(example) + u'"';
}

// What is typed goes into upper case, the cursor staying where it was.
void UpperCase(QLineEdit* edit, const QString& typed) {
    const QString upper = typed.toUpper();
    if (upper == typed)
        return;
    // setText moves the cursor to the end. Typing b into "A1" gives "Ab1" with the cursor at 2; it
    // has to be at 2 again in "AB1", not at 3.
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(cursor);
}

} // namespace

QString PadGroupableCode(const QString& text) {
    if (text.size() == 1)
        return text + QStringLiteral("??");
    if (text.size() == 2)
        return text + u'?';
    return text;
}

TNewGroupableEventFrm::TNewGroupableEventFrm(IGroupableRuleKeeper& keeper, IOperatorMessages* boxes,
                                             bool readOnly, QWidget* parent)
    : QDialog(parent), ui(new Ui::TNewGroupableEventFrm), FKeeper(keeper), FBoxes(boxes) {
    ui->setupUi(this);
    ui->NameEdt->setMaxLength(GroupableNameLength);
    // textEdited fires for typing but not for setText, so filling the fields from code does not
    // count as a change.
    connect(ui->NameEdt, &QLineEdit::textEdited, this, &TNewGroupableEventFrm::SetModified);
    connect(ui->IntervalEdt, &QLineEdit::textEdited, this, &TNewGroupableEventFrm::SetModified);
    for (QLineEdit* edit : CodeEdits()) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& typed) {
            UpperCase(edit, typed);
            SetModified();
        });
    }
    // The two classifier edits are left out because their code is one character, and padding would
    // turn it into three.
    for (QLineEdit* edit :
         {ui->FirstZoneEdt, ui->FirstValueEdt, ui->SecondZoneEdt, ui->SecondValueEdt}) {
        // Leaving the edit marks the rule changed and fills the code to its three characters.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // An edit left without typing does not mark the rule changed. The setText below clears
            // the flag, so Enter followed by losing the focus pads once.
            if (!edit->isModified())
                return;
            SetModified();
            edit->setText(PadGroupableCode(edit->text()));
        });
    }
    connect(ui->OkBtn, &QPushButton::clicked, this, &TNewGroupableEventFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TNewGroupableEventFrm::reject);
    if (readOnly) {
        ui->NameEdt->setReadOnly(true);
        ui->IntervalEdt->setReadOnly(true);
        for (QLineEdit* edit : CodeEdits())
            edit->setReadOnly(true);
    }
    // Both buttons wait for SetModified, which a read-only dialog does not get past.
    ui->OkBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
}

TNewGroupableEventFrm::~TNewGroupableEventFrm() {
    delete ui;
}

QList<QLineEdit*> TNewGroupableEventFrm::CodeEdits() const {
    return {ui->FirstClasificatorEdt,  ui->FirstZoneEdt,  ui->FirstValueEdt,
            ui->SecondClasificatorEdt, ui->SecondZoneEdt, ui->SecondValueEdt};
}

void TNewGroupableEventFrm::SetRule(const TGroupableRule& rule) {
    FLoading = true;
    // Kept whole for the members that have no field here, such as the key, the id and the owner.
    FRule = rule;
    ui->NameEdt->setText(rule.Name);
    ui->FirstClasificatorEdt->setText(UnderscoresToQuestionMarks(rule.FirstClass));
    ui->FirstZoneEdt->setText(UnderscoresToQuestionMarks(rule.FirstZone));
    ui->FirstValueEdt->setText(UnderscoresToQuestionMarks(rule.FirstValue));
    ui->SecondClasificatorEdt->setText(UnderscoresToQuestionMarks(rule.SecondClass));
    ui->SecondZoneEdt->setText(UnderscoresToQuestionMarks(rule.SecondZone));
    ui->SecondValueEdt->setText(UnderscoresToQuestionMarks(rule.SecondValue));
    ui->IntervalEdt->setText(QString::number(rule.Interval));
    FModified = false;
    ui->OkBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
    FLoading = false;
}

TGroupableRule TNewGroupableEventFrm::Rule() const {
    // Starting from FRule carries the key, id and owner through the edit; without them the keeper
    // would take a changed rule for a new one.
    TGroupableRule rule = FRule;
    rule.Name = ui->NameEdt->text();
    rule.FirstClass = QuestionMarksToUnderscores(ui->FirstClasificatorEdt->text());
    rule.FirstZone = QuestionMarksToUnderscores(ui->FirstZoneEdt->text());
    rule.FirstValue = QuestionMarksToUnderscores(ui->FirstValueEdt->text());
    rule.SecondClass = QuestionMarksToUnderscores(ui->SecondClasificatorEdt->text());
    rule.SecondZone = QuestionMarksToUnderscores(ui->SecondZoneEdt->text());
    rule.SecondValue = QuestionMarksToUnderscores(ui->SecondValueEdt->text());
    bool ok = false;
    const int interval = ui->IntervalEdt->text().trimmed().toInt(&ok);
    // Text that is no whole number, or too large for an int, becomes 0 and then meets the same
    // range check in Save. " 15 " gives 15, "1.5" gives 0.
    rule.Interval = ok ? interval : 0;
    return rule;
}

void TNewGroupableEventFrm::SetModified() {
    // The read-only name field stands for the whole dialog being read-only; no separate flag is
    // kept.
    if (FLoading || ui->NameEdt->isReadOnly())
        return;
    FModified = true;
    ui->OkBtn->setEnabled(true);
    ui->CancelBtn->setEnabled(true);
}

void TNewGroupableEventFrm::Refuse(const QString& text, QLineEdit* field) {
    ShowPlainMessage(FBoxes, text);
    field->setFocus();
}

// Stops at the first check that fails, with the focus in the field at fault, and the keeper sees
// nothing until the fields have passed.
bool TNewGroupableEventFrm::Save() {
    // A value or zone still being typed is filled as leaving its edit would.
    for (QLineEdit* edit :
         {ui->FirstZoneEdt, ui->FirstValueEdt, ui->SecondZoneEdt, ui->SecondValueEdt})
        edit->setText(PadGroupableCode(edit->text()));
    if (ui->NameEdt->text().trimmed().isEmpty()) {
        Refuse(Tr(QStringLiteral("Iveskite pavadinima")), ui->NameEdt);
        return false;
    }
    const QString classKey = QStringLiteral("Įveskite klasifikatoriu. Pvz");
    const QString zoneKey = QStringLiteral("Įveskite zoną. Pvz");
    const QString valueKey = QStringLiteral("Įveskite įvykio kodą. Pvz.");
    const struct {
        QLineEdit* edit;
        QString text;
    } codes[] = {
        {ui->FirstClasificatorEdt, WithExample(classKey, "?")},
        {ui->FirstZoneEdt, WithExample(zoneKey, "???")},
        {ui->FirstValueEdt, WithExample(valueKey, "???")},
        {ui->SecondClasificatorEdt, WithExample(classKey, "?")},
        {ui->SecondZoneEdt, WithExample(zoneKey, "???")},
        {ui->SecondValueEdt, WithExample(valueKey, "???")},
    };
    // The codes are tested for being empty, not for their form. Padding has run by now and leaves
    // an empty edit empty.
    for (const auto& code : codes) {
        if (code.edit->text().trimmed().isEmpty()) {
            Refuse(code.text, code.edit);
            return false;
        }
    }
    // Taken after padding, so the pair is compared in its full stored form: "A" typed as a zone is
    // now "A__".
    TGroupableRule rule = Rule();
    if (rule.Interval < GroupableIntervalMin || rule.Interval > GroupableIntervalMax) {
        Refuse(Tr(QStringLiteral("BlogaiIvestasIntervalas")), ui->IntervalEdt);
        return false;
    }
    // Both keeper calls sit in the try because either may go to the database. PairTaken has to
    // come first, since Post takes the rule without looking for a duplicate.
    try {
        if (FKeeper.PairTaken(rule)) {
            ShowPlainMessage(FBoxes, Tr(QStringLiteral("GroupableEventExists")));
            return false;
        }
        FKeeper.Post(rule);
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        ProgramLog(QStringLiteral("[Groupable events] The rule was not stored: ") + error);
        ShowMessageBox(FBoxes, error, Tr(QStringLiteral("error")), miError, this, mbOk);
        return false;
    }
    // Post may have set the key and id. Keeping them here lets Rule, read after the dialog closed,
    // return the rule as it was taken.
    FRule = rule;
    FModified = false;
    return true;
}

void TNewGroupableEventFrm::OkBtnClick() {
    if (Save())
        accept();
}

// FAsking blocks a second close request while the question is open. After Yes a rule that fails a
// check stays in the open dialog, and an answer other than Yes or No also returns to it.
void TNewGroupableEventFrm::reject() {
    if (FAsking)
        return;
    if (FModified) {
        FAsking = true;
        const int answer =
            ShowMessageBox(FBoxes, Tr(QStringLiteral("Ar išsaugoti pakeitimus?")),
                           Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo);
        FAsking = false;
        if (answer == mrYes) {
            if (Save())
                accept();
            return;
        }
        if (answer != mrNo)
            return;
        FModified = false;
    }
    QDialog::reject();
}

bool EditGroupableEvent(IDialogRunner<TNewGroupableEventFrm>& dialogs, TGroupableRule& rule,
                        IGroupableRuleKeeper& keeper, IOperatorMessages* boxes, bool readOnly,
                        QWidget* owner) {
    TNewGroupableEventFrm dialog(keeper, boxes, readOnly, owner);
    TranslateForm(&dialog);
    dialog.SetRule(rule);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    // The caller's rule is overwritten on OK alone; after Cancel it still holds what was passed
    // in.
    if (ok)
        rule = dialog.Rule();
    return ok;
}

bool TStoredGroupableRules::PairTaken(const TGroupableRule& rule) {
    return GroupablePairStored(FDb, rule);
}

void TStoredGroupableRules::Post(TGroupableRule& rule) {
    rule.Id = WriteGroupableRule(FDb, rule);
    // For stored rules the key equals the id, so a rule just inserted can be told from its
    // neighbours straight away.
    rule.Key = rule.Id;
}

bool EditGroupableEvent(IDialogRunner<TNewGroupableEventFrm>& dialogs, sql::Connection& db,
                        qint64 objectId, qint64 groupableId, qint64 templateId,
                        IOperatorMessages* boxes, QWidget* owner) {
    TGroupableRule rule;
    // A groupableId above 0 decides alone, and objectId and templateId are then ignored. A rule
    // that is not found comes back with Id 0, and no dialog opens.
    if (groupableId > 0) {
        rule = ReadGroupableRule(db, groupableId);
        if (rule.Id == 0)
            return false;
    } else {
        rule.FirstClass = rule.SecondClass = QStringLiteral("_");
        rule.FirstZone = rule.FirstValue = rule.SecondZone = rule.SecondValue =
            QStringLiteral("___");
        // One owner is set: the object wins when both ids are given.
        if (objectId > 0)
            rule.ObjectId = objectId;
        else
            rule.TemplateId = templateId;
    }
    // Lives in this frame because the dialog holds a reference to it while it runs. The dialog
    // opens editable; no right is checked here, so that is up to the caller.
    TStoredGroupableRules stored(db);
    return EditGroupableEvent(dialogs, rule, stored, boxes, false, owner);
}
