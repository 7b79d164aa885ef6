// Which of the object card's controls an operator can use, over a small tree built like the
// card's pages: a read-only card, a main subgroup and a subgroup, each sharing box, and each
// permission an operator without "Change objects settings" may hold.
#include "ObjectCardStates.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>

namespace {

// One widget of the tree: class, name, tag and children ("scroll" holds its first child).
struct Node {
    // Picks the widget in Create, which compares it by text; a word that Create does not know
    // becomes a QLabel, which is how "label" works.
    const char* Class;
    const char* Name;
    // Zero means no tag: Create then leaves the "tag" property unset instead of storing a 0.
    int Tag;
    QList<Node> Children;
};

// Builds the widget of one node, then calls itself for the children, so a whole page comes from
// one call. A non-null parent owns the result; with a null parent the caller must hand it to an
// owner, as Card does through addTab.
QWidget* Create(const Node& n, QWidget* parent) {
    const QString kind = QLatin1String(n.Class);
    QWidget* w = nullptr;
    if (kind == QLatin1String("page") || kind == QLatin1String("panel"))
        w = new QFrame(parent);
    else if (kind == QLatin1String("group"))
        w = new QGroupBox(parent);
    else if (kind == QLatin1String("scroll"))
        w = new QScrollArea(parent);
    else if (kind == QLatin1String("edit"))
        w = new QLineEdit(parent);
    else if (kind == QLatin1String("memo"))
        w = new QPlainTextEdit(parent);
    else if (kind == QLatin1String("rich"))
        w = new QTextEdit(parent);
    else if (kind == QLatin1String("grid"))
        w = new QTableView(parent);
    else if (kind == QLatin1String("check"))
        w = new QCheckBox(parent);
    else if (kind == QLatin1String("combo"))
        w = new QComboBox(parent);
    else if (kind == QLatin1String("button"))
        w = new QPushButton(parent);
    else
        w = new QLabel(parent);
    // The object name is what Card::find searches by, so a name has to be unique across the pages
    // or the search stops at another widget.
    w->setObjectName(QLatin1String(n.Name));
    if (n.Tag)
        w->setProperty("tag", n.Tag);
    for (const Node& child : n.Children) {
        // The child of a scroll area starts without a parent because setWidget below gives it one,
        // placing it inside the area's viewport. Other children are parented to w at once.
        QWidget* c = Create(child, kind == QLatin1String("scroll") ? nullptr : w);
        // QScrollArea deletes its previous widget when given a new one, so a "scroll" node can
        // have one child at most; further controls go into a panel inside it.
        if (auto* scroll = qobject_cast<QScrollArea*>(w))
            scroll->setWidget(c);
    }
    return w;
}

// Builds the group that holds a page's sharing box. Usually the box sits in a panel within the
// group: "SubgroupsGb6" and "Panel12" give group, panel, box. When both names are equal, as with
// "SubgroupsGb5", the panel level is left out and the box lies directly in the group.
Node Sharing(const char* groupBox, const char* panel, const char* box) {
    // The QByteArray makes this a comparison of the characters; two bare const char* would compare
    // addresses.
    if (QByteArray(groupBox) == panel)
        return {"group", groupBox, 0, {{"check", box, 0, {}}}};
    return {"group", groupBox, 0, {{"panel", panel, 0, {{"check", box, 0, {}}}}}};
}

const QList<Node>& Pages() {
    // Built on the first call and shared afterwards. It holds descriptions and no widgets, so each
    // Card creates its own controls from it and one test's states cannot reach another's.
    static const QList<Node> pages = {
        {"page",
         "MainDataSht",
         0,
         {Sharing("SubgroupsGb6", "Panel12", "UseMainSubgroupCh6"),
          {"panel",
           "Panel9",
           0,
           {{"group",
             "ClientGrp",
             0,
             {{"scroll",
               "ClientScr",
               0,
               {{"panel",
                 "ClientPnl",
                 0,
                 {{"label", "NameLab", 0, {}},
                  {"edit", "ReceiverNrMed", 3, {}},
                  {"edit", "NameEdt", 0, {}},
                  {"edit", "PhoneEdt", 1, {}},
                  {"edit", "LatitudeEdt", 2, {}},
                  {"panel", "InstallationGrp", 0, {{"combo", "InstalledCmb", 0, {}}}}}}}}}}}},
          {"group", "NotesGrp", 0, {{"memo", "NotesMemo", 0, {}}}}}},
        {"page",
         "TestSht",
         0,
         {Sharing("SubgroupsGb1", "Panel8", "UseMainSubgroupCh1"),
          {"panel",
           "NoLangPanel8",
           0,
           {{"group",
             "TestTypeGr1",
             0,
             {{"scroll",
               "testTypeScr",
               0,
               {{"panel", "testTypePnl", 0, {{"edit", "TimesPerDaySpn", 0, {}}}}}}}}}}}},
        {"page",
         "CorrespPersonsSht",
         0,
         {Sharing("SubgroupsGb2", "Panel21", "UseMainSubgroupCh2"),
          {"panel",
           "CorrespPersonsTab",
           0,
           {{"grid", "CorrespPersonsGrid", 0, {}},
            {"panel", "CorrespPersonsBtnPnl", 0, {{"button", "NewBtn", 1, {}}}}}}}},
        {"page",
         "EventsSht",
         0,
         {Sharing("SubgroupsGb3", "Panel24", "UseMainSubgroupCh3"),
          {"grid", "EventsDbg", 0, {}},
          {"panel",
           "Panel14",
           0,
           {{"combo", "ObjectStateCmb", 1, {}},
            {"button", "EditStateFlowBtn", 2, {}},
            {"button", "ExampleInfoBtn", 3, {}}}}}},
        {"page",
         "zoneListSht",
         0,
         {{"panel", "NoLnUseMainSubPnl", 0, {{"check", "useMainSubgroupC12", 0, {}}}},
          {"button", "NewZoneBtn", 0, {}}}},
        {"page",
         "SchemesSht",
         0,
         {Sharing("SubgroupsGb4", "Panel25", "UseMainSubgroupCh4"),
          {"panel",
           "Panel17",
           0,
           {{"scroll",
             "ImageScrollBox",
             0,
             {{"panel", "ImagePnl", 0, {{"button", "PreviewBtn", 0, {}}}}}}}}}},
        {"page",
         "OpenCloseSht",
         0,
         {Sharing("SubgroupsGb5", "SubgroupsGb5", "UseMainSubgroupCh5"),
          {"scroll",
           "opencloseContentScr",
           0,
           {{"panel",
             "NoTextGr2",
             0,
             {{"scroll",
               "openCloseScr",
               0,
               {{"panel", "MondayPnl", 0, {{"edit", "MondayOpenHourSpn", 0, {}}}}}}}}}}}},
        {"page",
         "MoreNotesSht",
         0,
         {Sharing("SubgroupsGb7", "Panel26", "UseMainSubgroupCh7"),
          {"rich", "NotesRichEdit", 0, {}},
          {"panel", "Panel15", 0, {{"button", "PrintBtn", 0, {}}}}}},
        {"page",
         "HistorySht",
         0,
         {{"panel", "Panel22", 0, {{"check", "ShowRepeatedChk", 0, {}}}},
          {"grid", "HistoryDbg", 0, {}}}},
        {"page",
         "DisabledEventsSht",
         0,
         {Sharing("SubgroupsGb9", "Panel27", "UseMainSubgroupCh9"),
          {"grid", "DisabledEventsDbg", 0, {}},
          {"panel", "Panel23", 0, {{"button", "NewBt5", 1, {}}, {"button", "ChangeBt5", 2, {}}}}}},
        {"page",
         "ObjectNotesSht",
         0,
         {{"grid", "ObjectNotesDbg", 0, {}},
          {"panel", "NoLangPanel2", 0, {{"button", "NewBt6", 0, {}}}}}},
        {"page",
         "GenerateEventSht",
         0,
         {Sharing("SubgroupsG10", "SubgroupsG10", "UseMainSubgroupC10"),
          {"panel", "NoLangPanel12", 0, {{"combo", "GeneratedExampleCmb", 0, {}}}},
          {"grid", "GeneratedEventsDbg", 0, {}},
          {"panel", "NoLangPanel13", 0, {{"button", "GenerateBtn", 0, {}}}}}},
        {"page",
         "driverReactionTimeSht",
         0,
         {Sharing("SubgroupsG11", "Panel29", "UseMainSubgroupC11"),
          {"grid", "driverReactionTimesGr1", 0, {}},
          {"panel", "NoLangDriverRangeEditPnl", 0, {{"edit", "RangeStartEdt", 0, {}}}}}},
    };
    return pages;
}

// The controls an operator acts on.
const QStringList Probes = {"UseMainSubgroupCh6",
                            "ReceiverNrMed",
                            "NameEdt",
                            "PhoneEdt",
                            "LatitudeEdt",
                            "InstalledCmb",
                            "NotesMemo",
                            "UseMainSubgroupCh1",
                            "TimesPerDaySpn",
                            "UseMainSubgroupCh2",
                            "CorrespPersonsGrid",
                            "NewBtn",
                            "UseMainSubgroupCh3",
                            "EventsDbg",
                            "ObjectStateCmb",
                            "EditStateFlowBtn",
                            "ExampleInfoBtn",
                            "useMainSubgroupC12",
                            "NewZoneBtn",
                            "UseMainSubgroupCh4",
                            "PreviewBtn",
                            "UseMainSubgroupCh5",
                            "MondayOpenHourSpn",
                            "UseMainSubgroupCh7",
                            "NotesRichEdit",
                            "PrintBtn",
                            "ShowRepeatedChk",
                            "HistoryDbg",
                            "UseMainSubgroupCh9",
                            "DisabledEventsDbg",
                            "NewBt5",
                            "ChangeBt5",
                            "ObjectNotesDbg",
                            "NewBt6",
                            "UseMainSubgroupC10",
                            "GeneratedExampleCmb",
                            "GeneratedEventsDbg",
                            "GenerateBtn",
                            "UseMainSubgroupC11",
                            "driverReactionTimesGr1",
                            "RangeStartEdt"};

// Taken out of Probes to get what a main subgroup can use. Without ignores names it does not find,
// so the spelling here must match Probes exactly, the small "u" of useMainSubgroupC12 included.
const QStringList SharingBoxNames = {
    "UseMainSubgroupCh6", "UseMainSubgroupCh1", "UseMainSubgroupCh2", "UseMainSubgroupCh3",
    "useMainSubgroupC12", "UseMainSubgroupCh4", "UseMainSubgroupCh5", "UseMainSubgroupCh7",
    "UseMainSubgroupCh9", "UseMainSubgroupC10", "UseMainSubgroupC11"};

// One card built from Pages(), with the state groups over it. The order of the members matters:
// root is declared after pages and therefore destroyed first, while the widgets it was created
// over still exist.
struct Card {
    QTabWidget pages;
    std::unique_ptr<TControlStateGroup> root;
    Card() {
        pages.setObjectName(QStringLiteral("ObjectPageControl"));
        // addTab takes over the parentless page, so the tab widget deletes it together with
        // everything below it.
        for (const Node& page : Pages())
            pages.addTab(Create(page, nullptr), QLatin1String(page.Name));
        // Comes after the loop so that CreateRoot is given the finished tree with its pages in
        // place.
        root = TControlStateGroup::CreateRoot(&pages);
    }
    // Searches all levels below the tab widget and returns null when nothing has the name;
    // usable() tests for that, while check() expects the name of an existing check box.
    QWidget* find(const QString& name) const { return pages.findChild<QWidget*>(name); }
    // Sets the tick and nothing more. A test calls SetStates or SharingBoxClicked itself to bring
    // the other controls in line with the box.
    void check(const QString& box) { qobject_cast<QCheckBox*>(find(box))->setChecked(true); }
    // The probes the operator can use: enabled, and for grids, rich edits and memos live.
    QStringList usable() const {
        // Names are collected in the order of Probes. Without keeps that order too, so the tests
        // can compare the two lists directly.
        QStringList names;
        for (const QString& name : Probes) {
            QWidget* w = find(name);
            // Stops the whole run: a misspelt probe would otherwise look like a control the
            // operator cannot use, and a test expecting that would pass.
            if (!w)
                qFatal("no control %s in the tree", qPrintable(name));
            // isEnabled is already false when a parent is disabled, so a switched-off group counts
            // for the controls inside it. Inertness is asked separately because an inert grid can
            // still be enabled, as readOnlyCard shows for EventsDbg.
            bool live = w->isEnabled() && !TControlStateGroup::IsInert(w);
            // A read-only editor stays enabled so that its text can be read and scrolled, hence
            // the extra test. QPlainTextEdit and QTextEdit do not derive from one another, so each
            // needs its own cast.
            if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
                live = live && !memo->isReadOnly();
            if (auto* rich = qobject_cast<QTextEdit*>(w))
                live = live && !rich->isReadOnly();
            if (live)
                names << name;
        }
        return names;
    }
};

// Works on its own copy, keeps the order of what remains and passes over names that are not in the
// list. Removing a name twice is therefore harmless, which eachSharingBox relies on.
QStringList Without(QStringList all, const QStringList& gone) {
    for (const QString& name : gone)
        all.removeAll(name);
    return all;
}

// The probes of one page (everything but its sharing box when the box is checked).
QStringList PageProbes(Card& card, const char* page) {
    // The page's sharing box is among the names returned; callers that want the rest of the page
    // take it out with Without. isAncestorOf looks through any depth of panels and scroll areas.
    QStringList names;
    for (const QString& name : Probes)
        if (card.find(QLatin1String(page))->isAncestorOf(card.find(name)))
            names << name;
    return names;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class TestObjectCardStates : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. Session belongs to the test
    // object and outlives them, so rights left in it would carry over into the next row.
    void cleanup() { Session.SetPermissions(0); }
    void readOnlyCard();
    void mainSubgroupAndSubgroup();
    void eachSharingBox_data();
    void eachSharingBox();
    void sharingBoxClicked();
    void eachPermission_data();
    void eachPermission();
    void permissionsForTheNextRow();

private:
    TSession Session; // the operator whose rights the card follows
};

void TestObjectCardStates::readOnlyCard() {
    Card card;
    // The first argument asks for a read-only card, the second says that the row is a main
    // subgroup. The TObjectCardStates is gone at the end of this statement, but what it did to the
    // controls stays, and that is what usable() reads.
    TObjectCardStates(*card.root).SetStates(true, true);
    // Only the history's view options.
    QCOMPARE(card.usable(), (QStringList{QStringLiteral("ShowRepeatedChk")}));
    // The lists still scroll and the client area too; the notes can be read.
    for (const char* name : {"EventsDbg", "CorrespPersonsGrid", "NotesRichEdit", "ClientScr",
                             "NotesMemo", "ObjectNotesDbg", "ImageScrollBox"})
        QVERIFY2(card.find(QLatin1String(name))->isEnabled(), name);
    // Enabled, as the loop has just found, and inert as well: the pair lets a list scroll while it
    // does not count as usable.
    QVERIFY(TControlStateGroup::IsInert(card.find(QStringLiteral("EventsDbg"))));
    QVERIFY(qobject_cast<QPlainTextEdit*>(card.find(QStringLiteral("NotesMemo")))->isReadOnly());
}

void TestObjectCardStates::mainSubgroupAndSubgroup() {
    Card main;
    TObjectCardStates(*main.root).SetStates(false, true);
    // A main subgroup has nothing to share from, so the eleven sharing boxes are off and the other
    // 30 of the 41 probes are live.
    QCOMPARE(main.usable(), Without(Probes, SharingBoxNames));
    Card sub;
    TObjectCardStates(*sub.root).SetStates(false, false);
    // A subgroup is the reverse: its sharing boxes work, and of the 41 probes just the receiver
    // number is closed, leaving 40.
    QCOMPARE(sub.usable(), Without(Probes, {QStringLiteral("ReceiverNrMed")}));
}

void TestObjectCardStates::eachSharingBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("alsoOff"); // outside the page
    // Rows come from the same SharingBoxes table that sharingBoxClicked walks, so a box added
    // there is tested by both. Its box and page must then exist in Pages() too, and the box in
    // Probes.
    for (const TSharingBox& s : SharingBoxes) {
        QStringList also;
        // For this box eachSharingBox uses the list in place of the page's probes; for the others
        // it stays empty.
        if (QByteArray(s.Box) == "UseMainSubgroupC10")
            also << QStringLiteral("GeneratedExampleCmb");
        QTest::newRow(s.Box) << QString::fromLatin1(s.Box) << QString::fromLatin1(s.Page) << also;
    }
}

