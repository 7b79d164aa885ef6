// The object card: its pages, showing a row, the editors of the first page and the start of an
// edit. Apply and Cancel are in ObjectFraApply.cpp.
#include "ObjectFra.h"
#include "ui_ObjectFra.h"

#include "Helpers.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "NotesRichText.h"
#include "ObjectPermissions.h"
#include "PrintOptionsFrm.h"
#include "ProgramLog.h"
#include "RichText.h"
#include "Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The kind says how a column's value is turned into text and, in BindEditors, how typed text is
// turned back.
enum class TKind { Text, NumberPart, Hex, Memo, Guard };

// Ties a widget's object name to a column. BindEditors, FillEditors and SetStates walk the same
// table and find the widgets by name, so a widget renamed in the form drops out of all three
// without an error.
struct TFieldEditor {
    const char* Editor;
    const char* Field;
    TKind Kind;
};

// The first page's editors and the columns they edit.
const TFieldEditor FieldEditors[] = {
    {"ReceiverNrMed", "receivernr", TKind::NumberPart},
    {"LineNrMed", "linenr", TKind::NumberPart},
    {"ObjectIDMed", "objectid", TKind::Hex},
    {"NameEdt", "name", TKind::Text},
    {"AddressEdt", "address", TKind::Text},
    {"PhoneEdt", "phone", TKind::Text},
    {"ContractEdt", "contract", TKind::Text},
    {"ObjectStateCmb", "reacttoeachevent", TKind::Guard},
    {"NotesMemo", "notes", TKind::Memo},
};

// Gives the text a line editor shows. A null stays empty rather than becoming "0"; a Hex value of
// 6699 shows as "1A2B".
QString Shown(const QVariant& value, TKind kind) {
    if (value.isNull())
        return QString();
    switch (kind) {
    case TKind::NumberPart:
        return UnderscoresToQuestionMarks(value.toString());
    case TKind::Hex:
        return QString::number(value.toLongLong(), 16).toUpper();
    default:
        return value.toString();
    }
}

} // namespace

TObjectFra::TObjectFra(QWidget* parent) : QWidget(parent), ui(new Ui::TObjectFra) {
    ui->setupUi(this);
    // The two pages nothing shows.
    for (QWidget* page : {ui->GroupsNamesSht, ui->GroupableEventsSHT})
        ui->ObjectPageControl->setTabVisible(ui->ObjectPageControl->indexOf(page), false);
    // Three empty places, because the index is the stored value; ShowObjectFrm puts in the
    // translated texts.
    ui->ObjectStateCmb->addItems({QString(), QString(), QString()});
    for (QLineEdit* edit : {ui->ReceiverNrMed, ui->LineNrMed, ui->ObjectIDMed})
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
            // Number parts are typed in upper case.
            if (text != text.toUpper()) {
                // setText moves the cursor to the end, so its place is kept for typing in the
                // middle. It also fires textChanged again, but the text is upper case by then and
                // the second call does nothing.
                const int at = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(at);
            }
        });
    BindEditors();
    // Notes changed while no edit may start are put back from the row. Loading and FNotesLoaded
    // keep the filling of the document from counting as a change.
    connect(ui->NotesRichEdit, &QTextEdit::textChanged, this, [this] {
        if (!Loading && FNotesLoaded && !BeginEdit())
            LoadNotesText();
    });
    connect(ui->ObjectPageControl, &QTabWidget::currentChanged, this,
            [this] { ObjectPageControlChange(ui->ObjectPageControl); });
    connect(ui->ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TObjectFra::CancelBtnClick);
    connect(ui->PrintBtn, &QPushButton::clicked, this,
            [this] { NotesPrintBtnClick(ui->NotesRichEdit, this); });
    ProgramLog(QStringLiteral("Begin control state group creation."));
    ProgramLog(QStringLiteral("Finished control state group creation."));
}

TObjectFra::~TObjectFra() {
    delete ui;
}

QTabWidget* TObjectFra::ObjectPageControl() const {
    return ui->ObjectPageControl;
}

