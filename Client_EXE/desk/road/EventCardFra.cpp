#include "EventCardFra.h"

#include "EventListModel.h"
#include "Language.h"
#include "Options.h"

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
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>

namespace {

// The codes whose events the video viewer can show.
const QStringList FrontelCodes = {
    QStringLiteral("000"), QStringLiteral("001"), QStringLiteral("005"), QStringLiteral("007"),
    QStringLiteral("008"), QStringLiteral("032"), QStringLiteral("034")};

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

bool NonZero(const QVariant& value) {
    return !value.isNull() && value.toDouble() != 0.0;
}

} // namespace

TEventCardFra::TEventCardFra(QWidget* parent) : QWidget(parent), ui(new Ui::TEventCardFra) {
    ui->setupUi(this);
    EventInformationPageControl = ui->EventInformationPageControl;
    DataSht = ui->DataSht;
    HistorySht = ui->HistorySht;
    ContactsSht = ui->ContactsSht;
    PicturesSht = ui->PicturesSht;
    LongNotesSht = ui->LongNotesSht;
    DriversSht = ui->DriversSht;
    ObjectNotesSht = ui->ObjectNotesSht;
    AccountIDDBEdt = ui->AccountIDDBEdt;
    ObjectNameDBEdt = ui->ObjectNameDBEdt;
    ObjectStatusDBedt = ui->ObjectStatusDBedt;
    AddressDBedt = ui->AddressDBedt;
    CityDBEdt = ui->CityDBEdt;
    PhoneDBEdt = ui->PhoneDBEdt;
    ContractDBEdt = ui->ContractDBEdt;
    contract2Edt = ui->contract2Edt;
    DestinationDBEdit = ui->DestinationDBEdit;
    objectTypeEdt = ui->objectTypeEdt;
    EventCodeDBEdt = ui->EventCodeDBEdt;
    EventNameDBEdt = ui->EventNameDBEdt;
    EventCommentEdt = ui->EventCommentEdt;
    ReminderEdt = ui->ReminderEdt;
    SubGroupDBEdt = ui->SubGroupDBEdt;
    NewEventBlinkLabel = ui->NewEventBlinkLabel;
    BackReminderImage = ui->BackReminderImage;
    ObjectCommentMemo = ui->ObjectCommentMemo;
    EventCommentsPanel = ui->EventCommentsPanel;
    EventNotesDbg = ui->EventNotesDbg;
    SMSMessagePnl = ui->SMSMessagePnl;
    SendSMSBtn = ui->SendSMSBtn;
    eMailPnl = ui->eMailPnl;
    sendMailBtn = ui->sendMailBtn;
    NoLangFrontelContainerPnl = ui->NoLangFrontelContainerPnl;
    openfrontelViewerBtn = ui->openfrontelViewerBtn;
    ShowOnMapBtn = ui->ShowOnMapBtn;
    ShowRepeatedChk = ui->ShowRepeatedChk;
    viewAllChk = ui->viewAllChk;
    HistoryDbg = ui->HistoryDbg;
    HistoryNotesDbg = ui->HistoryNotesDbg;
    ContactsDbg = ui->ContactsDbg;
    ImagesCm1 = ui->ImagesCm1;
    PreviewBtn = ui->PreviewBtn;
    ImageScrollBox = ui->ImageScrollBox;
    BMPImage1 = ui->BMPImage1;
    NotesRichEdit = ui->NotesRichEdit;
    callDriverBtn = ui->callDriverBtn;
    sendDataBtn = ui->sendDataBtn;
    ObjectNotesDbg = ui->ObjectNotesDbg;
    RemindChk = ui->RemindChk;
    AfterRgb = ui->AfterRgb;
    AtTimeRgb = ui->AtTimeRgb;
    RemindHoursSpn = ui->RemindHoursSpn;
    RemindMinutesSpn = ui->RemindMinutesSpn;
    HrsLab = ui->HrsLab;
    MinLab = ui->MinLab;
    RemindAtEdt = ui->RemindAtEdt;
    ObjectBtn = ui->ObjectBtn;
    MoveObjectsBtn = ui->MoveObjectsBtn;
    MoveEventsBtn = ui->MoveEventsBtn;
    DisableThisEventBtn = ui->DisableThisEventBtn;
    ForwardThisEventBtn = ui->ForwardThisEventBtn;
    tempSpecialStateBtn = ui->tempSpecialStateBtn;
    SendDriverBtn = ui->SendDriverBtn;
    actionTakenLbl = ui->actionTakenLbl;
    ActionTakenCmb = ui->ActionTakenCmb;
    RepeatBtn = ui->RepeatBtn;
    FinishBtn = ui->FinishBtn;

    for (QTableWidget* grid :
         {EventNotesDbg, HistoryDbg, HistoryNotesDbg, ContactsDbg, ObjectNotesDbg})
        grid->horizontalHeader()->setStretchLastSection(true);
    BackReminderImage->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16));
    // The picture viewer is not part of the desk yet: Preview stays off until it is.
    PreviewBtn->setEnabled(false);
    // The event's data gets most of the page, the notes the rest.
    ui->DataSplitter->setStretchFactor(0, 4);
    ui->DataSplitter->setStretchFactor(1, 1);
    ui->DataSplitter->setStretchFactor(2, 2);
    // The marks keep their room when hidden, so the blinking does not move the counts.
    for (QWidget* mark : std::initializer_list<QWidget*>{NewEventBlinkLabel, BackReminderImage}) {
        QSizePolicy policy = mark->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        mark->setSizePolicy(policy);
    }
    BlinkTimer.setInterval(500);
    connect(&BlinkTimer, &QTimer::timeout, this,
            [this] { NewEventBlinkLabel->setVisible(!NewEventBlinkLabel->isVisible()); });
    ReminderEdt->installEventFilter(this);
    ImageScrollBox->installEventFilter(this);

    connect(RemindChk, &QCheckBox::toggled, this, [this] { UpdateReminderControls(); });
    connect(AfterRgb, &QRadioButton::toggled, this, [this] { UpdateReminderControls(); });
    connect(RepeatBtn, &QPushButton::clicked, this, &TEventCardFra::RepeatClicked);
    connect(FinishBtn, &QPushButton::clicked, this, &TEventCardFra::FinishClicked);
    connect(EventInformationPageControl, &QTabWidget::currentChanged, this,
            [this] { EventInformationPageControlChange(); });
    connect(ShowRepeatedChk, &QCheckBox::clicked, this, [this] { ShowRepeatedChkClick(); });
    connect(viewAllChk, &QCheckBox::clicked, this, [this] { viewAllChkClick(); });
    connect(HistoryDbg, &QTableWidget::currentCellChanged, this, [this] { ShowHistoryNotes(); });
    connect(ImagesCm1, &QComboBox::activated, this, [this] { FixImageSize(); });
    // The work of these buttons belongs to the object, forwarding, driver, map and video
    // parts of the desk; the card only places them and sets them by its rules.
    if (AppLanguage)
        AppLanguage->TranslateComponent(this);
    FillActionTakenList(false);
    Clear();
}

