/*
 * Shows one event with its object on the card and enables the controls that the event's status,
 * the operator's permissions and the settings allow. ShowEvent stores the data first, then runs
 * the fill and rule methods, which read it from Data; their order matters because some look at
 * what an earlier one enabled or hid. Clear returns the card to its empty, hidden state. Changes
 * of the reminder controls pass through UpdateReminderControls, which also decides the Repeat and
 * Finish buttons. The card is also the host of the Drivers page, which calls back for the
 * connection, the long notes and the action taken.
 */
#include "EventCardFra.h"

#include "EventListModel.h"
#include "Globals.h"
#include "Language.h"
#include "Options.h"
#include "Session.h"

#include "ui_EventCardFra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>

#include <cmath>

namespace {
// Relative luminance (WCAG): 0 black to 1 white.
double Luminance(const QColor& c) {
    // Undoes the sRGB gamma so that the channels can be added as light; very dark values lie on
    // the curve's straight part and are only divided.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, with green counting most because the eye is most sensitive to it.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Runs from 1 for equal colours to 21 for black on white (1.05 / 0.05). The order of the arguments
// does not matter.
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
} // namespace

// Keeps the wanted text colour when it can be read. Yellow on white, for example, has luminances
// of about 0.93 and 1, a contrast of about 1.07, so the text turns black, which reaches 21 on
// white.
QColor ReadableTextColor(const QColor& text, const QColor& background) {
    // 3:1 is the least contrast large text needs to be read.
    if (Contrast(text, background) >= 3.0)
        return text;
    // At least one of black and white always reaches more than 3:1 on a given background, so the
    // replacement is readable. A tie goes to black.
    return Contrast(Qt::black, background) >= Contrast(Qt::white, background) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

namespace {

// The codes whose events the video viewer can show.
const QStringList FrontelCodes = {
    QStringLiteral("000"), QStringLiteral("001"), QStringLiteral("005"), QStringLiteral("007"),
    QStringLiteral("008"), QStringLiteral("032"), QStringLiteral("034")};

// The reaction's colours on a field, as its rows show in the lists. Colours too close to be
// read apart (white on white, black on black) keep the background and take black or white
// text, whichever reads better on it.
void SetReactionColors(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, ReadableTextColor(text, background));
    widget->setPalette(palette);
}

// Text that is not a number converts to 0.0 and so counts as zero, like NULL.
bool NonZero(const QVariant& value) {
    return !value.isNull() && value.toDouble() != 0.0;
}

} // namespace

// Without options from outside the card creates and owns a default set, so FOptions is never null.
// Members are initialised in the order they are declared, so FOwnOptions has to stand before
// FOptions in the class. The session and the view settings may be null and are tested where they
// are used.
TEventCardFra::TEventCardFra(IEventCardDatabase* database, const TSession* session,
                             TOptions* options, const TGlobals* viewSettings, QWidget* parent)
    : QWidget(parent), ui(new Ui::TEventCardFra), Database(database), FOperator(session),
      FOwnOptions(options ? nullptr : std::make_unique<TOptions>()),
      FOptions(options ? options : FOwnOptions.get()), FViewSettings(viewSettings) {
    ui->setupUi(this);

    for (QTableWidget* grid : {ui->EventNotesDbg, ui->HistoryDbg, ui->HistoryNotesDbg,
                               ui->ContactsDbg, ui->ObjectNotesDbg})
        grid->horizontalHeader()->setStretchLastSection(true);
    ui->BackReminderImage->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16));
    // Preview follows the chosen picture (FixImageSize).
    ui->PreviewBtn->setEnabled(false);
    // The event's data and its notes share most of the page, the object's memo the rest.
    ui->DataSplitter->setStretchFactor(0, 3);
    ui->DataSplitter->setStretchFactor(1, 1);
    ui->DataSplitter->setStretchFactor(2, 3);
    // The marks keep their room when hidden, so the blinking does not move the counts.
    for (QWidget* mark :
         std::initializer_list<QWidget*>{ui->NewEventBlinkLabel, ui->BackReminderImage}) {
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
    }
    // Each tick flips the mark's visibility, so a full blink takes one second. ShowCounts starts
    // the timer; Clear and ShowEvent stop it and hide the mark.
    BlinkTimer.setInterval(500);
    connect(&BlinkTimer, &QTimer::timeout, this,
            [this] { ui->NewEventBlinkLabel->setVisible(!ui->NewEventBlinkLabel->isVisible()); });
    ui->ReminderEdt->installEventFilter(this);
    // The card keeps its width from event to event: long names and templates are cut where
    // the card ends instead of widening it.
    for (QLabel* label :
         {ui->NoLangHistoryHeaderLab, ui->NoLangContactsHeaderLab, ui->NoLangPicturesHeaderLab})
        label->setSizePolicy(QSizePolicy::Ignored, label->sizePolicy().verticalPolicy());
    for (QComboBox* combo : {ui->ActionTakenCmb, ui->NewNoteLookupCombo, ui->ImagesCm1}) {
        // The width follows the 12 characters set below and not the longest item; without this a
        // long template would widen the whole card.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
    }
    ui->ImageScrollBox->installEventFilter(this);

    // Both signals also fire when code changes the state, so the dependent controls follow without
    // a call. FillReminderBox blocks the first one while it fills the box.
    connect(ui->RemindChk, &QCheckBox::toggled, this, [this] { UpdateReminderControls(); });
    connect(ui->AfterRgb, &QRadioButton::toggled, this, [this] { UpdateReminderControls(); });
    connect(ui->RepeatBtn, &QPushButton::clicked, this, &TEventCardFra::RepeatClicked);
    connect(ui->FinishBtn, &QPushButton::clicked, this, &TEventCardFra::FinishClicked);
    connect(ui->EventInformationPageControl, &QTabWidget::currentChanged, this,
            [this] { EventInformationPageControlChange(); });
    // clicked is emitted for the operator's action only, not for setChecked, so loading an event
    // does not run these handlers.
    connect(ui->ShowRepeatedChk, &QCheckBox::clicked, this, [this] { ShowRepeatedChkClick(); });
    connect(ui->viewAllChk, &QCheckBox::clicked, this, [this] { viewAllChkClick(); });
    connect(ui->HistoryDbg, &QTableWidget::currentCellChanged, this,
            [this] { ShowHistoryNotes(); });
    SetUpHistory();
    connect(ui->ImagesCm1, &QComboBox::activated, this, [this] { FixImageSize(); });
    connect(ui->PreviewBtn, &QPushButton::clicked, this, &TEventCardFra::PreviewBtnClick);
    SetUpNotes();
    // The panel is the Qt parent and deletes the page. The card passes itself as host, so the page
    // can ask it for data but must not outlive it.
    FDriversPage = new TDriversPageFra(this, ui->DriversPagePnl);
    ui->DriversPagePnl->layout()->addWidget(FDriversPage);
    connect(ui->SendDriverBtn, &QPushButton::clicked, this, &TEventCardFra::SendDriverClicked);
    connect(ui->openfrontelViewerBtn, &QPushButton::clicked, this,
            &TEventCardFra::openfrontelViewerBtnClick);
    connect(ui->sendDataBtn, &QPushButton::clicked, this, &TEventCardFra::sendDataBtnClick);
    connect(ui->ObjectBtn, &QPushButton::clicked, this, &TEventCardFra::ObjectClicked);
    connect(ui->ShowOnMapBtn, &QPushButton::clicked, this, &TEventCardFra::ShowOnMapClicked);
    connect(ui->MoveObjectsBtn, &QPushButton::clicked, this, &TEventCardFra::MoveObjectsClicked);
    connect(ui->MoveEventsBtn, &QPushButton::clicked, this, &TEventCardFra::MoveEventsClicked);
    ui->MoveObjectsBtn->installEventFilter(this);
    ui->MoveEventsBtn->installEventFilter(this);
    connect(ui->DisableThisEventBtn, &QPushButton::clicked, this,
            &TEventCardFra::DisableThisEventClicked);
    ui->DisableThisEventBtn->installEventFilter(this);
    connect(ui->tempSpecialStateBtn, &QPushButton::clicked, this,
            &TEventCardFra::TempSpecialStateClicked);
    ui->tempSpecialStateBtn->installEventFilter(this);
    // The work of these buttons belongs to the object, forwarding, driver, map and video
    // parts of the desk; the card only places them and sets them by its rules.
    TranslateComponent(this);
    FillActionTakenList(false);
    // Comes last because it uses the grids, the notes and the Drivers page set up above. It leaves
    // the card hidden until ShowEvent.
    Clear();
}

