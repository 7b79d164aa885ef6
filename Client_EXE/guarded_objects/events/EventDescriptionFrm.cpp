/*
 * Edits an event description and its optional restore partner in one dialog. Two TSide records
 * point at the twin sets of controls, so the same methods show, read and check both sides.
 * StartNew or Load fills the controls from FMain and FRestore while FLoading mutes change
 * tracking; later edits go through SetModified, which enables OK. Save reads the controls into
 * copies of the two rows, checks them and hands the pair to the keeper in one call.
 * EditEventDescription drives the whole path and passes the saved key back.
 */
#include "EventDescriptionFrm.h"
#include "ui_EventDescriptionFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QSignalBlocker>

#include <stdexcept>

// The controls of one side of the editor.
struct TEventDescriptionFrm::TSide {
    // Plain pointers to controls the dialog owns. The constructor fills this struct by position,
    // so a field added or moved here must be matched in both of its lists.
    QLineEdit* Clasificator;
    QLineEdit* Value;
    QLineEdit* Zone;
    QLineEdit* Name;
    QComboBox* Reaction;
    QCheckBox* Window;
    QCheckBox* Sound;
    QCheckBox* Sms;
    QComboBox* SmsName;
    QLabel* SenderLabel;
    QComboBox* Sender;
    QCheckBox* Mail;
    QComboBox* MailName;
    QCheckBox* ToPerson;
    QTableWidget* Tcp;
};

namespace {

QString Text(const char* key) {
    return Tr(QString::fromUtf8(key));
}

// A message with a line break written as "\n" in its text.
QString Lines(const char* key) {
    return Text(key).replace(QLatin1String("\\n"), QLatin1String("\n"));
}

// A null id, or one no longer in the list, selects item 0: findData gives -1 for it and qMax lifts
// that to 0. The lists therefore need their blank item first.
void SelectData(QComboBox* combo, const QVariant& id) {
    const int at = id.isNull() ? 0 : combo->findData(id.toLongLong());
    combo->setCurrentIndex(qMax(at, 0));
}

// The blank item carries a null variant, so no choice comes back as null and not as id 0, which is
// what the checks in CheckSide test for.
QVariant ChosenId(const QComboBox* combo) {
    const QVariant id = combo->currentData();
    return id.isNull() ? QVariant() : QVariant(id.toLongLong());
}

void FillCombo(sql::Connection& db, QComboBox* combo, const QString& statement,
               const QString& component) {
    combo->clear();
    combo->addItem(QString(), QVariant());
    const sql::ResultSet rs = db.queryFirst(statement, {}, {}, component);
    for (int r = 0; r < rs.rowCount(); ++r)
        combo->addItem(rs.value(r, 1).toString(), rs.value(r, 0).toLongLong());
}

} // namespace

QString PadCodePart(const QString& typed) {
    if (typed.size() == 1)
        return typed + QStringLiteral("??");
    if (typed.size() == 2)
        return typed + u'?';
    return typed;
}

