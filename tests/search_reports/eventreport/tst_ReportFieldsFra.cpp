// The event report's field chooser: the fields offered, the operator's choices and widths
// stored and read back per operator, moving and dragging.
#include "SearchFixture.h"

#include "PrepareReportData.h"
#include "ReportFieldsFra.h"
#include "SQLHelpers.h"
#include "Session.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// Reads the field keys from each item's Qt::UserRole data, top row first, so comparing two results
// checks order as well as content.
QStringList Keys(const QListWidget* list) {
    QStringList keys;
    for (int row = 0; row < list->count(); ++row)
        keys << list->item(row)->data(Qt::UserRole).toString();
    return keys;
}

QStringList Keys(const QList<TReportField>& fields) {
    QStringList keys;
    for (const TReportField& f : fields)
        keys << f.Key;
    return keys;
}

// Replaces the current selection. Rows are marked from top to bottom, so the order of the keys
// passed in has no effect, and a key that is not in the list is ignored. Selecting two keys works
// only if the list allows multiple selection; in single selection the second would replace the
// first.
void Select(QListWidget* list, const QStringList& keys) {
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row)
        if (keys.contains(list->item(row)->data(Qt::UserRole).toString()))
            list->item(row)->setSelected(true);
}

} // namespace

// All tests share one database connection and one current login. Each page is prepared in the same
// order: Connection and Login first, then GenerateFieldsList to fill the offered fields, then
// LoadDefaultFieldsAndRemoveTheSame to apply the stored choices.
class tst_ReportFieldsFra : public QObject {
    Q_OBJECT

    SearchFixture Station;
    // Pages only get a pointer to this, so it has to outlive them; as a member declared after
    // Station it is also destroyed before it.
    sql::Connection Db;

    // Changes only the member; a page sees the new operator once User is copied to its Login.
    void LogIn(const char* name) { User = QString::fromLatin1(name); }
    QString User; // the operator logged in

    // Reads the row straight from the table, bypassing the page. ISNULL folds a NULL login into
    // the empty one, so passing "" finds the row that belongs to no operator.
    QString Stored(const char* title, const char* login) {
        return Db
            .queryFirst(QStringLiteral("SELECT text FROM variables WHERE title = :t AND "
                                       "ISNULL(login, '') = :l"),
                        {{QStringLiteral("t"), QString::fromLatin1(title)},
                         {QStringLiteral("l"), QString::fromLatin1(login)}})
            .value(0, 0)
            .toString();
    }

private slots:
    void initTestCase() {
        Station.Create();
        Db = Station.Open();
    }

    void init() {
        // Stored choices outlive the page that wrote them, so the rows of all logins are removed
        // before each test. Otherwise one test's fields would show up as another's defaults.
        Db.exec(QStringLiteral("DELETE FROM variables WHERE title IN ('DefaultReportFields', "
                               "'DefaultReportSaveFields', 'AllReportFields')"));
        LogIn("operator");
    }

    void offersEveryFieldInItsOrder() {
        TReportFieldsFra page;
        page.Connection = &Db;
        page.Login = User;
        page.GenerateFieldsList();
        page.LoadDefaultFieldsAndRemoveTheSame();
        QCOMPARE(Keys(page.ItemsList()), ReportFieldKeys());
        QCOMPARE(Keys(page.ItemsSaveList()), ReportFieldKeys());
        QCOMPARE(page.SelectedList()->count(), 0);
        QCOMPARE(page.AllFields().size(), 18);
        for (const QString& key : ReportFieldKeys())
            QCOMPARE(page.GetFieldWidth(key), 16);
    }