QWidget* TObjectFra::ObjectCardButtonsPnl() const {
    return ui->ObjectCardButtonsPnl;
}

QWidget* TObjectFra::Page(const QString& name) const {
    // Gives null for a name that no page or child has.
    return ui->ObjectPageControl->findChild<QWidget*>(name);
}

// Connects each editor to the row according to its widget type. Line editors and the combo box
// have signals that fire for the user alone; the memo has just textChanged, which also fires when
// FillEditors sets it, so its handler has to test Loading.
void TObjectFra::BindEditors() {
    for (const TFieldEditor& e : FieldEditors) {
        const QString field = QLatin1String(e.Field);
        const TKind kind = e.Kind;
        QWidget* editor = findChild<QWidget*>(QLatin1String(e.Editor));
        // A change the edit may not take shows the stored value again.
        const auto take = [this, field](const QVariant& value) {
            if (!BeginEdit()) {
                FillEditors();
                return;
            }
            FSession.SetValue(field, value);
        };
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            connect(line, &QLineEdit::textEdited, this, [this, take, kind, field](QString text) {
                if (kind == TKind::NumberPart) {
                    // textEdited brings the text as it was typed, so it is made upper case here
                    // too before it is stored.
                    take(QuestionMarksToUnderscores(text.toUpper()));
                } else if (kind == TKind::Hex) {
                    // Example: "1a2b" is stored as 6699, an empty text as null, and "xyz" changes
                    // no value, though it still starts the edit or, if that is refused, brings the
                    // old text back.
                    bool ok = false;
                    const qint64 id = text.toLongLong(&ok, 16);
                    // Text that is no hexadecimal number leaves the stored value.
                    if (ok || text.isEmpty())
                        take(ok ? QVariant(id) : QVariant());
                    else if (!BeginEdit())
                        FillEditors();
                } else {
                    take(text);
                }
            });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            connect(memo, &QPlainTextEdit::textChanged, this, [this, take, memo] {
                if (!Loading)
                    take(memo->toPlainText());
            });
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            connect(combo, &QComboBox::activated, this, [take](int index) { take(index); });
        }
    }
}

void TObjectFra::FillEditors() {
    // The earlier state is put back at the end rather than false, so a call from inside a longer
    // load does not end that load's protection.
    const bool loading = Loading;
    Loading = true;
    const TObjectRow& row = FSession.Row();
    for (const TFieldEditor& e : FieldEditors) {
        QWidget* editor = findChild<QWidget*>(QLatin1String(e.Editor));
        const QVariant value = row.Value(QLatin1String(e.Field));
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(Shown(value, e.Kind));
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
            memo->setPlainText(value.toString());
        else if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(value.isNull() ? -1 : value.toInt());
    }
    Loading = loading;
}

// ---------------------------------------------------------------- showing a row

