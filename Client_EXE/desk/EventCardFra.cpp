/*
 * Builds the event card's widgets, fills them from a copy of TEventCardData and reads the
 * operator's choices back. ShowEvent fills the fields, then FillReminderBox and
 * UpdateReminderControls settle which reminder controls are live. The action list has to be filled
 * before ShowEvent, which only selects in it. Clicks on Repeat and Finish leave the card as
 * signals, and the receiver can ask ReminderChoice and SelectedAction for what was entered.
 */
#include "EventCardFra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget itself, so that a member can be created and named in one step of the
// initializer list.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The read-only flag also marks the field for Clear, which empties just the line edits that have
// it.
QLineEdit* ReadOnlyEdit(const char* name) {
    auto* edit = Named(new QLineEdit, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// The widgets start without a parent; installing the layouts on this frame and the group box
// reparents them, so the card owns them all.
TEventCardFra::TEventCardFra(QWidget* parent)
    : QWidget(parent), AccountIDDBEdt(ReadOnlyEdit("AccountIDDBEdt")),
      ObjectNameDBEdt(ReadOnlyEdit("ObjectNameDBEdt")), AddressDBedt(ReadOnlyEdit("AddressDBedt")),
      CityDBEdt(ReadOnlyEdit("CityDBEdt")), PhoneDBEdt(ReadOnlyEdit("PhoneDBEdt")),
      ContractDBEdt(ReadOnlyEdit("ContractDBEdt")), contract2Edt(ReadOnlyEdit("contract2Edt")),
      DestinationDBEdit(ReadOnlyEdit("DestinationDBEdit")),
      EventCodeDBEdt(ReadOnlyEdit("EventCodeDBEdt")),
      EventNameDBEdt(ReadOnlyEdit("EventNameDBEdt")),
      EventCommentEdt(ReadOnlyEdit("EventCommentEdt")), ReminderEdt(ReadOnlyEdit("ReminderEdt")),
      ObjectCommentMemo(Named(new QPlainTextEdit, "ObjectCommentMemo")),
      EventNotesDbg(Named(new QTableWidget(0, 3), "EventNotesDbg")),
      RemindChk(Named(new QCheckBox, "RemindChk")), AfterRgb(Named(new QRadioButton, "AfterRgb")),
      AtTimeRgb(Named(new QRadioButton, "AtTimeRgb")),
      RemindHoursSpn(Named(new QSpinBox, "RemindHoursSpn")),
      RemindMinutesSpn(Named(new QSpinBox, "RemindMinutesSpn")),
      HrsLab(Named(new QLabel, "HrsLab")), MinLab(Named(new QLabel, "MinLab")),
      RemindAtEdt(Named(new QDateTimeEdit, "RemindAtEdt")),
      actionTakenLbl(Named(new QLabel, "actionTakenLbl")),
      ActionTakenCmb(Named(new QComboBox, "ActionTakenCmb")),
      RepeatBtn(Named(new QPushButton, "RepeatBtn")),
      FinishBtn(Named(new QPushButton, "FinishBtn")) {
    setObjectName(QStringLiteral("EventInfoSubPanel"));
    ObjectCommentMemo->setReadOnly(true);
    EventNotesDbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventNotesDbg->horizontalHeader()->setStretchLastSection(true);
    RemindHoursSpn->setRange(0, 72);
    RemindMinutesSpn->setRange(0, 59);
    RemindAtEdt->setCalendarPopup(true);
    AfterRgb->setChecked(true);

    auto* data = new QFormLayout;
    // Captions are labels named after their key, so the form's translation reaches them.
    const auto caption = [this](const char* key) {
        // The key "AccountID" gives a label named "AccountIDLab".
        auto* label = new QLabel(QLatin1String(key), this);
        label->setObjectName(QLatin1String(key) + QLatin1String("Lab"));
        return label;
    };
    data->addRow(caption("AccountID"), AccountIDDBEdt);
    data->addRow(caption("ObjectName"), ObjectNameDBEdt);
    data->addRow(caption("Address"), AddressDBedt);
    data->addRow(caption("City"), CityDBEdt);
    data->addRow(caption("Phone"), PhoneDBEdt);
    data->addRow(caption("Contract"), ContractDBEdt);
    data->addRow(caption("contract2"), contract2Edt);
    data->addRow(caption("Destination"), DestinationDBEdit);
    data->addRow(caption("EventCode"), EventCodeDBEdt);
    data->addRow(caption("EventName"), EventNameDBEdt);
    data->addRow(QString(), EventCommentEdt);
    data->addRow(QString(), ReminderEdt);

    auto* reminder = Named(new QGroupBox, "ReminderGrb");
    auto* rl = new QHBoxLayout(reminder);
    for (QWidget* w :
         std::initializer_list<QWidget*>{RemindChk, AfterRgb, RemindHoursSpn, HrsLab,
                                         RemindMinutesSpn, MinLab, AtTimeRgb, RemindAtEdt})
        rl->addWidget(w);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionTakenLbl);
    buttons->addWidget(ActionTakenCmb, 1);
    buttons->addWidget(RepeatBtn);
    buttons->addWidget(FinishBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(data);
    layout->addWidget(ObjectCommentMemo);
    layout->addWidget(EventNotesDbg, 1);
    layout->addWidget(reminder);
    layout->addLayout(buttons);

    connect(RemindChk, &QCheckBox::toggled, this, [this] { UpdateReminderControls(); });
    // One connection serves both radio buttons: they share the group box as parent and so exclude
    // each other, and choosing AtTimeRgb unticks AfterRgb, which fires this.
    connect(AfterRgb, &QRadioButton::toggled, this, [this] { UpdateReminderControls(); });
    connect(RepeatBtn, &QPushButton::clicked, this, &TEventCardFra::RepeatClicked);
    connect(FinishBtn, &QPushButton::clicked, this, &TEventCardFra::FinishClicked);
    // Translate is still the default here, so the items carry the bare keys until the list is
    // filled again after Translate is set.
    FillActionTakenList(false);
    Clear();
}

// Dropping Data makes EventId() empty. The spin boxes, the date and the chosen action keep their
// values until ShowEvent overwrites them.
void TEventCardFra::Clear() {
    Data = TEventCardData();
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e->isReadOnly())
            e->clear();
    ObjectCommentMemo->clear();
    EventNotesDbg->setRowCount(0);
    RemindChk->setChecked(false);
    setVisible(false);
}

void TEventCardFra::ShowEvent(const TEventCardData& data) {
    // Stored first, because the steps below and FillReminderBox read from the member.
    Data = data;
    AccountIDDBEdt->setText(Data.Field("objectnr"));
    ObjectNameDBEdt->setText(Data.Field("objectname"));
    AddressDBedt->setText(Data.Field("address"));
    CityDBEdt->setText(Data.Field("city"));
    PhoneDBEdt->setText(Data.Field("phone"));
    ContractDBEdt->setText(Data.Field("contract"));
    contract2Edt->setText(Data.Field("contract2"));
    DestinationDBEdit->setText(Data.Field("destination"));
    EventCodeDBEdt->setText(Data.Field("eventcode"));
    EventNameDBEdt->setText(Data.Field("eventname"));
    // Sources 2 and 3 have a fixed remark, whose text is also its translation key; any other
    // source empties the field, so no remark stays from the event before.
    const QString source = Data.Field("eventsource_");
    EventCommentEdt->setText(
        source == QLatin1String("2")   ? Translate(QStringLiteral("Objektas atidarytas ne laiku"))
        : source == QLatin1String("3") ? Translate(QStringLiteral("Objektas uzdarytas ne laiku"))
                                       : QString());
    ReminderEdt->setText(ReminderLine(Data, Translate));
    ObjectCommentMemo->setPlainText(Data.Field("notes"));

    // Sets the table to exactly this event's notes; setItem takes ownership of the new item and
    // deletes the one it replaces.
    EventNotesDbg->setRowCount(Data.Notes.rowCount());
    for (int r = 0; r < Data.Notes.rowCount(); ++r) {
        const char* fields[] = {"notetime", "UserName", "note"};
        for (int c = 0; c < 3; ++c)
            EventNotesDbg->setItem(
                r, c,
                new QTableWidgetItem(
                    Data.Notes.value(r, QString::fromLatin1(fields[c])).toString()));
    }

    // A null action must not reach toInt, which would give 0, the number of the first built-in
    // item.
    const int action = Data.Event.value(QStringLiteral("action")).isNull()
                           ? -1
                           : Data.Event.value(QStringLiteral("action")).toInt();
    // Neither list has an item with -1, so findData returns -1 and nothing is selected. The same
    // happens to a stored number that the current list lacks, such as 12 while the built-in items
    // 0 to 2 are loaded.
    ActionTakenCmb->setCurrentIndex(ActionTakenCmb->findData(action));

    const bool archived = Data.Field("status_") == QLatin1String("2");
    RepeatBtn->setVisible(!archived);
    // Has to come before FillReminderBox: UpdateReminderControls looks at whether RemindChk is
    // enabled, and so keeps the time fields off on an archived event even when its reminder is
    // ticked.
    for (QWidget* w : std::initializer_list<QWidget*>{ActionTakenCmb, RemindChk})
        w->setEnabled(!archived);
    FillReminderBox();
    if (archived) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{AfterRgb, AtTimeRgb, RemindHoursSpn, RemindMinutesSpn,
                                             HrsLab, MinLab, RemindAtEdt})
            w->setEnabled(false);
    }
    setVisible(true);
}