TEventDescriptionFrm::TEventDescriptionFrm(sql::Connection& db, IEventDescriptionKeeper& keeper,
                                           IOperatorMessages* boxes, QWidget* parent)
    : QDialog(parent), ui(new Ui::TEventDescriptionFrm), FDb(db), FKeeper(keeper),
      FBoxes(boxes) {
    ui->setupUi(this);
    TranslateForm(this);
    FMainSide.reset(new TSide{ui->ClasificatorEdt, ui->ValueEdt, ui->ZoneNrEdt, ui->NameEdt,
                              ui->ReactionCmb, ui->WindowChk, ui->SoundChk, ui->DoSendSMSChk,
                              ui->SMSNameCmb, ui->SMSSenderLab, ui->SMSSenderCmb,
                              ui->sendMailChk, ui->MailNameCmb, ui->sendSMStoPersonChk,
                              ui->TCPGrd});
    FRestoreSide.reset(new TSide{ui->RClasificatorEdt, ui->RValueEdt, ui->RZoneNrEdt,
                                 ui->RNameEdt, ui->RReactionCmb, ui->RWindowChk, ui->RSoundChk,
                                 ui->DoSendSMSCh2, ui->RSMSNameCmb, ui->SMSSenderLa2,
                                 ui->RSMSSenderCmb, ui->sendMailCh2, ui->RMailNameCmb,
                                 ui->sendSMStoPersonCh2, ui->RTCPGrd});
    // Done before the signals are connected, so putting the hosts into the grids does not count as
    // an edit, and before a row is shown, because ShowRow ticks hosts that must already be listed.
    FillLists();
    for (const TSide* side : {FMainSide.get(), FRestoreSide.get()}) {
        // textEdited, clicked and activated come from the user alone, not from setText, setChecked
        // or setCurrentIndex. Code that changes a control on the user's behalf must therefore call
        // SetModified itself.
        for (QLineEdit* edit : {side->Clasificator, side->Value, side->Zone, side->Name})
            connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(); });
        // A code part left half typed is filled with "?".
        for (QLineEdit* edit : {side->Value, side->Zone})
            connect(edit, &QLineEdit::editingFinished, this,
                    [edit] { edit->setText(PadCodePart(edit->text())); });
        for (QCheckBox* box : {side->Window, side->Sound, side->Sms, side->Mail, side->ToPerson})
            connect(box, &QCheckBox::clicked, this, [this] {
                SetModified();
                EnableControls();
            });
        for (QComboBox* combo : {side->SmsName, side->Sender, side->MailName})
            connect(combo, &QComboBox::activated, this, [this] { SetModified(); });
        // Unlike the signals above, itemChanged also fires when code sets a check state, as
        // ShowRow does for each host.
        connect(side->Tcp, &QTableWidget::itemChanged, this, [this] {
            if (!FLoading)
                SetModified();
        });
    }
    // Each side keeps its own last reaction, which ReactionChosen reads and then updates through
    // the reference.
    connect(ui->ReactionCmb, &QComboBox::activated, this,
            [this] { ReactionChosen(*FMainSide, FLastReaction); });
    connect(ui->RReactionCmb, &QComboBox::activated, this,
            [this] { ReactionChosen(*FRestoreSide, FLastRReaction); });
    // Slots run in the order they were connected, so value and zone are already padded when the
    // lookup starts.
    for (QLineEdit* edit : {ui->RClasificatorEdt, ui->RValueEdt, ui->RZoneNrEdt})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (ui->includeRestoreEventChk->isChecked() && !FLoading)
                RestoreCodeCheck();
        });
    connect(ui->ForwardToObjectChk, &QCheckBox::clicked, this, [this] {
        if (!ui->ForwardToObjectChk->isChecked())
            ui->ForwardObjectCmb->setCurrentIndex(0);
        SetModified();
        EnableControls();
    });
    connect(ui->ForwardObjectCmb, &QComboBox::activated, this, [this] { SetModified(); });
    connect(ui->seekRestoreChk, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(ui->seekRestoreTimeEdt, &QTimeEdit::editingFinished, this, [this] {
        // The restore is waited for an hour at most.
        if (ui->seekRestoreTimeEdt->time() > QTime(1, 0))
            ui->seekRestoreTimeEdt->setTime(QTime(1, 0));
        SetModified();
    });
    connect(ui->includeRestoreEventChk, &QCheckBox::clicked, this,
            &TEventDescriptionFrm::includeRestoreEventChkClick);
    connect(ui->NoLangautofillNameBtn, &QPushButton::clicked, this,
            &TEventDescriptionFrm::NoLangautofillNameBtnClick);
    connect(ui->NoLangautofillRestoreBtn, &QPushButton::clicked, this,
            &TEventDescriptionFrm::NoLangautofillRestoreBtnClick);
    connect(ui->OkBtn, &QPushButton::clicked, this, &TEventDescriptionFrm::OkBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TEventDescriptionFrm::CancelBtnClick);
}

TEventDescriptionFrm::~TEventDescriptionFrm() {
    // Frees the struct of pointers; the controls are children of the dialog and go with it.
    delete ui;
}

