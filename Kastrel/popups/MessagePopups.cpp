/*
 * Builds the frameless popups that tell the operator about a driver's message: a common frame with
 * time, driver, text and buttons, and special forms for a state timeout, a state request and a
 * finish confirmation. A message is set first, then a prepare call translates the window and fills
 * it from that message, and the buttons answer through signals. The finish confirmation also reads
 * event details and notes from the database, and tries to store its notes before it reports that
 * the finish is allowed. While visible, a popup attaches itself to any open modal dialog and moves
 * off its area.
 */
#include "MessagePopups.h"

#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "ManagerDatabase.h"
#include "ManagerQueries.h"
#include "Pictures.h"
#include "sql/Connection.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QString Text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The widest note the station keeps.
constexpr int NoteColumnWidth = 1000;
// Limits the typing field alone. A note loaded from the database or edited in the grid may be
// longer, and is cut at NoteColumnWidth when it is saved.
constexpr int NoteFieldLength = 255;

} // namespace

// The clone's smart pointer gives up the object through release, and the CommonMessagePtr built in
// the same expression takes it over. The cast is not checked at run time: it relies on Clone
// giving a CommonMessage or a type derived from it.
CommonMessagePtr CopyMessage(const ManagerMessages::CommonMessage& message) {
    return CommonMessagePtr(
        static_cast<ManagerMessages::CommonMessage*>(message.Clone().release()));
}

// A state the message gives no name for is shown as unknown, never as an empty "".
QString ShownStateName(const MapTranslation& texts, int stateId, const QString& name) {
    if (name.trimmed().isEmpty())
        return texts.Text(QStringLiteral("unknown"));
    // For ids 1 to 5 the name is a translation key; with any other id it is shown as it came, so
    // id 7 named "Lunch" stays "Lunch".
    return stateId >= 1 && stateId <= 5 ? texts.Text(name) : name;
}

// ---- CommonMessageFrm ---------------------------------------------------------------------------