void TEventCardFra::FillReminderBox() {
    // Blocks toggled while the values are half filled, so listeners do not take the loading for an
    // operator's tick. The controls are updated once at the end instead, which also covers a tick
    // that did not change.
    const QSignalBlocker block(RemindChk);
    RemindChk->setChecked(Data.Field("Remind") == QLatin1String("Yes"));
    // setValue clamps to the ranges set in the constructor: 100 stored hours would show as 72.
    RemindHoursSpn->setValue(Data.Event.value(QStringLiteral("RemindInHours")).toInt());
    RemindMinutesSpn->setValue(Data.Event.value(QStringLiteral("RemindInMinutes")).toInt());
    const QDateTime at =
        sql::ResultSet::toDateTime(Data.Event.value(QStringLiteral("remindatdatetime_")));
    // QDateTimeEdit ignores an invalid date, which would leave the previous event's time on show;
    // today at midnight replaces it.
    RemindAtEdt->setDateTime(at.isValid() ? at : QDateTime(QDate::currentDate(), QTime(0, 0)));
    UpdateReminderControls();
}

// Ticked with AfterRgb, the hours and minutes are live and RemindAtEdt is off; with AtTimeRgb it
// is the reverse. Unticked, or with the check box disabled, both the radio pair and the time
// fields are off.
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
    // Finish stays live with or without a reminder, and on an archived card too.
    FinishBtn->setEnabled(true);
}

