/*
 * Builds the schedule page in code and ties its editors to columns of the card's row by name.
 * Values flow in through LoadPage and Fill, which walk the lists of registered editors, and flow
 * out through Take, which opens the card's edit and stores the single changed column. Filling
 * changes the same editors that report changes, so FFilling and the card's loading flag hold Take
 * back meanwhile. The checks of a day also decide whether its times can be edited, so the enabled
 * states are renewed after a load and after a click on a check.
 */
#include "OpenCloseTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ObjectEditSession.h"
#include "Session.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The index is the day number used throughout the page, 0 for monday to 7 for celebrations. These
// spellings become parts of column names, so a changed word or order would bind editors to other
// columns.
const char* const Days[8] = {"monday", "tuesday",  "wednesday", "thursday",
                             "friday", "saturday", "sunday",    "celebrations"};
// The components' day names, as the columns' with a capital.
const char* const DayComponents[8] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                      "Friday", "Saturday", "Sunday",    "Celebrations"};

// What an emptied editor takes when no other editor gives it its value.
constexpr int DefaultOpenHour = 8;
constexpr int DefaultCloseHour = 17;

// Dynamic property that keeps a widget's translation key. Texts can then be translated again from
// the key and not from what is currently shown.
constexpr const char* KeyProperty = "openCloseKey";

// Joins a day and a suffix to a column name: Field(1, "closemin") gives "tuesdayclosemin". The day
// must be 0 to 7; unlike DayName, it is not checked here.
QString Field(int day, const char* what) {
    return QLatin1String(Days[day]) + QLatin1String(what);
}

} // namespace

// ---------------------------------------------------------------- the spin edit

TScheduleSpinEdit::TScheduleSpinEdit(int maximum, bool twoDigits, QWidget* parent)
    : QSpinBox(parent), FTwoDigits(twoDigits) {
    setRange(0, maximum);
    setAccelerated(true);
}

// Changes the display only: 7 appears as "07" in a two-digit editor and as "7" in the others,
// while value() is 7 in both.
QString TScheduleSpinEdit::textFromValue(int value) const {
    return FTwoDigits ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'))
                      : QString::number(value);
}

// An emptied editor still holds its last valid number in value(), so the text has to be tested.
// The connected handler runs within the emit, and the value it sets is in place when the base
// class tidies up the text.
void TScheduleSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Before the spin edit would show its last value again.
    if (cleanText().trimmed().isEmpty())
        emit LeftEmpty();
    QSpinBox::focusOutEvent(event);
}

// ---------------------------------------------------------------- the page

QString TOpenCloseTab::DayName(int day) {
    return day >= 0 && day < 8 ? QLatin1String(Days[day]) : QString();
}

TOpenCloseTab::TOpenCloseTab(IObjectCard& card, QWidget* parent) : TObjectCardTab(card, parent) {
    // The page translates its own texts; the card's translation by names passes it by.
    setObjectName(QStringLiteral("NoLangOpenCloseTab"));
    // Has to come before the translation, which goes through the widget pointers and lists that
    // are filled here.
    Build();
    TranslateTexts();
}

// Nests two scroll areas: the outer one moves the whole page, the inner one only the week. The
// inner area's vertical bar is off, so its minimum height has to cover the week, a horizontal bar
// and both frame edges, or the lower days could not be reached.
void TOpenCloseTab::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FContentScr = new QScrollArea(this);
    FContentScr->setObjectName(QStringLiteral("opencloseContentScr"));
    FContentScr->setWidgetResizable(true);
    FContentScr->setFrameShape(QFrame::NoFrame);
    layout->addWidget(FContentScr);

    auto* group = new QGroupBox;
    group->setObjectName(QStringLiteral("NoTextGr2"));
    auto* content = new QVBoxLayout(group);
    content->addWidget(BuildSeekGroup());
    FDaysScr = new QScrollArea(group);
    FDaysScr->setObjectName(QStringLiteral("openCloseScr"));
    FDaysScr->setWidgetResizable(true);
    FDaysScr->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // BuildDays fills FDays, and BuildDefaults further down walks that list to connect the days
    // with the default times. In the opposite order its loop would find no days.
    FDaysScr->setWidget(BuildDays());
    // The whole week in sight; only a narrow card scrolls it sideways.
    FDaysScr->setMinimumHeight(FDaysScr->widget()->sizeHint().height() +
                               FDaysScr->horizontalScrollBar()->sizeHint().height() +
                               2 * FDaysScr->frameWidth());
    content->addWidget(FDaysScr);
    content->addWidget(BuildDefaults());
    content->addWidget(BuildDeviations());
    content->addWidget(BuildSwitches());
    content->addStretch(1);
    FContentScr->setWidget(group);
}