CommonMessageFrm::CommonMessageFrm(ManagerContext& context, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FContext(context) {
    // Closing the popup also deletes it, so a plain pointer to it must not be used after Hide or
    // HideSilent.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    setFont(QFont(QStringLiteral("Verdana"), 9));
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    FTimeLab = new QLabel(this);
    FTimeLab->setObjectName(QStringLiteral("timeLab"));
    FDriverLab = new QLabel(this);
    FDriverLab->setObjectName(QStringLiteral("driverLab"));
    QFont bold = FDriverLab->font();
    bold.setBold(true);
    FDriverLab->setFont(bold);
    header->addWidget(FTimeLab);
    header->addStretch();
    header->addWidget(FDriverLab);
    layout->addLayout(header);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("messageLab"));
    FText->setWordWrap(true);
    // A long text wraps within a popup of a reasonable width instead of widening it.
    FText->setMaximumWidth(MaxTextWidth);
    layout->addWidget(FText);
    // An empty slot between the text and the buttons, where the finish confirmation puts its own
    // widgets.
    FContent = new QVBoxLayout;
    layout->addLayout(FContent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FFirst = new QPushButton(this);
    FFirst->setObjectName(QStringLiteral("firstBtn"));
    FSecond = new QPushButton(this);
    FSecond->setObjectName(QStringLiteral("secondBtn"));
    FHide = new QPushButton(Tr("hide"), this);
    FHide->setObjectName(QStringLiteral("hideBtn"));
    for (QPushButton* b : {FFirst, FSecond, FHide}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(FHide, &QPushButton::clicked, this, &CommonMessageFrm::Hide);
    // The popup filters its own events as well, so that a press on its bare surface starts a drag.
    // The controls inside are added in showEvent.
    installEventFilter(this);
    // A dialog that opens takes the focus; the watch catches one that does not.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &CommonMessageFrm::FollowModal);
    FModalWatch = new QTimer(this);
    FModalWatch->setInterval(1000);
    connect(FModalWatch, &QTimer::timeout, this, &CommonMessageFrm::FollowModal);
}

// Without a message this getter and the ones after it give 0 or an empty string, so the texts can
// be built without a null check in each form.
int CommonMessageFrm::StateID() const {
    return FMessage ? FMessage->StateID : 0;
}
QString CommonMessageFrm::StateName() const {
    return FMessage ? FMessage->StateName : QString();
}
QString CommonMessageFrm::StateText() const {
    return FMessage ? FMessage->StateText : QString();
}
QString CommonMessageFrm::DriverName() const {
    return FMessage ? FMessage->DriverName : QString();
}
int CommonMessageFrm::DriverID() const {
    return FMessage ? FMessage->DriverID : 0;
}

QString CommonMessageFrm::Tr(const char* key) const {
    return FContext.Text(QLatin1String(key));
}

// Stores the message and nothing more; the labels keep the old content until the next Prepare or
// RefreshContent.
void CommonMessageFrm::SetMessage(CommonMessagePtr message) {
    FMessage = std::move(message);
}

// The system's short date, " | " and its long time.
void CommonMessageFrm::SetTime(const QDateTime& time) {
    FMessageTime = time;
    const QLocale locale = QLocale::system();
    FTimeLab->setText(locale.toString(time.date(), QLocale::ShortFormat) + QStringLiteral(" | ") +
                      locale.toString(time.time(), QLocale::LongFormat));
}

// The time shown is the moment of preparing, not a time taken from the message.
void CommonMessageFrm::Prepare() {
    SetTime(QDateTime::currentDateTime());
    FDriverLab->setText(DriverName());
}

void CommonMessageFrm::RefreshContent() {
    FDriverLab->setText(DriverName());
}

// Both captions are translation keys. Only the hide button's visibility is set here, so a form
// that needs no second button hides FSecond itself, as TimeoutMessageFrm does.
void CommonMessageFrm::SetButtonCaptions(const QString& first, const QString& second, bool hide) {
    FFirst->setText(FContext.Text(first));
    FSecond->setText(FContext.Text(second));
    FHide->setVisible(hide);
}

void CommonMessageFrm::PlaceOver(QWidget* window) {
    // The final size must be known before centring, since half of the width and height is
    // subtracted below.
    adjustSize();
    if (!window)
        return;
    // Counts the other visible popups under the same window, to set each new one off by 24 pixels
    // to the right and down. With two open the shift is 48 pixels; with eight open, 8 % 8 gives 0
    // and the cascade starts again at the centre.
    int open = 0;
    for (const CommonMessageFrm* other : window->findChildren<CommonMessageFrm*>())
        if (other != this && other->isVisible())
            ++open;
    const QPoint centre = window->mapToGlobal(window->rect().center());
    move(centre - QPoint(width() / 2, height() / 2) + QPoint(24, 24) * (open % 8));
}

void CommonMessageFrm::Hide() {
    if (FClosing)
        return;
    // Set before the signal goes out, so a handler that calls Hide or HideSilent returns at once
    // and OnHide is not sent twice.
    FClosing = true;
    emit OnHide();
    close();
}

// Closes without OnHide, for a popup that has already been answered. It shares FClosing with Hide,
// so whichever of the two comes first decides whether the signal is sent.
void CommonMessageFrm::HideSilent() {
    if (FClosing)
        return;
    FClosing = true;
    close();
}

// Every control inside, however deep, drags the popup and reports its presses as a click on it.
void CommonMessageFrm::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // Done on showing rather than in the constructor, because derived forms add their controls
    // after the base constructor has run. Qt keeps a filter object once per watched object, so
    // showing the popup again does not double its events.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    FModalWatch->start();
    FollowModal();
}

void CommonMessageFrm::hideEvent(QHideEvent* event) {
    FModalWatch->stop();
    QFrame::hideEvent(event);
}

void CommonMessageFrm::FollowModal() {
    // There is no window handle until the native window has been created, and before that there is
    // nothing to attach.
    QWindow* own = windowHandle();
    if (!own || !isVisible())
        return;
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == own)
        return;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QWindow* home = owner ? owner->windowHandle() : nullptr;
    // Qt blocks input to windows outside an application-modal dialog unless they are its transient
    // children, so the popup is hung on the dialog to stay usable. When no dialog is open it goes
    // back to its parent's window, or to none.
    QWindow* wanted = modal ? modal : home;
    if (own->transientParent() != wanted)
        own->setTransientParent(wanted);
    if (modal)
        KeepOff(modal->frameGeometry());
}

