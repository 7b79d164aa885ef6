// The main window's share of the objects tab: the page change prepares the list once and its
// search frame when needed, the desk rests around an edit of the card, the wheel goes to the
// tab first, closing blocks the card, and the object-state pictures follow the colours.
#include "MainFrm.h"
#include "ProgramLogLines.h"
#include "Session.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <optional>

namespace {

// The objects tab as the window drives it: records the calls.
struct FakeObjectsTab : IObjectsTab {
    QWidget Widget;
    QStringList Calls;
    bool IsPrepared = false;
    bool FilterReady = false;
    int Custom = 0;
    bool TakeWheel = false;

    QWidget* Frame() override { return &Widget; }
    bool Prepared() const override { return IsPrepared; }
    void PrepareForUse() override {
        Calls << QStringLiteral("prepare");
        IsPrepared = true;
    }
    bool FilterInitialized() const override { return FilterReady; }
    void InitFilterFrame() override {
        Calls << QStringLiteral("initFilter");
        FilterReady = true;
    }
    void ApplyLayout() override { Calls << QStringLiteral("layout"); }
    int CustomObjectRelationId() const override { return Custom; }
    void SelectFirstObject() override { Calls << QStringLiteral("first"); }
    void SetEditSuppressed(bool suppressed) override {
        Calls << QStringLiteral("suppress:%1").arg(suppressed);
    }
    void EnableList(bool enabled) override { Calls << QStringLiteral("list:%1").arg(enabled); }
    bool OfferWheel(QWheelEvent*) override {
        Calls << QStringLiteral("wheel");
        return TakeWheel;
    }
    void BlockEdit() override { Calls << QStringLiteral("block"); }
    void ShowDeskObject(const TDeskObject& object, const QString&) override {
        Calls << QStringLiteral("show:%1").arg(object.Id);
    }
    void RefreshDataLists() override { Calls << QStringLiteral("lists"); }
};

// The Data menu's dictionaries: records which window was asked for.
struct FakeDictionaries : IDictionaryDialogs {
    QStringList& Calls;
    explicit FakeDictionaries(QStringList& calls) : Calls(calls) {}
    void ShowDestinations() override { Calls << QStringLiteral("destinations"); }
    void ShowObjectTypeNames() override { Calls << QStringLiteral("types"); }
    void ShowRetranslators() override { Calls << QStringLiteral("retranslators"); }
    void ShowCelebratingDays() override { Calls << QStringLiteral("holidays"); }
    void ShowNotesExamples() override { Calls << QStringLiteral("notes"); }
};

QWidget* ObjectsPage(const TMainFrm& frm) {
    return frm.MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
}

} // namespace

class TestMainFrmObjects : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Session.SetPermissions(0); }
    void pageChangePreparesTheTab();
    void goingBackWithACustomObjectSelectsTheFirst();
    void deskRestsAroundAnEdit_data();
    void deskRestsAroundAnEdit();
    void wheelGoesToTheTabFirst();
    void closingBlocksTheCard();
    void stateImagesFollowTheColours();
    void dictionaryItemsOpenTheirWindows_data();
    void dictionaryItemsOpenTheirWindows();
    void theTechniciansItemNeedsCode21_data();
    void theTechniciansItemNeedsCode21();

private:
    TSession Session; // the operator at the window
};

void TestMainFrmObjects::pageChangePreparesTheTab() {
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    frm.ObjectsTab.Connect(&tab);
    frm.PlaceObjectsTab(&tab.Widget);
    QCOMPARE(tab.Widget.parentWidget(), ObjectsPage(frm));
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    QCOMPARE(tab.Calls,
             (QStringList{"suppress:1", "prepare", "suppress:0", "layout", "initFilter"}));
    tab.Calls.clear();
    frm.MainPGC->setCurrentWidget(frm.EventsTBS);
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    // Once prepared, only the layout on every entry.
    QCOMPARE(tab.Calls, (QStringList{"suppress:1", "suppress:0", "layout"}));
    // A log-off stored the search frame's lists: the next entry prepares it again.
    tab.FilterReady = false;
    tab.Calls.clear();
    frm.MainPGC->setCurrentWidget(frm.EventsTBS);
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    QVERIFY(tab.Calls.contains(QStringLiteral("initFilter")));
    QCOMPARE(frm.PreviousPage, ObjectsPage(frm));
}

