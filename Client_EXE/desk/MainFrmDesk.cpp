// The main window's desk: page control, event grids, status bar and the shell's timers.
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "Language.h"
#include "MainFrm.h"
#include "ProgramLog.h"
#include "ServerClock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The one name becomes both the object name, by which other code finds pages such as ObjectsTBS
// through findChild, and the first caption of the tab. The tab widget owns the page.
QWidget* Page(QTabWidget* tabs, const char* name) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, QLatin1String(name));
    return page;
}

// Wraps a grid in a named box without margins, so that the splitter sizes the box and the grid
// fills it. The caller gets the grid, not the box. The order of the calls is the order of the
// panels from top to bottom.
TEventGrid* GridPanel(QSplitter* splitter, const char* panel, const char* grid) {
    auto* box = new QWidget(splitter);
    box->setObjectName(QLatin1String(panel));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TEventGrid(box);
    view->setObjectName(QLatin1String(grid));
    layout->addWidget(view);
    splitter->addWidget(box);
    return view;
}
} // namespace

// Has to run before BuildGrids and AttachEvents, which use the grid pointers set here without
// testing them, and before MainPGCChange, which needs MainPGC.
void TMainFrm::BuildDesk() {
    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ConnectBtn = new QPushButton(Tr(QStringLiteral("Connect")), this);
    ConnectBtn->setObjectName(QStringLiteral("ConnectBtn"));
    ConnectBtn->hide();

    auto* central = centralWidget();
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    // A hidden widget takes no room in a layout, so the button leaves no gap above the tabs until
    // it is shown.
    layout->addWidget(ConnectBtn);
    // BuildInfoStack adds its panel to central->layout(), so the layout must be installed by now.
    // Calling it between the two addWidget calls puts the notices below the button and above the
    // tabs.
    BuildInfoStack(central);
    MainPGC = new QTabWidget(central);
    MainPGC->setObjectName(QStringLiteral("MainPGC"));
    layout->addWidget(MainPGC);

    // The tab bar's own scroll arrows carry no text.
    for (auto* arrow : MainPGC->tabBar()->findChildren<QToolButton*>())
        arrow->setProperty("noLang", true);
    BuildClockPanel();
    EventsTBS = Page(MainPGC, "EventsTBS");
    Page(MainPGC, "ObjectsTBS");
    Page(MainPGC, "ObjectStateTBS");
    // The map and the driver list are pages of their own, shown when they are used.
    for (const char* hidden : {"MapSht", "DriverListSht"})
        MainPGC->setTabVisible(MainPGC->indexOf(Page(MainPGC, hidden)), false);

    auto* eventsLayout = new QHBoxLayout(EventsTBS);
    eventsLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter1 = new QSplitter(Qt::Horizontal, EventsTBS);
    // NarrowEventPanel and WidenEventPanel find the splitter and EventCardPnl by these names. They
    // take sizes[0] as the card and sizes[1] as the grids, so the card has to stay the first
    // child.
    splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* card = new QWidget(splitter1);
    card->setObjectName(QStringLiteral("EventCardPnl"));
    splitter1->addWidget(card);
    auto* grids = new QSplitter(Qt::Vertical, splitter1);
    grids->setObjectName(QStringLiteral("EventsGridsPanel"));
    ArchiveEventsDbg = GridPanel(grids, "TopPanel", "ArchiveEventsDbg");
    ArchiveEventsDbg->NewestWhenUnfocused = true;
    ActiveEventsDbg = GridPanel(grids, "CenterPanel", "ActiveEventsDbg");
    NewEventsDbg = GridPanel(grids, "BottomPanel", "NewEventsDbg");
    splitter1->addWidget(grids);
    eventsLayout->addWidget(splitter1);
}

// The labels start empty and are filled by TimeTimerTimer, which reaches this panel as the parent
// of TimeLab. Moving the label into another container would make that code measure the wrong
// widget.
void TMainFrm::BuildClockPanel() {
    // The server's time at the top right, beside the menu.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ClockPanel"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(15);
    TimeLab = new QLabel(panel);
    TimeLab->setObjectName(QStringLiteral("TimeLab"));
    DateLab = new QLabel(panel);
    DateLab->setObjectName(QStringLiteral("DateLab"));
    for (QLabel* label : {TimeLab, DateLab}) {
        label->setProperty("noLang", true);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        layout->addWidget(label);
    }
    menuBar()->setCornerWidget(panel, Qt::TopRightCorner);
}