// The first place beside the area (right, left, below, above) that lies on the screen; with
// none, the top of the screen, as a dialog's buttons are at its bottom.
void CommonMessageFrm::KeepOff(const QRect& area) {
    const QRect mine = frameGeometry();
    // A popup that does not overlap the dialog stays where the user put it.
    if (!mine.intersects(area))
        return;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect desk = shown ? shown->availableGeometry() : area.adjusted(-2000, -2000, 2000, 2000);
    constexpr int Gap = 8;
    // For a dialog covering x 400 to 799 and a popup 380 wide, the place to the right starts at
    // 807 (799 + 8) and the place to the left at 12 (400 - 8 - 380). The order of the list is the
    // order of preference.
    const QList<QPoint> places{{area.right() + Gap, mine.top()},
                               {area.left() - Gap - mine.width(), mine.top()},
                               {mine.left(), area.bottom() + Gap},
                               {mine.left(), area.top() - Gap - mine.height()}};
    for (QPoint place : places) {
        QRect moved = mine;
        moved.moveTopLeft(place);
        // Slid along the dialog's side to stay on the screen.
        if (moved.top() < desk.top())
            moved.moveTop(desk.top());
        if (moved.bottom() > desk.bottom())
            moved.moveBottom(desk.bottom());
        // Sliding sideways is allowed for the places below and above; a place to the right or left
        // would be pushed back over the dialog. The side places are known by their y, which is the
        // popup's own top. The other two cannot share it, because the popup overlaps the dialog
        // here.
        if (moved.left() < desk.left() && (place.y() != mine.top()))
            moved.moveLeft(desk.left());
        if (moved.right() > desk.right() && (place.y() != mine.top()))
            moved.moveRight(desk.right());
        // Sliding does not always help: a popup taller than the desk still sticks out, so both
        // conditions are tested on the final rectangle.
        if (desk.contains(moved) && !moved.intersects(area)) {
            move(moved.topLeft());
            return;
        }
    }
    move(mine.left(), desk.top());
}

