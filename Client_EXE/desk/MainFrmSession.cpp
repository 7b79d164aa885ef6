// The main window's part in the operator's session: the first activation's log-in loop, the
// steps of the log-in and the log-off that belong to the window, the stored panel sizes and
// the application's message hook (space bar, mouse wheel).
#include "MainFrm.h"

#include "ConnectionLostFrm.h"
#include "ConnectionsModule.h"
#include "EventGrid.h"
#include "EventRoad.h"
#include "DeskMap.h"
#include "EventsControlDM.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "OrvexNavManager.h"
#include "ProgramLog.h"
#include "SQLHelpers.h"
#include "Session.h"

#include "ui_MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

namespace {
constexpr double DefaultPanelRatio = 0.2;
constexpr int MinPanelHeight = 45;

// After a dictionary or template window of the Data menu: the card's lookup lists follow when
// asked, and a transaction the window left open on the main connection ends.
void AfterDataDialog(IObjectsTab* objects, TConnectionsModule* module, bool refreshLists) {
    if (refreshLists && objects)
        objects->RefreshDataLists();
    if (module)
        CommitTransaction(&module->MSConnection, true);
}

// A stored share of the grid area, read with either decimal separator.
double Ratio(const QString& text) {
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    return ok && value > 0 && value < 1 ? value : DefaultPanelRatio;
}

// The main connection of the window's link; none without a module.
sql::Connection* MainDb(const TStationLink& link) {
    return link.Module ? &link.Module->MSConnection : nullptr;
}

QString OperatorSetting(sql::Connection* db, const QString& title, const QString& login) {
    QString text;
    try {
        if (GetVariable(title, text, false, login, db) || GetVariable(title, text, true, login, db))
            return text;
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Layout] %1 could not be read: %2")
                       .arg(title, QString::fromUtf8(e.what())));
    }
    return QString();
}

bool TypesText(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() &&
           (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w));
}
} // namespace

bool TMainFrm::event(QEvent* event) {
    // Shown counts as well as activated: without a window manager, or with one that keeps new
    // windows from taking the focus, the window is never activated and the log-in would not come.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) &&
        !FSession.LoggedIn() && !FLoginRunning && Reconnection.Get() &&
        Reconnection.Get()->ConnectionReady)
        // Not inside the activation itself: the dialog is modal.
        QTimer::singleShot(0, this, [this] {
            if (!FSession.LoggedIn())
                FormActivate();
        });
    return QMainWindow::event(event);
}

void TMainFrm::ApplyMenuPermissions() {
    // The tool bar follows the server link; the tabs follow the operator's rights.
    ToolBar->setVisible(FLink.Module && FLink.Module->ServerLinkConnected() &&
                        !ConnectBtn->isVisible());
    const auto tab = [this](const char* name, bool visible) {
        if (QWidget* page = MainPGC->findChild<QWidget*>(QLatin1String(name)))
            MainPGC->setTabVisible(MainPGC->indexOf(page), visible);
    };
    tab("EventsTBS", FSession.HasPermission(pcSeeEventsWindow));
    tab("ObjectsTBS", FSession.HasPermission(pcSeeObjectsWindow));
    tab("ObjectStateTBS", FSession.HasPermission(pcSeeObjectsWindow));
    ui->UsersMmi->setVisible(FSession.HasPermission(pcSeeServerConfiguration));
    ui->OptionsMmi->setVisible(OptionsDialog.IsConnected() &&
                               (FSession.HasPermission(pcSeeServerConfiguration) ||
                                FSession.HasPermission(pcChangeServerConfiguration)));
    ShowConfigurationMenu();
    EventsReportMmi->setEnabled(FSession.HasPermission(pcGenerateReports));
    ui->techniciansMmi->setVisible(TechniciansDialog.IsConnected());
    ui->techniciansMmi->setEnabled(FSession.HasPermission(pcChangeTechnicianData));
    for (QAction* item : {ui->DestinationsMmi, ui->TypesMmi, ui->NotesExamplesMmi,
                          ui->CelebratingdaysMmi, ui->RetranslatorsMmi})
        item->setVisible(DictionaryDialogs.IsConnected());
    if (FRoad)
        FRoad->ShowSMSExamplesItem();
}

void TMainFrm::UsersMmiClick() {
    if (IUsersDialog* dialog = UsersDialog.Get())
        dialog->ShowUsers();
}

void TMainFrm::techniciansMmiClick() {
    if (ITechniciansDialog* dialog = TechniciansDialog.Get())
        dialog->ShowTechnicians();
}

