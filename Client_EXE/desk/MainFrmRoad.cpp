// The main window's part in the road of an alarm: the notices of pending requests, the
// late-test dialog's timer and the card panel between events.
#include "AlarmStateBanner.h"
#include "ConnectionsModule.h"
#include "EventRoad.h"
#include "EventsControlDM.h"
#include "InfoStackPanel.h"
#include "MainFrm.h"
#include "Session.h"

#include "sql/Connection.h"
#include "ProgramLog.h"

#include <QPointer>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
constexpr int NarrowWidth = 6;
} // namespace

void TMainFrm::PlaceRoad(TEventRoad* road) {
    FRoad = road;
    QWidget* data = road->Card()->findChild<QWidget*>(QStringLiteral("DataSht"));
    if (auto* layout = data ? qobject_cast<QBoxLayout*>(data->layout()) : nullptr)
        layout->insertWidget(0, AlarmStateBanner);
    connect(road, &TEventRoad::CardChanged, this, &TMainFrm::ShowAlarmStateBanner);
    BuildObjectActions();
}

void TMainFrm::BuildInfoStack(QWidget* central) {
    InfoPanel = new QWidget(central);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    central->layout()->addWidget(InfoPanel);
    InfoStack = new TInfoStackPanel(InfoPanel);
}

void TMainFrm::RemoveForwardNotice(const QString& key) {
    // The other operator's answer ends the conversation's notice.
    if (InfoStack)
        InfoStack->Remove(key);
}

void TMainFrm::CancelForward(const TForwardInfo& info) {
    // A forwarded event stays held by its forwarder under single-event locking until the
    // conversation ends; then his own lock goes, never another operator's.
    if (!info.IsRequest && FEvents && FEvents->Options().LockSingleEvent() &&
        FEvents->MainConnection()) {
        bool ok = false, me = false;
        const qint64 id = info.EventId.toLongLong(&ok);
        const qint64 user = FSession.UserId().toLongLong(&me);
        sql::Connection* db = FEvents->MainConnection();
        if (ok && me && db) {
            try {
                db->exec(QStringLiteral("UPDATE nedu.dbo.events SET lockedby = 0 WHERE id = :id "
                                        "AND lockedby = :me"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("me"), user}});
            } catch (const std::exception& e) {
                ProgramLog(QStringLiteral("[Forward] Releasing event %1 failed: %2")
                        .arg(id)
                        .arg(QString::fromUtf8(e.what())));
            }
        }
    }
    if (InfoStack)
        InfoStack->Remove(info.Key());
    if (FLink.Module)
        FLink.Module->SendForwardEventCanceled(info.UserName, info.Key());
}

void TMainFrm::CancelAllForwards() {
    if (!InfoStack)
        return;
    while (const std::optional<TForwardInfo> first = InfoStack->First()) {
        const int before = InfoStack->Count();
        CancelForward(*first);
        // A notice without a key cannot be matched: it goes by itself.
        if (InfoStack->Count() >= before && !InfoStack->Remove(first->Key()))
            break;
    }
}

void TMainFrm::TimerShowTestNotOnTimeFrmTimer() {
    // The dialog waits until the operator is on the events tab.
    if (!FEvents || !FRoad || MainPGC->currentWidget() != EventsTBS || !EventsTBS->isVisible())
        return;
    TimerShowTestNotOnTimeFrm.stop();
    FRoad->ShowLateTest();
}

void TMainFrm::NarrowEventPanel() {
    auto* panel = findChild<QWidget*>(QStringLiteral("EventCardPnl"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    if (!panel || !splitter)
        return;
    QList<int> sizes = splitter->sizes();
    if (sizes.size() >= 2) {
        if (sizes[0] > NarrowWidth)
            FCardWidth = sizes[0];
        sizes[1] += sizes[0] - NarrowWidth;
        sizes[0] = NarrowWidth;
        // The card's own minimum would keep the strip wider.
        panel->setMaximumWidth(NarrowWidth);
        splitter->setSizes(sizes);
    }
    panel->setEnabled(false);
}

void TMainFrm::WidenEventPanel() {
    auto* panel = findChild<QWidget*>(QStringLiteral("EventCardPnl"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter1"));
    if (!panel || !splitter || panel->isEnabled())
        return;
    panel->setEnabled(true);
    panel->setMaximumWidth(QWIDGETSIZE_MAX);
    QList<int> sizes = splitter->sizes();
    if (sizes.size() >= 2 && FCardWidth > NarrowWidth) {
        sizes[1] -= FCardWidth - sizes[0];
        sizes[0] = FCardWidth;
        splitter->setSizes(sizes);
    }
}