// Without a session nothing is permitted.
bool TEventCardFra::MayDo(int permission) const {
    return FOperator && FOperator->HasPermission(permission);
}

QString TEventCardFra::OperatorId() const {
    return FOperator ? FOperator->UserId() : QStringLiteral("0");
}

QString TEventCardFra::OperatorName() const {
    return FOperator ? FOperator->UserName() : QString();
}

// Deletes only the structure of pointers; the widgets belong to their Qt parents.
TEventCardFra::~TEventCardFra() {
    delete ui;
}

QString TEventCardFra::EventId() const {
    return Data.Field("id_");
}

// Replacing Data makes EventId() empty, which tells callers that no event is open. The work is
// undone step by step here because the same widgets are used again for the next event.
void TEventCardFra::Clear() {
    Data = TEventCardData();
    // Only read-only fields show the event's data. Fields the operator can type into are left as
    // they are.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->isReadOnly())
            e->clear();
    ui->ObjectCommentMemo->clear();
    ui->EventNotesDbg->setRowCount(0);
    CancelNote();
    ui->RemindChk->setChecked(false);
    BlinkTimer.stop();
    ui->NewEventBlinkLabel->hide();
    // -1 means that no count has been shown yet, so the next ShowCounts takes its number as the
    // start and does not blink.
    ObjectEventsCount = -1;
    EventsHint.clear();
    WorkTimeTarget.clear();
    FinishHeld = false;
    Hit.reset();
    VideoTag = 0;
    if (FDriversPage)
        FDriversPage->Clear();
    setVisible(false);
}