void TMainFrm::DictionaryMmiClick(void (IDictionaryDialogs::*show)(), bool refreshLists) {
    IDictionaryDialogs* dialogs = DictionaryDialogs.Get();
    if (!dialogs)
        return;
    (dialogs->*show)();
    AfterDataDialog(ObjectsTab.Get(), FLink.Module, refreshLists);
}

void TMainFrm::ReactionsMmiClick() {
    if (IReactionsDialog* dialog = ReactionsDialog.Get())
        dialog->ShowReactions();
}

void TMainFrm::OptionsMmiClick() {
    if (IOptionsDialog* dialog = OptionsDialog.Get())
        dialog->ShowOptions();
}

void TMainFrm::SummerWinterTimeMmiClick() {
    if (ISummerWinterTimeDialog* dialog = SummerWinterTimeDialog.Get())
        dialog->ShowSummerWinterTime();
}

void TMainFrm::AboutMmiClick() {
    if (IAboutDialog* dialog = AboutDialog.Get())
        dialog->ShowAbout();
}

void TMainFrm::EventsExamplesMmiClick() {
    if (IEventsExamplesDialog* dialog = EventsExamplesDialog.Get())
        dialog->ShowEventsExamples();
    AfterDataDialog(ObjectsTab.Get(), FLink.Module, true);
}

void TMainFrm::GroupableEventsExamplesMmiClick() {
    if (IGroupableEventsExamplesDialog* dialog = GroupableEventsExamplesDialog.Get())
        dialog->ShowGroupableEventsExamples();
    AfterDataDialog(ObjectsTab.Get(), FLink.Module, true);
}

void TMainFrm::GeneratedEventsExamplesMmiClick() {
    const TMainFormState previous = Form().Get();
    Form().Set(TMainFormState::Settings);
    if (IGeneratedEventsExamplesDialog* dialog = GeneratedEventsExamplesDialog.Get())
        dialog->ShowGeneratedEventsExamples();
    Form().Restore(previous);
    AfterDataDialog(ObjectsTab.Get(), FLink.Module, true);
}

void TMainFrm::DriverListMmiClick() {
    const TMainFormState previous = Form().Get();
    Form().Set(TMainFormState::Settings);
    try {
        if (IDriverListDialog* dialog = DriverListDialog.Get())
            dialog->ShowDriverList();
    } catch (...) {
        Form().Restore(previous);
        throw;
    }
    Form().Restore(previous);
}

void TMainFrm::CompleteLoginDesk() {
    // Panel 2 of the status bar is the user's; a status message would hide the panels.
    StatusPanel(2)->setText(Tr(QStringLiteral("User")) + QStringLiteral(": ") +
                            FSession.UserName());
    LoadPanelHeights();
    if (FEvents && FEvents->Options().HideEventScreen())
        NarrowEventPanel();
    MainPGC->show();
    if (FEvents)
        FEvents->RefreshAllEvents();
    // The events tab when the operator may see it, else the objects tab.
    const int events = MainPGC->indexOf(EventsTBS);
    if (MainPGC->isTabVisible(events)) {
        MainPGC->setCurrentIndex(events);
        if (NewEventsDbg->isVisible())
            NewEventsDbg->setFocus();
    } else if (QWidget* objects = MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
               objects && MainPGC->isTabVisible(MainPGC->indexOf(objects))) {
        MainPGC->setCurrentWidget(objects);
    }
    // The map in the operator's place, or hidden for a technician.
    UpdateMapView(FMap->MapEnabled(), true);
}

void TMainFrm::LogoffStoreDesk() {
    // Every pending conversation with another operator ends while this one is still in.
    CancelAllForwards();
}

void TMainFrm::LogoffResetDesk() {
    MainPGC->hide();
    StorePanelHeights();
    if (FEvents)
        FEvents->RefreshAllEvents(); // logged out: the lists empty
    StatusPanel(2)->clear();
    SetPendingEventsText(QString());
    HideMapForLogoff();
    ui->UsersMmi->setVisible(false);
    ui->OptionsMmi->setVisible(false);
    ShowConfigurationMenu();
    ui->techniciansMmi->setEnabled(false);
}

void TMainFrm::ShowConfigurationMenu() {
    // The shortcuts are every operator's; the menu shows while any of its items does.
    ui->ShortcutsMmi->setVisible(ShortcutsDialog.IsConnected());
    ui->ConfigurationMmi->menuAction()->setVisible(ui->OptionsMmi->isVisible() ||
                                                   ui->ShortcutsMmi->isVisible());
}

