/*
 * Shows and edits the test settings in the row of the card's session: three test types, a group of
 * editors for two of them, and spin boxes that clamp what is typed. Fill copies the row into the
 * editors with their signals blocked and the card marked as loading, so that showing a row does
 * not count as an edit. The other way, an editor's signal goes through Change and a type button
 * through TestTypeClick; both ask the card for an edit first and put the stored values back when
 * it is refused. The type also decides which group is enabled, by way of the card's control
 * states.
 */
#include "ObjectTestTab.h"

#include "ControlStateGroup.h"
#include "Language.h"
#include "ObjectEditSession.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QWheelEvent>

namespace {

// Reading, showing and storing share one format, so a time that Change stores is read back
// unchanged by StoredTime.
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// A stored time of day; what is no time ("0", empty) shows as midnight.
QTime StoredTime(const QVariant& value) {
    const QTime time = QTime::fromString(value.toString().trimmed(), TimeFormat);
    return time.isValid() ? time : QTime(0, 0);
}

QTimeEdit* TimeEditor(const char* name, QWidget* parent) {
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(TimeFormat);
    edit->setMinimumWidth(90);
    return edit;
}

QLabel* Label(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// ---------------------------------------------------------------- the clamping spin edit

TClampSpinBox::TClampSpinBox(QWidget* parent) : QSpinBox(parent) {
    setMinimumWidth(70);
}

void TClampSpinBox::SetRange(int minimum, int maximum) {
    // A maximum of 5400 allows four characters, so 9999 can still be typed and is clamped later.
    // Only the maximum is measured: a longer minimum, a prefix or a suffix would have to fit into
    // the same length.
    setRange(minimum, maximum);
    // As many digits as the largest value has.
    lineEdit()->setMaxLength(int(QString::number(maximum).size()));
}

// Intermediate instead of Invalid is what lets a number beyond the range stay in the field until
// fixup or Clamp corrects it. Only a character that is no digit is refused, which bars a minus
// sign as well, so the box suits ranges from 0 up.
QValidator::State TClampSpinBox::validate(QString& input, int&) const {
    const QString text = input.trimmed();
    if (text.isEmpty())
        return QValidator::Intermediate;
    for (const QChar c : text)
        if (!c.isDigit())
            return QValidator::Invalid;
    const int value = text.toInt();
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

// Qt calls this when editing ends on text that validate did not find acceptable. Text that is no
// number, such as an empty field, is left to the spin box's own correction, which by default goes
// back to the previous value.
void TClampSpinBox::fixup(QString& input) const {
    bool ok = false;
    const int value = input.trimmed().toInt(&ok);
    if (ok)
        input = QString::number(qBound(minimum(), value, maximum()));
}

void TClampSpinBox::Clamp() {
    bool ok = false;
    const int typed = lineEdit()->text().trimmed().toInt(&ok);
    if (!ok || (typed >= minimum() && typed <= maximum()))
        return;
    // The spin box does not take 6000 as its value while it is being typed: after 600 and one more
    // 0 the value is still 600. Setting 5400 here therefore signals a change, and the page's
    // handler stores the clamped number like a typed one.
    setValue(qBound(minimum(), typed, maximum()));
    const QString shown = textFromValue(value());
    // The text is compared on its own, because the value may already equal the limit while the
    // field shows something else.
    if (lineEdit()->text() != shown)
        lineEdit()->setText(shown);
}

// ---------------------------------------------------------------- the page

TObjectTestTab::TObjectTestTab(IObjectCard& card, QWidget* parent) : TObjectCardTab(card, parent) {
    // The names are those the card's control groups and its permission pass look for.
    setObjectName(QStringLiteral("NoLangPanel8"));
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("TestTypeGr1"));
    frame->setFlat(true);
    pageLayout->addWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    FScroll = new QScrollArea(frame);
    FScroll->setObjectName(QStringLiteral("testTypeScr"));
    FScroll->setWidgetResizable(true);
    FScroll->setFrameShape(QFrame::NoFrame);
    frameLayout->addWidget(FScroll);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("testTypePnl"));
    auto* contentLayout = new QVBoxLayout(content);

    FTypeGroup = new QGroupBox(content);
    FTypeGroup->setObjectName(QStringLiteral("TestTypeGrp"));
    auto* typeLayout = new QHBoxLayout(FTypeGroup);
    // The tag is the value stored in "testtype". The buttons share one parent, so Qt unchecks the
    // others when one is checked.
    const auto typeButton = [this, typeLayout](const char* name, int tag) {
        auto* button = new QRadioButton(FTypeGroup);
        button->setObjectName(QLatin1String(name));
        button->setProperty("tag", tag);
        typeLayout->addWidget(button);
        // clicked comes from the operator and not from setChecked, so Fill and TestTypeClick can
        // move the buttons without calling this handler again.
        connect(button, &QRadioButton::clicked, this, [this, tag] { TestTypeClick(tag); });
        return button;
    };
    FSynchronous = typeButton("sinchroninisRbt", 0);
    FAsynchronous = typeButton("asinchroninisRbt", 1);
    FNotTracked = typeButton("nesektiRbt", 2);
    typeLayout->addStretch(1);
    contentLayout->addWidget(FTypeGroup);

    FSynchronousGroup = new QGroupBox(content);
    FSynchronousGroup->setObjectName(QStringLiteral("SinchrTestGrp"));
    auto* synchronous = new QFormLayout(FSynchronousGroup);
    FFirstTest = TimeEditor("FirstTestTimeEdt", FSynchronousGroup);
    FFirstTestLabel = Label("FirstTestLab", FSynchronousGroup);
    synchronous->addRow(FFirstTestLabel, FFirstTest);
    FTimesPerDay = new TClampSpinBox(FSynchronousGroup);
    FTimesPerDay->setObjectName(QStringLiteral("TimesPerDaySpn"));
    FTimesPerDay->SetRange(1, 5400);
    FTimesPerDayLabel = Label("TimesPerDayLab", FSynchronousGroup);
    synchronous->addRow(FTimesPerDayLabel, FTimesPerDay);
    auto* toleranceRow = new QHBoxLayout;
    auto* plusMinus = Label("NoLangPlusMinusLab", FSynchronousGroup);
    plusMinus->setText(QStringLiteral("±"));
    toleranceRow->addWidget(plusMinus);
    FTolerance = new TClampSpinBox(FSynchronousGroup);
    FTolerance->setObjectName(QStringLiteral("ToleranceSpn"));
    FTolerance->SetRange(1, 59);
    toleranceRow->addWidget(FTolerance);
    FMinutesLabel = Label("ToleranceMinutesLab", FSynchronousGroup);
    toleranceRow->addWidget(FMinutesLabel);
    toleranceRow->addStretch(1);
    FToleranceLabel = Label("ToleranceLab", FSynchronousGroup);
    synchronous->addRow(FToleranceLabel, toleranceRow);
    contentLayout->addWidget(FSynchronousGroup);

    FAsynchronousGroup = new QGroupBox(content);
    FAsynchronousGroup->setObjectName(QStringLiteral("AsinchTestGrp"));
    auto* asynchronous = new QFormLayout(FAsynchronousGroup);
    FDays = new TClampSpinBox(FAsynchronousGroup);
    FDays->setObjectName(QStringLiteral("DaysBetweenTestsSpn"));
    FDays->SetRange(0, 31);
    FDaysLabel = Label("DaysBetweenTestsLab", FAsynchronousGroup);
    asynchronous->addRow(FDaysLabel, FDays);
    FTimeBetween = TimeEditor("TimeBetweenTestEdt", FAsynchronousGroup);
    FTimeBetweenLabel = Label("TimeBetweenTestLab", FAsynchronousGroup);
    asynchronous->addRow(FTimeBetweenLabel, FTimeBetween);
    FOtherEvents = new QCheckBox(FAsynchronousGroup);
    FOtherEvents->setObjectName(QStringLiteral("OtherEventsChk"));
    asynchronous->addRow(FOtherEvents);
    contentLayout->addWidget(FAsynchronousGroup);
    contentLayout->addStretch(1);
    FScroll->setWidget(content);

    // Each change starts the edit as soon as the operator starts typing, and waits in it.
    const auto timeChanged = [this](QTimeEdit* edit, const char* field) {
        connect(edit, &QTimeEdit::timeChanged, this, [this, field](const QTime& time) {
            Change(QLatin1String(field), time.toString(TimeFormat));
        });
    };
    timeChanged(FFirstTest, "firsttest");
    timeChanged(FTimeBetween, "timebetweentesttime");
    const auto spinChanged = [this](TClampSpinBox* spin, const char* field) {
        // An emptied field or a number beyond the range sends no valueChanged, so the edit is
        // started from the typing itself. Only the mark is set here; the value follows through
        // Change once the spin box accepts one.
        connect(spin->Editor(), &QLineEdit::textEdited, this, [this] {
            // BeginEdit stands last, so that no edit is started during a load or without a row.
            if (!Card.IsLoading() && !Card.Session().Row().IsEmpty() && Card.BeginEdit())
                Card.Session().SetMark(TObjectPartMark::Information);
        });
        connect(spin, &QSpinBox::valueChanged, this,
                [this, field](int value) { Change(QLatin1String(field), value); });
    };
    // Connected after the SetRange calls: a range of 1 to 5400 moves a new spin box from 0 to 1,
    // which would otherwise arrive in Change as an edit.
    spinChanged(FTimesPerDay, "timesperday");
    spinChanged(FTolerance, "tolerance");
    spinChanged(FDays, "timebetweentestdays");
    // clicked again, not toggled: Fill sets this box without blocking its signals.
    connect(FOtherEvents, &QCheckBox::clicked, this, [this](bool checked) {
        Change(QStringLiteral("otherevents"), checked ? QStringLiteral("Yes") : QStringLiteral("No"));
    });
    Translate();
}

// Runs in the constructor and again in LoadPage, so the captions are fetched anew whenever the
// page is loaded.
void TObjectTestTab::Translate() {
    FTypeGroup->setTitle(Tr(QStringLiteral("testtype")));
    FSynchronous->setText(Tr(QStringLiteral("sinchroninis")));
    FAsynchronous->setText(Tr(QStringLiteral("asinchroninis")));
    FNotTracked->setText(Tr(QStringLiteral("nesekti")));
    FSynchronousGroup->setTitle(Tr(QStringLiteral("SinchrTest")));
    FAsynchronousGroup->setTitle(Tr(QStringLiteral("AsinchTest")));
    FFirstTestLabel->setText(Tr(QStringLiteral("FirstTest")));
    FTimesPerDayLabel->setText(Tr(QStringLiteral("TimesPerDay")));
    FToleranceLabel->setText(Tr(QStringLiteral("Tolerance")));
    FMinutesLabel->setText(Tr(QStringLiteral("ToleranceMinutes")));
    FDaysLabel->setText(Tr(QStringLiteral("DaysBetweenTests")));
    FTimeBetweenLabel->setText(Tr(QStringLiteral("TimeBetweenTest")));
    FOtherEvents->setText(Tr(QStringLiteral("OtherEvents")));
}

// Any tag other than 0 and 1, even an unknown number from the row, gives the "not tracked" button,
// so the result is never null.
QRadioButton* TObjectTestTab::TypeButton(int tag) const {
    switch (tag) {
    case 0:
        return FSynchronous;
    case 1:
        return FAsynchronous;
    default:
        return FNotTracked;
    }
}

void TObjectTestTab::ObjectShown() {
    // Nothing typed for the last row stays in the editors.
    Fill();
}

void TObjectTestTab::Fill() {
    // The former flag is put back at the end instead of false, because LoadPage calls Fill in the
    // middle of its own load.
    const bool loading = Card.IsLoading();
    Card.SetLoading(true);
    const TObjectRow& row = Card.Session().Row();
    {
        // Without the blockers each value set here would signal a change. The spin boxes bound
        // what they are given, for display only: an empty "timesperday" reads as 0 and shows as 1,
        // while the row keeps what it had.
        const QSignalBlocker blockFirst(FFirstTest), blockTimes(FTimesPerDay),
            blockTolerance(FTolerance), blockDays(FDays), blockBetween(FTimeBetween);
        FFirstTest->setTime(StoredTime(row.Value(QStringLiteral("firsttest"))));
        FTimesPerDay->setValue(row.Value(QStringLiteral("timesperday")).toInt());
        FTolerance->setValue(row.Value(QStringLiteral("tolerance")).toInt());
        FDays->setValue(row.Value(QStringLiteral("timebetweentestdays")).toInt());
        FTimeBetween->setTime(StoredTime(row.Value(QStringLiteral("timebetweentesttime"))));
    }
    // Only the exact text "Yes", spaces around it aside, counts as checked; "yes", "No" and an
    // empty value show as unchecked.
    FOtherEvents->setChecked(row.Text(QStringLiteral("otherevents")).trimmed() ==
                             QLatin1String("Yes"));
    // An empty or non-numeric value gives 0, the synchronous type.
    const int type = row.Value(QStringLiteral("testtype")).toInt();
    TypeButton(type)->setChecked(true);
    EnableGroups(type);
    Card.SetLoading(loading);
}

void TObjectTestTab::LoadPage(bool) {
    const bool loading = Card.IsLoading();
    // Held over the calls below, so that nothing they set can begin an edit.
    Card.SetLoading(true);
    Translate();
    Fill();
    // The stored type's button, as if clicked: the right group live, nothing marked changed.
    TestTypeClick(Card.Session().Row().Value(QStringLiteral("testtype")).toInt());
    Card.SetLoading(loading);
}

void TObjectTestTab::AnyPageChanged() {
    // Puts a typed 6000 to 5400 without waiting for the field to lose the focus; the other two
    // spin boxes are corrected by fixup when their editing ends.
    FTimesPerDay->Clamp();
}

void TObjectTestTab::EnableGroups(int tag) {
    // A group's own state: the card's states (read-only, shared with the main subgroup, the
    // operator's rights) switch off the page around it.
    TControlStateGroup* states = Card.ControlStates();
    if (!states)
        return;
    // Type 2 matches neither comparison, so both groups are switched off for an object whose tests
    // are not tracked.
    TControlStateGroup::SetEnabled(states->FindGroup(QStringLiteral("SinchrTestGrp")), tag == 0);
    TControlStateGroup::SetEnabled(states->FindGroup(QStringLiteral("AsinchTestGrp")), tag == 1);
}

void TObjectTestTab::TestTypeClick(int tag) {
    TObjectEditSession& session = Card.Session();
    if (session.Row().IsEmpty())
        return;
    // The button and the groups change before the edit is asked for, so a refusal below has to
    // restore both.
    TypeButton(tag)->setChecked(true);
    EnableGroups(tag);
    const int stored = session.Row().Value(QStringLiteral("testtype")).toInt();
    // A click on the type already stored ends here, as does LoadPage's call: no edit is begun and
    // nothing is marked.
    if (tag == stored)
        return;
    // During a load a differing type goes into the row without an edit being asked for and without
    // a mark.
    if (!Card.IsLoading()) {
        if (!Card.BeginEdit()) {
            // The card takes no edit now: the stored type stays shown.
            TypeButton(stored)->setChecked(true);
            EnableGroups(stored);
            return;
        }
        session.SetMark(TObjectPartMark::Information);
    }
    session.SetValue(QStringLiteral("testtype"), tag);
}

bool TObjectTestTab::Change(const QString& field, const QVariant& value) {
    if (Card.IsLoading() || Card.Session().Row().IsEmpty())
        return false;
    if (!Card.BeginEdit()) {
        // The editor already shows the refused value, so the page is filled from the row again.
        // Fill blocks the signals, so this does not lead back into Change.
        Fill();
        return false;
    }
    Card.Session().SetMark(TObjectPartMark::Information);
    Card.Session().SetValue(field, value);
    return true;
}

bool TObjectTestTab::OfferWheel(QWheelEvent* wheel) {
    // A page that is not on show leaves the wheel to others.
    if (!FScroll->isVisible())
        return false;
    // The global position is used, so the test does not depend on which widget the event was sent
    // to.
    const QPoint at = FScroll->mapFromGlobal(wheel->globalPosition().toPoint());
    if (!FScroll->rect().contains(at))
        return false;
    QScrollBar* bar = FScroll->verticalScrollBar();
    // A fixed step of 10 for each event, however large the delta. The bar keeps the value in its
    // range, so at either end nothing moves, yet the event still counts as taken.
    bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 10 : -10));
    FScroll->viewport()->update();
    // Taken: the scroll box would scroll a second time by itself.
    return true;
}
