// The object card's generated-events page on the embedded station: the row's template and its
// events, the main subgroup's template on a subgroup that uses it, the request to generate an
// event sent to the server (with the right to generate), the template chosen through Apply and
// Cancel, and a card that may not be changed.
#include "GeneratedEventsTab.h"
#include "GeneratedFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

namespace {

// Checks the page that lists the events of an object's template and asks the server to generate
// one of them. GeneratedCard fills the tables and finds the widgets in start(), turns the card to
// the page in show(), and then acts as the operator: choose() changes the template and so begins
// an edit, while the button or doubleClickRow() sends a request without one. Tests note the number
// of lines the server has received before acting and pass it to generated(), which returns only
// the requests that came after.
struct GeneratedCard : PageCard {
    QComboBox* combo = nullptr;
    QTableView* grid = nullptr;
    QPushButton* generate = nullptr;
    TGeneratedEventsTab* tab = nullptr;

    // Hides the base start(), hence the qualified call. A widget that is not found makes the
    // result false, so the pointers can be used once this has returned true.
    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!PageCard::start(permissions))
            return false;
        combo = find<QComboBox>("GeneratedEventsExamplesCmb");
        grid = find<QTableView>("GeneratedEventsDbg");
        generate = find<QPushButton>("GenerateBtn");
        tab = desk.card()->findChild<TGeneratedEventsTab*>();
        return combo && grid && generate && tab;
    }
    bool show(const QString& id, bool readOnly = false) {
        return PageCard::show(id, ui()->GenerateEventSht, readOnly);
    }
    // The events as the grid shows them, "code name" by row.
    QStringList shown() const {
        // The first column already joins class, event and zone, the second is the name: "E 401
        // 001" and "Ekipažo apžiūra" make one line.
        QStringList rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            rows << grid->model()->index(row, 0).data().toString() + u' ' +
                        grid->model()->index(row, 1).data().toString();
        return rows;
    }
    // The operator picks a template with the arrow keys, as on a closed combo.
    void choose(const QString& name) {
        combo->setFocus();
        // Each key press moves one entry towards the name, and the direction is worked out again
        // every time. The limit of count() presses ends the loop when the name is not in the list.
        // Keys also raise the combo's activated signal, which setCurrentIndex() does not.
        for (int i = 0; i < combo->count() && combo->currentText() != name; ++i)
            QTest::keyClick(combo, combo->findText(name) > combo->currentIndex() ? Qt::Key_Down
                                                                                : Qt::Key_Up);
    }
    void doubleClickRow(int row) {
        // The rectangle is in viewport coordinates, so the viewport gets the clicks. The plain
        // click makes the row current before the double click arrives.
        const QPoint cell = grid->visualRect(grid->model()->index(row, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    }
    QStringList generated(int from) const {
        QStringList lines = desk.sent(from);
        // Drops the other lines the desk sent, so that tests can compare the requests exactly.
        lines.removeIf([](const QString& l) { return !l.startsWith(QLatin1String("GenerateEvent_")); });
        return lines;
    }
};

// The events AddGeneratedData() gives template 1, in grid order: row 0 is event 10, row 1 is event
// 11. A change to that script has to be repeated here.
const QStringList TemplateOne = {QString::fromUtf8("E 401 001 Ekipažo apžiūra"),
                                 QStringLiteral("E 602 000 Rankinis testas")};
const QStringList TemplateTwo = {QStringLiteral("R 130 002 Patikra vietoje")};

} // namespace

class TestGeneratedEvents : public QObject {
    Q_OBJECT
private slots:
    void generate_data();
    void generate();
    void mainSubgroupsTemplate();
    void templateThroughApplyAndCancel_data();
    void templateThroughApplyAndCancel();
    void cardThatMayNotChange_data();
    void cardThatMayNotChange();
    void pageWithEvents();
};

void TestGeneratedEvents::generate_data() {
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("byDoubleClick");
    QTest::addColumn<bool>("buttonOn");
    QTest::addColumn<QStringList>("sent");     // the lines that reached the server
    QTest::addColumn<QStringList>("messages"); // what the operator was told
    // The second number is the object and the third the event id: object 1 and event 11, the
    // second row of template 1.
    const QStringList generated{QStringLiteral("GenerateEvent_2_1_11_2")};
    QTest::newRow("right to generate, button")
        << QList<int>{3, 4, 7, 8, 17} << false << true << generated << QStringList{};
    QTest::newRow("right to generate, double click")
        << QList<int>{3, 4, 7, 8, 17} << true << true << generated << QStringList{};
    // Right 17 is enough by itself; the rights to change the card are not needed.
    QTest::newRow("only the right to generate") << QList<int>{17} << true << true << generated
                                                << QStringList{};
    // The button is off, so clicking it sends nothing and tells nothing; the double click in the
    // next row is answered with a message.
    QTest::newRow("no right to generate, button")
        << QList<int>{3, 4, 7, 8} << false << false << QStringList{} << QStringList{};
    QTest::newRow("no right to generate, double click")
        << QList<int>{3, 4, 7, 8} << true << false << QStringList{}
        << QStringList{QStringLiteral("youDoNotHavePermissions")};
}

