// Every control the operator can press does something: the assembled program's main window with
// an event open on the card and its object shown on the objects tab, and the dispatch window of
// the patrol-dispatch library, are walked for visible, enabled buttons and menu actions that
// nobody listens to.
//
// The rule, per control:
// - A button counts when it is shown (every widget up to the window is shown; a page of a tab
//   widget counts as shown while its tab is) and enabled.
// - It works when its clicked, toggled, pressed or released signal has a receiver, when it
//   opens a menu, or when it is a tool button standing for an action (the action is judged).
// - A check box or a radio button holds a choice that others read when they need it: it needs
//   no receiver of its own.
// - A menu action counts when it is visible and enabled and reachable: in the menu bar through
//   visible menus, in a context menu, or on a widget. It works when its triggered or toggled
//   signal has a receiver, or when it opens a sub-menu.
// A control waiting for its feature is hidden, not listed; the allow-list below only shrinks:
// a listed control that works, or is gone, fails the test until it is taken off the list.
#include "ProgramFixture.h"

#include "EventCardFra.h"
#include "EventListModel.h"
#include "ObjectsFra.h"
#include "OrvexNavManager.h"
#include "kastrel/LoopbackTiles.h"
#include "kastrel/StationSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <set>

namespace {

const int Administrator = 0; // every right: every control the program has is shown to him

// Controls known to have no receiver yet, each with why it may stay: none today.
const QMap<QString, QString> AllowedDead = {};

// QObject::isSignalConnected is protected; its member pointer, taken through a class derived
// from QObject, may be called on any object.
struct SignalProbe : QObject {
    static bool Connected(const QObject* object, const QMetaMethod& signal) {
        constexpr auto probe = &SignalProbe::isSignalConnected;
        return (object->*probe)(signal);
    }
};

QString NameOf(const QObject* object) {
    QString name = object->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(object->metaObject()->className());
    for (const QObject* p = object->parent(); p; p = p->parent())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName() + u'/' + name;
    return name;
}

// Shown to the operator once its window is: no widget up to `root` is hidden, pages of tab
// widgets counting while their tabs are visible.
bool Shown(const QWidget* widget, const QWidget* root) {
    for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
        const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs) {
            const int index = tabs->indexOf(const_cast<QWidget*>(w));
            if (!tabs->isTabVisible(index) || !tabs->isTabEnabled(index))
                return false;
        } else if (stack) {
            if (stack->currentWidget() != w)
                return false;
        } else if (w->isHidden()) {
            return false;
        }
    }
    return true;
}

bool Enabled(const QWidget* widget, const QWidget* root) {
    return widget->isEnabledTo(const_cast<QWidget*>(root)) && root->isEnabled();
}

bool ButtonWorks(const QAbstractButton* button) {
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
        return true;
    if (const auto* tool = qobject_cast<const QToolButton*>(button))
        if (tool->defaultAction() || tool->menu())
            return true;
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->menu())
        return true;
    for (const QMetaMethod& signal : {QMetaMethod::fromSignal(&QAbstractButton::clicked),
                                      QMetaMethod::fromSignal(&QAbstractButton::toggled),
                                      QMetaMethod::fromSignal(&QAbstractButton::pressed),
                                      QMetaMethod::fromSignal(&QAbstractButton::released)})
        if (SignalProbe::Connected(button, signal))
            return true;
    return false;
}

bool ActionWorks(const QAction* action) {
    return action->menu() ||
           SignalProbe::Connected(action, QMetaMethod::fromSignal(&QAction::triggered)) ||
           SignalProbe::Connected(action, QMetaMethod::fromSignal(&QAction::toggled));
}

void CollectMenu(const QMenu* menu, std::set<const QAction*>& reachable) {
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible() || !action->isEnabled() || action->isSeparator())
            continue;
        reachable.insert(action);
        if (action->menu())
            CollectMenu(action->menu(), reachable);
    }
}

struct TWalk {
    QStringList Checked; // every control the operator can press
    QStringList Dead;    // those nobody listens to
};