// Takes a copy of the data, then fills the card from it. What the last event left behind is reset
// first: the blinking, the count, the hold on Finish and the contacts.
void TEventCardFra::ShowEvent(const TEventCardData& data) {
    BlinkTimer.stop();
    ui->NewEventBlinkLabel->hide();
    ObjectEventsCount = -1;
    WorkTimeTarget.clear();
    EventsHint.clear();
    // Has to be reset before FillReminderBox, whose last step sets the Finish button from it.
    FinishHeld = false;
    Data = data;
    // The contacts are the new object's once their page is shown.
    Contacts = sql::ResultSet();
    ui->ContactsDbg->setRowCount(0);
    FillDataPanel();
    // Each event is read from the top of its data, whatever the last one was scrolled to.
    ui->EventDataScrollBox->verticalScrollBar()->setValue(0);
    ui->EventDataScrollBox->horizontalScrollBar()->setValue(0);
    FillEventNotes();
    FillNoteTemplates();
    ApplyVideoButton();
    ApplyObjectRules();
    ColorObjectType();
    // Goes before FillReminderBox, because the reminder controls depend on whether RemindChk is
    // enabled, and before ApplyMessagePanels, which looks at the e-mail panel shown or hidden
    // here.
    ApplyStatusRules();
    FillReminderBox();
    // Patrol-driver events list the note templates as actions.
    FillActionTakenList(Data.UsesActionTemplates(), Data.ActionTemplates);
    // The list must already be filled, as the stored number is searched among its entries. NULL,
    // or a number that is not in the list, gives -1 and leaves the box without a choice.
    const QVariant action = Data.Event.value(QStringLiteral("action"));
    ui->ActionTakenCmb->setCurrentIndex(
        action.isNull() ? -1 : ui->ActionTakenCmb->findData(action.toInt()));
    {
        const QSignalBlocker block(ui->ShowRepeatedChk);
        // A station override wins over the operator's own option: "1" ticks the box and any other
        // text clears it. Only an empty override leaves the decision to the option.
        const QString override = Data.Field("repeatedOverride_");
        ui->ShowRepeatedChk->setChecked(override.isEmpty()
                                            ? FOptions->HistoryRepeated() == QLatin1String("Yes")
                                            : override == QLatin1String("1"));
    }
    ApplyMessagePanels();
    // The Drivers page belongs to a taken event only.
    ui->EventInformationPageControl->setTabVisible(
        ui->EventInformationPageControl->indexOf(ui->DriversSht),
        Data.Field("status_") == QLatin1String("3"));
    FDriversPage->PrepareDriverPage();
    ShowCounts();
    // Shown before the focus is set, since isVisible() is false for widgets inside a hidden card.
    setVisible(true);
    setEnabled(true);
    {
        // Blocked so that going back to the data page does not run the page-change handler.
        const QSignalBlocker block(ui->EventInformationPageControl);
        ui->EventInformationPageControl->setCurrentWidget(ui->DataSht);
    }
    if (ui->RepeatBtn->isVisible() && ui->RepeatBtn->isEnabled())
        ui->RepeatBtn->setFocus();
    // The card shows only on the events tab: visible means the operator sees it.
    if (ui->EventInformationPageControl->isVisible() &&
        ui->EventInformationPageControl->isEnabled())
        ui->EventInformationPageControl->setFocus();
}

