#pragma once

#include "DriversPageFra.h"
#include "EventCardData.h"
#include "EventFinish.h"
#include "EventNotes.h"
#include "HitTransaction.h"
#include "ObjectPictures.h"
#include "Wiring.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TEventCardFra;
}
class IOperatorMessages;
class QMenu;
class TGlobals;
class TOptions;
class TSession;
class THistoryGrid;
class TPushLibrary;

// Where the card reads its pages and writes its notes: the desk's main connection.
class IEventCardDatabase {
public:
    virtual ~IEventCardDatabase() = default;
    // nullptr while the database is not connected.
    virtual sql::Connection* CardConnection() = 0;
};

// The event card: the event and its object read-only, the pages of the object (history,
// contacts, pictures, long notes, drivers, object notes), the reminder box, the action taken
// and the Repeat and Finish buttons. An archived event is shown read-only. The pages are read
// when shown; the counts, the object state and the object-events hint follow the lists. Its
// components are the form's own; others ask the card what they mean.
// Text in `text` on `background`, or black or white when the two would not read apart.
QColor ReadableTextColor(const QColor& text, const QColor& background);

class TEventCardFra : public QWidget, private IDriversPageHost {
    Q_OBJECT
public:
    // The operator's message boxes, through the session; none without one (only logged).
    IOperatorMessages* Boxes() const;
    // The session's operator's rights decide the card's buttons; his name signs the notes.
    // Without a session nobody is logged in. The options hold the history page's choices;
    // without them the card keeps its own. The view settings say which map the operator uses.
    explicit TEventCardFra(IEventCardDatabase* database, const TSession* session = nullptr,
                           TOptions* options = nullptr, const TGlobals* viewSettings = nullptr,
                           QWidget* parent = nullptr);
    ~TEventCardFra() override;
    const TGlobals* ViewSettings() const { return FViewSettings; }

    void ShowEvent(const TEventCardData& data);
    void Clear();
    QString EventId() const;
    const TEventCardData& Shown() const { return Data; }
    bool IsEventCardVisible() const { return !isHidden(); }

    // Repeat is possible (a ticked reminder forbids it).
    bool CanRepeat() const;
    // Finish is possible.
    bool CanFinish() const;
    // The patrol driver was released: nothing is left to call.
    void ReleaseDriverControls();
    // A driver of the patrol-dispatch library holds the event: it is finished through the
    // library, so Finish stays off until another event is shown.
    void HoldFinishForDispatch();
    // The Drivers page (patrol drivers with terminals, through the server).
    TDriversPageFra* DriversPage() const { return FDriversPage; }
    // The server link the card's requests, calls and messages go through, and the drivers
    // page's link; without a module nothing is sent.
    void UseLink(const TStationLink& link) {
        FLink = link;
        FDriversPage->UseLink(link);
    }
    const TStationLink& Link() const { return FLink; }
    // Reads the object's pictures and shows the chosen one large (Preview); without it the
    // pictures are read by Qt and Preview stays off.
    TPort<IObjectPictures> Pictures{"EventCardFra.Pictures"};
    // The chosen picture large, maximised; nothing without a picture.
    void PreviewBtnClick();
    // The video viewer installed on this computer (empty: none); the video button needs it.
    void SetVideoViewer(const QString& path) {
        VideoViewerPath = path;
        VideoViewerInstalled = !path.isEmpty();
    }
    // How long passing the event to the group's alarm receiver waits for the connection.
    void SetHitConnectTimeout(int ms) { HitConnectTimeoutMs = ms; }
    // The video button: by its tag the video viewer (1), the alarm receiver (2) or a menu of
    // both (3).
    void openfrontelViewerBtnClick();
    // The event's video in the viewer, when the event has a reference.
    void OpenVideoViewer();
    // Passes the event to its group's alarm receiver, with the notes of the attempt; a failure
    // is told to the operator.
    void SendHitTransaction();
    // The library that notifies the patrol drivers' devices; the Send data button is offered
    // while its file is there.
    void SetPushLibrary(TPushLibrary* library) { PushLibrary = library; }
    TPushLibrary* PushLibraryInUse() const { return PushLibrary; }
    // Send data: the event pushed to the drivers' devices through the library (loaded at the
    // first press, tried again after a failed load), and a note of the outcome.
    void sendDataBtnClick();
    // What would be sent to the alarm receiver (none: the event is not passed on).
    const std::optional<THitTransaction>& HitTransaction() const { return Hit; }

    // Enables the reminder controls for the check box and the radio pair; a ticked reminder
    // disables Repeat.
    void UpdateReminderControls();
    // Built-in items 0..2, or the note templates ":N:caption" as N + 10.
    void FillActionTakenList(bool withTemplates, const QStringList& templates = {});
    TReminderChoice ReminderChoice() const;
    int SelectedAction() const; // -1 when none

    // Reads the page now shown.
    void EventInformationPageControlChange();
    // After each refresh of the new list: the object's state, its counts and its events hint.
    void FollowLists();
    void ColorObjectType();
    void AllEventsShowTime();
    void RefreshObjectEvents();
    // The server's answer to "IsWorkTime_" for the object whose contacts are listed.
    void WorkTimeAnswer(const QString& objectId, const QString& eventId, bool yes);
    // The "!" mark of a further event of the object arrived while the card is open.
    bool NewEventBlinking() const { return BlinkTimer.isActive(); }
    QString ObjectEventsHint() const { return EventsHint; }
    int VideoButtonTag() const { return VideoTag; }

