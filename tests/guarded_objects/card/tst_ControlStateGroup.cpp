// Control state groups over a small widget tree: the groups in form order, the state a group
// keeps under a switched-off one, grids and rich edits kept scrollable and selectable but
// inert, and the buttons that remember their state.
#include "ControlStateGroup.h"
#include "ObjectCardStates.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

namespace {

template <typename T> T* Make(QWidget* parent, const char* name, int tag = 0) {
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    if (tag)
        w->setProperty("tag", tag);
    return w;
}

// A page control with one page: a panel of two buttons (tags 1 and 2) and an editor, a label,
// a scroll box with a content panel, and a grid and a rich edit on the page.
struct Tree {
    QTabWidget pages;
    QWidget* page;
    QFrame* panel;
    QPushButton* newBtn;
    QPushButton* changeBtn;
    QPushButton* deleteBtn;
    QLineEdit* edit;
    QLabel* label;
    QScrollArea* scroll;
    QWidget* content;
    QLineEdit* inner;
    QTableView* grid;
    QTextEdit* rich;
    QStandardItemModel model{40, 2};
    std::unique_ptr<TControlStateGroup> root;

    Tree() {
        pages.setObjectName(QStringLiteral("ObjectPageControl"));
        page = Make<QWidget>(nullptr, "FirstSht");
        pages.addTab(page, QStringLiteral("first"));
        panel = Make<QFrame>(page, "ButtonsPnl");
        changeBtn = Make<QPushButton>(panel, "ChangeBtn", 2);
        newBtn = Make<QPushButton>(panel, "NewBtn", 1);
        deleteBtn = Make<QPushButton>(panel, "DeleteBtn", 2);
        edit = Make<QLineEdit>(page, "NameEdt");
        label = Make<QLabel>(page, "NameLab");
        scroll = Make<QScrollArea>(page, "ClientScr");
        content = Make<QWidget>(nullptr, "ClientPnl");
        inner = Make<QLineEdit>(content, "InnerEdt");
        scroll->setWidget(content);
        grid = Make<QTableView>(page, "ListDbg");
        grid->setModel(&model);
        grid->setGeometry(0, 0, 200, 120);
        rich = Make<QTextEdit>(page, "NotesRichEdit");
        root = TControlStateGroup::CreateRoot(&pages);
    }
    TControlStateGroup* group(const char* name) const {
        return root->FindGroup(QLatin1String(name));
    }
};

// A double click as the operator makes it: press, release, the double click, release.
void DoubleClick(QWidget* viewport, const QPoint& at) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

QStringList Members(const TControlStateGroup* g) {
    QStringList names;
    for (const auto& c : g->Controls)
        names << c->objectName();
    return names;
}

} // namespace

class TestControlStateGroup : public QObject {
    Q_OBJECT
private slots:
    void groupsInFormOrder();
    void innerGroupKeepsItsState();
    void gridStaysScrollableButInert();
    void richEditTurnsReadOnly();
    void skipList();
    void buttonState_data();
    void buttonState();
};

void TestControlStateGroup::groupsInFormOrder() {
    Tree t;
    QCOMPARE(t.root->Children.size(), size_t(1));
    const TControlStateGroup* page = t.root->Children[0].get();
    QCOMPARE(Members(page), QStringList{QStringLiteral("FirstSht")});
    // Containers first (panel, scroll box), then the tag groups: the page's own controls.
    QCOMPARE(page->Children.size(), size_t(3));
    QCOMPARE(Members(page->Children[0].get()), QStringList{QStringLiteral("ButtonsPnl")});
    QCOMPARE(Members(page->Children[1].get()), QStringList{QStringLiteral("ClientScr")});
    QCOMPARE(Members(page->Children[2].get()),
             (QStringList{QStringLiteral("NameEdt"), QStringLiteral("ListDbg"),
                          QStringLiteral("NotesRichEdit")}));
    // Inside the panel, tag 1 before tag 2, each in form order.
    const TControlStateGroup* panel = page->Children[0].get();
    QCOMPARE(Members(panel->Children[0].get()), QStringList{QStringLiteral("NewBtn")});
    QCOMPARE(Members(panel->Children[1].get()),
             (QStringList{QStringLiteral("ChangeBtn"), QStringLiteral("DeleteBtn")}));
    // A scroll box holds its content panel, not its bars.
    const TControlStateGroup* scroll = page->Children[1].get();
    QCOMPARE(scroll->Children.size(), size_t(1));
    QCOMPARE(Members(scroll->Children[0].get()), QStringList{QStringLiteral("ClientPnl")});
    // Found by name from the root; labels belong to no group.
    QCOMPARE(t.root->FindGroup(t.changeBtn), panel->Children[1].get());
    QCOMPARE(t.root->FindGroup(t.inner), scroll->Children[0]->Children[0].get());
    QVERIFY(!t.root->FindGroup(t.label));
    QVERIFY(!t.root->FindGroup(QStringLiteral("Nothing")));
    QCOMPARE(t.root->CollectControlNames().first().first, QStringLiteral("FirstSht"));
}

