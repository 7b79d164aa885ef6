// The object search statements on a small station: every criterion alone and together, the
// wildcards, Lithuanian letters and letter case, permissions, and typed text that tries to
// change the statement. Each statement runs in both forms (bound values and the literal text
// handed to the plug-in), and both must find the same rows.
#include "ObjectSearchSQL.h"
#include "SearchFixture.h"

#include <QTest>

#include <functional>

// Lets the criteria travel through the test tables as a QVariant. It has to stand at global scope
// and before the first addColumn() or QFETCH that names the type.
Q_DECLARE_METATYPE(TObjectCriteria)

namespace {

// Starts from empty criteria and lets the callback set what matters, so a data row names only the
// fields it tests. The callback runs before With() returns, so it may capture local variables by
// reference.
TObjectCriteria With(const std::function<void(TObjectCriteria&)>& set) {
    TObjectCriteria c;
    set(c);
    return c;
}

// A lookup the user typed into: no picked item, an empty condition, and the text to search for.
TLookupChoice Typed(const QString& text) {
    return {false, QString(), text};
}

// The opposite case: an item was picked, so its ready SQL condition counts and the text stays
// empty.
TLookupChoice PickedItem(const QString& condition) {
    return {true, condition, QString()};
}

// Sorted so that the comparison does not depend on row order. Duplicates are kept on purpose: an
// object returned twice gives a list such as 1, 4, 4 and fails against 1, 4.
QList<int> Ids(const sql::ResultSet& rs, const QString& column = QStringLiteral("id")) {
    QList<int> ids;
    for (int row = 0; row < rs.rowCount(); ++row)
        ids << rs.value(row, column).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// The data slots pair criteria with the ids they must find; the test slots build a statement from
// them and run it through Run(). A statement carries Text with Params and, beside them, Literal
// with the values written in. All slots share one fixture database that is created once, and
// expected ids in one slot hold for the others only as long as no statement changes the data.
class TestObjectSearchSQL : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void search_data();
    void search();
    void injectedTextChangesNothing_data();
    void injectedTextChangesNothing();
    void patterns_data();
    void patterns();
    void literalFormQuotesValues();
    void orderAndColumns();
    void windowVariant();
    void baseStatement();
    void listStatements_data();
    void listStatements();
    void reportFieldsOnlyFromTheOfferedList();

private:
    // The search context of a user's session: the log-in gives the administrator every right
    // and the supervisor his group's "See all objects".
    static TSearchContext SessionOf(qint64 user) {
        TSearchContext context;
        context.CurrentUserId = user;
        // Users 1 and 3 see every group. The others, such as 2, 4 and 7, depend on the groups they
        // receive.
        context.SeesAllObjects = user == 1 || user == 3;
        return context;
    }
    QList<int> Run(const TSearchStatement& s, bool literal,
                   const QString& column = QStringLiteral("id"));
    SearchFixture Fixture;
    sql::Connection Db;
};

void TestObjectSearchSQL::initTestCase() {
    Fixture.Create();
    Db = Fixture.Open();
}

// The literal form gets no parameters, so each value must already stand in its text. The column
// argument is for statements that name their key differently.
QList<int> TestObjectSearchSQL::Run(const TSearchStatement& s, bool literal,
                                    const QString& column) {
    const sql::ResultSet rs = literal ? Db.queryFirst(s.Literal) : Db.queryFirst(s.Text, s.Params);
    return Ids(rs, column);
}

void TestObjectSearchSQL::search_data() {
    QTest::addColumn<qint64>("user");
    QTest::addColumn<TObjectCriteria>("criteria");
    QTest::addColumn<QList<int>>("expected");

    // The four sessions used below. Most criteria are tested as user 3, who sees every group, so
    // that visibility does not hide a wrong match.
    const qint64 op = 2, all = 3, outsider = 4, admin = 1;
    // Empty criteria: what comes back shows visibility alone, without subgroup rows.
    const TObjectCriteria none;
    // Visibility by the session's rights: the operator's received groups and group 0; "See all
    // objects" (code 19) every group, and the administrator holds every code.
    QTest::newRow("operator: received group and group 0") << op << none << QList<int>{1, 4, 6};
    QTest::newRow("permission 19: every group") << all << none << QList<int>{1, 3, 4, 5, 6};
    QTest::newRow("no received group: group 0 only") << outsider << none << QList<int>{4};
    QTest::newRow("administrator: every group") << admin << none << QList<int>{1, 3, 4, 5, 6};
    // Adds object 2, a subgroup row that the other searches leave out.
    QTest::newRow("subgroups") << op << With([](auto& c) { c.Subgroups = true; })
                               << QList<int>{1, 2, 4, 6};
    // The chosen group only narrows what the user may see. Objects 3 and 5 are in group 2, but the
    // operator does not receive it.
    QTest::newRow("group not received, even when chosen")
        << op << With([](auto& c) { c.GroupCondition = QStringLiteral("ob.groupid = 2"); })
        << QList<int>{};
    QTest::newRow("group chosen, permission 19")
        << all << With([](auto& c) { c.GroupCondition = QStringLiteral("ob.groupid = 2"); })
        << QList<int>{3, 5};
    QTest::newRow("group not attached")
        << all << With([](auto& c) { c.GroupCondition = QStringLiteral("ob.groupid=0"); })
        << QList<int>{4};
    // This condition is a chain of ORs, so it needs brackets of its own in the statement. Without
    // them a neighbouring AND would bind to one term only and the rest would bypass the visibility
    // rule.
    QTest::newRow("group All item") << op << With([](auto& c) {
        c.GroupCondition = QStringLiteral(
            "(ob.groupid is null) or (ob.groupid=0) or (p.func IS NOT NULL) or (ob.groupid = 1)");
    }) << QList<int>{1, 4, 6};

    // Number parts.
    QTest::newRow("receiver ? finds the stored wildcard digit")
        << all << With([](auto& c) { c.ReceiverNr = QStringLiteral("0?"); }) << QList<int>{3};
    // The digit may stand anywhere: receivers 01, 12, 1 and 21 belong to objects 1, 4, 5 and 6.
    QTest::newRow("receiver anywhere")
        << all << With([](auto& c) { c.ReceiverNr = QStringLiteral("1"); })
        << QList<int>{1, 4, 5, 6};
    // The same digit with the exact check leaves only object 5, whose whole receiver is 1.
    QTest::newRow("receiver exact") << all << With([](auto& c) {
        c.ReceiverNr = QStringLiteral("1");
        c.ExactNumber = true;
    }) << QList<int>{5};
    // A typed star still works with the exact check: the value must begin with 1, so 12 and 1
    // match while 01 and 21 do not.
    QTest::newRow("receiver exact with *") << all << With([](auto& c) {
        c.ReceiverNr = QStringLiteral("1*");
        c.ExactNumber = true;
    }) << QList<int>{4, 5};
    // Unlike the question mark, an underscore reaches the LIKE as its one-character wildcard, so
    // both 01 and the receiver with the stored wildcard match.
    QTest::newRow("receiver typed _ is any digit")
        << all << With([](auto& c) { c.ReceiverNr = QStringLiteral("0_"); }) << QList<int>{1, 3};
    // The bar is the escape character of the number pattern. It is doubled there, so it is
    // searched for as itself, and no receiver contains one.
    QTest::newRow("receiver typed | is an ordinary character")
        << all << With([](auto& c) { c.ReceiverNr = QStringLiteral("|"); }) << QList<int>{};
    QTest::newRow("line") << all << With([](auto& c) { c.LineNr = QStringLiteral("2"); })
                          << QList<int>{3};
    // The typed letter is put into upper case first and then matches 1A and ABC.
    QTest::newRow("object id hexadecimal, lower case typed")
        << all << With([](auto& c) { c.ObjectId = QStringLiteral("a"); }) << QList<int>{1, 6};
    QTest::newRow("object id exact") << all << With([](auto& c) {
        c.ObjectId = QStringLiteral("ABC");
        c.ExactNumber = true;
    }) << QList<int>{6};
    // Both 1A and ABC contain the A, but neither is equal to it.
    QTest::newRow("object id exact, part only") << all << With([](auto& c) {
        c.ObjectId = QStringLiteral("A");
        c.ExactNumber = true;
    }) << QList<int>{};

    // Free text, Lithuanian letters and case, wildcards.
    QTest::newRow("name, Lithuanian lower case")
        << all << With([](auto& c) { c.Name = QStringLiteral("šilas"); }) << QList<int>{1};
    QTest::newRow("name, ą typed")
        << all << With([](auto& c) { c.Name = QStringLiteral("ĄŽUOL"); }) << QList<int>{4};
    // The star becomes a wildcard between the parts, giving %PAR%ŠIL%, so any text may stand
    // between them.
    QTest::newRow("name with *") << all << With([](auto& c) { c.Name = QStringLiteral("par*šil"); })
                                 << QList<int>{1};
    QTest::newRow("name with a quote")
        << all << With([](auto& c) { c.Name = QStringLiteral("o'brien"); }) << QList<int>{3};
    QTest::newRow("name with % and _")
        << all << With([](auto& c) { c.Name = QStringLiteral("100% sure_x"); }) << QList<int>{5};
    QTest::newRow("phone") << all << With([](auto& c) { c.Phone = QStringLiteral("2222"); })
                           << QList<int>{3};
    QTest::newRow("address") << all << With([](auto& c) { c.Address = QStringLiteral("laisvės"); })
                             << QList<int>{4};
    QTest::newRow("contract") << all << With([](auto& c) { c.Contract = QStringLiteral("s-3"); })
                              << QList<int>{4};
    QTest::newRow("contract2") << all << With([](auto& c) { c.Contract2 = QStringLiteral("k2"); })
                               << QList<int>{1};
    QTest::newRow("installation date")
        << all << With([](auto& c) { c.TransInstDate = QStringLiteral("2010-0"); })
        << QList<int>{1, 4};

    // Lookups: picked item or typed text.
    QTest::newRow("city picked") << all << With([](auto& c) {
        c.City = PickedItem(QStringLiteral("city = 2"));
    }) << QList<int>{3, 5};
    // Must find the same objects as the picked city above, this time through part of the city's
    // name.
    QTest::newRow("city typed part")
        << all << With([](auto& c) { c.City = Typed(QStringLiteral("šiau")); }) << QList<int>{3, 5};
    // The word All typed by hand counts as no restriction, not as a city of that name.
    QTest::newRow("city typed All")
        << all << With([](auto& c) { c.City = Typed(QStringLiteral("All")); })
        << QList<int>{1, 3, 4, 5, 6};
    QTest::newRow("street typed") << all
                                  << With([](auto& c) { c.Street = Typed(QStringLiteral("žalg")); })
                                  << QList<int>{3};
    QTest::newRow("street picked")
        << all << With([](auto& c) { c.Street = PickedItem(QStringLiteral("street = 1")); })
        << QList<int>{1};
    QTest::newRow("region typed") << all << With([](auto& c) {
        c.Region = Typed(QStringLiteral("ŠIAUR"));
    }) << QList<int>{3, 4};
    QTest::newRow("destination not attached") << all << With([](auto& c) {
        c.DestinationCondition = QStringLiteral("ob.destination =-1");
    }) << QList<int>{3};
    // Another condition built with OR that has to be bracketed. It lets every row through,
    // including those with no destination at all.
    QTest::newRow("destination All") << all << With([](auto& c) {
        c.DestinationCondition =
            QStringLiteral("(ob.destination like '%')or(ob.destination is null)");
    }) << QList<int>{1, 3, 4, 5, 6};
    QTest::newRow("contact name") << all
                                  << With([](auto& c) { c.PersonName = QStringLiteral("onaitė"); })
                                  << QList<int>{1};
    QTest::newRow("contact phone")
        << all << With([](auto& c) { c.PersonPhone = QStringLiteral("7777"); }) << QList<int>{3};
    QTest::newRow("contact key") << all
                                 << With([](auto& c) { c.PersonKey = QStringLiteral("k-77"); })
                                 << QList<int>{1};
    // The condition names the alias cp, so the contact tables must be joined whenever a category
    // is picked.
    QTest::newRow("category picked") << all << With([](auto& c) {
        c.PersonCategory = PickedItem(QStringLiteral("cp.category LIKE '2'"));
    }) << QList<int>{1};
    QTest::newRow("category typed")
        << all << With([](auto& c) { c.PersonCategory = Typed(QStringLiteral("own")); })
        << QList<int>{1, 3};
    QTest::newRow("one type") << all << With([](auto& c) { c.TypeIds = {1}; }) << QList<int>{1, 4};
    // Object 4 has both types: the row above finds it by type 1 and listStatements_data() by type
    // 2. A plain join would return it twice.
    QTest::newRow("two types, each object once") << all << With([](auto& c) {
        c.TypeIds = {1, 2};
    }) << QList<int>{1, 3, 4};
    QTest::newRow("guard state") << all << With([](auto& c) {
        c.ObjectStateCondition = QStringLiteral("ob.reacttoeachevent = 1");
    }) << QList<int>{3};
    QTest::newRow("navigation id")
        << all << With([](auto& c) { c.NavId = QStringLiteral("nav-7"); }) << QList<int>{3};
    QTest::newRow("navigation client")
        << all << With([](auto& c) { c.NavClientName = QStringLiteral("žemė"); }) << QList<int>{3};

    // Combinations.
    QTest::newRow("name and city") << all << With([](auto& c) {
        c.Name = QStringLiteral("a");
        c.City = PickedItem(QStringLiteral("city = 1"));
    }) << QList<int>{1, 4, 6};
    // With subgroups on, the main row and its subgroup both carry receiver 01 and a name with par.
    QTest::newRow("number and name") << all << With([](auto& c) {
        c.ReceiverNr = QStringLiteral("01");
        c.Name = QStringLiteral("par");
        c.Subgroups = true;
    }) << QList<int>{1, 2};
    // The two types give objects 1, 3 and 4, the contact category leaves 1 and 3, and the operator
    // does not receive the group of object 3, so 1 remains.
    QTest::newRow("type and contact, operator") << op << With([](auto& c) {
        c.TypeIds = {1, 2};
        c.PersonCategory = Typed(QStringLiteral("owner"));
    }) << QList<int>{1};
}

void TestObjectSearchSQL::search() {
    QFETCH(qint64, user);
    QFETCH(TObjectCriteria, criteria);
    QFETCH(QList<int>, expected);
    const TSearchContext context = SessionOf(user);
    // The rights come from the context alone; the criteria say nothing about the user.
    const TSearchStatement s = BuildObjectSearchSQL(criteria, context);
    // Rows come out unsorted here only through Ids(); DISTINCT must leave no duplicate.
    QCOMPARE(Run(s, false), expected);
    QCOMPARE(Run(s, true), expected);
}

void TestObjectSearchSQL::injectedTextChangesNothing_data() {
    QTest::addColumn<TObjectCriteria>("criteria");
    // Besides quotes and comment signs the list holds texts that look like parameter markers and
    // one aimed at the ESCAPE clause of the number patterns. With six fields for each of the seven
    // texts this makes 42 rows.
    const QStringList attacks = {
        QStringLiteral("x' OR 1=1 --"), QStringLiteral("'; DELETE FROM objects; --"),
        QStringLiteral("%' OR '1'='1"), QStringLiteral("'); UPDATE objects SET groupid = 0; --"),
        QStringLiteral(":v1"),          QStringLiteral("&uid"),
        QStringLiteral("' ESCAPE '%")};
    for (const QString& a : attacks) {
        QTest::addRow("name %s", qPrintable(a)) << With([&](auto& c) { c.Name = a; });
        QTest::addRow("receiver %s", qPrintable(a)) << With([&](auto& c) { c.ReceiverNr = a; });
        QTest::addRow("object id %s", qPrintable(a)) << With([&](auto& c) { c.ObjectId = a; });
        QTest::addRow("city %s", qPrintable(a)) << With([&](auto& c) { c.City = Typed(a); });
        QTest::addRow("navigation id %s", qPrintable(a)) << With([&](auto& c) { c.NavId = a; });
        QTest::addRow("contact key %s", qPrintable(a)) << With([&](auto& c) { c.PersonKey = a; });
    }
}

void TestObjectSearchSQL::injectedTextChangesNothing() {
    QFETCH(TObjectCriteria, criteria);
    const TSearchContext context = SessionOf(3);
    // Taken before any statement runs and compared at the end, which catches a change that the
    // empty results would not show.
    const QString before = SearchFixture::Snapshot(Db);
    // User 3 sees every group, so a condition that came out always true would return objects 1, 3,
    // 4, 5 and 6 instead of nothing.
    QCOMPARE(Run(BuildObjectSearchSQL(criteria, context), false), QList<int>{});
    QCOMPARE(Run(BuildObjectSearchSQL(criteria, context), true), QList<int>{});
    // The printed list and the CSV file have no navigation-database criteria.
    if (criteria.NavId.isEmpty()) {
        const QList<QPair<QString, int>> fields = {{QStringLiteral("name"), 10}};
        // Only the literal form is run for the report and the CSV, the one in which typed text
        // becomes part of the statement.
        QCOMPARE(Run(BuildObjectReportSQL(criteria, context, fields), true), QList<int>{});
        QCOMPARE(Run(BuildObjectCsvSQL(criteria, context, {QStringLiteral("name")}), true),
                 QList<int>{});
    }
    QCOMPARE(SearchFixture::Snapshot(Db), before);
}

// The exact flag concerns only the number pattern; the contains pattern has a percent sign at both
// ends whatever the flag says.
void TestObjectSearchSQL::patterns_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("escapedNumber");
    QTest::newRow("plain") << "ab" << false << "%AB%"
                           << "%AB%";
    QTest::newRow("star") << "a*b" << false << "%A%B%"
                          << "%A%B%";
    // Free text keeps the question mark as it is. In a number it becomes an escaped underscore,
    // which matches a stored underscore and nothing else.
    QTest::newRow("question mark") << "0?" << false << "%0?%"
                                   << "%0|_%";
    // With the exact flag the number pattern has no outer percent signs, and the bar is doubled
    // because it is the escape character there.
    QTest::newRow("bar") << "1|2" << true << "%1|2%"
                         << "1||2";
    // The patterns leave quotes alone because a bound value needs no doubling. The literal form
    // doubles them later, as literalFormQuotesValues() checks.
    QTest::newRow("quote stays single") << "o'b" << true << "%O'B%"
                                        << "O'B";
    QTest::newRow("lithuanian") << "ąčęėįšųūž" << false << "%ĄČĘĖĮŠŲŪŽ%"
                                << "%ĄČĘĖĮŠŲŪŽ%";
}