QGroupBox* TOpenCloseTab::BuildSeekGroup() {
    FSeekGroup = new QGroupBox;
    FSeekGroup->setObjectName(QStringLiteral("OpenCloseSeekGrp"));
    FSeekGroup->setProperty(KeyProperty, QStringLiteral("Open/close control"));
    auto* layout = new QHBoxLayout(FSeekGroup);
    auto* buttons = new QButtonGroup(FSeekGroup);
    // The position in this array is the number stored in OpenCloseSeekState, and Fill picks the
    // button by the same index: the second key stands for 1. Reordering the keys would change the
    // meaning of stored rows.
    const char* const keys[3] = {"ObjectNotSeeked", "ObjectSeeked", "ObjectSeekedBySchedual"};
    for (int state = 0; state < 3; ++state) {
        auto* radio = new QRadioButton(FSeekGroup);
        radio->setObjectName(QLatin1String(keys[state]) + QLatin1String("Rbt"));
        radio->setProperty(KeyProperty, QLatin1String(keys[state]));
        buttons->addButton(radio, state);
        layout->addWidget(radio);
        FSeekStates << radio;
        // The clicked signal comes from the operator's action and not from setChecked, so filling
        // the page does not report a state.
        connect(radio, &QRadioButton::clicked, this,
                [this, state] { Take(QStringLiteral("OpenCloseSeekState"), state); });
    }
    layout->addStretch(1);
    return FSeekGroup;
}

// Creates an editor and registers it under its column, which is all Fill and Take need to serve
// it. A tag of 0 means that no tag property is set.
TScheduleSpinEdit* TOpenCloseTab::Spin(const QString& name, const QString& field, int maximum,
                                       bool twoDigits, int tag) {
    auto* spin = new TScheduleSpinEdit(maximum, twoDigits);
    spin->setObjectName(name);
    if (tag)
        spin->setProperty("tag", tag);
    spin->setAlignment(Qt::AlignRight);
    FSpins << qMakePair(static_cast<QSpinBox*>(spin), field);
    // Unlike clicked, valueChanged also follows a setValue from code. SetCheckedDays and
    // FillOnExit rely on this to get their values into the row, and Fill has to suppress it. The
    // field is captured by value because the lambda outlives the argument.
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int value) { Take(field, value); });
    return spin;
}

QCheckBox* TOpenCloseTab::Check(const QString& name, const QString& field) {
    auto* check = new QCheckBox;
    check->setObjectName(name);
    FChecks << qMakePair(check, field);
    connect(check, &QCheckBox::clicked, this, [this, field](bool checked) {
        Take(field, checked ? QStringLiteral("Yes") : QStringLiteral("No"));
        // Runs after Take on purpose: a refused change makes Take put the old check back, and the
        // times must follow the check as it finally stands.
        UpdateOpenCloseControls();
    });
    return check;
}

