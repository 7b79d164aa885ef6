// The notes of the event card and the requests it asks the monitoring server to carry out:
// the event's SMS and e-mail, calls to the contact persons and a custom SMS to one of them.
#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "Session.h"
#include "multiLineNoteFrm.h"
#include "sendSMSfrm.h"

#include "ui_EventCardFra.h"

#include "sql/Connection.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The text of a template row; empty past the list.
QString TemplateNote(const sql::ResultSet& templates, int row) {
    return row < 0 || row >= templates.rowCount()
               ? QString()
               : templates.value(row, QStringLiteral("note")).toString();
}

} // namespace

// Makes each connection with a plain connect, so this must run once per card: a second run would
// fire every handler twice, and one press of Enter would then write the note two times.
void TEventCardFra::SetUpNotes() {
    ui->NotesSplitter->setStretchFactor(0, 3);
    ui->NotesSplitter->setStretchFactor(1, 1);
    ui->NotesExamplesGrb->setColumnCount(1);
    ui->NotesExamplesGrb->horizontalHeader()->setStretchLastSection(true);
    QComboBox* combo = ui->NewNoteLookupCombo;
    // The note field holds what the card's notes always held; longer text goes through the
    // multi-line dialog.
    combo->lineEdit()->setMaxLength(NoteFieldLength);
    // editTextChanged also fires when code sets the text, not just on typing. The methods that
    // empty or refill the combo therefore block its signals first.
    connect(combo, &QComboBox::editTextChanged, this,
            &TEventCardFra::NewNoteLookupComboPropertiesChange);
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, &TEventCardFra::NoTextBtnClick);
    connect(ui->NoTextBtn, &QPushButton::clicked, this, &TEventCardFra::NoTextBtnClick);
    connect(ui->multilineNoteBtn, &QPushButton::clicked, this,
            &TEventCardFra::multilineNoteBtnClick);
    // A click on a template starts composing and fills the field, while a mere move of the current
    // row, connected next, fills it only when composing has already begun. Browsing the list thus
    // leaves an untouched field alone.
    connect(ui->NotesExamplesGrb, &QTableWidget::cellClicked, this,
            [this](int row) { NotesExamplesGrbCellClick(row); });
    connect(ui->NotesExamplesGrb, &QTableWidget::currentCellChanged, this,
            [this](int row) { MSNotesExamplesQueryAfterScroll(row); });
    // The first click of the pair has already copied the template into the field through
    // cellClicked, so the double click only has to submit what stands there.
    connect(ui->NotesExamplesGrb, &QTableWidget::cellDoubleClicked, this,
            [this] { NoTextBtnClick(); });
    ui->NotesExamplesGrb->installEventFilter(this);

    connect(ui->SendSMSBtn, &QPushButton::clicked, this, &TEventCardFra::SendSMSBtnClick);
    connect(ui->sendMailBtn, &QPushButton::clicked, this, &TEventCardFra::sendMailBtnClick);

    ContactsMenuPop = new QMenu(this);
    ContactsMenuPop->setObjectName(QStringLiteral("ContactsMenuPop"));
    ContactsMenuPop->setProperty("noLang", true); // a popup shows no title
    ContactsMenuPop->addActions(
        {ui->contacted, ui->callPmn, ui->call2Mmi, ui->call3Mmi, ui->sendSMSMmi});
    // The actions depend on the selected person, so they are set again at each opening, just
    // before the menu shows.
    connect(ContactsMenuPop, &QMenu::aboutToShow, this, &TEventCardFra::ContactsMenuPopPopup);
    connect(ui->contacted, &QAction::triggered, this, &TEventCardFra::contactedClick);
    connect(ui->callPmn, &QAction::triggered, this, &TEventCardFra::callPmnClick);
    connect(ui->call2Mmi, &QAction::triggered, this, &TEventCardFra::call2MmiClick);
    connect(ui->call3Mmi, &QAction::triggered, this, &TEventCardFra::call3MmiClick);
    connect(ui->sendSMSMmi, &QAction::triggered, this, &TEventCardFra::sendSMSMmiClick);
    // The position comes in viewport coordinates, which is why both indexAt and the mapping to the
    // screen go through the viewport. The cell under the pointer becomes current before the popup
    // opens, because the menu's handlers read the current row. A click on empty space keeps the
    // previous row.
    connect(ui->ContactsDbg, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = ui->ContactsDbg->indexAt(at);
        if (cell.isValid())
            ui->ContactsDbg->setCurrentCell(cell.row(), cell.column());
        ContactsMenuPop->popup(ui->ContactsDbg->viewport()->mapToGlobal(at));
    });
}