void TEventDescriptionFrm::FillLists() {
    for (const TSide* side : {FMainSide.get(), FRestoreSide.get()}) {
        FillCombo(FDb, side->Reaction, QStringLiteral("SELECT id, name FROM reactions ORDER BY name"),
                  QStringLiteral("ReactionsQuery"));
        FillCombo(FDb, side->SmsName,
                  QStringLiteral("SELECT ID, Name FROM SMSMessages ORDER BY Name"),
                  QStringLiteral("SMSMessagesQuery"));
        FillCombo(FDb, side->MailName,
                  QStringLiteral("SELECT ID, Name FROM SMSMessages ORDER BY Name"),
                  QStringLiteral("SMSMessagesQuery"));
        side->Sender->clear();
        // The item's position is the stored value: ShowRow and ReadRow work with index 0 for Modem
        // and 1 for HTTP, so the order of these two must stay.
        side->Sender->addItem(Tr(QStringLiteral("Modem")), 0);
        side->Sender->addItem(Tr(QStringLiteral("HTTP")), 1);
        side->Tcp->setColumnCount(2);
        side->Tcp->setHorizontalHeaderLabels({Tr(QStringLiteral("name")), QString()});
        side->Tcp->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        side->Tcp->verticalHeader()->hide();
        // Stops typing into the cells. The check boxes still work, since they depend on the item
        // flags and not on the edit triggers.
        side->Tcp->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const sql::ResultSet hosts = FDb.queryFirst(
            QStringLiteral("SELECT id, name, ip, port, protocol FROM tcpforwardhosts ORDER BY id"),
            {}, {}, QStringLiteral("TCPForwardsQuery"));
        side->Tcp->setRowCount(hosts.rowCount());
        for (int r = 0; r < hosts.rowCount(); ++r) {
            // A host without a name is listed as its address and port.
            QString name = hosts.value(r, 1).toString();
            if (name.isEmpty())
                name = hosts.value(r, 2).toString() + u':' + hosts.value(r, 3).toString();
            auto* item = new QTableWidgetItem(name);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
            // The host id travels with the item in the first column; ShowRow and ReadRow match it
            // against TcpHosts, so the order of the grid does not matter.
            item->setData(Qt::UserRole, hosts.value(r, 0).toLongLong());
            side->Tcp->setItem(r, 0, item);
            const int protocol = hosts.value(r, 4).toInt();
            side->Tcp->setItem(r, 1,
                               new QTableWidgetItem(protocol == 0   ? QStringLiteral("Surgard")
                                                    : protocol == 1 ? QStringLiteral("Quenda v1")
                                                                    : QString()));
        }
    }
    // Every object a code may be forwarded to, by its number.
    ui->ForwardObjectCmb->clear();
    ui->ForwardObjectCmb->addItem(QString(), QVariant());
    // Underscores are the stored wildcards and are shown as "?", as in the code fields.
    const sql::ResultSet objects = FDb.queryFirst(
        QStringLiteral("SELECT id, REPLACE(receivernr + ' - ' + linenr + ' - ' + dbo.Hex(objectid) "
                       "+ ' - ' + dbo.Hex(subgroup), '_', '?') objectnr FROM objects ORDER BY "
                       "receivernr, linenr, objectid, subgroup"),
        {}, {}, QStringLiteral("ObjectsQuery"));
    for (int r = 0; r < objects.rowCount(); ++r)
        ui->ForwardObjectCmb->addItem(objects.value(r, 1).toString(),
                                      objects.value(r, 0).toLongLong());
}

// A blank row matches any code: one wildcard for the classifier and three each for value and zone.
// Save compares with these same strings to notice a restore code that was left untouched, so both
// places must change together.
TEventDescription TEventDescriptionFrm::NewRow() const {
    TEventDescription row;
    row.ObjectNr = FOwner.ObjectId;
    row.ExampleId = FOwner.ExampleId;
    row.Clasificator = QStringLiteral("_");
    row.Value = QStringLiteral("___");
    row.ZoneNr = QStringLiteral("___");
    return row;
}

void TEventDescriptionFrm::StartNew(const TEventDescriptionOwner& owner) {
    FOwner = owner;
    FMain = NewRow();
    FRestore = NewRow();
    FRestore.IsRestoreEvent = true;
    FPartner = 0;
    FLoading = true;
    ShowRow(*FMainSide, FMain);
    ShowRestore(FRestore);
    // Every new description starts as a pair.
    ui->includeRestoreEventChk->setChecked(true);
    FLoading = false;
    // Must come before EnableControls, which takes the state of OK from it: a new description
    // cannot be saved until something is edited.
    FModified = false;
    EnableControls();
}