void TestGeneratedEvents::generate() {
    QFETCH(QList<int>, rights);
    QFETCH(bool, byDoubleClick);
    QFETCH(bool, buttonOn);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, messages);
    GeneratedCard g;
    QVERIFY(g.start(Rights(rights)));
    QVERIFY(g.show(QStringLiteral("1")));
    QCOMPARE(g.shown(), TemplateOne);
    QCOMPARE(g.combo->currentText(), QString::fromUtf8("Apžiūra"));
    QCOMPARE(g.generate->isEnabled(), buttonOn);
    // Taken after the card is shown, so that lines sent while loading are not counted.
    const int from = g.desk.server->received().size();
    g.desk.messages.clear();
    if (byDoubleClick) {
        g.doubleClickRow(1);
    } else {
        // The button generates the event of the current row, so row 1 is chosen first to get event
        // 11.
        g.grid->setCurrentIndex(g.grid->model()->index(1, 0));
        QTest::mouseClick(g.generate, Qt::LeftButton);
    }
    // With no request expected there is nothing to wait for, so a short fixed pause gives an
    // unwanted one time to arrive.
    if (!sent.isEmpty())
        QVERIFY(g.desk.waitSent(QStringLiteral("GenerateEvent_")));
    else
        QTest::qWait(200);
    QCOMPARE(g.generated(from), sent);
    QCOMPARE(g.desk.messages, messages);
    // Generating changes nothing of the card.
    QVERIFY(!g.desk.card()->EditMode());
}

void TestGeneratedEvents::mainSubgroupsTemplate() {
    GeneratedCard g;
    QVERIFY(g.start(Rights({3, 4, 7, 8, 17})));
    // Written before show(), so the card opens with the sharing already in force.
    g.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubGenerated = 'Yes' WHERE Id = 2"));
    QVERIFY(g.show(QStringLiteral("2")));
    // The subgroup's own template is 2; it uses its main subgroup's.
    QCOMPARE(g.combo->currentText(), QString::fromUtf8("Apžiūra"));
    QCOMPARE(g.shown(), TemplateOne);
    // Sharing locks only the choice of template; generating from the list stays possible.
    QVERIFY(!g.combo->isEnabled());
    QVERIFY(g.generate->isEnabled());
    QVERIFY(!TControlStateGroup::IsInert(g.grid));
    // The main subgroup's event is generated for the subgroup.
    const int from = g.desk.server->received().size();
    QTest::mouseClick(g.generate, Qt::LeftButton);
    QVERIFY(g.desk.waitSent(QStringLiteral("GenerateEvent_")));
    // No row was chosen here, so the first one counts: event 10 of the main subgroup's template,
    // sent with object 2, the subgroup on the card.
    QCOMPARE(g.generated(from), QStringList{QStringLiteral("GenerateEvent_2_2_10_2")});

    // Its own data again: its own template, which the operator may change.
    g.ui()->UseMainSubgroupC10->click();
    QVERIFY(g.desk.card()->EditMode());
    QCOMPARE(g.combo->currentText(), QStringLiteral("Patikra"));
    QCOMPARE(g.shown(), TemplateTwo);
    QVERIFY(g.combo->isEnabled());
    // Checked again: only the template is the main subgroup's; its events can be generated.
    g.ui()->UseMainSubgroupC10->click();
    QCOMPARE(g.combo->currentText(), QString::fromUtf8("Apžiūra"));
    QVERIFY(!g.combo->isEnabled());
    QVERIFY(g.generate->isEnabled());
    QVERIFY(!TControlStateGroup::IsInert(g.grid));
    // The third click leaves the box unchecked (off, on, off), so Apply must store "No".
    g.ui()->UseMainSubgroupC10->click();
    QCOMPARE(g.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(g.desk.scalar(QStringLiteral("SELECT MainSubGenerated FROM objects WHERE Id = 2")),
             QVariant(QStringLiteral("No")));
    QCOMPARE(g.shown(), TemplateTwo);
}

void TestGeneratedEvents::templateThroughApplyAndCancel_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("chosen");
    // An empty QVariant stands for NULL, an object without a template.
    QTest::addColumn<QVariant>("stored"); // generatedeventsexample after Apply
    QTest::addColumn<QStringList>("events");
    QTest::newRow("another template") << "1"
                                      << "Patikra" << QVariant(2) << TemplateTwo;
    QTest::newRow("a template for an object without one")
        << "5" << QString::fromUtf8("Apžiūra") << QVariant(1) << TemplateOne;
    // The empty text picks the combo's blank entry, which takes the template away.
    QTest::newRow("none") << "1"
                          << "" << QVariant() << QStringList{};
}