void TestObjectCardStates::eachSharingBox() {
    QFETCH(QString, box);
    QFETCH(QString, page);
    QFETCH(QStringList, alsoOff);
    Card card;
    // Ticked before SetStates, as on a row that was stored with shared data. The states have to
    // follow from the box as found, without a click.
    card.check(box);
    TObjectCardStates(*card.root).SetStates(false, false);
    // For EventsSht the page has five probes; without its box EventsDbg, ObjectStateCmb,
    // EditStateFlowBtn and ExampleInfoBtn remain to be switched off.
    QStringList off = Without(PageProbes(card, qPrintable(page)), {box});
    // The generated events' box switches only the template header.
    if (box == QLatin1String("UseMainSubgroupC10"))
        off = alsoOff;
    // The plain notes stay editable on any card that can be changed.
    if (box == QLatin1String("UseMainSubgroupCh6"))
        off.removeAll(QStringLiteral("NotesMemo"));
    // The receiver number is closed on a subgroup whatever is shared. On the main data page it is
    // also in off, so it is removed twice: 41 probes less the number, then less NameEdt, PhoneEdt,
    // LatitudeEdt and InstalledCmb, leaves 36.
    const QStringList expected = Without(Without(Probes, {QStringLiteral("ReceiverNrMed")}), off);
    QCOMPARE(card.usable(), expected);
}