void TEventDescriptionFrm::Load(const TEventDescription& row) {
    // The owner comes from the row itself, so what NewRow builds for a missing partner belongs to
    // the same object or example.
    FOwner = {row.ObjectNr, row.ExampleId};
    FMain = row;
    FPartner = row.RelationKey;
    FLoading = true;
    ShowRow(*FMainSide, FMain);
    ui->ForwardToObjectChk->setChecked(row.Forward);
    SelectData(ui->ForwardObjectCmb, row.ForwardedObjectId);
    // Stays empty when there is no relation or when the related row is gone. Both cases give a
    // blank restore side with its box unticked.
    std::optional<TEventDescription> partner;
    if (FPartner)
        partner = FKeeper.Row(FPartner);
    if (partner) {
        FRestore = *partner;
    } else {
        FRestore = NewRow();
        FRestore.IsRestoreEvent = true;
    }
    ShowRestore(FRestore);
    ui->includeRestoreEventChk->setChecked(partner.has_value());
    FLoading = false;
    FModified = false;
    EnableControls();
}

void TEventDescriptionFrm::ShowRow(const TSide& side, const TEventDescription& row) {
    side.Clasificator->setText(UnderscoresToQuestionMarks(row.Clasificator));
    side.Value->setText(UnderscoresToQuestionMarks(row.Value));
    side.Zone->setText(UnderscoresToQuestionMarks(row.ZoneNr));
    side.Name->setText(row.Name);
    // The text selected here is remembered as the side's last reaction. ReactionChosen needs it to
    // find the part of the event's name that it has to replace.
    SelectData(side.Reaction, row.Reaction);
    (&side == FMainSide.get() ? FLastReaction : FLastRReaction) = side.Reaction->currentText();
    side.Window->setChecked(row.Window);
    side.Sound->setChecked(row.Sound);
    side.Sms->setChecked(row.SendSMS);
    SelectData(side.SmsName, row.SMSid);
    // A value other than 1 is shown as Modem.
    side.Sender->setCurrentIndex(row.SMSsender == 1 ? 1 : 0);
    side.Mail->setChecked(row.SendMail);
    SelectData(side.MailName, row.EMailId);
    side.ToPerson->setChecked(row.SendSMStoPerson);
    // Hosts that are not in the row are unticked too, because RestoreCodeCheck can show a second
    // row over the first.
    for (int r = 0; r < side.Tcp->rowCount(); ++r) {
        QTableWidgetItem* item = side.Tcp->item(r, 0);
        item->setCheckState(row.TcpHosts.contains(item->data(Qt::UserRole).toLongLong())
                                ? Qt::Checked
                                : Qt::Unchecked);
    }
}

void TEventDescriptionFrm::ShowRestore(const TEventDescription& row) {
    ShowRow(*FRestoreSide, row);
    ui->seekRestoreChk->setChecked(row.SeekRestore);
    // Only the time of day counts; NULL shows as 0:00.
    ui->seekRestoreTimeEdt->setTime(row.ExpireAfter.isNull() ? QTime(0, 0)
                                                             : row.ExpireAfter.toDateTime().time());
}

// Writes only the fields both sides have. Key, owner, relation, forwarding and the restore wait
// keep what the passed row held, which is why Save passes copies of the loaded rows and sets the
// remaining fields itself.
void TEventDescriptionFrm::ReadRow(const TSide& side, TEventDescription& row) const {
    row.Clasificator = QuestionMarksToUnderscores(side.Clasificator->text().trimmed());
    // Padding comes before the wildcards are converted: "13" becomes "13?" and then "13_". It is
    // repeated here because text set by code raises no editingFinished and may still be short.
    row.Value = QuestionMarksToUnderscores(PadCodePart(side.Value->text().trimmed()));
    row.ZoneNr = QuestionMarksToUnderscores(PadCodePart(side.Zone->text().trimmed()));
    row.Name = side.Name->text();
    row.Reaction = ChosenId(side.Reaction);
    row.Window = side.Window->isChecked();
    row.Sound = side.Sound->isChecked();
    row.SendSMS = side.Sms->isChecked();
    row.SMSid = ChosenId(side.SmsName);
    row.SMSsender = side.Sender->currentIndex() == 1 ? 1 : 0;
    row.SendMail = side.Mail->isChecked();
    row.EMailId = ChosenId(side.MailName);
    row.SendSMStoPerson = side.ToPerson->isChecked();
    row.TcpHosts.clear();
    for (int r = 0; r < side.Tcp->rowCount(); ++r) {
        const QTableWidgetItem* item = side.Tcp->item(r, 0);
        if (item->checkState() == Qt::Checked)
            row.TcpHosts << item->data(Qt::UserRole).toLongLong();
    }
    // Makes the list independent of the order of the grid.
    std::sort(row.TcpHosts.begin(), row.TcpHosts.end());
}