void TestObjectSearchSQL::patterns() {
    QFETCH(QString, typed);
    QFETCH(bool, exact);
    QFETCH(QString, contains);
    QFETCH(QString, escapedNumber);
    QCOMPARE(ContainsPattern(typed), contains);
    QCOMPARE(EscapedNumberPattern(typed, exact), escapedNumber);
}

void TestObjectSearchSQL::literalFormQuotesValues() {
    // This statement is only built and never run, so the id 7 just has to be easy to find in the
    // text.
    const TSearchContext context = SessionOf(7);
    const TSearchStatement s = BuildObjectSearchSQL(With([](auto& c) {
                                                        c.Name = QStringLiteral("o'brien");
                                                        c.ReceiverNr = QStringLiteral("0?");
                                                    }),
                                                    context);
    // Three changes to o'brien show up together: upper case, a percent sign at both ends, and the
    // quote doubled for SQL.
    QVERIFY(s.Literal.contains(QStringLiteral("UPPER(ob.name) LIKE '%O''BRIEN%' ")));
    QVERIFY(s.Literal.contains(QStringLiteral("ob.receivernr LIKE '%0|_%' ESCAPE '|' AND ")));
    QVERIFY(s.Literal.contains(QStringLiteral("LEFT JOIN users u ON u.id = 7\n")));
    // The program's own form carries no typed text at all.
    QVERIFY(!s.Text.contains(QStringLiteral("BRIEN")));
    // One value for the name and one for the receiver. The user's id is not among the parameters.
    QCOMPARE(s.Params.size(), 2);
}