bool TObjectFra::ShowObjectFrm(const QString& id, bool readOnly, const QString& receiverNr,
                               const QString& lineNr, const QString& objectId,
                               const QString& subgroup, const QString& mainSubId, int) {
    // Another row never takes the card while this one's changes are unsaved.
    if (!ConfirmLeave())
        return false;
    if (!id.isEmpty())
        ObjectIdText = id;
    ReadOnlyCard = readOnly;
    // Changing needs both the permission and a card not opened as read-only. Printing, below,
    // needs one of two permissions and does not depend on the read-only flag.
    const bool mayChange = HasPermission(opChangeObjectsSettings) && !ReadOnlyCard;
    ui->CopyBtn->setEnabled(mayChange);
    ui->PrintBtn->setEnabled(HasPermission(opChangeObjectsSettings) ||
                             HasPermission(opChangeObjectsBigNotes));
    Init();
    Applying = false;
    ui->ApplyBtn->show();
    ui->FinishBtn->hide();
    // ConfirmLeave has let the row go by now, so no unsaved change is lost by ending the edit.
    if (EditMode()) {
        // An edit without changes left (a refused one) ends with the row it belonged to.
        FSession.Discard();
        emit DeskEnableRequested(true);
    }
    ui->ObjectStateCmb->setItemText(0, Tr(QStringLiteral("NormalObjectState")));
    ui->ObjectStateCmb->setItemText(1, Tr(QStringLiteral("SpecialObjectState")));
    ui->ObjectStateCmb->setItemText(2, Tr(QStringLiteral("UnguardedObjectState")));
    if (!id.isEmpty()) {
        // Set before the load, so the id is already kept if EditObject throws.
        LastObjectId = id;
        EditObject(id);
    } else {
        AddNewObject(receiverNr, lineNr, objectId, subgroup, mainSubId);
        LastObjectId.clear();
    }
    // Has to be known before SetStates, which uses it to lock the number fields, and after the row
    // is loaded or started, because it is read from there.
    IsMainSubgroup = FSession.Row().Text(QStringLiteral("mainsubgroup")) == QLatin1String("Yes");
    SetStates(!HasPermission(opChangeObjectsSettings) || ReadOnlyCard);
    // A new row is already in edit here, so it cannot be copied until that edit has ended.
    ui->CopyBtn->setEnabled(mayChange && !EditMode());
    FLoadedPages.clear();
    // A null sender stands for a new row rather than a click on a tab.
    ObjectPageControlChange(nullptr);
    return true;
}

// Tells whether the card may leave its row. Without changes it may; any answer but Yes keeps the
// row and its changes on the card, and after Yes the result of the apply decides.
bool TObjectFra::ConfirmLeave() {
    if (!EditMode() || !IsModified())
        return true;
    if (ShowMessageBox(Tr(QStringLiteral("AskSaveObjectChanges")), Tr(QStringLiteral("Confirm")),
                       miConfirm, this, mbYes | mbNo) != mrYes)
        return false;
    return ApplyBtnClick();
}

void TObjectFra::Init() {
    setEnabled(true);
    SetModified(false);
    ui->OkBtn->setEnabled(false);
    Loading = false;
}

// Reads an existing row and shows it. The load comes first because the notes and the editors are
// filled from the session's row.
void TObjectFra::EditObject(const QString& id) {
    Loading = true;
    try {
        FSession.Load(id.toLongLong());
    } catch (...) {
        // Left at true, the flag would make BeginEdit refuse every later change.
        Loading = false;
        throw;
    }
    LoadNotesText();
    FillEditors();
    SetModified(false);
    ui->OkBtn->setEnabled(false);
    ui->ApplyBtn->setEnabled(false);
    ui->CancelBtn->setEnabled(false);
    Loading = false;
}

void TObjectFra::AddNewObject(const QString& receiverNr, const QString& lineNr,
                              const QString& objectId, const QString& subgroup,
                              const QString& mainSubId) {
    // The new row waits in the edit; Apply writes it under the table lock in its own short
    // transaction.
    BeginEdit();
    // Set after BeginEdit, which refuses while Loading is true, and before the editors are filled,
    // so that filling them is not taken for typing.
    Loading = true;
    FSession.StartNew(receiverNr, lineNr, objectId, subgroup, mainSubId);
    FSession.Begin();
    ObjectIdText.clear();
    LoadNotesText();
    FillEditors();
    // A new row counts as changed from the start: Apply is enabled before anything is typed, and
    // leaving the card asks first.
    SetModified(true);
    UpdateButtons();
    ui->OkBtn->setEnabled(false);
    Loading = false;
    ui->ObjectPageControl->setCurrentWidget(ui->MainDataSht);
}

// ---------------------------------------------------------------- the edit

bool TObjectFra::BeginEdit() {
    // The one gate for changes to the row. False tells the caller that nothing was started and
    // that it should show the stored value again.
    if (EditBlocked || SuppressEdit || Loading || ReadOnlyCard)
        return false;
    // Runs for each change, so with every key typed. The earlier state is read before it is
    // overwritten, so the desk is disabled once, at the first change.
    const bool wasModified = IsModified();
    FSession.Begin();
    if (!wasModified)
        emit DeskEnableRequested(false);
    SetModified(true);
    ui->CopyBtn->setEnabled(false);
    UpdateButtons();
    return true;
}