void TestMainFrmObjects::goingBackWithACustomObjectSelectsTheFirst() {
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    tab.IsPrepared = tab.FilterReady = true;
    frm.ObjectsTab.Connect(&tab);
    tab.Custom = 7;
    frm.Form().Set(TMainFormState::Empty);
    frm.MainPGC->setCurrentWidget(frm.EventsTBS);
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    QVERIFY(tab.Calls.contains(QStringLiteral("first")));
    // From another page the custom object stays.
    tab.Calls.clear();
    frm.MainPGC->setCurrentWidget(
        frm.MainPGC->findChild<QWidget*>(QStringLiteral("ObjectStateTBS")));
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    QVERIFY(!tab.Calls.contains(QStringLiteral("first")));
}

void TestMainFrmObjects::deskRestsAroundAnEdit_data() {
    QTest::addColumn<bool>("seesEvents");
    QTest::newRow("with permission 7") << true;
    QTest::newRow("without permission 7") << false;
}

void TestMainFrmObjects::deskRestsAroundAnEdit() {
    QFETCH(bool, seesEvents);
    Session.SetPermissions(seesEvents ? 1u << pcSeeEventsWindow : 0);
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    frm.ObjectsTab.Connect(&tab);
    QAction* tool = frm.ToolBar->addAction(QStringLiteral("tool"));
    const int events = frm.MainPGC->indexOf(frm.EventsTBS);
    frm.MainPGC->setTabVisible(events, seesEvents);
    // The card is edited on the objects tab.
    frm.MainPGC->setCurrentWidget(ObjectsPage(frm));
    tab.Calls.clear();
    frm.EnableObjectsFrame(false);
    QVERIFY(!frm.MainPGC->isTabVisible(events));
    QVERIFY(!tool->isEnabled());
    QVERIFY(!frm.EventsTBS->isEnabled());
    QCOMPARE(tab.Calls, QStringList{"list:0"});
    frm.EnableObjectsFrame(true);
    // The events tab comes back only for an operator who may see it.
    QCOMPARE(frm.MainPGC->isTabVisible(events), seesEvents);
    QVERIFY(tool->isEnabled());
    QVERIFY(frm.EventsTBS->isEnabled());
    QCOMPARE(tab.Calls.last(), QStringLiteral("list:1"));
}

void TestMainFrmObjects::wheelGoesToTheTabFirst() {
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    frm.ObjectsTab.Connect(&tab);
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm) || true);
    frm.activateWindow();
    if (QApplication::activeWindow() != &frm)
        QSKIP("the platform gives the window no activation");
    tab.TakeWheel = true;
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frm.MainPGC, &wheel);
    QCOMPARE(tab.Calls, QStringList{"wheel"});
}

void TestMainFrmObjects::closingBlocksTheCard() {
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    frm.ObjectsTab.Connect(&tab);
    frm.FormClose();
    QCOMPARE(tab.Calls, QStringList{"block"});
}

void TestMainFrmObjects::dictionaryItemsOpenTheirWindows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("calls");
    // The card's lists offer destinations and object types: they are read again after those.
    QTest::newRow("destinations") << "DestinationsMmi" << QStringList{"destinations", "lists"};
    QTest::newRow("object types") << "TypesMmi" << QStringList{"types", "lists"};
    QTest::newRow("note templates") << "NotesExamplesMmi" << QStringList{"notes"};
    QTest::newRow("holidays") << "CelebratingdaysMmi" << QStringList{"holidays"};
    QTest::newRow("retranslators") << "RetranslatorsMmi" << QStringList{"retranslators"};
}

void TestMainFrmObjects::dictionaryItemsOpenTheirWindows() {
    QFETCH(QString, item);
    QFETCH(QStringList, calls);
    TMainFrm frm(Session);
    FakeObjectsTab tab;
    frm.ObjectsTab.Connect(&tab);
    auto* action = frm.findChild<QAction*>(item);
    QVERIFY(action);
    // Without the dictionaries nobody would answer the item: it is not on show.
    QVERIFY(!action->isVisible());
    frm.ApplyMenuPermissions();
    QVERIFY(!action->isVisible());
    FakeDictionaries dictionaries(tab.Calls);
    frm.DictionaryDialogs.Connect(&dictionaries);
    frm.ApplyMenuPermissions();
    QVERIFY(action->isVisible() && action->isEnabled());
    tab.Calls.clear();
    action->trigger();
    QCOMPARE(tab.Calls, calls);
}