void TestObjectSearchSQL::orderAndColumns() {
    const TSearchContext context = SessionOf(3);
    const TSearchStatement s =
        BuildObjectSearchSQL(With([](auto& c) { c.Subgroups = true; }), context);
    const sql::ResultSet rs = Db.queryFirst(s.Text, s.Params);
    // The plug-in reads these columns from every row.
    for (const char* column :
         {"id", "latitude", "longitude", "name", "address", "receivernr", "linenr", "objectid2",
          "status", "alarms", "relationid", "objectstatus", "objectstate", "groupname"})
        QVERIFY2(rs.hasColumn(QString::fromLatin1(column)), column);
    // Collected by hand and not through Ids(), which would sort away the order under test.
    QList<int> ids;
    for (int row = 0; row < rs.rowCount(); ++row)
        ids << rs.value(row, QStringLiteral("id")).toInt();
    const int first = int(ids.indexOf(1)), second = int(ids.indexOf(2)),
              twelve = int(ids.indexOf(4));
    // indexOf() gives -1 for a missing id. Since the first position must be at least 0 and the
    // others greater, this one line also proves that all three rows are there. Receiver 01 comes
    // before 12, and the main row before its subgroup.
    QVERIFY(first >= 0 && first < second && second < twelve);
    // Alarm events counted over every subgroup of the object; non-alarm events not counted.
    QCOMPARE(rs.value(first, QStringLiteral("alarms")).toInt(), 2);
    // The subgroup row shows the same total as its main row, since the count belongs to the whole
    // object.
    QCOMPARE(rs.value(second, QStringLiteral("alarms")).toInt(), 2);
    QCOMPARE(rs.value(ids.indexOf(3), QStringLiteral("alarms")).toInt(), 1);
    QCOMPARE(rs.value(twelve, QStringLiteral("objectstate")).toString(),
             QStringLiteral("Unguarded"));
    // The group name comes through the receive join only.
    QCOMPARE(rs.value(ids.indexOf(3), QStringLiteral("groupname")).toString(), QString());
}

