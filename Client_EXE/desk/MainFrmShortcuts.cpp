// The main window's keyboard commands: each command id of the station's shortcut table acts on
// the control it names, on the page or card tab showing; a hidden or disabled control is left
// alone.
#include "MainFrm.h"

#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventRoad.h"

#include "ui_MainFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
// Qt's isVisible and isEnabled take the ancestors into account, so a control on a tab page that is
// not showing, or inside a disabled panel, fails here. Null is accepted and gives false, which
// lets callers pass a lookup's result straight in.
bool Usable(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled();
}

// The first control of the kind whose name holds the text, depth first: the controls of a
// container come before the containers after it. Found even when it cannot be used.
template <class T> T* FindByName(QWidget* container, const QString& text) {
    if (!container)
        return nullptr;
    // children() also holds layouts, actions and other non-widgets; the cast drops them. The name
    // test is a case-sensitive substring match, so "ClearBt" also finds "ClearBtn".
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* control = qobject_cast<T*>(widget);
            control && control->objectName().contains(text))
            return control;
        // The child itself is tested before its descendants, and its whole subtree before the next
        // sibling, so the order of the children decides which of several matching controls wins.
        if (T* inner = FindByName<T>(widget, text))
            return inner;
    }
    return nullptr;
}

// Check boxes and radio buttons are QAbstractButtons too; this keeps them out of a search for a
// push button.
bool IsPushButton(QAbstractButton* button) {
    return qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button);
}

// A click as the mouse gives it, on a control that can be used.
bool Press(QAbstractButton* button) {
    // QAbstractButton::click ignores a disabled button but still fires on a hidden one, so the
    // visibility half of the test is what keeps a shortcut from working a control the operator
    // cannot see.
    if (!Usable(button))
        return false;
    button->click();
    return true;
}

// Returns true when the page was brought up, which callers use to decide on a further step. A page
// that is missing, is not a direct page of these tabs, or has its tab hidden gives false and
// changes nothing.
bool ShowTab(QTabWidget* tabs, QWidget* page, bool focus = true) {
    if (!tabs || !page || tabs->indexOf(page) < 0 || !tabs->isTabVisible(tabs->indexOf(page)))
        return false;
    tabs->setCurrentWidget(page);
    if (focus)
        tabs->setFocus();
    return true;
}
} // namespace

// Walks like FindByName but keeps its own loop: FindByName with QAbstractButton would stop at a
// check box whose name matches, where this one passes over it and goes on. The result says that a
// button was found, not that it was clicked.
bool ClickButtonByName(QWidget* container, const QString& text) {
    if (!container)
        return false;
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && IsPushButton(button) && button->objectName().contains(text)) {
            Press(button);
            return true; // found: the search ends, used or not
        }
        // A match inside the subtree has to end the outer loops as well, or a second button with a
        // similar name would be clicked by the same keystroke.
        if (ClickButtonByName(widget, text))
            return true;
    }
    return false;
}

// Toggles through a click rather than setChecked, so handlers of the clicked signal run as they do
// for the mouse. True means the box exists, even when it was hidden or disabled and stayed as it
// was.
bool ToggleCheckBoxByName(QWidget* container, const QString& text) {
    if (QCheckBox* box = FindByName<QCheckBox>(container, text)) {
        Press(box);
        return true;
    }
    return false;
}

QWidget* TMainFrm::Named(const char* name) const {
    return findChild<QWidget*>(QLatin1String(name));
}

bool TMainFrm::OnPage(const char* page) const {
    return MainPGC->currentWidget() && MainPGC->currentWidget()->objectName() == QLatin1String(page);
}

bool TMainFrm::TabShown(const char* page) const {
    // findChild searches all levels and may return a widget that is not a page; the indexOf test
    // rules that out before isTabVisible is asked.
    QWidget* w = MainPGC->findChild<QWidget*>(QLatin1String(page));
    return w && MainPGC->indexOf(w) >= 0 && MainPGC->isTabVisible(MainPGC->indexOf(w));
}

// ApplyMenuPermissions hides the tabs the operator has no right to, and the TabShown test makes
// the shortcut respect that.
void TMainFrm::SelectPage(const char* page) {
    if (!TabShown(page))
        return;
    MainPGC->setCurrentWidget(MainPGC->findChild<QWidget*>(QLatin1String(page)));
    MainPGC->setFocus();
}