TEventCardFra::~TEventCardFra() {
    delete ui;
}

QString TEventCardFra::EventId() const {
    return Data.Field("id_");
}

void TEventCardFra::Clear() {
    Data = TEventCardData();
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->isReadOnly())
            e->clear();
    ObjectCommentMemo->clear();
    EventNotesDbg->setRowCount(0);
    RemindChk->setChecked(false);
    BlinkTimer.stop();
    NewEventBlinkLabel->hide();
    ObjectEventsCount = -1;
    EventsHint.clear();
    WorkTimeTarget.clear();
    setVisible(false);
}

void TEventCardFra::ShowEvent(const TEventCardData& data) {
    BlinkTimer.stop();
    NewEventBlinkLabel->hide();
    ObjectEventsCount = -1;
    WorkTimeTarget.clear();
    EventsHint.clear();
    Data = data;
    FillDataPanel();
    FillEventNotes();
    ApplyVideoButton();
    ApplyObjectRules();
    ColorObjectType();
    ApplyStatusRules();
    FillReminderBox();
    // Patrol-driver events list the note templates as actions.
    FillActionTakenList(Data.UsesActionTemplates(), Data.ActionTemplates);
    const QVariant action = Data.Event.value(QStringLiteral("action"));
    ActionTakenCmb->setCurrentIndex(action.isNull() ? -1
                                                    : ActionTakenCmb->findData(action.toInt()));
    {
        const QSignalBlocker block(ShowRepeatedChk);
        const QString override = Data.Field("repeatedOverride_");
        ShowRepeatedChk->setChecked(override.isEmpty() ? ::HistoryRepeated == QLatin1String("Yes")
                                                       : override == QLatin1String("1"));
    }
    ApplyMessagePanels();
    // The Drivers page belongs to a taken event only.
    EventInformationPageControl->setTabVisible(EventInformationPageControl->indexOf(DriversSht),
                                               Data.Field("status_") == QLatin1String("3"));
    callDriverBtn->setEnabled(false);
    sendDataBtn->setEnabled(true);
    ShowCounts();
    setVisible(true);
    setEnabled(true);
    {
        const QSignalBlocker block(EventInformationPageControl);
        EventInformationPageControl->setCurrentWidget(DataSht);
    }
    if (RepeatBtn->isVisible() && RepeatBtn->isEnabled())
        RepeatBtn->setFocus();
    // The card shows only on the events tab: visible means the operator sees it.
    if (EventInformationPageControl->isVisible() && EventInformationPageControl->isEnabled())
        EventInformationPageControl->setFocus();
}