// Watches the workstation's clock first and shows the server's time second, so a jump is noticed
// even while there is no server clock.
void TMainFrm::TimeTimerTimer() {
    // A change of the workstation's clock shows as the wall clock jumping against the ticks.
    const qint64 wall = Now().toMSecsSinceEpoch();
    // restart() returns the milliseconds since the previous call and begins a new span, so ticks
    // covers the same stretch as wall - FLastWallMs. The first call just starts the timer and
    // counts as 0.
    const qint64 ticks = FClockTicks.isValid() ? FClockTicks.restart() : (FClockTicks.start(), 0);
    // If the wall clock moved by 3601000 ms while 1000 ms really passed, 3600000 is held against
    // the limit. A late timer call lengthens both spans alike and cancels out. FLastWallMs of 0
    // marks the first call, which has nothing to compare with.
    if (FLastWallMs != 0 && qAbs((wall - FLastWallMs) - ticks) > SystemTimeJumpMs)
        SystemTimeChanged();
    FLastWallMs = wall;
    if (!FLink.Clock)
        return;
    FLink.Clock->Tick();
    const QDateTime now = FLink.Clock->Now();
    // Without a valid server time the labels keep the text they had.
    if (!now.isValid())
        return;
    TimeLab->setText(now.toString(QStringLiteral("HH:mm:ss")));
    DateLab->setText(QLocale().toString(now.date(), QLocale::LongFormat));
    // The menu bar places its corner only when the corner is shown: a longer date than the
    // one it was placed for (or the first one) would be cut off.
    QWidget* panel = TimeLab->parentWidget();
    // Hiding and showing makes the menu bar place its corner again. It is done just when the text
    // has outgrown the panel, so an ordinary second causes no flicker, and a panel that is not
    // visible is not brought up here.
    if (panel->isVisible() && panel->sizeHint().width() > panel->width()) {
        panel->hide();
        panel->show();
    }
}

// The jump is logged in either case; the archive list is refreshed only when both options are on.
// FEvents comes from AttachEvents, so the refresh needs that call to have been made.
void TMainFrm::SystemTimeChanged() {
    ProgramLog(QStringLiteral("sistemos laikas pakeistas."));
    if (FEvents && FEvents->Options().IsClearScreenOnLogin() &&
        FEvents->Options().ClearArchiveList())
        FEvents->RefreshArchiveEvents(true);
}

// A panel's place in the list is its meaning: ShowConnectionStatus writes 0 and 1,
// SetPendingEventsText 3, ShowSoundOutput 4 and ShowClockStatus 5. Inserting or reordering widths
// means changing those indexes too.
void TMainFrm::BuildStatusBar() {
    // Panels: database state, server state, logged-in user, pending events, two spare.
    const int widths[] = {150, 150, 180, 150, 50, 50};
    for (int width : widths) {
        auto* panel = new QLabel(statusBar());
        // The size is read before the append below, so the names run from StatusPanel0 to
        // StatusPanel5 and match the indexes.
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(StatusPanels.size()));
        panel->setProperty("noLang", true); // texts are set by the code, already translated
        panel->setMinimumWidth(width);
        statusBar()->addWidget(panel);
        StatusPanels.append(panel);
    }
}

// value() gives null for an index outside the list, such as 6, or before the bar is built. The
// setters below index the list directly and therefore need BuildStatusBar to have run.
QLabel* TMainFrm::StatusPanel(int index) const {
    return StatusPanels.value(index);
}

void TMainFrm::ShowConnectionStatus(bool databaseConnected, bool serverConnected) {
    StatusPanels[0]->setText(Tr(databaseConnected
                                               ? QStringLiteral("Database: connected")
                                               : QStringLiteral("Database: not connected")));
    StatusPanels[1]->setText(Tr(serverConnected
                                               ? QStringLiteral("Server: connected")
                                               : QStringLiteral("Server: not connected")));
}

void TMainFrm::SetPendingEventsText(const QString& text) {
    StatusPanels[3]->setText(text);
}

// The panel speaks up just when sound is missing; with sound available it is cleared.
void TMainFrm::ShowSoundOutput(bool available) {
    StatusPanels[4]->setText(available ? QString() : Tr(QStringLiteral("NoSoundOutput")));
}

void TMainFrm::ShowClockStatus(const QString& text) {
    StatusPanels[5]->setText(text);
    // The panel's minimum width is 50 pixels, so the whole text is offered as a tooltip as well.
    StatusPanels[5]->setToolTip(text);
}

// Joins the three event lists to their grids. It needs the grids from BuildDesk, and it adds
// connections on each call, so a second call with the same module would make the handlers run
// twice per signal.
void TMainFrm::AttachEvents(TEventsControlDM* events) {
    if (!events)
        return;
    NewEventsDbg->SetEventModel(events->NewEvents);
    ActiveEventsDbg->SetEventModel(events->ActiveEvents);
    ArchiveEventsDbg->SetEventModel(events->ArchiveEvents);
    connect(events, &TEventsControlDM::PendingEventsText, this, &TMainFrm::SetPendingEventsText);
    // Kinds 0 and 1 also stamp the refresh time, which puts off the periodic redraw in
    // AlarmStateCheck. The other kinds repaint without touching that time.
    connect(events, &TEventsControlDM::ListRefreshed, this, [this](int kind) {
        if (kind == 0 || kind == 1)
            StampRefreshTime(Now());
        RepaintEventGrids();
    });
    FEvents = events;
}

// The colours are renewed first because the row delegates read them from the shared GridPaint when
// they paint. update() merely queues the painting, and it goes to the viewport because that is
// where an item view draws its rows.
void TMainFrm::RepaintEventGrids() {
    UpdateGridColors();
    for (TEventGrid* grid : {NewEventsDbg, ActiveEventsDbg, ArchiveEventsDbg})
        grid->viewport()->update();
}