void TEventCardFra::FillDataPanel() {
    ui->AccountIDDBEdt->setText(Data.Field("objectnr"));
    ui->ObjectNameDBEdt->setText(Data.Field("objectname"));
    ui->AddressDBedt->setText(Data.Field("address"));
    ui->CityDBEdt->setText(Data.Field("city"));
    ui->PhoneDBEdt->setText(Data.Field("phone"));
    ui->ContractDBEdt->setText(Data.Field("contract"));
    ui->contract2Edt->setText(Data.Field("contract2"));
    ui->DestinationDBEdit->setText(Data.Field("destination"));
    ui->objectTypeEdt->setText(Data.Field("objectType_"));
    ui->EventCodeDBEdt->setText(Data.Field("eventcode"));
    ui->EventNameDBEdt->setText(Data.Field("eventname"));
    ui->SubGroupDBEdt->setText(Data.Field("subgroup"));
    // The texts say that the object was opened (2) or closed (3) at the wrong time; other sources
    // leave the comment empty.
    const QString source = Data.Field("eventsource_");
    ui->EventCommentEdt->setText(
        source == QLatin1String("2")   ? Tr(QStringLiteral("Objektas atidarytas ne laiku"))
        : source == QLatin1String("3") ? Tr(QStringLiteral("Objektas uzdarytas ne laiku"))
                                       : QString());
    const QColor color =
        TEventListModel::ColorFromNumber(Data.Event.value(QStringLiteral("color_")));
    // The query replaces a missing reaction colour by white, so a null here means the field itself
    // is absent, and the card's own base colour is used.
    const QVariant background = Data.Event.value(QStringLiteral("backgroundcolor_"));
    // An empty comment is no part of the event: it keeps the field's own colours.
    ui->EventCommentEdt->setPalette(QPalette());
    for (QLineEdit* w : {ui->EventCodeDBEdt, ui->EventNameDBEdt, ui->EventCommentEdt})
        if (w != ui->EventCommentEdt || !w->text().isEmpty())
            SetReactionColors(w, color,
                              background.isNull() ? palette().color(QPalette::Base)
                                                  : TEventListModel::ColorFromNumber(background));
    ui->ObjectCommentMemo->setPlainText(Data.Field("notes"));
    const QString header =
        Data.Field("objectnr") + QStringLiteral("   ") + Data.Field("objectname");
    for (QLabel* label :
         {ui->NoLangHistoryHeaderLab, ui->NoLangContactsHeaderLab, ui->NoLangPicturesHeaderLab})
        label->setText(header);
}

void TEventCardFra::ApplyVideoButton() {
    // Tag bit 1: the video viewer can show the event; bit 2: the alarm receiver takes it.
    const QString code = Data.Field("eventcode");
    // The code is class, event code and zone joined by spaces. With 1, 3 and 3 characters that
    // makes 9, and the middle part is taken: "E 032 001" gives "032". A text of another length is
    // compared whole.
    const QString shortCode = code.size() == 9 ? code.mid(2, 3) : code;
    const bool video = VideoViewerInstalled && !Data.Field("frontelRef").isEmpty() &&
                       FrontelCodes.contains(shortCode);
    // Called before the tag is built, because bit 2 is taken from Hit.
    PrepareHitTransaction();
    // The bits are independent: 1 is video only, 2 the receiver only, 3 both. With 0 the button's
    // whole container is hidden.
    VideoTag = (video ? 1 : 0) + (Hit ? 2 : 0);
    ui->openfrontelViewerBtn->setProperty("tag", VideoTag);
    ui->NoLangFrontelContainerPnl->setVisible(VideoTag != 0);
}