// While another modal window is open, just the three ids that ExecuteShortcut handles for a dialog
// are accepted. The two lists must be changed together.
bool TMainFrm::TakesShortcut(int id) const {
    QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == this || id == 9 || id == 13 || id == 42;
}

void TMainFrm::ExecuteShortcut(int id) {
    // Ids outside 1 to 53 are dropped, and the MainPGC test comes first because RunShortcut uses
    // the tab widget without checking it.
    if (id < 1 || id > 53 || !MainPGC)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    // Over a foreign modal window, 13 closes that window and goes no further. Ids 9 and 42 act on
    // the dialog if it is of the expected kind and then run on into RunShortcut in either case;
    // the remaining ids stop here.
    if (modal && modal != this) {
        if (id == 13) {
            modal->close();
            return;
        }
        if (id == 9 && modal->inherits("TReportsFilterFrm"))
            ToggleCheckBoxByName(modal, QStringLiteral("ShowRepeatedChk"));
        else if (id == 42 && modal->objectName().contains(QLatin1String("ObjectFilter")))
            ClickButtonByName(modal, QStringLiteral("ClearBt"));
        else if (id != 9 && id != 42)
            return;
    }
    RunShortcut(id);
}

// Looks the controls up afresh on each call, and a missing frame or card simply carries null
// through the helpers, so the command does nothing. The page flags are read once, before a case
// can switch pages; on a third page both are false.
void TMainFrm::RunShortcut(int id) {
    const bool events = OnPage("EventsTBS");
    const bool objects = OnPage("ObjectsTBS");
    // The event card's controls are looked for on the card, the object card's on the object
    // list frame: names repeat between windows.
    QWidget* eventCard = FRoad ? static_cast<QWidget*>(FRoad->Card()) : nullptr;
    const auto onCard = [eventCard](const char* name) -> QWidget* {
        return eventCard ? eventCard->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    // The card's own panel is shown while an event is open.
    const bool cardShown = eventCard && eventCard->isVisible() && eventCard->isEnabled();
    auto* eventTabs = qobject_cast<QTabWidget*>(onCard("EventInformationPageControl"));
    QWidget* objectsFrame = Named("ObjectsFra1");
    QWidget* objectCard =
        objectsFrame ? objectsFrame->findChild<QWidget*>(QStringLiteral("ObjectFra1")) : nullptr;
    auto* objectTabs =
        objectCard ? objectCard->findChild<QTabWidget*>(QStringLiteral("ObjectPageControl"))
                   : nullptr;
    QWidget* filter = objectsFrame
                          ? objectsFrame->findChild<QWidget*>(QStringLiteral("ObjectFilterFrm1"))
                          : nullptr;
    // Searches that start from the current tab's widget stay on that tab, so the same button name
    // on another tab is not reached.
    QWidget* objectTab = objectTabs ? objectTabs->currentWidget() : nullptr;
    QWidget* eventTab = eventTabs ? eventTabs->currentWidget() : nullptr;
    const auto eventButton = [&onCard](const char* name) {
        return qobject_cast<QAbstractButton*>(onCard(name));
    };
    const auto objectPage = [objectTabs](const char* name) -> QWidget* {
        return objectTabs ? objectTabs->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    const auto eventPage = [eventTabs](const char* name) -> QWidget* {
        return eventTabs ? eventTabs->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    };
    // The exact name is looked for inside the button row alone, so "CopyBtn" here (id 46) is kept
    // apart from the substring search for "CopyBt" on the card's tab page (id 10).
    const auto cardButton = [objectCard](const char* name) -> QAbstractButton* {
        QWidget* row = objectCard ? objectCard->findChild<QWidget*>(
                                        QStringLiteral("ObjectCardButtonsPnl"))
                                  : nullptr;
        return row ? row->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    };
    const auto filterButton = [filter](const char* name) -> QAbstractButton* {
        return filter ? filter->findChild<QAbstractButton*>(QLatin1String(name)) : nullptr;
    };
    // The page must be switched before the grid is tested: a grid on a page that is not showing
    // counts as invisible and would be refused the focus.
    const auto focusGrid = [this](QWidget* grid) {
        if (!TabShown("EventsTBS"))
            return;
        if (!OnPage("EventsTBS"))
            SelectPage("EventsTBS");
        if (Usable(grid))
            grid->setFocus();
    };
    // An event card tab or the object card's, as the page showing decides.
    const auto showCardTab = [&](const char* objectName, const char* eventName) {
        if (objects)
            ShowTab(objectTabs, objectPage(objectName));
        else if (events && cardShown)
            ShowTab(eventTabs, eventPage(eventName));
    };
    switch (id) {
    case 1:
        SelectPage("EventsTBS");
        break;
    case 2:
        SelectPage("ObjectsTBS");
        break;
    case 3:
        // ApplyMenuPermissions enables this item by the report right, so the shortcut follows the
        // same right as the menu.
        if (!QApplication::activeModalWidget() && EventsReportMmi && EventsReportMmi->isEnabled() &&
            ui->ReportsMmi->isEnabled())
            EventsReportMmi->trigger();
        break;
    case 5:
    case 6:
    case 7:
    case 10:
        // One search serves four commands: id 6, for example, clicks the first push button on the
        // current card tab whose name contains "ChangeBt".
        if (objects)
            ClickButtonByName(objectTab, id == 5   ? QStringLiteral("NewBt")
                                         : id == 6 ? QStringLiteral("ChangeBt")
                                         : id == 7 ? QStringLiteral("DeleteBt")
                                                   : QStringLiteral("CopyBt"));
        break;
    case 8:
        // Tests the page's position, not its name. Hidden tabs keep their index, so the number
        // holds when the events tab is hidden, but reordering the pages would change what this
        // command works on.
        if (MainPGC->currentIndex() == 1)
            ClickButtonByName(objectTab, QStringLiteral("PreviewBt"));
        break;
    case 9:
        if (events)
            ToggleCheckBoxByName(eventTab, QStringLiteral("ShowRepeatedChk"));
        break;
    case 11:
        if (objects)
            ToggleCheckBoxByName(objectTab, QStringLiteral("UseMainSubgroupCh"));
        break;
    case 12:
        if (events)
            Press(eventButton("FinishBtn"));
        break;
    case 13:
        if (events)
            Press(eventButton("RepeatBtn"));
        break;
    case 14:
        if (objects)
            ShowTab(objectTabs, objectPage("MainDataSht"));
        else if (events && cardShown)
            ShowTab(eventTabs, eventPage("DataSht"));
        break;
    case 15:
        if (objects) {
            // The focus moves on only if ShowTab succeeded; by then the page is showing, so the
            // template control can pass the visibility test. It takes the focus after the tabs
            // have had it.
            ShowTab(objectTabs, objectPage("ObjectNotesSht"));
        } else if (events && cardShown && ShowTab(eventTabs, eventPage("DataSht"))) {
            if (QWidget* templates = onCard("NotesExamplesGrb"); Usable(templates))
                templates->setFocus();
        }
        break;
    case 16:
        // On the objects page 16 opens "SchemesSht"; on the events page, with an event open, it
        // opens "PicturesSht".
        showCardTab("SchemesSht", "PicturesSht");
        break;
    case 17:
        showCardTab("HistorySht", "HistorySht");
        break;
    case 18:
        showCardTab("CorrespPersonsSht", "ContactsSht");
        break;
    case 19:
        // Starts from the active window, which may be a non-modal one other than this. With no
        // active window the container is null and nothing is clicked.
        ClickButtonByName(QApplication::activeWindow(), QStringLiteral("PrintBt"));
        break;
    case 20:
        close();
        break;
    case 21:
        if (ui->LogOutMmi->isEnabled() && ui->LogOutMmi->isVisible())
            ui->LogOutMmi->trigger();
        break;
    case 22:
        focusGrid(ArchiveEventsDbg);
        break;
    case 23:
        focusGrid(ActiveEventsDbg);
        break;
    case 24:
        focusGrid(NewEventsDbg);
        break;
    case 25:
        if (events && cardShown)
            Press(eventButton("RemindChk"));
        break;
    case 26:
        // Unlike 15, this does not switch tabs: the note field gets the focus only when its tab is
        // already the current one.
        if (events && cardShown && eventTab && eventTab->objectName() == QLatin1String("DataSht"))
            if (QWidget* note = onCard("NewNoteLookupCombo"); Usable(note))
                note->setFocus();
        break;
    case 27:
        if (events)
            Press(eventButton("MoveObjectsBtn"));
        break;
    case 28:
        if (events)
            Press(eventButton("MoveEventsBtn"));
        break;
    case 29:
        if (objects)
            Press(filterButton("newBtn"));
        break;
    case 30:
        if (objects)
            Press(filterButton("deleteBtn"));
        break;
    case 31:
        if (objects)
            Press(filterButton("printBtn"));
        break;
    case 32:
        // The embedded search frame shows its header's Find, which runs the frame's own.
        if (objects && !Press(filterButton("FindBt1")))
            Press(filterButton("findBtn"));
        break;
    case 33:
        if (objects)
            ShowTab(objectTabs, objectPage("TestSht"));
        break;
    case 34:
        if (objects)
            ShowTab(objectTabs, objectPage("OpenCloseSht"));
        break;
    case 35:
        // Picks the fourth tab by position, hence the need for more than three. Hidden tabs are
        // counted, but ShowTab refuses to open one. The last argument leaves the keyboard focus
        // where it was.
        if (MainPGC->currentIndex() == 1 && objectTabs && objectTabs->count() > 3)
            ShowTab(objectTabs, objectTabs->widget(3), false);
        break;
    case 36:
        if (objects)
            ShowTab(objectTabs, objectPage("DisabledEventsSht"));
        break;
    case 37:
        // Steps to the next tab and wraps round: with three tabs 0 goes to 1, 1 to 2 and 2 back to
        // 0. The count test keeps the remainder from dividing by zero.
        if (MainPGC->currentIndex() == 1)
            if (auto* bar = objectsFrame ? objectsFrame->findChild<QTabBar*>(
                                               QStringLiteral("NoLangGroupsTabBar"))
                                         : nullptr;
                bar && Usable(bar) && bar->count() > 0)
                bar->setCurrentIndex((bar->currentIndex() + 1) % bar->count());
        break;
    case 38:
        SelectPage("ObjectStateTBS");
        break;
    case 39:
        if (events && cardShown)
            Press(eventButton("ObjectBtn"));
        break;
    case 40:
        if (events)
            Press(eventButton("DisableThisEventBtn"));
        break;
    case 41:
        if (events)
            Press(eventButton("ForwardThisEventBtn"));
        break;
    case 42:
        if (objects)
            ClickButtonByName(filter, QStringLiteral("ClearBt"));
        break;
    case 43:
        if (objects)
            ShowTab(objectTabs, objectPage("EventsSht"));
        break;
    case 44:
        if (objects)
            ShowTab(objectTabs, objectPage("MoreNotesSht"));
        break;
    case 45:
        // The command is a QAction rather than a widget, so Press cannot serve it and its enabled
        // and visible states are checked here.
        if (objects)
            if (auto* item = objectsFrame ? objectsFrame->findChild<QAction*>(
                                                QStringLiteral("AddNewSubgroupPmi"))
                                          : nullptr;
                item && item->isEnabled() && item->isVisible())
                item->trigger();
        break;
    case 46:
        if (objects)
            Press(cardButton("CopyBtn"));
        break;
    case 47:
        if (objects)
            ShowTab(objectTabs, objectPage("GenerateEventSht"));
        break;
    case 48:
        if (objects)
            Press(cardButton("ApplyBtn"));
        break;
    case 49:
        if (objects)
            Press(cardButton("CancelBtn"));
        break;
    case 53:
        // The state of one button decides for another: "multilineNoteBtn" is pressed only while
        // "NoTextBtn" is visible and enabled, and must then pass the test in Press itself.
        if (events && cardShown && Usable(onCard("NoTextBtn")))
            Press(eventButton("multilineNoteBtn"));
        break;
    default:
        // 4 (the options dialog), 50 (the search criteria panel), 51 and 52 (the card instead
        // of the list) have no control on this desk yet.
        break;
    }
}

void TMainFrm::ShortcutsMmiClick() {
    // With no dialog bound Get gives null and the command does nothing.
    if (IShortcutsDialog* dialog = ShortcutsDialog.Get())
        dialog->ShowShortcuts();
}