// The list type is spelled out because the four widgets are of different classes and no common
// type could be deduced from them.
void TEventCardFra::ApplyNoteRules(bool live) {
    // Notes are written only to events of the current database.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->NewNoteLookupCombo, ui->NoTextBtn,
                                                      ui->NotesExamplesGrb, ui->multilineNoteBtn})
        w->setEnabled(live);
}

// Grid row r and combo item r both show template row r. The click and scroll handlers rely on this
// when they use a grid row as an index into Data.NoteTemplates, so neither list may be sorted or
// filtered on its own.
void TEventCardFra::FillNoteTemplates() {
    const sql::ResultSet& templates = Data.NoteTemplates;
    {
        // Changing the row count can move the current cell. Unblocked, that would reach
        // MSNotesExamplesQueryAfterScroll and, while composing, write a template into the note
        // field. The inner braces end this block before the combo is filled.
        const QSignalBlocker block(ui->NotesExamplesGrb);
        ui->NotesExamplesGrb->clearContents();
        ui->NotesExamplesGrb->setRowCount(templates.rowCount());
        for (int r = 0; r < templates.rowCount(); ++r)
            ui->NotesExamplesGrb->setItem(r, 0, new QTableWidgetItem(TemplateNote(templates, r)));
    }
    // The template list is read anew with every event: a note being composed loses its text.
    const QSignalBlocker block(ui->NewNoteLookupCombo);
    ui->NewNoteLookupCombo->clear();
    for (int r = 0; r < templates.rowCount(); ++r)
        ui->NewNoteLookupCombo->addItem(TemplateNote(templates, r));
    // Adding the first item to an empty combo makes it current, which would leave the first
    // template standing in the field as if it had been typed.
    ui->NewNoteLookupCombo->setCurrentIndex(-1);
    ui->NewNoteLookupCombo->setEditText(QString());
}

// While Composing is set, moving through the template grid replaces the field's text. CancelNote
// clears the flag again.
void TEventCardFra::StartComposing() {
    Composing = true;
}

// Clearing the field does not end composing: empty text is simply ignored here, and the flag stays
// as it was.
void TEventCardFra::NewNoteLookupComboPropertiesChange(const QString& text) {
    if (!text.isEmpty() && !Composing)
        StartComposing();
}

void TEventCardFra::NotesExamplesGrbCellClick(int row) {
    StartComposing();
    ui->NewNoteLookupCombo->setEditText(TemplateNote(Data.NoteTemplates, row));
}

// The row is -1 when the grid loses its current cell. Without the check TemplateNote would return
// an empty string and wipe the text being composed.
void TEventCardFra::MSNotesExamplesQueryAfterScroll(int row) {
    if (Composing && row >= 0)
        ui->NewNoteLookupCombo->setEditText(TemplateNote(Data.NoteTemplates, row));
}

// Leaves Composing untouched, so after a saved note the template grid goes on filling the field.
// CancelNote is the variant that also stops that.
void TEventCardFra::EmptyNoteCombo() {
    const QSignalBlocker block(ui->NewNoteLookupCombo);
    ui->NewNoteLookupCombo->setCurrentIndex(-1);
    ui->NewNoteLookupCombo->setEditText(QString());
}

void TEventCardFra::CancelNote() {
    Composing = false;
    EmptyNoteCombo();
}

