// Which objects an operator sees, asked of the object search, the event report's object list
// and the object picker: all three follow the session's rights the same way.
#include "ObjectSearchSQL.h"
#include "ObjectSelectionFra.h"
#include "ReportDataModule.h"
#include "ReportFileAnswers.h"
#include "ReportsFilterFrm.h"
#include "SearchFixture.h"
#include "Session.h"
#include "ui_ObjectSelectionFra.h"

#include <QTableView>
#include <QtTest>

#include <algorithm>

class TestObjectVisibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void sameObjectsEverywhere_data();
    void sameObjectsEverywhere();

private:
    SearchFixture Fixture;
    sql::Connection Db;
    TSession Session;
};

void TestObjectVisibility::initTestCase() {
    Fixture.Create();
    Db = Fixture.Open();
}

void TestObjectVisibility::cleanup() {
    Session.ClearOperator();
}

void TestObjectVisibility::sameObjectsEverywhere_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<QStringList>("seen");
    const QStringList every{"01-1-1A", "0?-2-2B", "1-1-3C", "12-3-100", "21-4-ABC"};
    // The log-in gives the administrator every code, whatever his user group's rows say.
    QTest::newRow("administrator") << "1" << ~0u << every;
    QTest::newRow("user with code 19") << "3" << ((1u << 19) | (1u << 4)) << every;
    QTest::newRow("group-limited user")
        << "2" << ((1u << 3) | (1u << 4)) << QStringList{"01-1-1A", "12-3-100", "21-4-ABC"};
    QTest::newRow("user receiving no group") << "4" << 0u << QStringList{"12-3-100"};
    // The session's rights decide, not the rows the user group had at log-in.
    QTest::newRow("code 19 taken from the session") << "3" << (1u << 4) << QStringList{"12-3-100"};
}

void TestObjectVisibility::sameObjectsEverywhere() {
    QFETCH(QString, user);
    QFETCH(quint32, rights);
    QFETCH(QStringList, seen);
    Session.SetUserId(user);
    Session.SetPermissions(rights);
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };

    // The object search as the objects tab builds its context.
    TSearchContext context;
    context.CurrentUserId = user.toLongLong();
    context.SeesAllObjects = Session.HasPermission(pcSeeAllObjects);
    const TSearchStatement search = BuildObjectSearchSQL(TObjectCriteria(), context);
    const sql::ResultSet found = Db.queryFirst(search.Text, search.Params);
    const QMap<int, QString> numbers = {
        {1, "01-1-1A"}, {3, "0?-2-2B"}, {4, "12-3-100"}, {5, "1-1-3C"}, {6, "21-4-ABC"}};
    QStringList searched;
    for (int row = 0; row < found.rowCount(); ++row)
        searched << numbers.value(found.value(row, QStringLiteral("id")).toInt());
    QCOMPARE(sorted(searched), seen);

    // The event report's object list.
    TReportFileAnswers files;
    TReportDataModule reports(files);
    TReportsFilterFrm report(&Db, Session, reports);
    report.Prepare();
    QStringList listed;
    for (const auto& row : report.Objects())
        listed << row.Number;
    QCOMPARE(sorted(listed), seen);

    // The object picker.
    TObjectSelectionFra picker;
    picker.Open(&Db, user, Session.HasPermission(pcSeeAllObjects));
    QStringList picked;
    QAbstractItemModel* model = picker.ObjectsDBGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        picked << model->index(row, TObjectSelectionFra::ocObjectNr).data().toString();
    QCOMPARE(sorted(picked), seen);
}

QTEST_MAIN(TestObjectVisibility)
#include "tst_ObjectVisibility.moc"