bool CommonMessageFrm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The press is noted but not consumed, so the control under the pointer still receives it.
        if (mouse->button() == Qt::LeftButton) {
            FDragging = true;
            FLastPointer = mouse->globalPosition().toPoint();
            emit OnGlobalClick();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on a button followed by a move does not drag the popup, although the press set
        // FDragging.
        if (FDragging && !qobject_cast<QAbstractButton*>(watched)) {
            const QPoint now = mouse->globalPosition().toPoint();
            // Global positions are used because local ones would shift along with the moving
            // popup. The popup moves by the step since the last event: from x 100 to x 103 it goes
            // 3 pixels right, and 103 becomes the new reference.
            move(pos() + (now - FLastPointer));
            FLastPointer = now;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FDragging = false;
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is consumed here, so it moves the focus on even from a control that would use it
        // itself, such as the notes grid, where it would step through the cells.
        if (key->key() == Qt::Key_Tab) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return and Enter click the button that has the focus. With the focus elsewhere the
            // key goes on to its control.
            if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
                button->click();
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

// ---- TimeoutMessageFrm --------------------------------------------------------------------------

TimeoutMessageFrm::TimeoutMessageFrm(ManagerContext& context, QWidget* parent)
    : CommonMessageFrm(context, parent) {
    setObjectName(QStringLiteral("timeoutMessageFrm"));
    setWindowTitle(QStringLiteral("State timeout"));
    SetButtonCaptions(QStringLiteral("ok"), QString(), true);
    FSecond->hide();
    // OK sends OnDisposeMessage and then closes silently, which lets a listener tell it apart from
    // the hide button and its OnHide.
    connect(FFirst, &QPushButton::clicked, this, [this] {
        emit OnDisposeMessage();
        HideSilent();
    });
}

void TimeoutMessageFrm::Prepare() {
    // The window is translated before the time, the driver and the message text are written, so
    // those stand as they are set.
    FContext.Translation().TranslateWindow(this);
    CommonMessageFrm::Prepare();
    RefreshContent();
}

void TimeoutMessageFrm::RefreshContent() {
    CommonMessageFrm::RefreshContent();
    FText->setText(
        FormatText(Tr("didNotFinishInTime"), {ShownStateName(FContext, StateID(), StateName())}));
}

// ---- StateRequestMessageFrm ---------------------------------------------------------------------

StateRequestMessageFrm::StateRequestMessageFrm(ManagerContext& context, QWidget* parent)
    : CommonMessageFrm(context, parent) {
    setObjectName(QStringLiteral("stateRequestMessageFrm"));
    SetButtonCaptions(QStringLiteral("allow"), QStringLiteral("deny"), true);
    connect(FFirst, &QPushButton::clicked, this, &StateRequestMessageFrm::OnAllow);
    connect(FSecond, &QPushButton::clicked, this, &StateRequestMessageFrm::OnDeny);
}

void StateRequestMessageFrm::Prepare() {
    FContext.Translation().TranslateWindow(this);
    CommonMessageFrm::Prepare();
    RefreshContent();
}

void StateRequestMessageFrm::RefreshContent() {
    CommonMessageFrm::RefreshContent();
    // A text that came with the message takes precedence, and the requested state is then not
    // looked at.
    if (!StateText().isEmpty()) {
        FText->setText(StateText());
        return;
    }
    // For another message type, or none, the cast gives null and the id stays 0, so the state name
    // is shown untranslated, or as unknown when it is blank.
    const auto* request = dynamic_cast<const ManagerMessages::StateRequest*>(FMessage.get());
    const int requested = request ? request->NewStateID : 0;
    FText->setText(
        FormatText(Tr("driverSetsState"), {ShownStateName(FContext, requested, StateName())}));
}

// ---- ConfirmFinishMessageFrm --------------------------------------------------------------------

ConfirmFinishMessageFrm::ConfirmFinishMessageFrm(ManagerContext& context, QWidget* parent)
    : CommonMessageFrm(context, parent), FOwnNotes(context), FNotes(&FOwnNotes) {
    setObjectName(QStringLiteral("confirmFinishMessageFrm"));
    setMinimumWidth(460);
    auto* details = new QVBoxLayout;
    FEventLab = new QLabel(this);
    FEventLab->setObjectName(QStringLiteral("eventNameLab"));
    FObjectLab = new QLabel(this);
    FObjectLab->setObjectName(QStringLiteral("objectNameLab"));
    FAddressLab = new QLabel(this);
    FAddressLab->setObjectName(QStringLiteral("objectAddressLab"));
    for (QLabel* l : {FEventLab, FObjectLab, FAddressLab})
        details->addWidget(l);
    FContent->addLayout(details);

    auto* quick = new QHBoxLayout;
    FQuickNotes = new QComboBox(this);
    FQuickNotes->setObjectName(QStringLiteral("quickNotesCmb"));
    FAddQuickNote = new QPushButton(QStringLiteral("Add"), this);
    FAddQuickNote->setObjectName(QStringLiteral("addQuickNoteBtn"));
    quick->addWidget(FQuickNotes, 1);
    quick->addWidget(FAddQuickNote);
    FContent->addLayout(quick);
    auto* typed = new QHBoxLayout;
    FNoteField = new QLineEdit(this);
    FNoteField->setObjectName(QStringLiteral("noteEdt"));
    FNoteField->setMaxLength(NoteFieldLength);
    FAddNote = new QPushButton(QStringLiteral("Add"), this);
    FAddNote->setObjectName(QStringLiteral("addNoteBtn"));
    typed->addWidget(FNoteField, 1);
    typed->addWidget(FAddNote);
    FContent->addLayout(typed);
    for (QPushButton* b : {FAddQuickNote, FAddNote})
        b->setAutoDefault(false);

    FNotesGrid = new QTableView(this);
    FNotesGrid->setObjectName(QStringLiteral("notesGrd"));
    FNotesGrid->verticalHeader()->hide();
    FNotesGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FNotesGrid->horizontalHeader()->setStretchLastSection(true);
    FNotesGrid->setMinimumHeight(90);
    FContent->addWidget(FNotesGrid);
    FDoNotFinish = new QCheckBox(QStringLiteral("Do not finish this event in OrvexMS."), this);
    FDoNotFinish->setObjectName(QStringLiteral("doNotFinishChk"));
    FDoNotFinish->setChecked(FContext.CurrentSettings().EventFinishAction);
    FContent->addWidget(FDoNotFinish);

    // Passing null gives the grid the popup's own list as its model, so there is a container to
    // add to even if no caller supplies one.
    SetDataSource(nullptr);
    SetButtons(MessageButtons::AllowDenyHide);
    connect(FAddQuickNote, &QPushButton::clicked, this, &ConfirmFinishMessageFrm::AddQuickNote);
    connect(FAddNote, &QPushButton::clicked, this, &ConfirmFinishMessageFrm::AddTypedNote);
    connect(FFirst, &QPushButton::clicked, this, [this] {
        SaveNotes(); // a note that cannot be stored does not hold the answer back
        // The argument is the opposite of the box: with "do not finish" ticked, OnAllow carries
        // false.
        emit OnAllow(!FDoNotFinish->isChecked());
    });
    connect(FSecond, &QPushButton::clicked, this, &ConfirmFinishMessageFrm::OnDeny);
}

void ConfirmFinishMessageFrm::SetButtons(MessageButtons buttons) {
    // Remembered because the prepare methods apply the set again after translating, and
    // RefreshContent chooses its text by it.
    FButtons = buttons;
    switch (buttons) {
    case MessageButtons::OKCancel:
    case MessageButtons::OKCancelHide:
        SetButtonCaptions(QStringLiteral("ok"), QStringLiteral("cancel"),
                          buttons == MessageButtons::OKCancelHide);
        break;
    case MessageButtons::AllowDeny:
    case MessageButtons::AllowDenyHide:
        SetButtonCaptions(QStringLiteral("allow"), QStringLiteral("deny"),
                          buttons == MessageButtons::AllowDenyHide);
        break;
    case MessageButtons::FinishCancel:
        SetButtonCaptions(QStringLiteral("finishEvent"), QStringLiteral("cancel"), false);
        break;
    case MessageButtons::FinishDeny:
    case MessageButtons::FinishDenyHide:
        SetButtonCaptions(QStringLiteral("finishEvent"), QStringLiteral("deny"),
                          buttons == MessageButtons::FinishDenyHide);
        break;
    }
}

// A container passed in stays the caller's: it must outlive its use here, or be replaced by
// calling this with null. Notes already in the previous container are not carried over.
void ConfirmFinishMessageFrm::SetDataSource(UserNoteContainer* notes) {
    FNotes = notes ? notes : &FOwnNotes;
    FNotes->SetOriginTexts(Tr("driver"), Tr("operator"));
    FNotesGrid->setModel(FNotes->GetDataSource());
}

void ConfirmFinishMessageFrm::Prepare() {
    // The set is applied again at the end, so the captions come from their keys whatever the
    // window's translation did to the buttons.
    const MessageButtons buttons = FButtons;
    FContext.Translation().TranslateWindow(this);
    CommonMessageFrm::Prepare();
    RefreshContent();
    LoadQuickNotes();
    // Here the event is looked up by the message's driver, so the message has to be set before
    // this runs.
    LoadDetails(false, DriverID());
    LoadDriverNote();
    SetButtons(buttons);
}

// Takes the same steps as Prepare but finds the event by its assignment id, so the details can
// load without a message. In that case LoadDriverNote finds nothing to read and adds no note.
void ConfirmFinishMessageFrm::PrepareEx(int assignmentId) {
    const MessageButtons buttons = FButtons;
    FContext.Translation().TranslateWindow(this);
    CommonMessageFrm::Prepare();
    LoadQuickNotes();
    LoadDetails(true, assignmentId);
    RefreshContent();
    LoadDriverNote();
    SetButtons(buttons);
}

void ConfirmFinishMessageFrm::RefreshContent() {
    CommonMessageFrm::RefreshContent();
    // The operator's own early finish: the driver reported nothing.
    if (FButtons == MessageButtons::FinishCancel) {
        FText->setText(Tr("operatorFinishesEarly"));
        return;
    }
    FText->setText(!StateText().isEmpty()
                       ? StateText()
                       : FormatText(Tr("stateCompletion"),
                                    {ShownStateName(FContext, StateID(), StateName())}));
}

void ConfirmFinishMessageFrm::LoadQuickNotes() {
    // Cleared first because preparing a popup again would otherwise list the notes twice. If the
    // query fails, the error is logged and the popup opens with an empty list.
    FQuickNotes->clear();
    try {
        const sql::ResultSet rows = ManagerDatabase::OpenForWindow(FContext)->queryFirst(
            ManagerQueries::Query_LoadQuickNotes);
        for (int row = 0; row < rows.rowCount(); ++row)
            FQuickNotes->addItem(rows.value(row, 0).toString());
        if (FQuickNotes->count() > 0)
            FQuickNotes->setCurrentIndex(0);
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while loading quick notes. ") + Text(e));
    }
}

void ConfirmFinishMessageFrm::LoadDetails(bool byAssignment, int id) {
    // Reset before the query, so that no row or a failed query leaves the event id at 0, which
    // SaveNotes takes as nothing to store. Ids left from an earlier call could put the notes on
    // another event.
    FEventId = FObjectId = 0;
    FUserName.clear();
    FEventLab->clear();
    FObjectLab->clear();
    FAddressLab->clear();
    try {
        // One flag picks both the query and the name of its second parameter. They have to change
        // together, since the id is an assignment's in one case and a driver's in the other.
        const sql::ResultSet rows = ManagerDatabase::OpenForWindow(FContext)->queryFirst(
            byAssignment ? ManagerQueries::Query_GetAssignedEventDetailsEx
                         : ManagerQueries::Query_GetAssignedEventDetails,
            {{QStringLiteral("UserID"), FContext.UserID()},
             {byAssignment ? QStringLiteral("NavigatorEvent") : QStringLiteral("NavigatorDriver"),
              id}});
        if (rows.isEmpty())
            return;
        const auto value = [&rows](const char* column) {
            return rows.value(0, QLatin1String(column));
        };
        FEventId = value("EventId").toInt();
        FObjectId = value("ObjectID").toInt();
        FUserName = value("UserName").toString();
        FEventLab->setText(value("EventName").toString());
        FObjectLab->setText(value("ObjectName").toString());
        FAddressLab->setText(value("ObjectAddress").toString());
    } catch (const std::exception& e) {
        FContext.Log(
            QStringLiteral("Error while loading assigned event details for the confirm form. ") +
            Text(e));
    }
}

// Only once: a popup opened again keeps the notes as the operator left them.
void ConfirmFinishMessageFrm::LoadDriverNote() {
    if (FNotes->Count() > 0)
        return;
    const auto* finish = dynamic_cast<const ManagerMessages::RPCConfirmFinish*>(FMessage.get());
    if (!finish)
        return;
    try {
        const sql::ResultSet rows = ManagerDatabase::OpenForWindow(FContext)->queryFirst(
            ManagerQueries::Query_LoadNavigatorNote, {{QStringLiteral("NoteId"), finish->NoteId}});
        const QString text = rows.isEmpty() ? QString() : rows.value(0, 0).toString();
        // A blank note adds no row. The note's id is kept with the text, because SaveNotes writes
        // it as the reference of the stored note.
        if (!text.trimmed().isEmpty())
            FNotes->Add(UserNote{OriginType::Driver, text, finish->NoteId});
    } catch (const std::exception& e) {
        FContext.Log(QStringLiteral("Error occured while loading navigator note. ") + Text(e));
    }
}

void ConfirmFinishMessageFrm::AddUserNote(const QString& text) {
    // Blank input is dropped, including the empty text of a quick list without entries. Other text
    // is kept exactly as given, outer spaces included.
    if (!text.trimmed().isEmpty())
        FNotes->Add(UserNote{OriginType::User, text, 0});
}

void ConfirmFinishMessageFrm::AddQuickNote() {
    AddUserNote(FQuickNotes->currentText());
}

void ConfirmFinishMessageFrm::AddTypedNote() {
    AddUserNote(FNoteField->text());
    FNoteField->clear();
}

bool ConfirmFinishMessageFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Both cases return true, so the key is used up here and does not reach the base
            // filter or the control. Elsewhere the base class gives Enter its usual meaning.
            if (watched == FNoteField) {
                AddTypedNote();
                return true;
            }
            if (watched == FQuickNotes) {
                AddQuickNote();
                return true;
            }
        }
    }
    return CommonMessageFrm::eventFilter(watched, event);
}