// Writes the note and nothing more: on true the caller reloads the list and clears the field, on
// false it leaves both alone. A missing connection or an event id that is not a number returns
// false without a message; a database error is shown to the operator first.
bool TEventCardFra::InsertNote(const QString& text, const QVariant& type, const QVariant& ref) {
    sql::Connection* db = Database ? Database->CardConnection() : nullptr;
    bool ok = false;
    // The note belongs to the event shown now, whatever was open when it was begun.
    const qint64 eventId = EventId().toLongLong(&ok);
    if (!db || !ok)
        return false;
    TEventNote note;
    note.EventId = eventId;
    note.ObjectId = Data.Event.value(QStringLiteral("objectid_"));
    note.Text = text;
    note.UserName = OperatorName();
    note.Type = type;
    note.Ref = ref;
    try {
        InsertEventNote(*db, note);
        return true;
    } catch (const std::exception& e) {
        ShowPlainMessage(Boxes(), Tr(QStringLiteral("EventNoteFailed")) + u' ' +
                                      QString::fromUtf8(e.what()));
        return false;
    }
}

// Reached from the button, from Enter in the field and from a double click on a template. Trimming
// serves only the test for blanks; the text is stored as typed, with its outer spaces.
void TEventCardFra::NoTextBtnClick() {
    const QString text = ui->NewNoteLookupCombo->currentText();
    // A note of blanks says nothing and could not be removed.
    if (text.trimmed().isEmpty() || Data.IsEmpty())
        return;
    if (!InsertNote(text))
        return; // the text stays for another try
    // The next note is composed at once.
    StartComposing();
    RefreshEventNotes();
    EmptyNoteCombo();
}

// InsertNote stands last in the condition, so nothing is written for a blank text or an empty
// card. True means that the note was stored; on false the text in the field is kept.
bool TEventCardFra::AddEventNote(const QString& text, const QVariant& type) {
    if (Data.IsEmpty() || text.trimmed().isEmpty() || !InsertNote(text, type))
        return false;
    StartComposing();
    RefreshEventNotes();
    EmptyNoteCombo(); // whatever was typed gives way to this note
    return true;
}

void TEventCardFra::multilineNoteBtnClick() {
    if (const std::optional<QString> text = RunMultiLineNote(this, Boxes()))
        AddEventNote(*text, int(ntMultiLine));
}

// Returns -1 only when there are no contacts; otherwise an absent or outdated current row falls
// back to the first person. With three contacts, current row 1 gives 1, while -1 or 5 gives 0. The
// grid must list the persons in the order of Contacts, since its row is used as the index.
int TEventCardFra::SelectedPerson() const {
    if (Contacts.isEmpty())
        return -1;
    const int row = ui->ContactsDbg->currentRow();
    return row >= 0 && row < Contacts.rowCount() ? row : 0;
}

QString TEventCardFra::PersonField(const char* field) const {
    const int row = SelectedPerson();
    return row < 0 ? QString() : Contacts.value(row, QLatin1String(field)).toString();
}

// The note keeps the person's id as its reference besides the name in its text, so the link does
// not depend on the wording.
void TEventCardFra::contactedClick() {
    const int row = SelectedPerson();
    if (row < 0 || Data.IsEmpty())
        return;
    const QString text =
        FormatText(Tr(QStringLiteral("contactedCorrespPerson")), {PersonField("FullName")});
    if (!InsertNote(text, int(ntContactedPerson), Contacts.value(row, QStringLiteral("id"))))
        return;
    // A note being composed is dropped: this one took its place.
    CancelNote();
    RefreshEventNotes();
}