// Works out the enabled states afresh from the check boxes and FModified, so it has to run after
// code changes one of them.
void TEventDescriptionFrm::EnableControls() {
    const bool forward = ui->ForwardToObjectChk->isChecked();
    const bool restore = ui->includeRestoreEventChk->isChecked();
    ui->ForwardObjectCmb->setEnabled(forward);
    // `on` means the side takes part at all, `handled` that its event is not forwarded. Code and
    // name need only the first. Reaction and messages need both, so a ticked SMS box on a
    // forwarded event still leaves the SMS name disabled.
    const auto side = [&](const TSide& s, bool on, bool handled) {
        for (QWidget* w : {static_cast<QWidget*>(s.Clasificator), static_cast<QWidget*>(s.Value),
                           static_cast<QWidget*>(s.Zone), static_cast<QWidget*>(s.Name)})
            w->setEnabled(on);
        for (QWidget* w : {static_cast<QWidget*>(s.Reaction), static_cast<QWidget*>(s.Window),
                           static_cast<QWidget*>(s.Sound), static_cast<QWidget*>(s.Sms),
                           static_cast<QWidget*>(s.Mail), static_cast<QWidget*>(s.Tcp)})
            w->setEnabled(on && handled);
        const bool sms = on && handled && s.Sms->isChecked();
        const bool mail = on && handled && s.Mail->isChecked();
        s.SmsName->setEnabled(sms);
        s.Sender->setEnabled(sms);
        s.SenderLabel->setEnabled(sms);
        s.MailName->setEnabled(mail);
        // Sending to the person applies to SMS and mail alike, so either one is enough.
        s.ToPerson->setEnabled(sms || mail);
    };
    // A forwarded event is handled by its target: nothing of its own is done here.
    side(*FMainSide, true, !forward);
    // The call above has just disabled this grid if the event is forwarded, so this line must
    // follow it: hosts of the main event can be ticked even then. The restore grid has no such
    // exception.
    ui->TCPGrd->setEnabled(true);
    side(*FRestoreSide, restore, !forward);
    for (QWidget* w : {static_cast<QWidget*>(ui->seekRestoreChk),
                       static_cast<QWidget*>(ui->seekRestoreTimeEdt),
                       static_cast<QWidget*>(ui->NoLangautofillNameBtn),
                       static_cast<QWidget*>(ui->NoLangautofillRestoreBtn)})
        w->setEnabled(restore);
    ui->OkBtn->setEnabled(FModified);
}

void TEventDescriptionFrm::SetModified() {
    // Drops the changes that Load, StartNew and RestoreCodeCheck cause while they fill the
    // controls.
    if (FLoading)
        return;
    FModified = true;
    ui->OkBtn->setEnabled(true);
}

// With last "Alarm", chosen "Fire" and the name "Alarm door", the name becomes "Fire door"; with
// no last reaction, "door" becomes "Fire door". An empty last must skip the search: looking for a
// lone space would find the first gap between two words and put the reaction in the middle of the
// name.
void TEventDescriptionFrm::ReactionChosen(const TSide& side, QString& last) {
    const QString chosen = side.Reaction->currentText();
    QString name = side.Name->text();
    // The reaction's name leads the event's name: the old one is replaced, or the new one put
    // in front.
    const int at = last.isEmpty() ? -1 : name.indexOf(last + u' ');
    if (at >= 0)
        name.replace(at, last.size(), chosen);
    else if (!chosen.isEmpty())
        name = chosen + u' ' + name;
    side.Name->setText(name);
    last = chosen;
    SetModified();
}