// Replaces the whole list and ends with no selection, so a refill while an event is shown loses
// its action until ShowEvent runs again. The templates are ignored when withTemplates is false.
void TEventCardFra::FillActionTakenList(bool withTemplates, const QStringList& templates) {
    ActionTakenCmb->clear();
    actionTakenLbl->setText(Translate(QStringLiteral("actionTaken")));
    if (!withTemplates) {
        const char* keys[] = {"driverNotSent", "driverSentAndReached", "driverSentAndRecalled"};
        for (int i = 0; i < 3; ++i)
            ActionTakenCmb->addItem(Translate(QString::fromLatin1(keys[i])), i);
    } else {
        // Takes the number between the first two colons. A text without both colons, or with an
        // empty, non-numeric or negative number, is skipped: "::x" and ":-1:x" add nothing.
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
            // ":3:Called" becomes the item "Called" with the value 13. Adding 10 keeps template
            // numbers apart from the built-in 0 to 2; the caption is cut to 256 characters.
            ActionTakenCmb->addItem(text.mid(colon + 1).left(256), number + 10);
        }
    }
    // A combo box selects the first item added to it when empty; this undoes that, so an action
    // counts only once it is chosen.
    ActionTakenCmb->setCurrentIndex(-1);
}

// Fills every field whatever is enabled, so the caller has to look at On and After to know whether
// Hours and Minutes or At applies.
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
    // Without the test, an empty selection would convert to 0 and pass for the first built-in
    // action.
    return ActionTakenCmb->currentIndex() < 0 ? -1 : ActionTakenCmb->currentData().toInt();
}