// The order matters: the request goes out first, then the button is locked, and only then is the
// note written. A note that fails to save does not unlock the button, because the message has
// already been requested and a second press would request it again.
void TEventCardFra::RequestMessage(bool email) {
    if (Data.IsEmpty())
        return;
    const qint64 objectId = Data.ObjectId();
    const qint64 description = Data.Event.value(QStringLiteral("eventdescid")).toLongLong();
    const qint64 eventId = EventId().toLongLong();
    // The builders make the zone and the event's name safe for their fields.
    const bool sent =
        FLink.Module &&
        (email ? FLink.Module->SendMailMessageFor(objectId, description, Data.Field("zonenr_"),
                                                  Data.Field("eventname"), eventId)
               : FLink.Module->SendSMSMessageFor(objectId, description, Data.Field("zonenr_"),
                                                 Data.Field("eventname"), eventId));
    if (!sent) {
        // Nothing went out: the button stays for another try and no note claims otherwise.
        ShowPlainMessage(Boxes(), Tr(QStringLiteral("RequestNotSentNoLink")));
        return;
    }
    // Once per opening of the card.
    QPushButton* button = email ? ui->sendMailBtn : ui->SendSMSBtn;
    button->setEnabled(false);
    button->setText(email ? Tr(QStringLiteral("eMailMessageSent"))
                          : Tr(QStringLiteral("SMSMessageSent")));
    // If the lookup does not fill the name, it stays empty and the note is still written, since
    // the request itself has gone out.
    QString name;
    Run([&](sql::Connection& db) { name = MessageTemplateName(db, description, email); });
    const QString note = email ? FormatText(Tr(QStringLiteral("EmailNameSent")), {name})
                               : FormatText(Tr(QStringLiteral("SMSMessageMsgNameSent")), {name});
    if (InsertNote(note))
        RefreshEventNotes();
}

void TEventCardFra::SendSMSBtnClick() {
    RequestMessage(false);
}

void TEventCardFra::sendMailBtnClick() {
    RequestMessage(true);
}

void TEventCardFra::ContactsMenuPopPopup() {
    ui->callPmn->setVisible(!PersonField("phone1").isEmpty());
    ui->call2Mmi->setVisible(!PersonField("phone2").isEmpty());
    ui->call3Mmi->setVisible(!PersonField("phone3").isEmpty());
    const int row = SelectedPerson();
    // SelectedPerson falls back to the first contact, so a valid row does not prove that a person
    // was picked. The column is -1 when no cell is current, which keeps the SMS disabled then,
    // while the call actions still work for the first contact.
    ui->sendSMSMmi->setEnabled(row >= 0 && !Contacts.value(row, QStringLiteral("id")).isNull() &&
                               ui->ContactsDbg->currentColumn() >= 0);
}

// phoneField names a column of Contacts: phone1, phone2 or phone3. An empty number ends the method
// silently; the menu hides such calls beforehand.
void TEventCardFra::CallPerson(const char* phoneField) {
    const QString phone = PersonField(phoneField);
    if (phone.isEmpty())
        return;
    // The operator hears of the call only when his telephone rings: he is told what became of
    // the request.
    using TCall = TConnectionsModule::TCallRequest;
    // Without a module the request counts as NotSent, so the operator gets the same message as for
    // a broken link.
    const TCall result = FLink.Module ? FLink.Module->SendCallNumber(phone) : TCall::NotSent;
    ShowPlainMessage(
        Boxes(), result == TCall::Sent ? FormatText(Tr(QStringLiteral("CallRequestSent")), {phone})
                 : result == TCall::NoAgentNumber ? Tr(QStringLiteral("CallNoAgentNumber"))
                                                  : Tr(QStringLiteral("RequestNotSentNoLink")));
}

void TEventCardFra::callPmnClick() {
    CallPerson("phone1");
}

void TEventCardFra::call2MmiClick() {
    CallPerson("phone2");
}

void TEventCardFra::call3MmiClick() {
    CallPerson("phone3");
}

// Repeats the conditions under which the menu enables the action, so the handler holds by itself
// if the action is triggered another way. The dialog is given phone1, whichever other numbers the
// person has.
void TEventCardFra::sendSMSMmiClick() {
    const int row = SelectedPerson();
    if (Data.IsEmpty() || row < 0 || Contacts.value(row, QStringLiteral("id")).isNull() ||
        ui->ContactsDbg->currentColumn() < 0)
        return;
    ShowSendSMS(Database ? Database->CardConnection() : nullptr, FLink.Module, Data.ObjectId(),
                Data.Event.value(QStringLiteral("eventdescid")).toLongLong(), PersonField("phone1"),
                Data.Field("eventname"), EventId().toLongLong(), PersonField("FullName"),
                OperatorId(), OperatorName(), Boxes(), this);
}

// Null as long as FOperator is null, and every message shown from these methods is handed this
// pointer.
IOperatorMessages* TEventCardFra::Boxes() const {
    return FOperator ? FOperator->Boxes() : nullptr;
}