QWidget* TOpenCloseTab::BuildDays() {
    auto* days = new QWidget;
    days->setObjectName(QStringLiteral("NoLangDaysPnl"));
    auto* row = new QHBoxLayout(days);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    // Makes one panel with its own grid for each kind of editor. As the grids know nothing of each
    // other, the rows line up only through the common height set at the end.
    const auto column = [days, row](const char* name) {
        auto* panel = new QWidget(days);
        panel->setObjectName(QLatin1String(name));
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setVerticalSpacing(4);
        grid->setHorizontalSpacing(2);
        row->addWidget(panel);
        return grid;
    };
    QGridLayout* names = column("NoLangDayNamesPnl");
    QGridLayout* openChecks = column("NoLangOpenChecksPnl");
    QGridLayout* openTimes = column("NoLangOpenTimesPnl");
    QGridLayout* closeChecks = column("NoLangCloseCheksPnl");
    QGridLayout* closeTimes = column("NoLangCloseTimesPnl");
    QGridLayout* specialChecks = column("NoLangSpecialChecksPnl");
    row->addStretch(1);

    int height = 0;
    for (int day = 0; day < 8; ++day) {
        const QString component = QLatin1String(DayComponents[day]);
        const QString n = QString::number(day + 1);
        TDay d;
        d.Name = new QLabel;
        d.Name->setObjectName(component + QStringLiteral("Lbl"));
        d.Name->setProperty(KeyProperty, component);
        FLabels << d.Name;
        // The column names are composed around the day: for Monday they are "seekmondayopen",
        // "seekmondayclose" and "specialmonday".
        d.SeekOpen =
            Check(QStringLiteral("SeekOpenCh") + n, QStringLiteral("seek") + Field(day, "open"));
        d.SeekClose =
            Check(QStringLiteral("SeekCloseCh") + n, QStringLiteral("seek") + Field(day, "close"));
        d.Special = Check(QStringLiteral("SpecialCh") + n,
                          QStringLiteral("special") + QLatin1String(Days[day]));
        // The hour and minute of one time share a tag. Openings take day + 1, so 1 to 8, and
        // closings day + 9, so 9 to 16; the two ranges do not overlap.
        d.OpenHour = Spin(component + QStringLiteral("OpenHourSpn"), Field(day, "openhour"), 23,
                          true, day + 1);
        d.OpenMin = Spin(component + QStringLiteral("OpenMinSpn"), Field(day, "openmin"), 59, true,
                         day + 1);
        d.CloseHour = Spin(component + QStringLiteral("CloseHourSpn"), Field(day, "closehour"), 23,
                           true, day + 9);
        d.CloseMin = Spin(component + QStringLiteral("CloseMinSpn"), Field(day, "closemin"), 59,
                          true, day + 9);
        names->addWidget(d.Name, day, 0);
        openChecks->addWidget(d.SeekOpen, day, 0);
        closeChecks->addWidget(d.SeekClose, day, 0);
        specialChecks->addWidget(d.Special, day, 0);
        openTimes->addWidget(d.OpenHour, day, 0);
        openTimes->addWidget(new QLabel(QStringLiteral(":")), day, 1);
        openTimes->addWidget(d.OpenMin, day, 2);
        closeTimes->addWidget(d.CloseHour, day, 0);
        closeTimes->addWidget(new QLabel(QStringLiteral(":")), day, 1);
        closeTimes->addWidget(d.CloseMin, day, 2);
        // Running maximum over all the days; the loops that apply it have to wait until the last
        // day is built.
        height =
            std::max({height, d.OpenHour->sizeHint().height(), d.SeekOpen->sizeHint().height()});
        FDays << d;
    }
    // One height for every row, so that each day's editors stand on one line across the panels.
    for (const TDay& d : std::as_const(FDays))
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.Name, d.SeekOpen, d.SeekClose, d.Special, d.OpenHour,
                                             d.OpenMin, d.CloseHour, d.CloseMin})
            w->setFixedHeight(height);
    for (QGridLayout* grid : {names, openChecks, openTimes, closeChecks, closeTimes, specialChecks})
        for (int day = 0; day < 8; ++day)
            grid->setRowMinimumHeight(day, height);
    return days;
}