namespace {
struct FakeTechnicians : ITechniciansDialog {
    int Shown = 0;
    void ShowTechnicians() override { ++Shown; }
};
} // namespace

void TestMainFrmObjects::theTechniciansItemNeedsCode21_data() {
    QTest::addColumn<quint32>("codes");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("code 21") << quint32(1u << pcChangeTechnicianData) << true;
    QTest::newRow("other codes")
        << quint32((1u << pcSeeServerConfiguration) | (1u << pcChangeObjectsSettings))
        << false;
}

void TestMainFrmObjects::theTechniciansItemNeedsCode21() {
    QFETCH(quint32, codes);
    QFETCH(bool, enabled);
    TMainFrm frm(Session);
    auto* item = frm.findChild<QAction*>(QStringLiteral("techniciansMmi"));
    QVERIFY(item);
    Session.SetPermissions(codes);
    frm.ApplyMenuPermissions();
    QVERIFY(!item->isVisible()); // nobody to answer it
    FakeTechnicians technicians;
    frm.TechniciansDialog.Connect(&technicians);
    frm.ApplyMenuPermissions();
    QVERIFY(item->isVisible());
    QCOMPARE(item->isEnabled(), enabled);
    if (enabled) {
        item->trigger();
        QCOMPARE(technicians.Shown, 1);
    }
    // The next operator starts without the item until his rights are read.
    frm.LogoffResetDesk();
    QVERIFY(!item->isEnabled());
}

void TestMainFrmObjects::stateImagesFollowTheColours() {
    // The program's pictures in the working folder, the closed one replaced by a picture
    // without transparency.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Icons")));
    for (const char* name : {"Unknown.png", "Open.png"})
        QVERIFY(
            QFile::copy(QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/Icons/") + QLatin1String(name),
                        dir.filePath(QStringLiteral("Icons/")) + QLatin1String(name)));
    QImage opaque(16, 16, QImage::Format_RGB888);
    opaque.fill(Qt::blue);
    QVERIFY(opaque.save(dir.filePath(QStringLiteral("Icons/Closed.png"))));
    QStringList log;
    std::optional<TProgramLogLines> logLines(std::in_place, log);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    TMainFrm frm(Session);
    QDir::setCurrent(previous);
    logLines.reset();
    QVERIFY(log.contains(QStringLiteral("Image for the closed object state is invalid.")));
    // Until the colours are read each state shows a black square.
    QCOMPARE(frm.ObjectStateImage(1).size(), QSize(16, 16));
    QCOMPARE(frm.ObjectStateImage(1).pixelColor(0, 0), QColor(Qt::black));
    const QColor colors[3] = {Qt::gray, Qt::green, Qt::red};
    frm.ComposeObjectStateIcons(colors);
    // The picture over its colour, opaque everywhere.
    const QImage open = frm.ObjectStateImage(1);
    QCOMPARE(open.pixelColor(0, 15), QColor(Qt::green));
    QCOMPARE(open.pixelColor(4, 6), QColor(20, 20, 20));
    QCOMPARE(frm.ObjectStateImage(0).pixelColor(0, 0), QColor(Qt::gray));
    // The state whose picture did not load keeps what the list held.
    QCOMPARE(frm.ObjectStateImage(2).pixelColor(0, 0), QColor(Qt::black));
    // Unchanged colours leave the pictures alone; one changed colour composes them again.
    const qint64 before = frm.ObjectStateImage(0).cacheKey();
    frm.ComposeObjectStateIcons(colors);
    QCOMPARE(frm.ObjectStateImage(0).cacheKey(), before);
    const QColor changed[3] = {Qt::gray, Qt::yellow, Qt::red};
    frm.ComposeObjectStateIcons(changed);
    QVERIFY(frm.ObjectStateImage(0).cacheKey() != before);
    QCOMPARE(frm.ObjectStateImage(1).pixelColor(0, 15), QColor(Qt::yellow));
}

QTEST_MAIN(TestMainFrmObjects)
#include "tst_MainFrmObjects.moc"