void TestObjectCardStates::sharingBoxClicked() {
    for (const TSharingBox& s : SharingBoxes) {
        // A new card for each box, so that what one box switched cannot hide what the next one
        // does.
        Card card;
        TObjectCardStates states(*card.root);
        states.SetStates(false, false);
        QStringList page = Without(PageProbes(card, s.Page), {QLatin1String(s.Box)});
        // The generated events' box switches only the template header: the main subgroup's
        // template events stay there to be generated.
        const bool generated = QByteArray(s.Box) == "UseMainSubgroupC10";
        if (generated)
            page = {QStringLiteral("GeneratedExampleCmb")};
        card.check(QLatin1String(s.Box));
        // Stands for the click itself: setChecked above changed only the tick. SetStates is not
        // called again, so the page has to change through this call alone.
        states.SharingBoxClicked(s);
        const QStringList usable = card.usable();
        // The box must stay usable while its page is off, or the operator could not take the
        // sharing back.
        QVERIFY2(usable.contains(QLatin1String(s.Box)), s.Box);
        for (const QString& name : page)
            QVERIFY2(!usable.contains(name), qPrintable(name));
        if (generated)
            QVERIFY(usable.contains(QStringLiteral("GeneratedEventsDbg")) &&
                    usable.contains(QStringLiteral("GenerateBtn")));
        qobject_cast<QCheckBox*>(card.find(QLatin1String(s.Box)))->setChecked(false);
        states.SharingBoxClicked(s);
        // Unticking has to bring back the whole subgroup card, the same 40 probes as in
        // mainSubgroupAndSubgroup, and not just the controls of this page.
        QCOMPARE(card.usable(), Without(Probes, {QStringLiteral("ReceiverNrMed")}));
    }
}