void TEventCardFra::ApplyObjectRules() {
    // The query joins the object with LEFT JOIN, so a NULL id means that the event has no object
    // in the database. Pages and buttons that need one are hidden then.
    const bool object = !Data.Event.value(QStringLiteral("objectid_")).isNull();
    for (QWidget* page : {ui->ContactsSht, ui->PicturesSht, ui->LongNotesSht})
        ui->EventInformationPageControl->setTabVisible(
            ui->EventInformationPageControl->indexOf(page), object);
    ui->EventCommentsPanel->setVisible(object);
    ui->ObjectCommentMemo->setVisible(object);
    const auto may = [this](int code) { return MayDo(code); };
    ui->ObjectBtn->setVisible(object && may(8));
    // The temporary special state (S) is not offered again for an object already in it.
    const bool disable = object && (may(3) || may(14));
    ui->DisableThisEventBtn->setVisible(disable);
    ui->DisableThisEventBtn->setEnabled(disable);
    const bool special = object && (may(3) || may(12));
    // Shown for every object, but enabled only with the permission and when the state is not
    // already 1. An operator without the permission sees it greyed out.
    ui->tempSpecialStateBtn->setVisible(object);
    ui->tempSpecialStateBtn->setEnabled(
        special && Data.Event.value(QStringLiteral("protectionState")).toInt() != 1);
    // Without view settings the map number is 0, which is one of the accepted ones.
    const int map = FViewSettings ? FViewSettings->DefaultMap : 0;
    // A coordinate of 0 counts as not entered, so both must be set before the map is offered.
    const bool onMap = object && NonZero(Data.Event.value(QStringLiteral("latitude"))) &&
                       NonZero(Data.Event.value(QStringLiteral("longitude"))) &&
                       (map == 0 || map == 1 || map == 3);
    ui->ShowOnMapBtn->setVisible(onMap);
    ui->ShowOnMapBtn->setEnabled(onMap);
}

void TEventCardFra::ApplyStatusRules() {
    // Only status "2" makes the card closed for handling; other values, an empty one included,
    // count as live.
    const bool live = Data.Field("status_") != QLatin1String("2");
    ui->RepeatBtn->setVisible(live);
    // Only an event in handling is handed to another operator.
    ui->ForwardThisEventBtn->setEnabled(live);
    ui->ActionTakenCmb->setEnabled(live);
    ui->RemindChk->setEnabled(live);
    // The contacts menu (calls, SMS, contacted) belongs to an event still in handling.
    ui->ContactsDbg->setContextMenuPolicy(live ? Qt::CustomContextMenu : Qt::NoContextMenu);
    ApplyNoteRules(live);
    const bool driver = live && MayDo(22) && Data.ObjectId() != 0;
    ui->SendDriverBtn->setVisible(driver);
    ui->SendDriverBtn->setEnabled(driver);
    // Sending the event's data to the drivers' devices needs the library that does it.
    ui->sendDataBtn->setVisible(live && PushAvailable());
    ui->sendDataBtn->setEnabled(live);
    // EmailEnabled is filled only when the station's e-mail setting is on and has a value, so the
    // panel needs both the event description's flag and that setting.
    ui->eMailPnl->setVisible(live && Data.Field("SendMail_") == QLatin1String("Yes") &&
                             !Data.Field("EmailEnabled").isEmpty());
    // RemindChk was disabled above, and UpdateReminderControls requires it enabled, so the later
    // FillReminderBox does not switch these controls on again.
    if (!live)
        for (QWidget* w : std::initializer_list<QWidget*>{ui->AfterRgb, ui->AtTimeRgb,
                                                          ui->RemindHoursSpn, ui->RemindMinutesSpn,
                                                          ui->HrsLab, ui->MinLab, ui->RemindAtEdt})
            w->setEnabled(false);
}