void TestGeneratedEvents::templateThroughApplyAndCancel() {
    QFETCH(QString, id);
    QFETCH(QString, chosen);
    QFETCH(QVariant, stored);
    QFETCH(QStringList, events);
    GeneratedCard g;
    QVERIFY(g.start());
    const QString statement = QStringLiteral("SELECT generatedeventsexample FROM objects WHERE Id = ") + id;
    // Read before the first edit, so the check after Cancel has the untouched value to compare
    // with.
    const QVariant before = g.desk.scalar(statement);
    // Cancel: the database as it was, the stored template shown again.
    QVERIFY(g.show(id));
    const QStringList storedEvents = g.shown();
    g.choose(chosen);
    QVERIFY(g.desk.card()->EditMode());
    // The grid follows the choice at once, while the database still holds the old template.
    QCOMPARE(g.shown(), events);
    g.cancel();
    QVERIFY(!g.desk.card()->EditMode());
    QCOMPARE(g.desk.scalar(statement), before);
    QCOMPARE(g.shown(), storedEvents);
    // Apply writes the choice.
    g.choose(chosen);
    QCOMPARE(g.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    // Whether the value is NULL is compared first, since toInt() would turn NULL into 0. The
    // numbers are compared as int, so the type the database returns does not matter.
    QCOMPARE(g.desk.scalar(statement).isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(g.desk.scalar(statement).toInt(), stored.toInt());
    QCOMPARE(g.shown(), events);
}

void TestGeneratedEvents::cardThatMayNotChange_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("canGenerate");
    // A read-only card blocks generating even for an operator who has right 17.
    QTest::newRow("read-only card") << true << QList<int>{3, 4, 7, 8, 17} << false;
    // Without right 3 the template is locked, but right 17 still allows generating.
    QTest::newRow("no right to change objects") << false << QList<int>{4, 17} << true;
    QTest::newRow("no right at all") << false << QList<int>{} << false;
}

void TestGeneratedEvents::cardThatMayNotChange() {
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(bool, canGenerate);
    GeneratedCard g;
    QVERIFY(g.start(Rights(rights)));
    QVERIFY(g.show(QStringLiteral("1"), readOnly));
    QCOMPARE(g.shown(), TemplateOne);
    QVERIFY(!g.combo->isEnabled());
    QCOMPARE(g.generate->isEnabled(), canGenerate);
    // The list reads in any case; a double click generates only where the button may.
    QCOMPARE(TControlStateGroup::IsInert(g.grid), !canGenerate);
    const int from = g.desk.server->received().size();
    g.doubleClickRow(0);
    if (canGenerate)
        QVERIFY(g.desk.waitSent(QStringLiteral("GenerateEvent_")));
    else
        QTest::qWait(200);
    // One double click sends one request, not one for each of its clicks.
    QCOMPARE(g.generated(from).size(), canGenerate ? 1 : 0);
    QVERIFY(!g.desk.card()->EditMode());
}

void TestGeneratedEvents::pageWithEvents() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    GeneratedCard g;
    QVERIFY(g.start(Rights({3, 4, 7, 8, 17})));
    TranslateForm(g.desk.frame.get());
    // The ids are left to the database. Template 1 now has four events, its own two and these two.
    g.desk.db().exec(QString::fromUtf8(
        "INSERT INTO generatedevents (exampleid, classificator, event, zone, name) VALUES "
        "(1, 'E', '130', '004', 'Durų patikra'), (1, 'R', '401', '001', 'Objektas uždarytas "
        "rankiniu būdu')"));
    QVERIFY(g.show(QStringLiteral("1")));
    g.widen();
    // Going to the other template and back puts the card into edit mode with template 1 and its
    // four events on show.
    g.choose(QStringLiteral("Patikra"));
    g.choose(QString::fromUtf8("Apžiūra"));
    QVERIFY(g.desk.card()->EditMode());
    QCOMPARE(g.shown().size(), 4);
    // A question mark in a caption is taken as the trace of a letter lost in a text conversion.
    for (const QString& text :
         {g.generate->text(), g.grid->model()->headerData(0, Qt::Horizontal).toString(),
          g.grid->model()->headerData(1, Qt::Horizontal).toString(),
          g.find<QLabel>("GeneratedEventsExampleLab")->text()})
        QVERIFY2(!text.isEmpty() && !text.contains(u'?'), qPrintable(text));
    QCOMPARE(g.generate->text(), QStringLiteral("Generate"));
    // Gives pending layout and painting time to finish before the optional picture is taken.
    QTest::qWait(100);
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        g.desk.card()->grab().save(
            QDir(shots).filePath(QStringLiteral("object-card-generated-events.png")));
}

QTEST_MAIN(TestGeneratedEvents)
#include "tst_GeneratedEvents.moc"