void TestObjectCardStates::eachPermission_data() {
    // Numbers of permission bits, not a ready mask; eachPermission shifts them into place.
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("hasTemplate");
    QTest::addColumn<QString>("checked"); // a sharing box checked on the row
    // What the rights add to the controls that the row "none" has. The lists are compared for
    // equality, so a control missing here is asserted to be off: right 17 opens the generated
    // events' grid but not GenerateBtn.
    QTest::addColumn<QStringList>("extra");
    // The lists of every operator and the history options.
    QTest::newRow("none") << QList<int>{} << false << "" << QStringList{};
    QTest::newRow("9 phone") << QList<int>{9} << false << "" << QStringList{"PhoneEdt"};
    // The phone right does not reach through sharing: with the main data taken from the main
    // subgroup, PhoneEdt stays closed.
    QTest::newRow("9 phone, main data shared")
        << QList<int>{9} << false << "UseMainSubgroupCh6" << QStringList{};
    QTest::newRow("10 GPS") << QList<int>{10} << false << "" << QStringList{"LatitudeEdt"};
    QTest::newRow("9 and 10") << QList<int>{9, 10} << false << ""
                              << QStringList{"PhoneEdt", "LatitudeEdt"};
    QTest::newRow("11 notes") << QList<int>{11} << false << "" << QStringList{"NotesMemo"};
    QTest::newRow("12 guard state")
        << QList<int>{12} << false << "" << QStringList{"ObjectStateCmb", "EditStateFlowBtn"};
    // No right at all: the template flag given to PermissionPass is enough for this button.
    QTest::newRow("template") << QList<int>{} << true << "" << QStringList{"ExampleInfoBtn"};
    QTest::newRow("12 and template")
        << QList<int>{12} << true << ""
        << QStringList{"ObjectStateCmb", "EditStateFlowBtn", "ExampleInfoBtn"};
    QTest::newRow("13 rich notes")
        << QList<int>{13} << false << "" << QStringList{"NotesRichEdit", "PrintBtn"};
    QTest::newRow("14 disabled events")
        << QList<int>{14} << false << "" << QStringList{"NewBt5", "ChangeBt5"};
    QTest::newRow("17 generate events")
        << QList<int>{17} << false << "" << QStringList{"GeneratedEventsDbg"};
    QTest::newRow("18 object notes")
        << QList<int>{18} << false << "" << QStringList{"ObjectNotesDbg", "NewBt6"};
    QTest::newRow("24 reaction times")
        << QList<int>{24} << false << "" << QStringList{"driverReactionTimesGr1"};
}