QWidget* TOpenCloseTab::BuildDefaults() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("NoLangDefaultsPnl"));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(4, 0, 4, 0);
    auto* layout = new QHBoxLayout;
    rows->addLayout(layout);
    // Registers the label along with its key; its text stays empty until TranslateTexts runs.
    const auto label = [this](const char* key) {
        auto* l = new QLabel;
        l->setProperty(KeyProperty, QLatin1String(key));
        FLabels << l;
        return l;
    };
    // The default times are made by Spin too, so they are columns of the row like the days' times,
    // and changing one opens the card's edit.
    FDefaultOpenHour =
        Spin(QStringLiteral("DefaultOpenHourSpn"), QStringLiteral("openhourdefault"), 23, true, 0);
    FDefaultOpenMin =
        Spin(QStringLiteral("DefaultOpenMinSpn"), QStringLiteral("openmindefault"), 59, true, 0);
    FDefaultCloseHour = Spin(QStringLiteral("DefaultCloseHourSpn"),
                             QStringLiteral("closehourdefault"), 23, true, 0);
    FDefaultCloseMin =
        Spin(QStringLiteral("DefaultCloseMinSpn"), QStringLiteral("closemindefault"), 59, true, 0);
    layout->addWidget(label("DefaultOpenTime"));
    layout->addWidget(FDefaultOpenHour);
    layout->addWidget(new QLabel(QStringLiteral(":")));
    layout->addWidget(FDefaultOpenMin);
    layout->addSpacing(16);
    layout->addWidget(label("DefaultCloseTime"));
    layout->addWidget(FDefaultCloseHour);
    layout->addWidget(new QLabel(QStringLiteral(":")));
    layout->addWidget(FDefaultCloseMin);
    layout->addStretch(1);
    // Under the defaults, so that the page stays narrower than the week.
    layout = new QHBoxLayout;
    rows->addLayout(layout);
    FSetCheckedDays = new QPushButton;
    FSetCheckedDays->setObjectName(QStringLiteral("SetCheckedDaysBtn"));
    FSetCheckedDays->setProperty(KeyProperty, QStringLiteral("Nustatyti pazymetas dienas"));
    connect(FSetCheckedDays, &QPushButton::clicked, this, &TOpenCloseTab::SetCheckedDaysBtnClick);
    layout->addWidget(FSetCheckedDays);
    layout->addStretch(1);

    // The defaults have no other editor to fall back on and take fixed values: 8:00 for opening
    // and 17:00 for closing.
    FillOnExit(FDefaultOpenHour, nullptr, DefaultOpenHour);
    FillOnExit(FDefaultOpenMin, nullptr, 0);
    FillOnExit(FDefaultCloseHour, nullptr, DefaultCloseHour);
    FillOnExit(FDefaultCloseMin, nullptr, 0);
    // An emptied day takes the default's value.
    for (const TDay& d : std::as_const(FDays)) {
        // The last argument does not count when a source editor is given. With a default opening
        // of 8:30, an emptied opening minute becomes 30, not 0.
        FillOnExit(d.OpenHour, FDefaultOpenHour, 0);
        FillOnExit(d.OpenMin, FDefaultOpenMin, 0);
        FillOnExit(d.CloseHour, FDefaultCloseHour, 0);
        FillOnExit(d.CloseMin, FDefaultCloseMin, 0);
    }
    return panel;
}

QWidget* TOpenCloseTab::BuildDeviations() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("NoLangDeviationsPnl"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 0, 4, 0);
    // Both directions are kept as plain numbers from 0 to 120. The minus sign is just a label: 15
    // entered behind "-" in the first row is stored as 15 in opendeviationneg.
    const struct {
        const char* Key;
        const char* Negative;
        const char* Positive;
        const char* NegativeField;
        const char* PositiveField;
    } rows[2] = {
        {"OpenDeviation", "OpenDeviationNegSpn", "OpenDeviationSpn", "opendeviationneg",
         "opendeviation"},
        {"CloseDeviation", "CloseDeviationNegSpn", "CloseDeviationSpn", "closedeviationneg",
         "closedeviation"},
    };
    for (int r = 0; r < 2; ++r) {
        auto* name = new QLabel;
        name->setProperty(KeyProperty, QLatin1String(rows[r].Key));
        FLabels << name;
        auto* negative = Spin(QLatin1String(rows[r].Negative), QLatin1String(rows[r].NegativeField),
                              120, false, 0);
        auto* positive = Spin(QLatin1String(rows[r].Positive), QLatin1String(rows[r].PositiveField),
                              120, false, 0);
        FillOnExit(negative, nullptr, 0);
        FillOnExit(positive, nullptr, 0);
        auto* minutes = new QLabel;
        minutes->setProperty(KeyProperty, QStringLiteral("DeviationMinutes"));
        FLabels << minutes;
        grid->addWidget(name, r, 0);
        grid->addWidget(new QLabel(QStringLiteral("-")), r, 1);
        grid->addWidget(negative, r, 2);
        grid->addWidget(new QLabel(QStringLiteral("+")), r, 3);
        grid->addWidget(positive, r, 4);
        grid->addWidget(minutes, r, 5);
    }
    // Column 6 holds no widget and takes the spare width, which keeps the editors together on the
    // left.
    grid->setColumnStretch(6, 1);
    return panel;
}