// Carries the main name over to the restore without the main reaction. "Alarm door" with reaction
// "Alarm" leaves "door"; if the restore's name starts with its own reaction "Normal", it becomes
// "Normal door", otherwise just "door".
void TEventDescriptionFrm::NoLangautofillNameBtnClick() {
    QString taken = ui->NameEdt->text();
    const QString reaction = ui->ReactionCmb->currentText();
    if (!reaction.isEmpty()) {
        const int at = taken.indexOf(reaction + u' ');
        if (at >= 0)
            taken.remove(at, reaction.size() + 1);
    }
    const QString restoreReaction = ui->RReactionCmb->currentText();
    if (!restoreReaction.isEmpty() && ui->RNameEdt->text().startsWith(restoreReaction))
        ui->RNameEdt->setText(restoreReaction + u' ' + taken);
    else
        ui->RNameEdt->setText(taken);
    // setText raises no textEdited, so the change is reported by hand.
    SetModified();
}

// Copies the main code to the restore and turns classifier E, in either case, into R: E 130 001
// gives R 130 001. Any other classifier is copied as it is, and the restore code must then be
// edited, because Save refuses a pair with equal codes.
void TEventDescriptionFrm::NoLangautofillRestoreBtnClick() {
    const QString c = ui->ClasificatorEdt->text();
    ui->RClasificatorEdt->setText(c.compare(QLatin1String("E"), Qt::CaseInsensitive) == 0
                                      ? QStringLiteral("R")
                                      : c);
    ui->RValueEdt->setText(ui->ValueEdt->text());
    ui->RZoneNrEdt->setText(ui->ZoneNrEdt->text());
    SetModified();
    // Fields filled by code raise no editingFinished, so the lookup is started from here.
    RestoreCodeCheck();
}

// Looks for a saved description that already uses the restore code and has no partner, and offers
// to take it as the restore. The code is read into a row of its own, so FRestore stays as it was
// until the user says Yes.
void TEventDescriptionFrm::RestoreCodeCheck() {
    TEventDescription code;
    ReadRow(*FRestoreSide, code);
    // The two rows being edited are no candidates. Key 0 belongs to a row not saved yet and would
    // exclude nothing, so it is taken out.
    QList<qint64> except{FRestore.Key, FMain.Key};
    except.removeAll(0);
    QList<TEventDescription> unpaired;
    // A row with a partner is left to its pair, and one already in FRemoved is not asked about
    // again.
    for (const TEventDescription& row :
         FKeeper.RowsWithCode(code.Clasificator, code.Value, code.ZoneNr, except))
        if (row.RelationKey == 0 && !FRemoved.contains(row.Key))
            unpaired << row;
    if (unpaired.isEmpty())
        return;
    if (ShowMessageBox(FBoxes, Lines("EventDescFoundReplace?"), Tr(QStringLiteral("Confirm")),
                       miConfirm, this, mbYes | mbNo) == mrYes) {
        // That description becomes the restore; the one edited so far is dropped.
        FRestore = unpaired.first();
        // The row stood on its own until now, so it has to be marked as a restore. Its key comes
        // with it, and from here on the code checks treat it as one of the pair.
        FRestore.IsRestoreEvent = true;
        FLoading = true;
        ShowRestore(FRestore);
        FLoading = false;
    } else {
        // Nothing is deleted yet: the keys go to the keeper with the save. Until then Save no
        // longer counts these rows as holding the code.
        for (const TEventDescription& row : std::as_const(unpaired))
            FRemoved << row.Key;
    }
    SetModified();
    EnableControls();
}

// The box has already changed when this runs, so unchecked means it was just unticked. The
// question comes only for a restore with a key; one that was not saved yet is simply left out of
// the save.
void TEventDescriptionFrm::includeRestoreEventChkClick() {
    if (!ui->includeRestoreEventChk->isChecked() && FRestore.Key != 0) {
        const int answer = ShowMessageBox(FBoxes, Lines("deleteRestoreEventDesc?"),
                                          Tr(QStringLiteral("Confirm")), miConfirm, this,
                                          mbYes | mbNo);
        if (answer != mrYes && answer != mrNo) {
            // Closed unanswered: the pair stays.
            const QSignalBlocker block(ui->includeRestoreEventChk);
            ui->includeRestoreEventChk->setChecked(true);
            return;
        }
        // Yes deletes the restore with the save; No keeps it as a description of its own.
        FDeletedRestore = answer == mrYes ? FRestore.Key : 0;
    } else if (ui->includeRestoreEventChk->isChecked()) {
        // Ticking the box again takes back an earlier Yes to deleting.
        FDeletedRestore = 0;
    }
    SetModified();
    EnableControls();
}

