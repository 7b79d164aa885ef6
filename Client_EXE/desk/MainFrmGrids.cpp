// The main window's event grids as the operator sees them: the shared row delegate and what it
// looks at, the grids' context menu, the archive grid's click, and the card's alarm-state
// banner.
#include "MainFrm.h"

#include "AlarmStateBanner.h"
#include "AlarmStateHandler.h"
#include "DriverIcons.h"
#include "EventCardFra.h"
#include "EventGrid.h"
#include "EventListModel.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "Globals.h"
#include "InfoStackPanel.h"
#include "Language.h"
#include "ProgramLog.h"
#include "Session.h"

#include "sql/Connection.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

// The short queries from here to CardEventId answer false or an empty string while the part they
// ask is not there, so their callers need no test of their own.
bool TMainFrm::NoticeExists(const QString& key) const {
    return InfoStack && InfoStack->Contains(key);
}

bool TMainFrm::NoticesPending() const {
    return InfoStack && InfoStack->Count() > 0;
}

bool TMainFrm::SingleEventLocking() const {
    return FEvents && FEvents->Options().LockSingleEvent();
}

// Without a handler count is left as it was, so the caller has to give it a value first, as
// ShowAlarmStateBanner does with 0.
bool TMainFrm::AlarmState(qint64 relationId, int& count) const {
    TAlarmStateHandler* alarms = AlarmStates.Get();
    return alarms && alarms->GetAlarmState(relationId, count);
}

// The severity is demanded by the call and dropped here; the icon alone is passed on.
bool TMainFrm::DriverMark(const QString& eventId, int& icon) const {
    int severity = 0;
    return FEvents && FEvents->GetDriverActionMark(eventId, icon, severity);
}

QString TMainFrm::SelectedArchiveEventId() const {
    return FEvents ? FEvents->SelectedArchiveEventId : QString();
}

QString TMainFrm::CardEventId() const {
    return FRoad ? FRoad->CurrentEventId() : QString();
}

// Many painted cells lead to one update, because the flag turns away further requests until the
// queued call has run. It is cleared before the banner is shown, so that a paint caused by the
// banner itself can queue the next update.
void TMainFrm::CardEventAlarmPainted() {
    // Painting is no place to change widgets: the banner follows once the grid is drawn.
    if (FBannerQueued)
        return;
    FBannerQueued = true;
    QTimer::singleShot(0, this, [this] {
        FBannerQueued = false;
        ShowAlarmStateBanner();
    });
}

// The three delegates hold a pointer to the one GridPaint, so a change of colour or picture there
// reaches all the grids at their next paint. GridPaint must therefore live as long as the
// delegates.
void TMainFrm::BuildGrids() {
    TGridPaintContext& c = GridPaint;
    c.Facts = this;
    c.DriverIcons = TelvanoPictureList();
    // Uses the pictures read by LoadObjectStateIcons. If they have not been loaded yet, the states
    // are drawn as plain colour until a later update.
    UpdateObjectStateIcons();
    UpdateGridColors();

    NewEventsDbg->setItemDelegate(new TEventRowDelegate(TGridKind::New, &GridPaint, NewEventsDbg));
    ActiveEventsDbg->setItemDelegate(
        new TEventRowDelegate(TGridKind::Active, &GridPaint, ActiveEventsDbg));
    ArchiveEventsDbg->setItemDelegate(
        new TEventRowDelegate(TGridKind::Archive, &GridPaint, ArchiveEventsDbg));
    connect(ArchiveEventsDbg, &QAbstractItemView::clicked, this,
            &TMainFrm::ArchiveEventsDbgCellClick);

    // One menu serves the three grids.
    eventMenuPop = new QMenu(this);
    eventMenuPop->setObjectName(QStringLiteral("eventMenuPop"));
    gotoObjectPmi = eventMenuPop->addAction(Tr(QStringLiteral("gotoObject")));
    gotoObjectPmi->setObjectName(QStringLiteral("gotoObjectPmi"));
    connect(eventMenuPop, &QMenu::aboutToShow, this, &TMainFrm::eventMenuPopPopup);
    connect(gotoObjectPmi, &QAction::triggered, this, &TMainFrm::gotoObjectPmiClick);
    // These numbers tie a grid to its list: gotoObjectPmiClick opens list 3 - Popup, so 1 leads to
    // list 2, 2 to list 1 and 3 to list 0.
    const struct {
        TEventGrid* Grid;
        int Popup;
    } grids[] = {{ArchiveEventsDbg, 1}, {ActiveEventsDbg, 2}, {NewEventsDbg, 3}};
    for (const auto& g : grids) {
        g.Grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g.Grid, &QWidget::customContextMenuRequested, this,
                [this, grid = g.Grid, popup = g.Popup](const QPoint& pos) {
                    ShowGridMenu(grid, popup, pos);
                });
    }

    // The banner across the top of the card's data page.
    AlarmStateBanner = new TAlarmStateBanner(this);
    // Connected here and not in SetUpTimers because the receiver is created just above. The window
    // is the banner's parent until PlaceRoad puts it into the card's layout.
    connect(&exclamationBlinkTmr, &QTimer::timeout, AlarmStateBanner, &TAlarmStateBanner::Blink);
}