    // ---- notes (the notes area of the Data page) ----
    // Adds the note composed in the combo: typed, or a template picked in the combo or the
    // template grid. Nothing happens while the combo is empty.
    void NoTextBtnClick();
    // Adds one note at once with its kind (the multi-line note); false when it was not saved.
    bool AddEventNote(const QString& text, const QVariant& type);
    // The contacts menu's first item: a note that the selected person was contacted.
    void contactedClick();
    void multilineNoteBtnClick();
    // Finish and Repeat drop a note still being composed.
    void CancelNote();
    bool NoteComposing() const { return Composing; }

    // ---- SMS, e-mail and call requests ----
    // The event description's SMS or e-mail, once per opening of the card, and its note.
    void SendSMSBtnClick();
    void sendMailBtnClick();
    // Which contacts menu items the selected person has.
    void ContactsMenuPopPopup();
    // A call from the operator's telephone agent to the person's first, second or third phone.
    void callPmnClick();
    void call2MmiClick();
    void call3MmiClick();
    // The custom SMS dialog for the selected person.
    void sendSMSMmiClick();

    // The mouse over O or E: the button shows what it does (it has no hint of its own).
    void MoveObjectsBtnMouseMove();
    void MoveEventsBtnMouseMove();
    // The mouse over D: its hint.
    void DisableThisEventBtnMouseMove();
    // The mouse over S: the button says what it does.
    void tempSpecialStateBtnMouseMove();
    // The S button's dialog set the special state of the event's object.
    void TempSpecialStateSet();

signals:
    void RepeatClicked();
    void FinishClicked();
    void SendDriverClicked();
    // The object buttons: show the object, archive the object's new events (O) or the new
    // events with this event's code (E).
    void ObjectClicked();
    void MoveObjectsClicked();
    void MoveEventsClicked();
    // Show on map: the objects of the events held go to the map page.
    void ShowOnMapClicked();
    // D: disable this event's code for the object.
    void DisableThisEventClicked();
    // S: the object's temporary special state.
    void TempSpecialStateClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillDataPanel();
    void FillReminderBox();
    void FillEventNotes();
    void ApplyObjectRules();
    void ApplyStatusRules();
    void ApplyMessagePanels();
    void ApplyVideoButton();
    void ShowCounts();
    // Pages.
    void RefreshHistory();
    // The history's rows in the operator's order, with their colours and notes marks.
    void SetUpHistory();
    void ShowHistoryRows();
    void ShowHistoryNotes();
    void RefreshContacts();
    void RefreshPictures();
    void SelectDefaultImage();
    void FixImageSize();
    void LoadNotesTextFromDB();
    void RefreshObjectNotes();
    void RefreshEventNotes();
    void ShowRepeatedChkClick();
    void viewAllChkClick();
    // Runs a page's reading on the card's connection; a failure is reported, the page kept.
    // Reading that follows the lists only logs its failure: the lists refresh often and a
    // lost connection has its own watch.
    bool Run(const std::function<void(sql::Connection&)>& work, bool report = true);
    // Notes and requests (EventCardNotes.cpp).
    void SetUpNotes();
    void FillNoteTemplates();
    void ApplyNoteRules(bool live);
    void StartComposing();
    void NewNoteLookupComboPropertiesChange(const QString& text);
    void NotesExamplesGrbCellClick(int row);
    void MSNotesExamplesQueryAfterScroll(int row);
    void EmptyNoteCombo();
    // Writes one note on the open event; a failure is told and the note kept where it was.
    bool InsertNote(const QString& text, const QVariant& type = {}, const QVariant& ref = {});
    void RequestMessage(bool email);
    // The contact person the menu works on: the grid's current row (the first when none).
    int SelectedPerson() const;
    QString PersonField(const char* field) const;
    void CallPerson(const char* phoneField);
    // The Drivers page's questions.
    sql::Connection* DriversConnection() override;
    const TEventCardData& DriversEvent() const override { return Data; }
    QString LoadLongNotesForDriver() override;
    void DriverSent() override;
    IOperatorMessages* DriversBoxes() const override { return Boxes(); }

    Ui::TEventCardFra* ui;
    IEventCardDatabase* Database;
    TStationLink FLink;
    const TSession* FOperator;
    std::unique_ptr<TOptions> FOwnOptions;
    TOptions* const FOptions;
    const TGlobals* const FViewSettings; // the default map; nullptr: the first
    bool MayDo(int permission) const;
    QString OperatorId() const;
    QString OperatorName() const;
    TEventCardData Data;
    int ObjectEventsCount = -1;
    QTimer BlinkTimer;
    bool HintRequested = false;
    QString EventsHint;
    int VideoTag = 0;
    bool VideoViewerInstalled = false;
    QString VideoViewerPath;
    std::optional<THitTransaction> Hit; // read when an event is shown
    int HitConnectTimeoutMs = 5000;
    TPushLibrary* PushLibrary = nullptr;
    bool PushAvailable() const;
    void PrepareHitTransaction();
    sql::ResultSet History;
    THistoryGrid* HistoryRules = nullptr;
    sql::ResultSet Contacts;
    sql::ResultSet Images;
    QString WorkTimeTarget; // the object asked about, empty when no question is open
    QMenu* ContactsMenuPop = nullptr;
    bool Composing = false; // a note is being composed in the combo
    TDriversPageFra* FDriversPage = nullptr;
    bool FinishHeld = false; // a dispatch-library driver holds the event
};