// All the notes in one transaction, and only while the alarm event is still there: a note of
// an event that went meanwhile, or half of the notes, would be worse than none.
bool ConfirmFinishMessageFrm::SaveNotes() {
    // Having no event or no notes counts as success, since there is nothing to write.
    if (FEventId == 0 || FNotes->Count() == 0)
        return true;
    // Declared outside the try block so that the handler below can still roll back on the same
    // connection.
    std::unique_ptr<sql::Connection> db;
    try {
        db = ManagerDatabase::OpenForWindow(FContext);
        db->exec(QStringLiteral("BEGIN TRANSACTION SavingFinishNotes"));
        // The check runs inside the transaction that adds the notes, and every way out from here
        // has to end that transaction.
        if (db->queryFirst(ManagerQueries::Query_CheckIfOrvexEventExists,
                           {{QStringLiteral("EventId"), FEventId}})
                .isEmpty()) {
            db->exec(QStringLiteral("ROLLBACK TRANSACTION SavingFinishNotes"));
            FContext.Log(QStringLiteral("The event %1 no longer exists; its notes were not saved.")
                             .arg(FEventId));
            return false;
        }
        QStringList results;
        for (const UserNote& note : FNotes->GetInternalList()) {
            const bool driver = note.Origin == OriginType::Driver;
            // The prefix is added before the cut, so it counts towards the limit: a prefix of 20
            // characters and a note of 990 make 1010, and the last 10 are lost.
            const QString text =
                (driver ? FormatText(Tr("DriverFinishNotePrefix"), {DriverName()}) + note.Text
                        : note.Text)
                    .left(NoteColumnWidth);
            // A driver's note is stored with an empty user name, the type 16 that
            // NoteType::Finishing also has, its note id and the driver's id. The operator's note
            // carries the user name from the event details and zeros for the rest.
            const qint64 rows =
                db->exec(ManagerQueries::Query_AddEventNote,
                         {{QStringLiteral("EventId"), FEventId},
                          {QStringLiteral("ObjectID"), FObjectId},
                          {QStringLiteral("NoteText"), text},
                          {QStringLiteral("UserName"), driver ? QString() : FUserName},
                          {QStringLiteral("Type"), driver ? 16 : 0},
                          {QStringLiteral("Ref"), driver ? note.ID : 0},
                          {QStringLiteral("Extra"), driver ? DriverID() : 0}});
            // An insert that affects no row is not treated as an error: it is recorded for the log
            // and the other notes are still committed.
            results << (rows > 0 ? QStringLiteral("Note saved.")
                                 : QStringLiteral("Note was not saved."));
        }
        db->exec(QStringLiteral("COMMIT TRANSACTION SavingFinishNotes"));
        // Logged after the commit, so a save that was rolled back leaves no "Note saved." line
        // behind.
        for (const QString& line : results)
            FContext.Log(line);
        return true;
    } catch (const std::exception& e) {
        // The pointer is still null when opening the connection itself failed.
        if (db && db->isOpen()) {
            try {
                // The error may already have ended the transaction, so a rollback is sent only
                // while one is open. If the rollback fails as well, that is swallowed and the
                // first error is the one logged.
                if (db->transactionCount() > 0)
                    db->exec(QStringLiteral("ROLLBACK TRANSACTION SavingFinishNotes"));
            } catch (...) {
                // nothing was committed
            }
        }
        FContext.Log(QStringLiteral("Error occured while trying to save event note. ") + Text(e));
        return false;
    }
}
