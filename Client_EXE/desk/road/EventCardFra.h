#pragma once

#include "EventCardData.h"
#include "EventFinish.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTextEdit;

namespace Ui {
class TEventCardFra;
}

// The event card: the event and its object read-only, the pages of the object (history,
// contacts, pictures, long notes, drivers, object notes), the reminder box, the action taken
// and the Repeat and Finish buttons. An archived event is shown read-only. The pages are read
// when shown; the counts, the object state and the object-events hint follow the lists.
class TEventCardFra : public QWidget {
    Q_OBJECT
public:
    explicit TEventCardFra(QWidget* parent = nullptr);
    ~TEventCardFra() override;

    // What the card asks of the program; the defaults suit a card on its own.
    std::function<QString(const QString&)> Translate = [](const QString& k) { return k; };
    std::function<sql::Connection*()> Connection = [] { return nullptr; };
    std::function<bool(int code)> HasPermission = [](int) { return false; };
    std::function<int()> DefaultMap = [] { return 0; };
    std::function<bool(const QString& line)> SendCommand; // a plain command to the server
    std::function<QString()> UserId;
    std::function<bool()> FindFrontelViewer = [] { return false; };
    std::function<void(const QString& key, const QString& detail)> ReportError;

    void ShowEvent(const TEventCardData& data);
    void Clear();
    QString EventId() const;
    const TEventCardData& Shown() const { return Data; }
    bool IsEventCardVisible() const { return !isHidden(); }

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

    QTabWidget* EventInformationPageControl;
    QWidget* DataSht;
    QWidget* HistorySht;
    QWidget* ContactsSht;
    QWidget* PicturesSht;
    QWidget* LongNotesSht;
    QWidget* DriversSht;
    QWidget* ObjectNotesSht;
    QLineEdit* AccountIDDBEdt;
    QLineEdit* ObjectNameDBEdt;
    QLineEdit* ObjectStatusDBedt;
    QLineEdit* AddressDBedt;
    QLineEdit* CityDBEdt;
    QLineEdit* PhoneDBEdt;
    QLineEdit* ContractDBEdt;
    QLineEdit* contract2Edt;
    QLineEdit* DestinationDBEdit;
    QLineEdit* objectTypeEdt;
    QLineEdit* EventCodeDBEdt;
    QLineEdit* EventNameDBEdt;
    QLineEdit* EventCommentEdt;
    QLineEdit* ReminderEdt;
    QLineEdit* SubGroupDBEdt;
    QLabel* NewEventBlinkLabel;
    QLabel* BackReminderImage;
    QPlainTextEdit* ObjectCommentMemo;
    QWidget* EventCommentsPanel;
    QTableWidget* EventNotesDbg;
    QWidget* SMSMessagePnl;
    QPushButton* SendSMSBtn;
    QWidget* eMailPnl;
    QPushButton* sendMailBtn;
    QWidget* NoLangFrontelContainerPnl;
    QPushButton* openfrontelViewerBtn;
    QPushButton* ShowOnMapBtn;
    QCheckBox* ShowRepeatedChk;
    QCheckBox* viewAllChk;
    QTableWidget* HistoryDbg;
    QTableWidget* HistoryNotesDbg;
    QTableWidget* ContactsDbg;
    QComboBox* ImagesCm1;
    QPushButton* PreviewBtn;
    QScrollArea* ImageScrollBox;
    QLabel* BMPImage1;
    QTextEdit* NotesRichEdit;
    QPushButton* callDriverBtn;
    QPushButton* sendDataBtn;
    QTableWidget* ObjectNotesDbg;
    QCheckBox* RemindChk;
    QRadioButton* AfterRgb;
    QRadioButton* AtTimeRgb;
    QSpinBox* RemindHoursSpn;
    QSpinBox* RemindMinutesSpn;
    QLabel* HrsLab;
    QLabel* MinLab;
    QDateTimeEdit* RemindAtEdt;
    QPushButton* ObjectBtn;
    QPushButton* MoveObjectsBtn;
    QPushButton* MoveEventsBtn;
    QPushButton* DisableThisEventBtn;
    QPushButton* ForwardThisEventBtn;
    QPushButton* tempSpecialStateBtn;
    QPushButton* SendDriverBtn;
    QLabel* actionTakenLbl;
    QComboBox* ActionTakenCmb;
    QPushButton* RepeatBtn;
    QPushButton* FinishBtn;

signals:
    void RepeatClicked();
    void FinishClicked();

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

    Ui::TEventCardFra* ui;
    TEventCardData Data;
    int ObjectEventsCount = -1;
    QTimer BlinkTimer;
    bool HintRequested = false;
    QString EventsHint;
    int VideoTag = 0;
    sql::ResultSet History;
    sql::ResultSet Contacts;
    sql::ResultSet Images;
    QString WorkTimeTarget; // the object asked about, empty when no question is open
};