QSplitter* TMainFrm::GridsSplitter() const {
    return findChild<QSplitter*>(QStringLiteral("EventsGridsPanel"));
}

void TMainFrm::LoadPanelHeights() {
    QSplitter* grids = GridsSplitter();
    if (!grids)
        return;
    sql::Connection* db = MainDb(FLink);
    double top = Ratio(OperatorSetting(db, QStringLiteral("TopPanelHeight"), FSession.UserName()));
    double bottom =
        Ratio(OperatorSetting(db, QStringLiteral("BottomPanelHeight"), FSession.UserName()));
    // The centre panel keeps at least a sliver.
    if (top + bottom > 0.98) {
        if (top > bottom)
            top -= 0.02;
        else
            bottom -= 0.02;
    }
    const int height = qMax(grids->height(), 100);
    const int topHeight = qRound((height - 5) * top);
    const int bottomHeight = qRound((height - 5) * bottom);
    grids->setSizes({topHeight, qMax(1, height - topHeight - bottomHeight), bottomHeight});
    if (QSplitter* card = findChild<QSplitter*>(QStringLiteral("Splitter1"))) {
        const int stored =
            OperatorSetting(db, QStringLiteral("SplitterPos"), FSession.UserName()).toInt();
        const int cardWidth = stored > 1 && stored > width() / 20 ? stored : 534;
        const int total = card->width();
        if (total > cardWidth)
            card->setSizes({cardWidth, total - cardWidth});
    }
}

void TMainFrm::StorePanelHeights() {
    QSplitter* grids = GridsSplitter();
    if (!grids || grids->sizes().size() < 3 || !FLink.Module ||
        !FLink.Module->DatabaseConnected() || FSession.UserName().isEmpty())
        return;
    const QList<int> sizes = grids->sizes();
    const int total = sizes[0] + sizes[1] + sizes[2];
    const auto share = [total](int panel) {
        return panel > MinPanelHeight && panel < total
                   ? QString::number(double(panel) / total, 'f', 4)
                   : QStringLiteral("0.20");
    };
    try {
        sql::Connection* db = MainDb(FLink);
        SetVariable(QStringLiteral("TopPanelHeight"), share(sizes[0]), false, FSession.UserName(),
                    db);
        SetVariable(QStringLiteral("CenterPanelHeight"), QString::number(sizes[1]), false,
                    FSession.UserName(), db);
        SetVariable(QStringLiteral("BottomPanelHeight"), share(sizes[2]), false,
                    FSession.UserName(), db);
        if (QSplitter* card = findChild<QSplitter*>(QStringLiteral("Splitter1"));
            card && FCardWidth <= 0 && card->sizes().value(0) > 6)
            SetVariable(QStringLiteral("SplitterPos"), QString::number(card->sizes().value(0)),
                        false, FSession.UserName(), db);
    } catch (const std::exception& e) {
        ProgramLog(QStringLiteral("[Layout] The panel sizes could not be stored: %1")
                       .arg(QString::fromUtf8(e.what())));
    }
}

void TMainFrm::StartInvalidExportPathMessage() {
    if (!TimerShowInvalidExportPathMessage.isActive())
        TimerShowInvalidExportPathMessage.start();
}

void TMainFrm::ShowInvalidExportPathMessage() {
    TimerShowInvalidExportPathMessage.stop();
    if (HasLanguage())
        ShowPlainMessage(
            FSession.Boxes(),
            Tr(QStringLiteral("Nurodytas archyvo duomenu bazes katalogas neegzistuoja")) +
                QStringLiteral(" !!!"));
}

bool TMainFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && QApplication::activeWindow() == this &&
        !QApplication::activeModalWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && FEvents && FEvents->SoundArmed &&
            MainPGC->currentWidget() == EventsTBS) {
            FEvents->StopSound(true);
            // Typing a note still types the blank; anywhere else the key only silences.
            return !TypesText(QApplication::focusWidget());
        }
    }
    if (event->type() == QEvent::Wheel && QApplication::activeWindow() == this &&
        MainPGC->currentWidget() != findChild<QWidget*>(QStringLiteral("MapSht"))) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The object card's and the search frame's scroll boxes take it first.
        if (IObjectsTab* tab = ObjectsTab.Get(); tab && tab->OfferWheel(wheel))
            return true;
        QWidget* focus = QApplication::focusWidget();
        // One line per notch for the control with the focus: a grid moves its current row.
        if (focus) {
            const int key = wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(focus, &press);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