void TEventCardFra::ApplyMessagePanels() {
    ui->SMSMessagePnl->setVisible(Data.Field("SendSMS_") == QLatin1String("Yes") &&
                                  Data.HasSMSRecipient);
    // isHidden() is asked instead of isVisible(): the card itself may still be hidden at this
    // point, and isVisible() would then be false even for a panel that is going to show.
    if (!ui->SMSMessagePnl->isHidden()) {
        ui->SendSMSBtn->setText(Tr(QStringLiteral("SendSMS")));
        const QString sender = Data.Field("SMSsender");
        // The button is for sending by hand, so it is off while the station sends SMS for new
        // events itself, and for sender values other than 0 and 1.
        ui->SendSMSBtn->setEnabled((sender == QLatin1String("0") || sender == QLatin1String("1")) &&
                                   Data.Field("autoSendSMS_").isEmpty());
    }
    if (!ui->eMailPnl->isHidden()) {
        ui->sendMailBtn->setText(Tr(QStringLiteral("sendMail")));
        ui->sendMailBtn->setEnabled(Data.Field("autoSendMail_").isEmpty());
    }
}

// Ticking the box is blocked so that the controls are not updated from half-filled values; the
// update is called once at the end.
void TEventCardFra::FillReminderBox() {
    const QSignalBlocker block(ui->RemindChk);
    ui->RemindChk->setChecked(Data.Field("Remind") == QLatin1String("Yes"));
    ui->RemindHoursSpn->setValue(Data.Event.value(QStringLiteral("RemindInHours")).toInt());
    ui->RemindMinutesSpn->setValue(Data.Event.value(QStringLiteral("RemindInMinutes")).toInt());
    const QDateTime at =
        sql::ResultSet::toDateTime(Data.Event.value(QStringLiteral("remindatdatetime_")));
    // Without a usable stored time the editor starts at today, 00:00, so it does not keep the time
    // of the previous event.
    const QDate date =
        !Data.Field("remindatdate_").isEmpty() && at.isValid() ? at.date() : QDate::currentDate();
    const QTime time =
        !Data.Field("remindattime_").isEmpty() && at.isValid() ? at.time() : QTime(0, 0);
    ui->RemindAtEdt->setDateTime(QDateTime(date, time));
    UpdateReminderControls();
}

void TEventCardFra::UpdateReminderControls() {
    // Both conditions are needed: a stored reminder can be ticked on an event whose box is
    // disabled, and its details must then stay locked.
    const bool on = ui->RemindChk->isChecked() && ui->RemindChk->isEnabled();
    const bool after = ui->AfterRgb->isChecked();
    ui->AfterRgb->setEnabled(on);
    ui->AtTimeRgb->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->RemindHoursSpn, ui->RemindMinutesSpn,
                                                      ui->HrsLab, ui->MinLab})
        w->setEnabled(on && after);
    ui->RemindAtEdt->setEnabled(on && !after);
    // An event with a reminder ticked cannot be repeated at once; clearing the tick gives the
    // button back.
    ui->RepeatBtn->setEnabled(!ui->RemindChk->isChecked());
    // Depends on the hold alone, so changing the reminder does not release a Finish button held by
    // HoldFinishForDispatch.
    ui->FinishBtn->setEnabled(!FinishHeld);
}

// The number stored with each entry is what gets saved, not its position. The three fixed answers
// use 0 to 2; templates use their own number plus 10, so the two kinds cannot be confused.
void TEventCardFra::FillActionTakenList(bool withTemplates, const QStringList& templates) {
    ui->ActionTakenCmb->clear();
    ui->actionTakenLbl->setText(Tr(QStringLiteral("actionTaken")));
    if (!withTemplates) {
        const char* keys[] = {"driverNotSent", "driverSentAndReached", "driverSentAndRecalled"};
        for (int i = 0; i < 3; ++i)
            ui->ActionTakenCmb->addItem(Tr(QString::fromLatin1(keys[i])), i);
    } else {
        for (const QString& text : templates) {
            if (!text.startsWith(u':'))
                continue;
            // For ":3:Patrol late" the second colon is at 2, the number is 3, the caption is
            // "Patrol late" and the stored value is 13. Entries without a second colon or with a
            // bad or negative number are skipped.
            const int colon = text.indexOf(u':', 1);
            if (colon < 0)
                continue;
            bool ok = false;
            const int number = text.mid(1, colon - 1).toInt(&ok);
            if (!ok || number < 0)
                continue;
            ui->ActionTakenCmb->addItem(text.mid(colon + 1).left(256), number + 10);
        }
    }
    // Adding to an empty box selects the first entry by itself; this clears it, so an answer is
    // not recorded unless one is chosen.
    ui->ActionTakenCmb->setCurrentIndex(-1);
}