TWalk Walk(const QWidget* root) {
    TWalk walk;
    QStringList& dead = walk.Dead;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!Shown(button, root) || !Enabled(button, root))
            continue;
        walk.Checked << button->objectName();
        if (!ButtonWorks(button))
            dead << NameOf(button);
    }
    std::set<const QAction*> reachable;
    for (const QMenuBar* bar : root->findChildren<QMenuBar*>())
        if (Shown(bar, root))
            for (const QAction* action : bar->actions())
                if (action->isVisible() && action->isEnabled()) {
                    reachable.insert(action);
                    if (action->menu())
                        CollectMenu(action->menu(), reachable);
                }
    // Context menus belong to no menu bar.
    for (const QMenu* menu : root->findChildren<QMenu*>())
        if (menu->menuAction()->associatedObjects().isEmpty())
            CollectMenu(menu, reachable);
    // Actions on shown widgets (shortcuts of a form, buttons' own actions).
    for (const QWidget* widget : root->findChildren<QWidget*>())
        if (!qobject_cast<const QMenu*>(widget) && !qobject_cast<const QMenuBar*>(widget) &&
            Shown(widget, root))
            for (const QAction* action : widget->actions())
                if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                    reachable.insert(action);
    for (const QAction* action : reachable) {
        walk.Checked << action->objectName();
        if (!ActionWorks(action))
            dead << NameOf(action) + QStringLiteral(" (") + action->text() + u')';
    }
    dead.sort();
    dead.removeDuplicates();
    return walk;
}

QWidget* DispatchWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("KastrelFrm"))
            return w;
    return nullptr;
}

} // namespace

class TestControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(Texts.load()); }
    void everyShownControlHasAReceiver();

private:
    ProgramTexts Texts;
};

void TestControls::everyShownControlHasAReceiver() {
    ProgramFixture f;
    QVERIFY(f.start());
    f.window()->resize(1600, 1000);
    QVERIFY(f.logIn(Administrator));
    // An event on the card, its object on the objects tab with the object card.
    const QString id = f.alarm();
    QVERIFY(!id.isEmpty());
    QCOMPARE(f.openNew(id), TOpenResult::Opened);
    TEventCardFra* card = f.window()->Road()->Card();
    auto* objectBtn = card->findChild<QPushButton*>(QStringLiteral("ObjectBtn"));
    QVERIFY(objectBtn && objectBtn->isVisibleTo(card));
    objectBtn->click();
    QVERIFY(f.program->Objects()->CurrentObject);
    QVERIFY(!card->isHidden());

    // The dispatch window, opened by the library the program loads, on the same station.
    QTemporaryDir dispatchDir;
    const QString programDir = dispatchDir.filePath(QStringLiteral("program"));
    QVERIFY(kastrel_test::InstallLibrary(dispatchDir, programDir));
    kastrel_test::LoopbackTiles tiles(dispatchDir.path());
    QVERIFY(tiles.Started());
    {
        QFile settings(QDir(programDir).filePath(QStringLiteral("Kastrel.xml")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("<ManagerConfig><ServerIP>127.0.0.1</ServerIP><ServerPort>0</ServerPort>"
                       "<SQLServer>file:" +
                       f.station.toUtf8() +
                       "</SQLServer><Language>English</Language></ManagerConfig>");
    }
    TOrvexNavManager dispatch(nullptr, QDir(programDir).filePath(QStringLiteral("Kastrel")));
    QVERIFY(dispatch.BindLibrary());
    dispatch.OpenManager(1);
    QWidget* dispatchWindow = DispatchWindow();
    QVERIFY(dispatchWindow);
    QTRY_VERIFY(dispatchWindow->isVisible());

    const TWalk desk = Walk(f.window());
    const TWalk dispatchWalk = Walk(dispatchWindow);
    // The walk reaches every part: the menu, the card, the objects tab and its object card,
    // the dispatch window.
    for (const char* known : {"LogOutMmi", "RepeatBtn", "FinishBtn", "FindBt1", "CopyBtn"})
        QVERIFY2(desk.Checked.contains(QLatin1String(known)), known);
    QVERIFY(dispatchWalk.Checked.contains(QStringLiteral("closeMnu")));
    QStringList dead = desk.Dead;
    for (const QString& name : dispatchWalk.Dead)
        dead << QStringLiteral("KastrelFrm: ") + name;
    QStringList unlisted, stale;
    for (const QString& name : std::as_const(dead))
        if (!AllowedDead.contains(name))
            unlisted << name;
    for (auto it = AllowedDead.cbegin(); it != AllowedDead.cend(); ++it)
        if (!dead.contains(it.key()))
            stale << it.key();
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("shown but doing nothing: ") +
                                            unlisted.join(QStringLiteral(", "))));
    QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("working or gone, off the list: ") +
                                         stale.join(QStringLiteral(", "))));
    dispatch.ShutDown();
}

QTEST_MAIN(TestControls)
#include "tst_e2e_controls.moc"