void TestObjectCardStates::eachPermission() {
    QFETCH(QList<int>, rights);
    QFETCH(bool, hasTemplate);
    QFETCH(QString, checked);
    QFETCH(QStringList, extra);
    Session.SetPermissions(0);
    // Each code adds its bit to those already set. For 9 and 10 the mask goes from 0 to 0x200 and
    // then 0x600. A code has to be below 32, the width of the shifted 1u.
    for (int code : rights)
        Session.SetPermissions(Session.Permissions() | (1u << code));
    Card card;
    if (!checked.isEmpty())
        card.check(checked);
    TObjectCardStates states(*card.root);
    // The order matters: SetStates first closes the card as read-only, then PermissionPass opens
    // what the rights allow on top of that.
    states.SetStates(true, false);
    states.PermissionPass(hasTemplate, Session);
    // After SetStates alone a read-only card leaves just ShowRepeatedChk usable, as readOnlyCard
    // checks; the three lists become live in PermissionPass, even without a right.
    const QStringList always = {"CorrespPersonsGrid", "EventsDbg", "ShowRepeatedChk",
                                "DisabledEventsDbg"};
    // extra is appended at the end and does not follow the order of Probes, so both sides are
    // sorted first.
    QCOMPARE(Sorted(card.usable()), Sorted(always + extra));
}