QWidget* TOpenCloseTab::BuildSwitches() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("NoLangSwitchesPnl"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    // These three go through Check as well, so Fill loads them and a click stores "Yes" or "No"
    // just as for the days.
    FSeekOpenWorkTime =
        Check(QStringLiteral("SeekOpenWorkTimeChk"), QStringLiteral("seekopenworktime"));
    FSeekCloseWorkTime =
        Check(QStringLiteral("SeekCloseWorkTimeChk"), QStringLiteral("seekcloseworktime"));
    FMustOpen = Check(QStringLiteral("MustOpenChk"), QStringLiteral("mustopen"));
    for (QCheckBox* check : {FSeekOpenWorkTime, FSeekCloseWorkTime, FMustOpen})
        layout->addWidget(check);
    return panel;
}

// The source editor is read when the operator leaves the emptied one, so a default changed a
// moment ago already counts. If the value put in equals the last valid one, valueChanged does not
// come and the row stays untouched.
void TOpenCloseTab::FillOnExit(TScheduleSpinEdit* spin, TScheduleSpinEdit* from, int fixed) {
    connect(spin, &TScheduleSpinEdit::LeftEmpty, this,
            [spin, from, fixed] { spin->setValue(from ? from->value() : fixed); });
}

// Runs at construction and again whenever an object is shown, so the texts follow the language
// then in use. A label that is missing from FLabels would keep its old text.
void TOpenCloseTab::TranslateTexts() {
    for (QLabel* label : std::as_const(FLabels))
        label->setText(Tr(label->property(KeyProperty).toString()));
    FSeekGroup->setTitle(Tr(FSeekGroup->property(KeyProperty).toString()));
    for (QRadioButton* radio : std::as_const(FSeekStates))
        radio->setText(Tr(radio->property(KeyProperty).toString()));
    for (const TDay& d : std::as_const(FDays)) {
        d.SeekOpen->setText(Tr(QStringLiteral("SeekOpen")));
        d.SeekClose->setText(Tr(QStringLiteral("SeekClose")));
        d.Special->setText(Tr(QStringLiteral("Special")));
    }
    FSeekOpenWorkTime->setText(Tr(QStringLiteral("SeekOpenWorkTime")));
    FSeekCloseWorkTime->setText(Tr(QStringLiteral("SeekCloseWorkTime")));
    FMustOpen->setText(Tr(QStringLiteral("MustOpen")));
    FSetCheckedDays->setText(Tr(FSetCheckedDays->property(KeyProperty).toString()));
}

// Renews the texts only; the row's values arrive with LoadPage.
void TOpenCloseTab::ObjectShown() {
    TranslateTexts();
    FSeekCloseWorkTime->setToolTip(Tr(QStringLiteral("SeekCloseWorkTime")));
}

void TOpenCloseTab::LoadPage(bool) {
    // The former flag is put back rather than cleared, so a load that the card itself has under
    // way does not end early here.
    const bool loading = Card.IsLoading();
    Card.SetLoading(true);
    Fill();
    // Needs the checks already filled, because it reads them to decide which times are editable.
    UpdateOpenCloseControls();
    Card.SetLoading(loading);
}

// Blanks around the word and its case do not matter: " yes " counts as checked. Anything else,
// such as an empty or null value, "No" or "1", counts as unchecked.
bool TOpenCloseTab::IsYes(const QVariant& value) {
    return value.toString().trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
}