void TEventCardFra::FillDataPanel() {
    AccountIDDBEdt->setText(Data.Field("objectnr"));
    ObjectNameDBEdt->setText(Data.Field("objectname"));
    AddressDBedt->setText(Data.Field("address"));
    CityDBEdt->setText(Data.Field("city"));
    PhoneDBEdt->setText(Data.Field("phone"));
    ContractDBEdt->setText(Data.Field("contract"));
    contract2Edt->setText(Data.Field("contract2"));
    DestinationDBEdit->setText(Data.Field("destination"));
    objectTypeEdt->setText(Data.Field("objectType_"));
    EventCodeDBEdt->setText(Data.Field("eventcode"));
    EventNameDBEdt->setText(Data.Field("eventname"));
    SubGroupDBEdt->setText(Data.Field("subgroup"));
    const QString source = Data.Field("eventsource_");
    EventCommentEdt->setText(
        source == QLatin1String("2")   ? Translate(QStringLiteral("Objektas atidarytas ne laiku"))
        : source == QLatin1String("3") ? Translate(QStringLiteral("Objektas uzdarytas ne laiku"))
                                       : QString());
    const QColor color =
        TEventListModel::ColorFromNumber(Data.Event.value(QStringLiteral("color_")));
    for (QWidget* w :
         std::initializer_list<QWidget*>{EventCodeDBEdt, EventNameDBEdt, EventCommentEdt})
        SetTextColor(w, color);
    ObjectCommentMemo->setPlainText(Data.Field("notes"));
    const QString header =
        Data.Field("objectnr") + QStringLiteral("   ") + Data.Field("objectname");
    for (QLabel* label :
         {ui->NoLangHistoryHeaderLab, ui->NoLangContactsHeaderLab, ui->NoLangPicturesHeaderLab})
        label->setText(header);
}