void TestObjectCardStates::permissionsForTheNextRow() {
    // A row whose main data is shared, then one whose is not: the phone comes back.
    Session.SetPermissions(1u << 9);
    Card card;
    // The same object serves both rows, as it would while an operator moves through a list;
    // anything left over from the shared row would show on the second.
    TObjectCardStates states(*card.root);
    card.check(QStringLiteral("UseMainSubgroupCh6"));
    states.SetStates(true, false);
    states.PermissionPass(false, Session);
    QVERIFY(!card.usable().contains(QStringLiteral("PhoneEdt")));
    qobject_cast<QCheckBox*>(card.find(QStringLiteral("UseMainSubgroupCh6")))->setChecked(false);
    // Both calls are repeated for the new row, because unticking the box changes no other control
    // here.
    states.SetStates(true, false);
    states.PermissionPass(false, Session);
    QVERIFY(card.usable().contains(QStringLiteral("PhoneEdt")));
    // The phone right opens its own field and not the rest of the customer's data.
    QVERIFY(!card.usable().contains(QStringLiteral("NameEdt")));
    // The log-off leaves every group on for the next operator.
    states.EnableAllControlGroups();
    // Tried with a main subgroup that can be changed: a group left off by the permission pass
    // would be missing from the 30 probes expected here.
    states.SetStates(false, true);
    QCOMPARE(card.usable(), Without(Probes, SharingBoxNames));
}

// QTEST_MAIN supplies the QApplication that widgets need. The class with Q_OBJECT is defined in a
// .cpp, so moc's output is included after it.
QTEST_MAIN(TestObjectCardStates)
#include "tst_ObjectCardStates.moc"