// The result is false in each case, so Save can refuse with `return Warn(...)`. A disabled
// control, or none, leaves the focus where it is.
bool TEventDescriptionFrm::Warn(const QString& text, QWidget* focus) {
    ShowPlainMessage(FBoxes, text);
    if (focus && focus->isEnabled())
        focus->setFocus();
    return false;
}

// Gives the text of the first check that fails and points `focus` at its control. An empty result
// means the side passed, and `focus` is then untouched.
QString TEventDescriptionFrm::CheckSide(const TSide& side, const TEventDescription& row,
                                        bool mainForwards, QWidget** focus) const {
    const bool main = &side == FMainSide.get();
    const auto fail = [&](QWidget* w, const QString& text) {
        *focus = w;
        return text;
    };
    if (row.Name.trimmed().isEmpty())
        return fail(side.Name, Text("Iveskite pavadinima"));
    if (main && ui->ForwardToObjectChk->isChecked() && ui->ForwardObjectCmb->currentData().isNull())
        return fail(ui->ForwardObjectCmb, Text("Išsirinkite objektą į kurį peradresuojama"));
    if (row.SendSMS && row.SMSid.isNull())
        return fail(side.SmsName, Text("ChooseSMSName"));
    if (row.SendMail && row.EMailId.isNull())
        return fail(side.MailName, Text("ChooseMailName"));
    // Counts for both sides: when the main event is forwarded its target handles the pair, and
    // EnableControls has disabled both reaction boxes.
    if (!mainForwards && row.Reaction.isNull())
        return fail(side.Reaction, Text("Išsirinkite reakciją"));
    // A part can be empty here because PadCodePart does not fill an empty text; a wildcard has to
    // be typed as "?".
    if (row.Clasificator.isEmpty())
        return fail(side.Clasificator, Text("Įveskite klasifikatoriu. Pvz") + QStringLiteral(" \"?\""));
    if (row.ZoneNr.isEmpty())
        return fail(side.Zone, Text("Įveskite zoną. Pvz") + QStringLiteral(" \"???\""));
    if (row.Value.isEmpty())
        return fail(side.Value, Text("Įveskite įvykio kodą. Pvz.") + QStringLiteral(" \"???\""));
    return QString();
}