void TestControlStateGroup::innerGroupKeepsItsState() {
    Tree t;
    TControlStateGroup* page = t.group("FirstSht");
    TControlStateGroup* panel = t.group("ButtonsPnl");
    TControlStateGroup::SetEnabled(page, false);
    QVERIFY(!t.newBtn->isEnabled());
    // The panel switched on under a switched-off page stays off until the page is on.
    TControlStateGroup::SetEnabled(panel, true);
    QVERIFY(!t.panel->isEnabled());
    QVERIFY(!t.newBtn->isEnabled());
    TControlStateGroup::SetEnabled(t.group("ChangeBtn"), false);
    TControlStateGroup::SetEnabled(page, true);
    QVERIFY(t.panel->isEnabled());
    QVERIFY(t.newBtn->isEnabled());
    QVERIFY(!t.changeBtn->isEnabled());
    QVERIFY(!t.deleteBtn->isEnabled());
    QVERIFY(t.edit->isEnabled());
    // Switching the page off and on again shows each group's own state.
    TControlStateGroup::SetEnabled(page, false);
    TControlStateGroup::SetEnabled(page, true);
    QVERIFY(t.newBtn->isEnabled());
    QVERIFY(!t.changeBtn->isEnabled());
    // Every group on again.
    TObjectCardStates(*t.root).EnableAllControlGroups();
    QVERIFY(t.changeBtn->isEnabled());
}

void TestControlStateGroup::gridStaysScrollableButInert() {
    Tree t;
    t.pages.resize(400, 300);
    t.pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t.pages));
    int doubleClicks = 0;
    QObject::connect(t.grid, &QTableView::doubleClicked, [&] { ++doubleClicks; });
    const QAbstractItemView::EditTriggers triggers = t.grid->editTriggers();
    QWidget* viewport = t.grid->viewport();
    const QPoint cell = t.grid->visualRect(t.model.index(1, 0)).center();
    DoubleClick(viewport, cell);
    QCOMPARE(doubleClicks, 1);

    TControlStateGroup* tags = t.group("ListDbg");
    TControlStateGroup::SetEnabled(tags, false);
    QVERIFY(!t.edit->isEnabled());
    QVERIFY(t.grid->isEnabled());
    QVERIFY(TControlStateGroup::IsInert(t.grid));
    QCOMPARE(t.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // It scrolls and selects, but its handlers do not run.
    t.grid->verticalScrollBar()->setValue(5);
    QCOMPARE(t.grid->verticalScrollBar()->value(), 5);
    t.grid->scrollToTop();
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      t.grid->visualRect(t.model.index(2, 0)).center());
    QCOMPARE(t.grid->currentIndex().row(), 2);
    DoubleClick(viewport, cell);
    QTest::keyClick(t.grid, Qt::Key_Return);
    QCOMPARE(doubleClicks, 1);
    // Off twice keeps what it had before the first time; on gives exactly that back.
    TControlStateGroup::SetEnabled(tags, false);
    TControlStateGroup::SetEnabled(tags, true);
    QVERIFY(!TControlStateGroup::IsInert(t.grid));
    QVERIFY(!t.grid->signalsBlocked());
    QCOMPARE(t.grid->editTriggers(), triggers);
    DoubleClick(viewport, cell);
    QCOMPARE(doubleClicks, 2);
}

void TestControlStateGroup::richEditTurnsReadOnly() {
    Tree t;
    int changes = 0;
    QObject::connect(t.rich, &QTextEdit::textChanged, [&] { ++changes; });
    TControlStateGroup::SetEnabled(t.group("NotesRichEdit"), false);
    QVERIFY(t.rich->isEnabled());
    QVERIFY(t.rich->isReadOnly());
    // Its handlers rest while it is off.
    t.rich->setPlainText(QStringLiteral("loaded"));
    QCOMPARE(changes, 0);
    TControlStateGroup::SetEnabled(t.group("NotesRichEdit"), true);
    QVERIFY(!t.rich->isReadOnly());
    t.rich->setPlainText(QStringLiteral("x"));
    QCOMPARE(changes, 1);
}

void TestControlStateGroup::skipList() {
    Tree t;
    TControlStateGroup* page = t.group("FirstSht");
    TControlStateGroup::SetChildrenEnabledExcept(page, false, {nullptr, t.group("ClientScr")});
    QVERIFY(!t.panel->isEnabled());
    QVERIFY(!t.edit->isEnabled());
    QVERIFY(t.scroll->isEnabled());
    QVERIFY(t.inner->isEnabled());
    QVERIFY(t.page->isEnabled());
}

void TestControlStateGroup::buttonState_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("wasEnabled");
    QTest::addColumn<QString>("calls"); // "+" enable, "-" disable, "!" forced
    QTest::addColumn<int>("tagAfter");
    QTest::addColumn<bool>("enabledAfter");
    QTest::newRow("off remembers on") << 1 << true << "-" << 101 << false;
    QTest::newRow("off remembers off") << 1 << false << "-" << 201 << false;
    QTest::newRow("off twice keeps the first") << 1 << true << "--" << 101 << false;
    QTest::newRow("on again after on") << 1 << true << "-+" << 1 << true;
    QTest::newRow("stays off when it was off") << 1 << false << "-+" << 201 << false;
    QTest::newRow("forced on") << 3 << false << "-!+" << 3 << true;
    QTest::newRow("forced off") << 3 << true << "!-" << 203 << false;
}

void TestControlStateGroup::buttonState() {
    QFETCH(int, tag);
    QFETCH(bool, wasEnabled);
    QFETCH(QString, calls);
    QFETCH(int, tagAfter);
    QFETCH(bool, enabledAfter);
    QPushButton button;
    button.setProperty("tag", tag);
    button.setEnabled(wasEnabled);
    bool forced = false;
    for (const QChar c : calls) {
        if (c == u'!') {
            forced = true;
            continue;
        }
        TObjectCardStates::SetButtonState(&button, c == u'+', forced);
        forced = false;
    }
    QCOMPARE(button.property("tag").toInt(), tagAfter);
    QCOMPARE(button.isEnabled(), enabledAfter);
}

QTEST_MAIN(TestControlStateGroup)
#include "tst_ControlStateGroup.moc"