void TestObjectSearchSQL::windowVariant() {
    const TSearchContext context = SessionOf(3);
    TSearchOptions options;
    options.Window = true;
    options.OrderByPosition = true;
    // The exact flag is set on purpose, to show that the window form does not follow it.
    const TObjectCriteria exact = With([](auto& c) {
        c.ReceiverNr = QStringLiteral("1");
        c.ExactNumber = true;
    });
    const TSearchStatement s = BuildObjectSearchSQL(exact, context, options);
    QVERIFY(s.Text.endsWith(QStringLiteral(
        "ORDER BY ob.[latitude], ob.[longitude], ob.receivernr, ob.linenr, objectid2")));
    // The window has no exact-number check: the receiver is found anywhere.
    QCOMPARE(Run(s, false), (QList<int>{1, 4, 5, 6}));
    // The list form does return this column, as orderAndColumns() checks, so the window form has a
    // column set of its own.
    QVERIFY(!Db.queryFirst(s.Literal).hasColumn(QStringLiteral("relationid")));
}

void TestObjectSearchSQL::baseStatement() {
    const TSearchContext context = SessionOf(2);
    // The base statement takes no criteria, so this is what the operator may see: the received
    // group and group 0. The flag in the next check adds subgroup 2.
    QCOMPARE(Run(BuildObjectBaseSQL(false, context), false), (QList<int>{1, 4, 6}));
    QCOMPARE(Run(BuildObjectBaseSQL(true, context), true), (QList<int>{1, 2, 4, 6}));
    // Run without parameters, which works only while the base text contains no markers.
    const sql::ResultSet rs = Db.queryFirst(BuildObjectBaseSQL(false, context).Text);
    // Here objectid is the whole number, with receiver, line, object and subgroup joined by
    // dashes.
    QCOMPARE(rs.value(0, QStringLiteral("objectid")).toString(), QStringLiteral("01-1-1A-0"));
}