bool TEventDescriptionFrm::Save() {
    // Copies, so a refusal further down leaves FMain and FRestore as loaded and the input in the
    // controls for another try.
    TEventDescription main = FMain;
    ReadRow(*FMainSide, main);
    main.Forward = ui->ForwardToObjectChk->isChecked();
    // A target that is still selected is not saved once forwarding is off.
    main.ForwardedObjectId = main.Forward ? ChosenId(ui->ForwardObjectCmb) : QVariant();
    const bool withRestore = ui->includeRestoreEventChk->isChecked();
    TEventDescription restore = FRestore;
    if (withRestore) {
        ReadRow(*FRestoreSide, restore);
        restore.SeekRestore = ui->seekRestoreChk->isChecked();
        // The date is only a carrier, since ShowRestore reads back the time alone: a wait of 15
        // minutes is kept as 00:15 on that day.
        restore.ExpireAfter = QDateTime(QDate(1899, 12, 30), ui->seekRestoreTimeEdt->time());
        // The code is still the blank one from NewRow and would match any event, so it is saved
        // only after a Yes.
        const bool unset = restore.Clasificator == QLatin1String("_") &&
                           restore.Value == QLatin1String("___") &&
                           restore.ZoneNr == QLatin1String("___");
        if (unset && ShowMessageBox(FBoxes, Lines("restoreEventAllQuestions"),
                                    Tr(QStringLiteral("Confirm")), miConfirm, this,
                                    mbYes | mbNo) != mrYes)
            return false;
    }
    QWidget* focus = nullptr;
    QString refused = CheckSide(*FMainSide, main, main.Forward, &focus);
    // Without leaving out its own rows, a description saved again with the same code would clash
    // with itself. `taken` therefore cannot see a clash inside the pair, which is why the two
    // codes are compared separately below.
    QList<qint64> mine{FMain.Key, FRestore.Key};
    mine.removeAll(0);
    // The same code twice in one owner could not tell which description an event means.
    const auto taken = [&](const TEventDescription& row) {
        // Rows that go away with this save no longer block their code.
        for (const TEventDescription& other :
             FKeeper.RowsWithCode(row.Clasificator, row.Value, row.ZoneNr, mine))
            if (!FRemoved.contains(other.Key) && other.Key != FDeletedRestore)
                return true;
        return false;
    };
    // CheckSide passed, so `focus` is still null and the warning moves it nowhere.
    if (refused.isEmpty() && taken(main))
        refused = Text("EventReactionIDExist");
    if (refused.isEmpty() && withRestore) {
        refused = CheckSide(*FRestoreSide, restore, main.Forward, &focus);
        if (refused.isEmpty() && taken(restore))
            refused = Text("EventReactionIDExist");
        if (refused.isEmpty() && restore.EventCode() == main.EventCode()) {
            refused = Text("EventReactionIDExist");
            focus = ui->RClasificatorEdt;
        }
    }
    if (!refused.isEmpty())
        return Warn(refused, focus);
    TEventDescriptionSave save;
    save.Main = main;
    save.WithRestore = withRestore;
    save.Restore = restore;
    // A restore that is being saved cannot be deleted in the same step.
    save.DeletedRestore = withRestore ? 0 : FDeletedRestore;
    save.Removed = FRemoved;
    try {
        // Asked before anything is written. The second call covers the restore and is made only
        // when one is saved.
        if (main.Forward &&
            (FKeeper.ForwardCycle(save, false) || (withRestore && FKeeper.ForwardCycle(save, true))))
            return Warn(Text("PossibleForwardCycle"), ui->ForwardObjectCmb);
        FSavedKey = FKeeper.Save(save);
    } catch (const std::exception&) {
        // An exception from the keeper ends as a refusal too: the dialog stays open with its
        // input.
        return Warn(Text("EventReactionIDExist"), nullptr);
    }
    // Lets closeEvent pass without asking about changes that are already saved.
    FModified = false;
    return true;
}

void TEventDescriptionFrm::OkBtnClick() {
    if (Save())
        accept();
}

void TEventDescriptionFrm::CancelBtnClick() {
    if (FModified) {
        // After a Yes the dialog closes only if Save succeeds; a refused save leaves it open. Any
        // other answer drops the changes.
        if (ShowMessageBox(FBoxes, Text("Ar išsaugoti pakeitimus?"), Tr(QStringLiteral("Confirm")),
                           miConfirm, this, mbYes | mbNo) == mrYes) {
            if (Save())
                accept();
            return;
        }
    }
    // Cleared before reject, so a close event that follows does not ask a second time.
    FModified = false;
    reject();
}

void TEventDescriptionFrm::closeEvent(QCloseEvent* event) {
    if (result() == QDialog::Accepted || !FModified) {
        QDialog::closeEvent(event);
        return;
    }
    // The window's close button takes the same path as Cancel. The event is refused first, because
    // CancelBtnClick closes the dialog itself or keeps it open when the save is refused.
    event->ignore();
    CancelBtnClick();
}

// Key 0 and a key whose row no longer exists both start a new description for `owner`; a loaded
// row brings its own owner. The result is true only after a save, and `savedKey` is left untouched
// otherwise.
bool EditEventDescription(IDialogRunner<TEventDescriptionFrm>& dialogs, sql::Connection& db,
                          IEventDescriptionKeeper& keeper, const TEventDescriptionOwner& owner,
                          qint64 key, IOperatorMessages* boxes, QWidget* parent,
                          qint64* savedKey) {
    TEventDescriptionFrm dialog(db, keeper, boxes, parent);
    std::optional<TEventDescription> row;
    if (key)
        row = keeper.Row(key);
    if (row)
        dialog.Load(*row);
    else
        dialog.StartNew(owner);
    dialogs.Run(dialog);
    const bool ok = dialog.result() == QDialog::Accepted;
    if (ok && savedKey)
        *savedKey = dialog.SavedKey();
    return ok;
}