void TOpenCloseTab::Fill() {
    const TObjectRow& row = Card.Session().Row();
    const bool filling = FFilling;
    // Needed besides the card's loading flag, because Take calls Fill outside a load. Without it a
    // setValue below would report a change, the card would refuse it, and Take would start Fill
    // again.
    FFilling = true;
    for (const auto& [check, field] : std::as_const(FChecks))
        check->setChecked(IsYes(row.Value(field)));
    // A null or non-numeric value becomes 0, and the editor's range bounds the rest: a stored
    // minute of 75 shows as 59. Such a correction is not written back, since Take is held off
    // during the filling.
    for (const auto& [spin, field] : std::as_const(FSpins))
        spin->setValue(row.Value(field).toInt());
    const int state = row.Value(QStringLiteral("OpenCloseSeekState")).toInt();
    // The buttons exclude each other, so Qt ignores setChecked(false) on the checked one. Going
    // from 0 to 2, the call for the first button changes nothing and the call for the third one
    // moves the choice.
    for (int i = 0; i < FSeekStates.size(); ++i)
        FSeekStates[i]->setChecked(i == state);
    FFilling = filling;
}

// The single way from the editors into the row. BeginEdit is asked on each change and has to
// succeed before SetValue, so a refused card never receives a value from here.
void TOpenCloseTab::Take(const QString& field, const QVariant& value) {
    if (FFilling || Card.IsLoading())
        return;
    // A change the card does not take (a card that may not be changed) shows the row again.
    if (!Card.BeginEdit()) {
        Fill();
        return;
    }
    Card.Session().SetValue(field, value);
}

void TOpenCloseTab::UpdateOpenCloseControls() {
    TControlStateGroup* states = Card.ControlStates();
    if (!states)
        return;
    // Opening and closing are judged apart: a day with just its opening checked has an editable
    // opening time and a closed closing time. The hour editor serves as the key for finding the
    // group.
    for (const TDay& d : std::as_const(FDays)) {
        TControlStateGroup::SetEnabled(states->FindGroup(d.OpenHour), d.SeekOpen->isChecked());
        TControlStateGroup::SetEnabled(states->FindGroup(d.CloseHour), d.SeekClose->isChecked());
    }
}

void TOpenCloseTab::SetCheckedDaysBtnClick() {
    if (ShowMessageBox(Card.Operator().Boxes(),
                       Tr(QStringLiteral("Ar tikrai norite nustatyti pazymetas dienas?")),
                       Tr(QStringLiteral("Confirm")), miConfirm, this, mbYes | mbNo) == mrYes)
        SetCheckedDays();
}

void TOpenCloseTab::SetCheckedDays() {
    // Asked once before the loop, so a refusal changes nothing at all. Otherwise each setValue
    // would be turned down separately and refill the page.
    if (!Card.BeginEdit())
        return;
    UpdateOpenCloseControls();
    for (const TDay& d : std::as_const(FDays)) {
        // Setting the editors is enough, as valueChanged carries each new value through Take into
        // the row. With defaults of 8:30 and 17:00, a Monday with only its opening checked gets
        // 8:30 and keeps its closing time.
        if (d.SeekOpen->isChecked()) {
            d.OpenHour->setValue(FDefaultOpenHour->value());
            d.OpenMin->setValue(FDefaultOpenMin->value());
        }
        if (d.SeekClose->isChecked()) {
            d.CloseHour->setValue(FDefaultCloseHour->value());
            d.CloseMin->setValue(FDefaultCloseMin->value());
        }
    }
}

bool TOpenCloseTab::OfferWheel(QWheelEvent* wheel) {
    const QPoint global = wheel->globalPosition().toPoint();
    // Tests the pointer in the area's own coordinates, and a hidden area never matches.
    const auto over = [global](QScrollArea* area) {
        return area->isVisible() && area->rect().contains(area->mapFromGlobal(global));
    };
    // False reports the wheel as not used, because the pointer is outside the page.
    if (!over(FContentScr))
        return false;
    // Towards the operator moves on: right over the week, down elsewhere.
    const int step = wheel->angleDelta().y() < 0 ? 10 : -10;
    QScrollBar* bar =
        over(FDaysScr) ? FDaysScr->horizontalScrollBar() : FContentScr->verticalScrollBar();
    // The bar bounds the value to its range, so at either end nothing moves, yet the wheel still
    // counts as used. Each event moves 10 units, whatever the size of the wheel's delta.
    bar->setValue(bar->value() + step);
    (over(FDaysScr) ? FDaysScr : FContentScr)->viewport()->update();
    return true;
}