// These rows serve the report, the CSV and the marker statements alike, so they hold only criteria
// that all three support.
void TestObjectSearchSQL::listStatements_data() {
    QTest::addColumn<TObjectCriteria>("criteria");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("none") << TObjectCriteria() << QList<int>{1, 3, 4, 5, 6};
    QTest::newRow("date typed with dots")
        << With([](auto& c) { c.TransInstDate = QStringLiteral("2010.05"); }) << QList<int>{1};
    QTest::newRow("city typed as typed")
        << With([](auto& c) { c.City = Typed(QStringLiteral("Šiau")); }) << QList<int>{3, 5};
    QTest::newRow("receiver ?") << With([](auto& c) { c.ReceiverNr = QStringLiteral("0?"); })
                                << QList<int>{3};
    // Both conditions must hold: object 4 has type 2 and the letter ą in its name.
    QTest::newRow("name and type") << With([](auto& c) {
        c.Name = QStringLiteral("ą");
        c.TypeIds = {2};
    }) << QList<int>{4};
    QTest::newRow("guard state") << With([](auto& c) {
        c.ObjectStateCondition = QStringLiteral("ob.reacttoeachevent = 2");
    }) << QList<int>{4};
}

void TestObjectSearchSQL::listStatements() {
    QFETCH(TObjectCriteria, criteria);
    QFETCH(QList<int>, expected);
    const TSearchContext context = SessionOf(3);
    const QList<QPair<QString, int>> fields = {{QStringLiteral("objectnr"), 12},
                                               {QStringLiteral("name"), 20}};
    // Run() reads the id column, so the report and CSV statements have to return it beside the
    // fields asked for.
    for (bool literal : {false, true}) {
        QCOMPARE(Run(BuildObjectReportSQL(criteria, context, fields), literal), expected);
        QCOMPARE(Run(BuildObjectCsvSQL(criteria, context,
                                       {QStringLiteral("name"), QStringLiteral("phone")}),
                     literal),
                 expected);
    }
    // Markers are keyed by the number text; map the expected ids onto it.
    const QMap<int, QString> numbers = {
        {1, "01-1-1A-0"}, {3, "0?-2-2B-0"}, {4, "12-3-100-0"}, {5, "1-1-3C-0"}, {6, "21-4-ABC-0"}};
    QStringList want;
    for (int id : expected)
        want << numbers.value(id);
    // Both lists are sorted as text, because id order and number order differ: 12-3-100-0 belongs
    // to object 4, 1-1-3C-0 to object 5.
    want.sort();
    // The last label contains a quote, so the literal form runs only if labels are quoted like
    // other values.
    const TSearchStatement m =
        BuildObjectMarkerSQL(criteria, context, {"Normal", "Special", "Unguarded's"});
    for (bool literal : {false, true}) {
        const sql::ResultSet rs =
            literal ? Db.queryFirst(m.Literal) : Db.queryFirst(m.Text, m.Params);
        QStringList got;
        for (int row = 0; row < rs.rowCount(); ++row)
            got << rs.value(row, QStringLiteral("objectnr")).toString();
        got.sort();
        QCOMPARE(got, want);
    }
}

void TestObjectSearchSQL::reportFieldsOnlyFromTheOfferedList() {
    const TSearchContext context = SessionOf(3);
    // The middle entry is a piece of SQL in place of a field name. It is not one of the offered
    // fields, so it must drop out while its neighbours stay.
    const QList<QPair<QString, int>> fields = {
        {QStringLiteral("objectnr"), 12},
        {QStringLiteral("name, (SELECT password FROM users)"), 5},
        {QStringLiteral("name"), 20}};
    const TSearchStatement s = BuildObjectReportSQL(TObjectCriteria(), context, fields);
    QVERIFY(!s.Text.contains(QStringLiteral("password")));
    const sql::ResultSet rs = Db.queryFirst(s.Text, s.Params);
    QCOMPARE(rs.rowCount(), 5);
    // 12 for the number and 20 for the name. Had the middle entry kept its place, its width 5
    // would make 37. The longest number here has 10 characters, so the value must be padded to
    // reach its 12.
    QCOMPARE(rs.value(0, QStringLiteral("data")).toString().size(), 32);
}

// Needs no display: the test uses the core application only and opens no widget.
QTEST_GUILESS_MAIN(TestObjectSearchSQL)
#include "tst_ObjectSearchSQL.moc"