void TEventCardFra::ApplyVideoButton() {
    // Tag bit 1: the video viewer can show the event; bit 2: the alarm receiver takes it.
    const QString code = Data.Field("eventcode");
    const QString shortCode = code.size() == 9 ? code.mid(2, 3) : code;
    const bool video = FindFrontelViewer && FindFrontelViewer() &&
                       !Data.Field("frontelRef").isEmpty() && FrontelCodes.contains(shortCode);
    VideoTag = video ? 1 : 0;
    openfrontelViewerBtn->setProperty("tag", VideoTag);
    NoLangFrontelContainerPnl->setVisible(VideoTag != 0);
}

void TEventCardFra::ApplyObjectRules() {
    const bool object = !Data.Event.value(QStringLiteral("objectid_")).isNull();
    for (QWidget* page : {ContactsSht, PicturesSht, LongNotesSht})
        EventInformationPageControl->setTabVisible(EventInformationPageControl->indexOf(page),
                                                   object);
    EventCommentsPanel->setVisible(object);
    ObjectCommentMemo->setVisible(object);
    const auto may = [this](int code) { return HasPermission && HasPermission(code); };
    ObjectBtn->setVisible(object && may(8));
    const bool disable = object && (may(3) || may(14));
    DisableThisEventBtn->setVisible(disable);
    DisableThisEventBtn->setEnabled(disable);
    const bool special = object && (may(3) || may(12));
    tempSpecialStateBtn->setVisible(special);
    tempSpecialStateBtn->setEnabled(
        special && Data.Event.value(QStringLiteral("protectionState")).toInt() != 1);
    const int map = DefaultMap ? DefaultMap() : 0;
    ShowOnMapBtn->setVisible(object && NonZero(Data.Event.value(QStringLiteral("latitude"))) &&
                             NonZero(Data.Event.value(QStringLiteral("longitude"))) &&
                             (map == 0 || map == 1 || map == 3));
}