// LastRefresh is read and written under RefreshTimeLock here, in LastRefreshTime and in
// AlarmStateCheck; new code touching it has to take the same lock.
void TMainFrm::StampRefreshTime(const QDateTime& time) {
    QMutexLocker lock(&RefreshTimeLock);
    LastRefresh = time;
}

QDateTime TMainFrm::LastRefreshTime() const {
    QMutexLocker lock(&RefreshTimeLock);
    return LastRefresh;
}

// Runs each second but redraws only when the last stamp is at least 10 s old. Stamped at 12:00:00,
// it does nothing at 12:00:09 and redraws at 12:00:10, which becomes the new stamp. With an
// invalid stamp secsTo returns 0, so nothing is redrawn before the first one.
void TMainFrm::AlarmStateCheck() {
    if (ClosingConfirmed)
        return;
    bool repaint = false;
    {
        // The check and the new stamp share one lock, so a stamp from elsewhere cannot slip in
        // between. The block ends before the repaint, which therefore runs without the lock.
        QMutexLocker lock(&RefreshTimeLock);
        const QDateTime now = Now();
        if (LastRefresh.secsTo(now) >= 10) {
            LastRefresh = now;
            repaint = true;
        }
    }
    // Without list refreshes the alarm-state cells are redrawn every 10 s at most.
    if (repaint) {
        // The archive grid is left out here, unlike in RepaintEventGrids.
        UpdateGridColors();
        NewEventsDbg->viewport()->update();
        ActiveEventsDbg->viewport()->update();
    }
}

// A link already known to be down is passed over silently, so the error is logged when a send
// fails on a link that still counted as connected, not once a second during an outage.
void TMainFrm::PingServer() {
    if (!FLink.Module || !FLink.Module->ServerLinkConnected())
        return;
    if (!FLink.Module->SendCommand(QStringLiteral("PING")))
        ProgramLogAndFlush(QStringLiteral("[ERROR] [PING] Lost connection with the server."));
}

void TMainFrm::SetUpTimers() {
    struct Spec {
        QTimer* timer;
        const char* name;
        int interval;
        bool on;
    };
    const Spec specs[] = {
        {&TimeTimer, "TimeTimer", 1000, true},
        {&AutoEventSelectTimer, "AutoEventSelectTimer", 500, true},
        {&PingerTimer, "PingerTimer", 1000, true},
        {&AlarmStateCheckerTmr, "AlarmStateCheckerTmr", 1000, true},
        {&exclamationBlinkTmr, "exclamationBlinkTmr", 500, false},
        {&WaitTimer, "WaitTimer", 1000, false},
        {&TimerShowTestNotOnTimeFrm, "TimerShowTestNotOnTimeFrm", 50, false},
        {&TimerShowInvalidExportPathMessage, "TimerShowInvalidExportPathMessage", 300000, false},
    };
    for (const Spec& s : specs) {
        // The timers are members and also get a Qt parent. Members are destroyed before the
        // QObject base deletes its children, and a destroyed child leaves its parent's list, so no
        // timer is deleted twice.
        s.timer->setParent(this); // found by name like the window's components
        s.timer->setObjectName(QLatin1String(s.name));
        s.timer->setInterval(s.interval);
        // Starting before the connections below loses nothing: a timeout is delivered by the event
        // loop, which gets its turn after this method has returned.
        if (s.on)
            s.timer->start();
    }
    connect(&TimeTimer, &QTimer::timeout, this, &TMainFrm::TimeTimerTimer);
    // The road is tested at each tick because it is set separately, by PlaceRoad, and the timer
    // may already be running by then.
    connect(&AutoEventSelectTimer, &QTimer::timeout, this, [this] {
        if (FRoad)
            FRoad->AutoOpen().Tick();
    });
    connect(&TimerShowInvalidExportPathMessage, &QTimer::timeout, this,
            &TMainFrm::ShowInvalidExportPathMessage);
    connect(&PingerTimer, &QTimer::timeout, this, &TMainFrm::PingServer);
    connect(&AlarmStateCheckerTmr, &QTimer::timeout, this, &TMainFrm::AlarmStateCheck);
    // Once started, this timer asks every 50 ms whether the events tab is in front, and its
    // handler stops it when the dialog's turn has come.
    connect(&TimerShowTestNotOnTimeFrm, &QTimer::timeout, this,
            &TMainFrm::TimerShowTestNotOnTimeFrmTimer);
    // The driver wait and the banner blink are started by the parts that own them; the
    // late-test timer by the opening of a late test.
}

// Names the same eight timers as the table in SetUpTimers, so a timer added there belongs here
// too. Stopping an idle timer does nothing. A later start is not barred: ShowAlarmStateBanner, for
// one, can set the blink going again.
void TMainFrm::StopTimers() {
    for (QTimer* t : {&TimeTimer, &AutoEventSelectTimer, &PingerTimer, &AlarmStateCheckerTmr,
                      &exclamationBlinkTmr, &WaitTimer, &TimerShowTestNotOnTimeFrm,
                      &TimerShowInvalidExportPathMessage})
        t->stop();
}