// Without view settings the alarm colours stay as they were; the state colours are copied in
// either case.
void TMainFrm::UpdateGridColors() {
    for (int state = 0; state < 3; ++state)
        GridPaint.StateColors[state] = OpenCloseSettings.Colors[state];
    if (const TGlobals* settings = FEvents ? FEvents->ViewSettings() : nullptr) {
        GridPaint.AlarmBackground = TEventListModel::ColorFromNumber(settings->AlarmStateBakColor);
        GridPaint.AlarmText = TEventListModel::ColorFromNumber(settings->AlarmStateTextColor);
    }
}

void TMainFrm::SettingsUpdated() {
    sql::Connection* db = FEvents ? FEvents->MainConnection() : nullptr;
    try {
        if (db && db->isOpen())
            OpenCloseSettings.Load(*db);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Grids] MSOpenCloseSettingsQuery failed: ") +
                   QString::fromUtf8(e.what()));
    }
    // The pictures are composed from OpenCloseSettings.Colors, so this has to follow the load.
    // After a failed or skipped load the same steps run with the colours held at that moment.
    UpdateObjectStateIcons();
    UpdateGridColors();
    RepaintEventGrids();
}

// popup() returns at once and the menu's signals do not say which grid was clicked, so the number
// is stored before the menu opens and read when the action is triggered.
void TMainFrm::ShowGridMenu(TEventGrid* grid, int popupGrid, const QPoint& pos) {
    PopupGrid = popupGrid;
    // The card's hint of the object's events follows the active list.
    if (popupGrid == 2 && FRoad)
        FRoad->Card()->RefreshObjectEvents();
    eventMenuPop->popup(grid->viewport()->mapToGlobal(pos));
}

// Asked at each opening, so the action follows the permissions of whoever is logged in then.
void TMainFrm::eventMenuPopPopup() {
    gotoObjectPmi->setEnabled(FSession.HasPermission(pcSeeObjectsWindow));
}

void TMainFrm::ArchiveEventsDbgCellClick(const QModelIndex& index) {
    if (!FEvents || !index.isValid())
        return;
    // The event's id is kept, not its row, so the selection still names the same event when rows
    // shift.
    FEvents->SelectedArchiveEventId = FEvents->ArchiveEvents->IdAt(index.row());
    ArchiveEventsDbg->viewport()->update();
}

// Called when the card changes and after a paint of the card's event. The banner is taken as not
// shown until the last step of the try block has succeeded, so a missing card, an unusable id or
// an exception all end with it hidden and the blinking stopped.
void TMainFrm::ShowAlarmStateBanner() {
    if (!AlarmStateBanner)
        return;
    bool shown = false;
    try {
        const TEventCardFra* card = FRoad ? FRoad->Card() : nullptr;
        bool ok = false;
        // ok stays false without a card, shown data or a current event, and toLongLong also clears
        // it for an empty or non-numeric field. Its value, not just the 0, is what the test below
        // relies on.
        const qint64 relationId =
            card && !card->Shown().IsEmpty() && !FRoad->CurrentEventId().isEmpty()
                ? card->Shown().Field("relationid_").trimmed().toLongLong(&ok)
                : 0;
        int count = 0;
        if (ok && relationId > 0 && AlarmState(relationId, count)) {
            // Brings GridPaint up to date first, so that the banner gets the same alarm colours as
            // the rows.
            UpdateGridColors();
            AlarmStateBanner->ShowState(GridPaint.AlarmBackground,
                                        Tr(QStringLiteral("AlarmStateText")), count);
            // Starting a running timer again would begin its interval anew, and frequent calls
            // could then hold back the blink.
            if (!exclamationBlinkTmr.isActive())
                exclamationBlinkTmr.start();
            shown = true;
        }
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[AlarmState] The banner: ") + QString::fromUtf8(e.what()));
    }
    if (!shown) {
        AlarmStateBanner->hide();
        exclamationBlinkTmr.stop();
    }
}