void TEventCardFra::ApplyStatusRules() {
    const bool live = Data.Field("status_") != QLatin1String("2");
    RepeatBtn->setVisible(live);
    ActionTakenCmb->setEnabled(live);
    RemindChk->setEnabled(live);
    ContactsDbg->setContextMenuPolicy(live ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    const bool driver = live && HasPermission && HasPermission(22) && Data.ObjectId() != 0;
    SendDriverBtn->setVisible(driver);
    SendDriverBtn->setEnabled(driver);
    sendDataBtn->setVisible(live);
    eMailPnl->setVisible(live && Data.Field("SendMail_") == QLatin1String("Yes") &&
                         !Data.Field("EmailEnabled").isEmpty());
    if (!live)
        for (QWidget* w :
             std::initializer_list<QWidget*>{AfterRgb, AtTimeRgb, RemindHoursSpn, RemindMinutesSpn,
                                             HrsLab, MinLab, RemindAtEdt})
            w->setEnabled(false);
}

void TEventCardFra::ApplyMessagePanels() {
    SMSMessagePnl->setVisible(Data.Field("SendSMS_") == QLatin1String("Yes") &&
                              Data.HasSMSRecipient);
    if (!SMSMessagePnl->isHidden()) {
        SendSMSBtn->setText(Translate(QStringLiteral("SendSMS")));
        const QString sender = Data.Field("SMSsender");
        SendSMSBtn->setEnabled((sender == QLatin1String("0") || sender == QLatin1String("1")) &&
                               Data.Field("autoSendSMS_").isEmpty());
    }
    if (!eMailPnl->isHidden()) {
        sendMailBtn->setText(Translate(QStringLiteral("sendMail")));
        sendMailBtn->setEnabled(Data.Field("autoSendMail_").isEmpty());
    }
}

void TEventCardFra::FillReminderBox() {
    const QSignalBlocker block(RemindChk);
    RemindChk->setChecked(Data.Field("Remind") == QLatin1String("Yes"));
    RemindHoursSpn->setValue(Data.Event.value(QStringLiteral("RemindInHours")).toInt());
    RemindMinutesSpn->setValue(Data.Event.value(QStringLiteral("RemindInMinutes")).toInt());
    const QDateTime at =
        sql::ResultSet::toDateTime(Data.Event.value(QStringLiteral("remindatdatetime_")));
    const QDate date =
        !Data.Field("remindatdate_").isEmpty() && at.isValid() ? at.date() : QDate::currentDate();
    const QTime time =
        !Data.Field("remindattime_").isEmpty() && at.isValid() ? at.time() : QTime(0, 0);
    RemindAtEdt->setDateTime(QDateTime(date, time));
    UpdateReminderControls();
}

void TEventCardFra::UpdateReminderControls() {
    const bool on = RemindChk->isChecked() && RemindChk->isEnabled();
    const bool after = AfterRgb->isChecked();
    AfterRgb->setEnabled(on);
    AtTimeRgb->setEnabled(on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{RemindHoursSpn, RemindMinutesSpn, HrsLab, MinLab})
        w->setEnabled(on && after);
    RemindAtEdt->setEnabled(on && !after);
    RepeatBtn->setEnabled(!RemindChk->isChecked());
    FinishBtn->setEnabled(true);
}

void TEventCardFra::FillActionTakenList(bool withTemplates, const QStringList& templates) {
    ActionTakenCmb->clear();
    actionTakenLbl->setText(Translate(QStringLiteral("actionTaken")));
    if (!withTemplates) {
        const char* keys[] = {"driverNotSent", "driverSentAndReached", "driverSentAndRecalled"};
        for (int i = 0; i < 3; ++i)
            ActionTakenCmb->addItem(Translate(QString::fromLatin1(keys[i])), i);
    } else {
        for (const QString& text : templates) {
            if (!text.startsWith(u':'))
                continue;
            const int colon = text.indexOf(u':', 1);
            if (colon < 0)
                continue;
            bool ok = false;
            const int number = text.mid(1, colon - 1).toInt(&ok);
            if (!ok || number < 0)
                continue;
            ActionTakenCmb->addItem(text.mid(colon + 1).left(256), number + 10);
        }
    }
    ActionTakenCmb->setCurrentIndex(-1);
}

TReminderChoice TEventCardFra::ReminderChoice() const {
    TReminderChoice choice;
    choice.On = RemindChk->isChecked();
    choice.After = AfterRgb->isChecked();
    choice.Hours = RemindHoursSpn->value();
    choice.Minutes = RemindMinutesSpn->value();
    choice.At = RemindAtEdt->dateTime();
    return choice;
}

int TEventCardFra::SelectedAction() const {
    return ActionTakenCmb->currentIndex() < 0 ? -1 : ActionTakenCmb->currentData().toInt();
}

void TEventCardFra::ColorObjectType() {
    const QVariant state = Data.ObjectState;
    const int value = state.isNull() ? 0 : state.toInt();
    const int color = value == 1   ? Data.ColorOpen
                      : value == 2 ? Data.ColorClose
                                   : Data.ColorUnknown;
    ObjectStatusDBedt->setText(value == 1   ? Data.NameOpen
                               : value == 2 ? Data.NameClose
                                            : Data.NameUnknown);
    QPalette palette = ObjectStatusDBedt->palette();
    palette.setColor(QPalette::Base, color < 0 ? QWidget::palette().color(QPalette::Base)
                                               : TEventListModel::ColorFromNumber(color));
    ObjectStatusDBedt->setPalette(palette);
}

void TEventCardFra::ShowCounts() {
    const bool reminder = Data.Field("Reminder") == QLatin1String("Yes");
    BackReminderImage->setVisible(reminder);
    ReminderEdt->setText(ReminderLine(Data, Translate));
    if (ObjectEventsCount >= 0 && Data.CurrentCount > ObjectEventsCount) {
        NewEventBlinkLabel->show();
        BlinkTimer.start();
    }
    ObjectEventsCount = Data.CurrentCount;
}