void TObjectFra::SetModified(bool value) {
    // A block stops the flag from being set, but it can still be cleared.
    if (value && EditBlocked)
        return;
    FModified = value;
}

void TObjectFra::UpdateButtons() {
    ui->ApplyBtn->setEnabled(IsModified());
    ui->CancelBtn->setEnabled(IsModified());
}

// Locks or opens the editors for the row shown. Line and memo editors become read-only, so their
// text can still be selected and copied; the combo box has no such mode and is disabled. The three
// number fields are set again at the end, which must stay after the loop: a row that is not a main
// subgroup keeps them locked even when the rest is open.
void TObjectFra::SetStates(bool readOnly) {
    for (const TFieldEditor& e : FieldEditors) {
        QWidget* editor = findChild<QWidget*>(QLatin1String(e.Editor));
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setReadOnly(readOnly);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
            memo->setReadOnly(readOnly);
        else if (editor)
            editor->setEnabled(!readOnly);
    }
    ui->NotesRichEdit->setReadOnly(readOnly);
    // A subgroup always carries its main subgroup's number.
    for (QLineEdit* edit : {ui->ReceiverNrMed, ui->LineNrMed, ui->ObjectIDMed})
        edit->setReadOnly(readOnly || !IsMainSubgroup);
}

void TObjectFra::ObjectPageControlChange(QWidget* sender) {
    QWidget* page = ui->ObjectPageControl->currentWidget();
    // Each page reads its lists when it is first shown for the row; the pages of the card's
    // later parts have nothing to read yet.
    if (!sender)
        FLoadedPages.clear();
    FLoadedPages.insert(page);
}

// Puts the notes into the session's row. LoadNotesText clears the document's modified mark, so the
// mark tells of changes made since the load.
void TObjectFra::StoreNotesText() {
    // Only an edited document is written: the stored form keeps whatever formatting it has.
    if (!ui->NotesRichEdit->document()->isModified())
        return;
    FSession.SetValue(QStringLiteral("NotesText"),
                      RichTextFromDocument(*ui->NotesRichEdit->document()));
}

void TObjectFra::LoadNotesText() {
    const bool loading = Loading;
    Loading = true;
    // Stays false while the document is being replaced, so the textChanged handler does not take
    // the half-done load for typing.
    FNotesLoaded = false;
    try {
        ui->NotesRichEdit->setPlainText(
            RichTextToPlainText(FSession.Row().Value(QStringLiteral("NotesText")).toByteArray()));
    } catch (...) {
        // Notes that cannot be converted are shown empty and the card still opens.
        ui->NotesRichEdit->clear();
    }
    // Comes after the filling, so that the loaded text itself does not count as an edit.
    ui->NotesRichEdit->document()->setModified(false);
    FNotesLoaded = true;
    Loading = loading;
}

// Scrolls the first page for a wheel event offered from elsewhere and returns true when it was
// used. It is refused when another page is in front, the scroll area is hidden or the pointer is
// outside it.
bool TObjectFra::OfferWheel(QWheelEvent* wheel) {
    if (ui->ObjectPageControl->currentWidget() != ui->MainDataSht || !ui->ClientScr->isVisible())
        return false;
    // The event's own position belongs to the widget that received it, so the global one is mapped
    // into the scroll area.
    const QPoint at = ui->ClientScr->mapFromGlobal(wheel->globalPosition().toPoint());
    if (!ui->ClientScr->rect().contains(at))
        return false;
    QScrollBar* bar = ui->ClientScr->verticalScrollBar();
    // The step is fixed whatever the size of the turn: a delta of -120 moves the bar from 50 to
    // 60. setValue keeps the result within the bar's range.
    bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 10 : -10));
    ui->ClientScr->viewport()->update();
    return true;
}