    void choicesAndWidthsAreTheOperatorsOwn() {
        {
            TReportFieldsFra page;
            page.Connection = &Db;
            page.Login = User;
            page.GenerateFieldsList();
            page.LoadDefaultFieldsAndRemoveTheSame();
            // The keys are named in reverse on purpose: the stored text below begins with
            // receiveddaterpt, because moved items keep their list order.
            Select(page.ItemsList(),
                   {QStringLiteral("eventcoderpt"), QStringLiteral("receiveddaterpt")});
            page.MoveItems(page.ItemsList(), page.SelectedList(), false);
            // A second move appends after the fields already chosen, which puts objectnamerpt
            // third.
            Select(page.ItemsList(), {QStringLiteral("objectnamerpt")});
            page.MoveItems(page.ItemsList(), page.SelectedList(), false);
            // With true the whole list moves and no selection is needed; with false only the
            // selected rows do.
            page.MoveItems(page.ItemsSaveList(), page.SelectedSaveList(), true);
            page.SetFieldWidth(QStringLiteral("objectnamerpt"), 40);
            page.SetFieldWidth(QStringLiteral("eventcoderpt"), 99); // at most 50
            QSignalSpy back(&page, &TReportFieldsFra::BackRequested);
            // StoreFields is not called here, so leaving the page through its button has to be
            // enough to get the choices into the table.
            QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("BackBtn")),
                              Qt::LeftButton);
            QCOMPARE(back.count(), 1);
        }
        // Entries have the form key_number; and in this row the number is 0 even for
        // objectnamerpt, whose width was set to 40. Widths are kept in AllReportFields.
        QCOMPARE(Stored("DefaultReportFields", "operator"),
                 QStringLiteral("receiveddaterpt_0;eventcoderpt_0;objectnamerpt_0;"));
        QVERIFY(
            Stored("AllReportFields", "operator").contains(QStringLiteral("objectnamerpt_40;")));
        QVERIFY(Stored("DefaultReportFields", "").isEmpty());

        TReportFieldsFra again;
        again.Connection = &Db;
        again.Login = User;
        again.GenerateFieldsList();
        again.LoadDefaultFieldsAndRemoveTheSame();
        QCOMPARE(Keys(again.ChosenReportFields()),
                 (QStringList{QStringLiteral("receiveddaterpt"), QStringLiteral("eventcoderpt"),
                              QStringLiteral("objectnamerpt")}));
        // Index 2 is objectnamerpt. Its width comes back as 40 although its entry among the chosen
        // fields says 0.
        QCOMPARE(again.ChosenReportFields().at(2).Width, 40);
        QCOMPARE(again.GetFieldWidth(QStringLiteral("eventcoderpt")), 50);
        QCOMPARE(Keys(again.ChosenFileFields()), ReportFieldKeys());
        // 18 fields offered less the 3 chosen leaves 15.
        QCOMPARE(again.ItemsList()->count(), 15);

        // Another operator has choices of his own.
        LogIn("supervisor");
        TReportFieldsFra other;
        other.Connection = &Db;
        other.Login = User;
        other.GenerateFieldsList();
        other.LoadDefaultFieldsAndRemoveTheSame();
        QCOMPARE(other.SelectedList()->count(), 0);
        QCOMPARE(other.GetFieldWidth(QStringLiteral("objectnamerpt")), 16);
    }

    void aNewOperatorStartsFromTheStationsRows() {
        SetVariable(QStringLiteral("DefaultReportFields"),
                    QStringLiteral("objectnrrpt_0;gone_0;eventnamerpt_0;"), true, QString(), &Db);
        // Four cases in one text: a well-formed entry for an unknown field, a valid one, one with
        // no underscore and one with two.
        SetVariable(QStringLiteral("AllReportFields"),
                    QStringLiteral("gone_7;objectnrrpt_12;broken;x__1;"), true, QString(), &Db);
        LogIn("newcomer");
        TReportFieldsFra page;
        page.Connection = &Db;
        page.Login = User;
        page.GenerateFieldsList();
        page.LoadDefaultFieldsAndRemoveTheSame();
        // A key no longer offered leaves the list; damaged items are skipped.
        QCOMPARE(Keys(page.ChosenReportFields()),
                 (QStringList{QStringLiteral("objectnrrpt"), QStringLiteral("eventnamerpt")}));
        QCOMPARE(page.GetFieldWidth(QStringLiteral("objectnrrpt")), 12);
        page.StoreFields();
        // The newcomer now has a row under his own login, written without gone, which was dropped
        // on loading.
        QCOMPARE(Stored("DefaultReportFields", "newcomer"),
                 QStringLiteral("objectnrrpt_0;eventnamerpt_0;"));
        // The table keeps the stored entry of a field no longer offered.
        QVERIFY(Stored("AllReportFields", "newcomer")
                    .startsWith(QStringLiteral("gone_7;objectnrrpt_12;")));
    }

    void aWidthSetInOneListHoldsInTheOther() {
        TReportFieldsFra page;
        page.Connection = &Db;
        page.Login = User;
        page.show();
        page.activateWindow();
        // The field in focus depends on keyboard focus, which a widget gets only in an active
        // window, so the test waits for activation before going on.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.GenerateFieldsList();
        page.LoadDefaultFieldsAndRemoveTheSame();
        // Filling both chosen lists completely gives them the same order, so row 3 is the same
        // field in each.
        page.MoveItems(page.ItemsList(), page.SelectedList(), true);
        page.MoveItems(page.ItemsSaveList(), page.SelectedSaveList(), true);
        QListWidget* file = page.SelectedSaveList();
        file->setFocus();
        file->setCurrentRow(3); // objectnamerpt
        page.ShowFieldInFocus();
        QCOMPARE(page.FieldInFocus(), QStringLiteral("objectnamerpt"));
        auto* width = page.findChild<QSpinBox*>(QStringLiteral("ChoosedFieldLengthSpn"));
        QVERIFY(width->isEnabled());
        // The change is made while the file list has focus and read back through the report list,
        // which shows that a width belongs to the field and not to a list.
        width->setValue(33);
        QCOMPARE(page.ChosenReportFields().at(3).Width, 33);
    }

    void draggingAnItemCarriesIt() {
        TReportFieldsFra page;
        page.Connection = &Db;
        page.Login = User;
        page.resize(640, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.GenerateFieldsList();
        page.LoadDefaultFieldsAndRemoveTheSame();
        page.MoveItems(page.ItemsList(), page.SelectedList(), true);
        QListWidget* list = page.SelectedList();
        const QStringList before = Keys(list);
        QWidget* viewport = list->viewport();
        // Works out the centre of a row at the time of the call, so positions stay right while
        // items shift during the drag.
        const auto at = [&](int row) { return list->visualItemRect(list->item(row)).center(); };
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(2));
        // The pointer goes up one row at a time, from 2 over 1 to 0. Each event names no button as
        // its cause but the left one as held, which is how Qt describes a drag, and sendEvent
        // returns only after the list has handled it.
        for (int row : {1, 0}) {
            QMouseEvent move(QEvent::MouseMove, at(row), viewport->mapToGlobal(at(row)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0));
        QStringList expected = before;
        // The dragged item is inserted rather than swapped: a, b, c becomes c, a, b.
        expected.move(2, 0);
        QCOMPARE(Keys(list), expected);
    }

    void movingTellsWhetherAReportFieldIsChosen() {
        TReportFieldsFra page;
        page.Connection = &Db;
        page.Login = User;
        page.GenerateFieldsList();
        page.LoadDefaultFieldsAndRemoveTheSame();
        QSignalSpy changed(&page, &TReportFieldsFra::ReportFieldsChanged);
        Select(page.ItemsList(), {QStringLiteral("SL")});
        page.MoveItems(page.ItemsList(), page.SelectedList(), false);
        // Only the latest signal counts, so a move may emit more than one, but it must emit at
        // least one for last() to be valid.
        QCOMPARE(changed.last().at(0).toBool(), true);
        page.MoveItems(page.SelectedList(), page.ItemsList(), true);
        QCOMPARE(changed.last().at(0).toBool(), false);
        // Items moved back return to the end of the offered list.
        QCOMPARE(Keys(page.ItemsList()).last(), QStringLiteral("SL"));
    }
};

// Supplies the main function with the QApplication that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_ReportFieldsFra)
#include "tst_ReportFieldsFra.moc"