// Returns the controls as they stand. Hours and minutes are filled in even when After is false, so
// the reader must look at On and After first.
TReminderChoice TEventCardFra::ReminderChoice() const {
    TReminderChoice choice;
    choice.On = ui->RemindChk->isChecked();
    choice.After = ui->AfterRgb->isChecked();
    choice.Hours = ui->RemindHoursSpn->value();
    choice.Minutes = ui->RemindMinutesSpn->value();
    choice.At = ui->RemindAtEdt->dateTime();
    return choice;
}

// The button's state is the rule itself, so other ways to start the action follow the same
// conditions as the click.
bool TEventCardFra::CanRepeat() const {
    return ui->RepeatBtn->isEnabled();
}

bool TEventCardFra::CanFinish() const {
    return ui->FinishBtn->isEnabled();
}

void TEventCardFra::ReleaseDriverControls() {
    FDriversPage->ReleaseDriverControls();
}

// The flag is kept beside the button because UpdateReminderControls sets the button again on each
// reminder change. The hold lasts until Clear or the next ShowEvent.
void TEventCardFra::HoldFinishForDispatch() {
    FinishHeld = true;
    ui->FinishBtn->setEnabled(false);
}

sql::Connection* TEventCardFra::DriversConnection() {
    return Database ? Database->CardConnection() : nullptr;
}

// The notes are loaded into the editor first, and the text is then read back from it as plain
// text, without formatting.
QString TEventCardFra::LoadLongNotesForDriver() {
    LoadNotesTextFromDB();
    return ui->NotesRichEdit->toPlainText();
}

void TEventCardFra::DriverSent() {
    ui->actionTakenLbl->show();
    ui->ActionTakenCmb->show();
    // In the fixed list position 1 is "driverSentAndReached". With fewer than two entries the
    // choice is cleared.
    ui->ActionTakenCmb->setCurrentIndex(ui->ActionTakenCmb->count() > 1 ? 1 : -1);
}

// Gives the stored number, not the position: 0 to 2 for the fixed answers, 10 or more for
// templates, -1 when nothing is chosen.
int TEventCardFra::SelectedAction() const {
    return ui->ActionTakenCmb->currentIndex() < 0 ? -1 : ui->ActionTakenCmb->currentData().toInt();
}

void TEventCardFra::ColorObjectType() {
    const QVariant state = Data.ObjectState;
    // No object state counts as 0. Everything except 1 (open) and 2 (closed) takes the unknown
    // colour and name.
    const int value = state.isNull() ? 0 : state.toInt();
    const int color = value == 1   ? Data.ColorOpen
                      : value == 2 ? Data.ColorClose
                                   : Data.ColorUnknown;
    ui->ObjectStatusDBedt->setText(value == 1   ? Data.NameOpen
                                   : value == 2 ? Data.NameClose
                                                : Data.NameUnknown);
    QPalette palette = ui->ObjectStatusDBedt->palette();
    // A negative colour means none is configured. QWidget::palette() is written in full because
    // the local variable palette hides the method.
    palette.setColor(QPalette::Base, color < 0 ? QWidget::palette().color(QPalette::Base)
                                               : TEventListModel::ColorFromNumber(color));
    ui->ObjectStatusDBedt->setPalette(palette);
}

void TEventCardFra::ShowCounts() {
    const bool reminder = Data.Field("Reminder") == QLatin1String("Yes");
    ui->BackReminderImage->setVisible(reminder);
    ui->ReminderEdt->setText(ReminderLine(Data, Tr));
    // Blinks only when the count grows while the same event is open: 3 then 4 starts it, the first
    // call after ShowEvent does not. An equal or lower count does not stop a blink already
    // running.
    if (ObjectEventsCount >= 0 && Data.CurrentCount > ObjectEventsCount) {
        ui->NewEventBlinkLabel->show();
        BlinkTimer.start();
    }
    // Stored on each call, also when the count falls, so after 4 and then 2 a rise to 3 is noticed
    // again.
    ObjectEventsCount = Data.CurrentCount;
}
