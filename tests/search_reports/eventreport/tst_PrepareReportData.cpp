// The event report's statements on a station with live events, both fixed archives and two
// monthly archives: which events and notes each criterion finds.
#include "EventReportFixture.h"
#include "PrepareReportData.h"
#include "ReportEventLists.h"

#include <QTest>

#include <algorithm>
#include <functional>

using Setup = std::function<void(TEventReportCriteria&, TReportEventLists&)>;
// QTest keeps column values as QVariant, so the function type has to be a registered metatype
// before addColumn and QFETCH can use it. The macro belongs in the global namespace, hence the
// alias above stands outside the unnamed one.
Q_DECLARE_METATYPE(Setup)

namespace {

// The fixture has 16 events of its own; 204 lies before the range, and 103 and 501 are repeated
// and hidden by default, which leaves these 13. They stand in ascending order because Ids sorts
// what it reads.
const QList<int> allVisible{101, 102, 104, 105, 201, 202, 203, 301, 302, 401, 402, 502, 503};

// The widths add up to 57, well within a portrait line, so all five fields are taken in every
// orientation.
QList<TReportField> DefaultFields() {
    return {{QStringLiteral("receiveddaterpt"), 10},
            {QStringLiteral("receivedtimerpt"), 8},
            {QStringLiteral("objectnrrpt"), 10},
            {QStringLiteral("eventcoderpt"), 9},
            {QStringLiteral("eventnamerpt"), 20}};
}

// The starting point of most cases: December to February, user 3, no filter. A case changes only
// what it is about, so a difference from allVisible comes from that change.
TEventReportCriteria Quarter() {
    TEventReportCriteria c;
    c.DateFrom = QDateTime(QDate(2023, 12, 1), QTime(0, 0));
    c.DateTo = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
    c.AllObjects = true;
    c.CurrentUserId = 3;
    c.SeesAllObjects = true; // the session holds "See all objects": every object
    return c;
}

// The parsed result is used without a check, so only texts that ParseEventCodeText accepts may be
// passed.
TEventCodeRow Code(const char* typed) {
    return *ParseEventCodeText(QString::fromUtf8(typed));
}

// Sorting frees the comparison from the report's own order. Duplicates are kept, so an event
// listed twice makes the list differ from the expected one.
QList<int> Ids(const sql::ResultSet& rs, const QString& column = QStringLiteral("id")) {
    QList<int> ids;
    for (int row = 0; row < rs.rowCount(); ++row)
        ids << rs.value(row, column).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

struct Built {
    sql::ResultSet events;
    sql::ResultSet notes;
};

// Runs the way from criteria to rows. The lists are written first and on the same connection,
// because temporary tables belong to the connection that made them. The archives are read from the
// station, so a value a case sets in ArchiveDatabases is replaced; the criteria are a copy and the
// caller's object stays as it was. Both statements are run even when notes are off.
Built Run(sql::Connection& c, TEventReportCriteria criteria, const TReportEventLists& lists = {},
          const QList<TReportField>& fields = DefaultFields(), const QStringList& omitted = {}) {
    FillReportTempTables(c, lists);
    criteria.ArchiveDatabases = ListArchiveDatabases(c);
    TPrepareReportData builder;
    builder.Prepare(criteria, fields, omitted);
    return {c.queryFirst(builder.Query, builder.Params),
            c.queryFirst(builder.NotesQuery, builder.NotesParams)};
}

} // namespace

// The tests share one station and leave its rows as they are, so their order does not matter. A
// test that removes databases or adds rows makes an EventReportFixture of its own.
class tst_PrepareReportData : public QObject {
    Q_OBJECT

    EventReportFixture Station;

private slots:
    // QTest calls this once before the other slots. If it fails, they are not run.
    void initTestCase() { Station.Create(); }

    void criteriaFindTheirEvents_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<int>>("expected");
        // The cases pass lambdas with auto parameters; converting them to Setup here gives the
        // parameters their types.
        const auto row = [](const char* name, Setup setup, QList<int> expected) {
            QTest::newRow(name) << setup << expected;
        };
        row(
            "every visible event", [](auto&, auto&) {}, allVisible);
        row(
            "repeated events shown", [](auto& c, auto&) { c.ShowRepeated = true; },
            QList<int>{101, 102, 103, 104, 105, 201, 202, 203, 301, 302, 401, 402, 501, 502, 503});
        // The upper limit is inclusive: 503 at 23:59:59 stays, while 203 from the next morning
        // goes together with the live events.
        row(
            "limits count: December and January",
            [](auto& c, auto&) { c.DateTo = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)); },
            QList<int>{201, 202, 301, 302, 401, 402, 502, 503});
        // Event 203 is from February but is stored in nedu_archive, so the fixed archive has to be
        // read whatever the month.
        row(
            "February alone",
            [](auto& c, auto&) { c.DateFrom = QDateTime(QDate(2024, 2, 1), QTime(0, 0)); },
            QList<int>{101, 102, 104, 105, 203});
        // Object group 1 holds objects 1, 2 and 6. Object 4 is in group 0 and event 104 has no
        // object, and both stay visible; 105 and 302 belong to group 2 and go.
        row(
            "operator sees his groups and group 0",
            [](auto& c, auto&) {
                c.CurrentUserId = 2;
                c.SeesAllObjects = false;
            },
            QList<int>{101, 102, 104, 201, 202, 203, 301, 401, 402, 502, 503});
        // Only the user changes here: SeesAllObjects is still true from Quarter.
        row(
            "administrator: the log-in's every right sees every object",
            [](auto& c, auto&) { c.CurrentUserId = 1; }, allVisible);
        // With no group received, what remains is object 4 in group 0 and the unknown object's
        // event 104. Event 103 is of object 4 too, but repeated.
        row(
            "no group received and no right: events of group 0 and of no object",
            [](auto& c, auto&) {
                c.CurrentUserId = 4;
                c.SeesAllObjects = false;
            },
            QList<int>{104, 203, 401, 503});
        // AllSubgroups is left at its default, so relation 1 brings event 102 of subgroup 1 along.
        // The next case turns it off and loses exactly that event.
        row(
            "one object with its subgroups",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{1, 0}};
            },
            QList<int>{101, 102, 201, 301, 402});
        row(
            "one object, main subgroup only",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.AllSubgroups = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{1, 0}};
            },
            QList<int>{101, 201, 301, 402});
        // The selected object narrows to relation 1 and the selected subgroup to its subgroup 1,
        // which is object 2 with the one event 102.
        row(
            "one subgroup",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.AllSubgroups = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{1, 0}};
                c.SelectedSubgroups = {{1, 1}};
            },
            QList<int>{102});
        row(
            "two objects",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{1, 0}, {6, 0}};
            },
            QList<int>{101, 102, 201, 202, 301, 402, 502});
        // The typed "1" has to find the receiver stored as "01". Object 5 has the same receiver
        // and line and is kept out by its number alone, 3C against 1A.
        row(
            "by number",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.SearchByNr = true;
                c.ObjectsGridHasRows = true;
                c.ReceiverNr = QStringLiteral("1");
                c.LineNr = QStringLiteral("1");
                c.ObjectId = QStringLiteral("1A");
            },
            QList<int>{101, 102, 201, 301, 402});
        // One digit fits receivers 1 and 5: objects 1, 2, 5 and also 3, whose events were sent as
        // receiver 5. Object 4 with 12, object 6 with 21 and the unknown 77 have two digits and
        // drop out.
        row(
            "by number, ? for one digit",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.SearchByNr = true;
                c.ReceiverNr = QStringLiteral("?");
            },
            QList<int>{101, 102, 105, 201, 301, 302, 402});
        // Two objects are selected, but only object 3 is related to a navigation object. The
        // pattern NAV% fits NAV-77, so the events of object 1 are left out.
        row(
            "navigation id of the object",
            [](auto& c, auto&) {
                c.AllObjects = false;
                c.AllSubgroups = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{3, 0}, {1, 0}};
                c.NavId = QStringLiteral("NAV%");
            },
            QList<int>{105});
        // The question marks accept every zone of E 130. Codes 301, 627, 999 and the R 401 events
        // are left out.
        row(
            "codes included",
            [](auto& c, auto& l) {
                c.EventFilterKind = efChosenCodes;
                l.Include = {Code("E 130 ???")};
            },
            QList<int>{101, 102, 105, 201, 203, 301, 401, 402, 503});
        // "E 130" has no zone and still includes all of them. Excluding zone 001 under any code
        // leaves 002, 003 and 005; zone 004 is event 501, hidden because it is repeated.
        row(
            "codes included and excluded",
            [](auto& c, auto& l) {
                c.EventFilterKind = efChosenCodes;
                l.Include = {Code("E 130")};
                l.Exclude = {Code("? ??? 001")};
            },
            QList<int>{102, 203, 402});
        // An empty include list means no event and not every event.
        row(
            "no code included lists nothing",
            [](auto& c, auto&) { c.EventFilterKind = efChosenCodes; }, QList<int>{});
        // The last member of a reaction row tells whether it is chosen. Only reaction 2 is, so its
        // three visible events are found and no event of reaction 1.
        row(
            "by reaction",
            [](auto& c, auto& l) {
                c.EventFilterKind = efByReaction;
                l.Reactions = {{1, QStringLiteral("Burglary"), false},
                               {2, QStringLiteral("Test"), true}};
            },
            QList<int>{202, 302, 502});
        row(
            "unknown events", [](auto& c, auto&) { c.EventFilterKind = efUnknownEvents; },
            QList<int>{104});
        // Rows that are not selected are ignored, so 102 with zone 002 is missing. The match is by
        // code and not by object: 105, 401 and 503 belong to objects without descriptions of their
        // own.
        row(
            "by the object's descriptions",
            [](auto& c, auto& l) {
                c.EventFilterKind = efByDescription;
                TDescriptionRow d;
                d.Selected = true;
                d.EventCodePart = QStringLiteral("130");
                d.EventClassificatorPart = QStringLiteral("E");
                d.EventZonePart = QStringLiteral("001");
                TDescriptionRow other = d;
                other.Selected = false;
                other.EventZonePart = QStringLiteral("002");
                l.Descriptions = {d, other};
            },
            QList<int>{101, 105, 201, 301, 401, 503});
        // GroupCondition is a piece of SQL over the alias ob, so the objects table must keep that
        // alias in the built statement. Group 2 holds objects 3 and 5.
        row(
            "object group",
            [](auto& c, auto&) { c.GroupCondition = QStringLiteral("ob.groupid like '2'"); },
            QList<int>{105, 302});
        // Event 104 is not found: without an object row its group is NULL, and NULL is not equal
        // to 0.
        row(
            "objects of no group",
            [](auto& c, auto&) { c.GroupCondition = QStringLiteral("ob.groupid=0"); },
            QList<int>{203, 401, 503});
        // The contract is stored as S-100, so the match ignores case as well as taking % for the
        // rest of the text.
        row(
            "contract", [](auto& c, auto&) { c.Contract = QStringLiteral("s-1%"); },
            QList<int>{101, 102, 201, 301, 402});
        // Subgroup object 2 has an empty second contract, so its event 102 is missing although it
        // shares the first contract.
        row(
            "second contract", [](auto& c, auto&) { c.Contract2 = QStringLiteral("K2%"); },
            QList<int>{101, 201, 301, 402});
        row(
            "object type", [](auto& c, auto&) { c.TypeIds = {2}; }, QList<int>{105, 203, 401, 503});
        // Object 4 has both types and is joined twice, yet 203, 401 and 503 are expected once
        // each.
        row(
            "two object types",
            [](auto& c, auto&) {
                c.TypeIds = {1, 2};
            },
            QList<int>{101, 105, 201, 203, 301, 401, 402, 503});
        row(
            "note word with Lithuanian letters",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("ąžuolas"); }, QList<int>{102});
        // Ignoring case has to work beyond ASCII: Ą and Ž must equal ą and ž. The case after this
        // one shows that a letter without its accent is still another letter.
        row(
            "note word in capitals",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("ĄŽUOLAS"); }, QList<int>{102});
        row(
            "note word without its accents finds nothing",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("azuolas"); }, QList<int>{});
        // A word may be the beginning of a longer one: 356938 is found inside the IMEI. The words
        // must follow in the order typed, as the next case shows by swapping them.
        row(
            "note words in their order",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("Patrulis 356938"); },
            QList<int>{101});
        row(
            "note words in another order",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("356938 Patrulis"); }, QList<int>{});
        row(
            "quoted note words are one word",
            [](auto& c, auto&) { c.NoteFilter = QStringLiteral("\"Klaidingas aliarmas\""); },
            QList<int>{201});
        // Event 201 has a note with this word and is still listed, because excluded words act on
        // the list only together with wanted ones. The notes statement treats them differently,
        // see notesOfTheListedEvents_data.
        row(
            "excluded words alone leave the list as it is",
            [](auto& c, auto&) { c.NoNoteFilter = QStringLiteral("aliarmas"); }, allVisible);
        // IMEI stands in notes 1 and 7. Note 1 also has "atvyko", which takes event 101 away and
        // leaves 301.
        row(
            "note words with excluded words",
            [](auto& c, auto&) {
                c.NoteFilter = QStringLiteral("IMEI");
                c.NoNoteFilter = QStringLiteral("atvyko");
            },
            QList<int>{301});
        // The driver is recognised by the IMEI in the note text, here note 1.
        row(
            "terminal driver",
            [](auto& c, auto&) { c.DriverImeis = {QStringLiteral("356938035643809")}; },
            QList<int>{101});
        row(
            "two terminal drivers",
            [](auto& c, auto&) {
                c.DriverImeis = {QStringLiteral("356938035643809"),
                                 QStringLiteral("861234567890123")};
            },
            QList<int>{101, 301});
        // Driver 7 is in extraData of two notes of event 101, which still gives one line. Note 7
        // has an IMEI but no driver id, so 301 is not found.
        row(
            "dispatch driver", [](auto& c, auto&) { c.DispatchDriverIds = {7}; }, QList<int>{101});
        // Relation 1 has events 101, 102, 201, 301, 402 and, with repeated ones shown, 501. All
        // are E 130; the exclusion of zone 005 removes 402.
        row(
            "object, codes and notes together",
            [](auto& c, auto& l) {
                c.AllObjects = false;
                c.ObjectsGridHasRows = true;
                c.SelectedObjects = {{1, 0}};
                c.ShowRepeated = true;
                c.EventFilterKind = efChosenCodes;
                l.Include = {Code("E 130")};
                l.Exclude = {Code("E 130 005")};
                c.Contract = QStringLiteral("S-100");
            },
            QList<int>{101, 102, 201, 301, 501});
        // AND binds tighter than OR, so this condition has to be enclosed as a whole in the
        // statement; otherwise its NULL half would let event 104 pass the other criteria. Type 1
        // leaves objects 1 and 4, and object 2 has no type, so 102 is missing.
        row(
            "operator, group and type together",
            [](auto& c, auto&) {
                c.CurrentUserId = 2;
                c.SeesAllObjects = false;
                c.GroupCondition = QStringLiteral("(ob.groupid like '%')or(ob.groupid is null)");
                c.TypeIds = {1};
            },
            QList<int>{101, 201, 203, 301, 401, 402, 503});
    }

    // Each case starts from fresh criteria and empty lists, and setup changes them before the
    // statements are built.
    void criteriaFindTheirEvents() {
        QFETCH(Setup, setup);
        QFETCH(QList<int>, expected);
        TEventReportCriteria criteria = Quarter();
        TReportEventLists lists;
        setup(criteria, lists);
        sql::Connection c = Station.Open();
        const sql::ResultSet rs = Run(c, criteria, lists).events;
        QCOMPARE(Ids(rs), expected);
        // A line per event: the UNION of the databases folds the lines a join repeats.
        QCOMPARE(rs.rowCount(), expected.size());
    }

    // The padded line begins with date and time in a fixed form, so the order of the texts is also
    // the order of time.
    void linesAreSortedByTheirText() {
        sql::Connection c = Station.Open();
        const sql::ResultSet rs = Run(c, Quarter()).events;
        QCOMPARE(rs.columns.first(), QStringLiteral("FullString"));
        for (int row = 1; row < rs.rowCount(); ++row)
            QVERIFY(rs.value(row - 1, 0).toString() <= rs.value(row, 0).toString());
        QCOMPARE(rs.value(0, QStringLiteral("id")).toInt(), 402); // 2023.12.01 00:00:00
    }

    // ForFile lifts the limit on the line width, so every known field is in the result and can be
    // checked. Event 201 stands for the archives, 105 for the live database.
    void everyFieldReadsItsValue() {
        QList<TReportField> all;
        for (const QString& key : ReportFieldKeys())
            all << TReportField{key, 12};
        TEventReportCriteria criteria = Quarter();
        criteria.ForFile = true;
        sql::Connection c = Station.Open();
        const sql::ResultSet rs = Run(c, criteria, {}, all).events;
        // Text and time come first, then the fields in the order asked for, and the id is last.
        QStringList expectedColumns{QStringLiteral("FullString"), QStringLiteral("receivedtime")};
        expectedColumns << ReportFieldKeys() << QStringLiteral("id");
        QCOMPARE(rs.columns, expectedColumns);
        // Gives -1 when the event is not listed.
        const auto rowOf = [&](int id) {
            for (int row = 0; row < rs.rowCount(); ++row)
                if (rs.value(row, QStringLiteral("id")).toInt() == id)
                    return row;
            return -1;
        };
        const int archived = rowOf(201);
        QVERIFY(archived >= 0);
        const auto value = [&](int row, const char* column) {
            return rs.value(row, QLatin1String(column)).toString();
        };
        QCOMPARE(value(archived, "receiveddaterpt"), QStringLiteral("2024.01.05"));
        QCOMPARE(value(archived, "receivedtimerpt"), QStringLiteral("07:00:00"));
        // Leading zeros of the stored receiver "01" are gone, because an event holds numbers, and
        // the object number is written in hexadecimal.
        QCOMPARE(value(archived, "objectnrrpt"), QStringLiteral("1-1-1A-0"));
        QCOMPARE(value(archived, "objectnamerpt"), QStringLiteral("Parduotuvė Šilas"));
        QCOMPARE(value(archived, "eventcoderpt"), QStringLiteral("E 130 001"));
        QCOMPARE(value(archived, "eventnamerpt"), QStringLiteral("Įsilaužimas"));
        QCOMPARE(value(archived, "SL"), QStringLiteral("A"));
        QCOMPARE(value(archived, "reactedtimerpt"), QStringLiteral("2024.01.05 07:00:00"));
        QCOMPARE(value(archived, "address"), QStringLiteral("Gedimino pr. 1"));
        QCOMPARE(value(archived, "city"), QStringLiteral("Vilnius"));
        QCOMPARE(value(archived, "addedtoarchivetime"), QStringLiteral("2024.01.05 07:00:00"));
        QCOMPARE(value(archived, "closedby"), QStringLiteral("operator"));
        QCOMPARE(value(archived, "contract"), QStringLiteral("S-100"));
        QCOMPARE(value(archived, "contract2"), QStringLiteral("K2-1"));
        // An event not archived yet was closed by nobody; its padded line has every field.
        const int live = rowOf(105);
        QCOMPARE(value(live, "closedby"), QString());
        QCOMPARE(value(live, "NavObjId"), QStringLiteral("NAV-77"));
        // Each of the 18 fields takes its width of 12 and one blank after it, 234 characters
        // together.
        QCOMPARE(value(live, "FullString").size(), 18 * 13);
        // The unknown object's event has no name: its line is still there.
        QVERIFY(value(rowOf(104), "FullString").startsWith(QStringLiteral("2024.02.13  ")));
    }

    void paddedLineHoldsTheFieldsTaken() {
        TEventReportCriteria criteria = Quarter();
        criteria.DateFrom = QDateTime(QDate(2024, 1, 5), QTime(0, 0));
        criteria.DateTo = QDateTime(QDate(2024, 1, 5), QTime(23, 59, 59));
        sql::Connection c = Station.Open();
        // Portrait: 50 + 45 fit in 99, the third field would pass it, so it and the rest go.
        const QList<TReportField> fields{{QStringLiteral("objectnamerpt"), 50},
                                         {QStringLiteral("eventcoderpt"), 45},
                                         {QStringLiteral("receiveddaterpt"), 10},
                                         {QStringLiteral("eventnamerpt"), 10},
                                         {QStringLiteral("SL"), 2},
                                         {QStringLiteral("RSL"), 2},
                                         {QStringLiteral("city"), 5}};
        // Only event 201 falls on this day. The choice stops at the first field that does not fit:
        // SL with width 2 would still go in, 95 + 2 = 97, but is not tried.
        const sql::ResultSet rs = Run(c, criteria, {}, fields).events;
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.columns,
                 (QStringList{QStringLiteral("FullString"), QStringLiteral("receivedtime"),
                              QStringLiteral("objectnamerpt"), QStringLiteral("eventcoderpt"),
                              QStringLiteral("id")}));
        // Each field is padded and followed by a blank, the last one too, so the line is 51 + 46 =
        // 97 characters long.
        QCOMPARE(rs.value(0, 0).toString(),
                 QStringLiteral("Parduotuvė Šilas").leftJustified(50) + u' ' +
                     QStringLiteral("E 130 001").leftJustified(45) + u' ');
        // One object in scope: address and city are omitted.
        const sql::ResultSet one =
            Run(c, criteria, {},
                {{QStringLiteral("city"), 10}, {QStringLiteral("receiveddaterpt"), 10}},
                {QStringLiteral("address"), QStringLiteral("city")})
                .events;
        QCOMPARE(one.rowCount(), 1);
        QVERIFY(!one.columns.contains(QStringLiteral("city")));
        QCOMPARE(one.value(0, 0).toString(), QStringLiteral("2024.01.05 "));
    }

    // The result has three columns besides the fields: the padded line, the time and the id.
    // Portrait takes one field of 50 and gives 4 columns, landscape two and gives 5, a file all
    // three and gives 6, although Landscape is still set then.
    void fileBuildTakesEveryField() {
        const QList<TReportField> wide{{QStringLiteral("objectnamerpt"), 50},
                                       {QStringLiteral("eventnamerpt"), 50},
                                       {QStringLiteral("eventcoderpt"), 50}};
        TEventReportCriteria criteria = Quarter();
        sql::Connection c = Station.Open();
        QCOMPARE(Run(c, criteria, {}, wide).events.columns.size(), 4);
        criteria.Landscape = true;
        QCOMPARE(Run(c, criteria, {}, wide).events.columns.size(), 5);
        criteria.ForFile = true;
        QCOMPARE(Run(c, criteria, {}, wide).events.columns.size(), 6);
    }

    void injectionFindsNothingAndChangesNothing_data() {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QString>("text");
        const QStringList criteria{QStringLiteral("ReceiverNr"), QStringLiteral("LineNr"),
                                   QStringLiteral("ObjectId"),   QStringLiteral("NavId"),
                                   QStringLiteral("Contract"),   QStringLiteral("Contract2"),
                                   QStringLiteral("NoteFilter"), QStringLiteral("NoNoteFilter"),
                                   QStringLiteral("DriverImei")};
        // Pasted into a statement, these texts would close a quoted value or a bracketed name and
        // go on as SQL. Used as values, they are just words that no row contains.
        const QStringList texts{QStringLiteral("' OR 1=1 --"),
                                QStringLiteral("'); DELETE FROM objects; --"),
                                QStringLiteral("x' UNION SELECT name FROM users --"),
                                QStringLiteral("]; DROP TABLE events; --")};
        // Every text is tried in every criterion, 9 by 4 rows, named like "NavId3".
        for (const QString& criterion : criteria)
            for (int i = 0; i < texts.size(); ++i)
                QTest::newRow(qPrintable(criterion + QString::number(i + 1)))
                    << criterion << texts.at(i);
    }

    void injectionFindsNothingAndChangesNothing() {
        QFETCH(QString, criterion);
        QFETCH(QString, text);
        TEventReportCriteria criteria = Quarter();
        // Stays empty for all criteria but one: an odd text has to find nothing, not fall back to
        // everything.
        QList<int> expected;
        // The conditional below picks a member and not a copy, so the assignment writes into the
        // criteria themselves.
        if (criterion == u"ReceiverNr" || criterion == u"LineNr" || criterion == u"ObjectId") {
            criteria.AllObjects = false;
            criteria.SearchByNr = true;
            (criterion == u"ReceiverNr" ? criteria.ReceiverNr
             : criterion == u"LineNr"   ? criteria.LineNr
                                        : criteria.ObjectId) = text;
        } else if (criterion == u"NavId") {
            criteria.AllObjects = false;
            criteria.ObjectsGridHasRows = true;
            criteria.SelectedObjects = {{3, 0}};
            criteria.NavId = text;
        } else if (criterion == u"Contract") {
            criteria.Contract = text;
        } else if (criterion == u"Contract2") {
            criteria.Contract2 = text;
        } else if (criterion == u"NoteFilter") {
            criteria.NoteFilter = text;
        } else if (criterion == u"NoNoteFilter") {
            // Excluded words act with note words: every event with a note stays.
            criteria.NoteFilter = QStringLiteral("%");
            criteria.NoNoteFilter = text;
            // These are the visible events that have a note. Event 501 has one too, but is
            // repeated.
            expected = {101, 102, 201, 203, 301};
        } else {
            criteria.DriverImeis = {text};
        }
        // With notes on, the second statement is built from the same text and run as well.
        criteria.ShowNotes = true;
        sql::Connection c = Station.Open();
        // Taken before the run and again after it, so a changed, added or deleted object row
        // shows.
        const QString before = SearchFixture::Snapshot(c);
        const Built built = Run(c, criteria);
        QCOMPARE(Ids(built.events), expected);
        QCOMPARE(SearchFixture::Snapshot(c), before);
        // Five live events come from this fixture and four from the search fixture. A dropped
        // table would make the count itself fail.
        QCOMPARE(c.queryFirst(QStringLiteral("SELECT COUNT(*) FROM events")).value(0, 0).toInt(),
                 9);
    }

    void notesOfTheListedEvents_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("notes off")
            << Setup([](auto& c, auto&) { c.ShowNotes = false; }) << QList<int>{};
        // Notes 2 and 5 are the driver action and the SMS text, left out unless asked for. Note 8
        // is missing because its event 501 is repeated.
        QTest::newRow("without driver actions and SMS texts")
            << Setup([](auto&, auto&) {}) << QList<int>{1, 3, 4, 6, 7};
        QTest::newRow("driver actions kept")
            << Setup([](auto& c, auto&) { c.KeepDriverActions = true; })
            << QList<int>{1, 2, 3, 4, 6, 7};
        QTest::newRow("SMS texts kept") << Setup([](auto& c, auto&) { c.KeepSmsContent = true; })
                                        << QList<int>{1, 3, 4, 5, 6, 7};
        QTest::newRow("repeated events' notes with them")
            << Setup([](auto& c, auto&) { c.ShowRepeated = true; }) << QList<int>{1, 3, 4, 6, 7, 8};
        // Of object 4's events only 203 has a note, so the notes follow the object criterion.
        QTest::newRow("one object's events only") << Setup([](auto& c, auto&) {
            c.AllObjects = false;
            c.ObjectsGridHasRows = true;
            c.SelectedObjects = {{4, 0}};
        }) << QList<int>{6};
        QTest::newRow("the event filter holds") << Setup([](auto& c, auto& l) {
            c.EventFilterKind = efChosenCodes;
            l.Include = {Code("E 130 002")};
        }) << QList<int>{3};
        // Here excluded words do act alone: notes 4 and 5 of event 201 go, although the event
        // itself stays in the list of events.
        QTest::newRow("excluded words alone drop their events' notes")
            << Setup([](auto& c, auto&) { c.NoNoteFilter = QStringLiteral("aliarmas"); })
            << QList<int>{1, 3, 6, 7};
        // From 10 February on only live events are in range, so just their notes are left.
        QTest::newRow("a range without the archives' months") << Setup([](auto& c, auto&) {
            c.DateFrom = QDateTime(QDate(2024, 2, 10), QTime(0, 0));
        }) << QList<int>{1, 3};
    }

    void notesOfTheListedEvents() {
        QFETCH(Setup, setup);
        QFETCH(QList<int>, expected);
        TEventReportCriteria criteria = Quarter();
        // Set before setup runs, so that the case with notes off can turn it off again.
        criteria.ShowNotes = true;
        TReportEventLists lists;
        setup(criteria, lists);
        sql::Connection c = Station.Open();
        const sql::ResultSet notes = Run(c, criteria, lists).notes;
        QCOMPARE(Ids(notes, QStringLiteral("noteid")), expected);
        for (int row = 1; row < notes.rowCount(); ++row)
            QVERIFY(notes.value(row - 1, QStringLiteral("notetime")).toString() <=
                    notes.value(row, QStringLiteral("notetime")).toString());
    }

    // Uses its own station, because a removed archive would be missing for the other tests. Files
    // are removed and added before the connection is opened.
    void missingArchivesAreLeftOut() {
        EventReportFixture station;
        station.Create();
        QVERIFY(station.RemoveDatabase(QStringLiteral("nedu_archive_prev")));
        // A database of an archive's name without an events table is no archive.
        {
            // The file is left empty and is closed at the end of the block, before the station is
            // opened.
            QFile empty(QDir(station.Path()).filePath(QStringLiteral("nedu_archive_202402.db")));
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        sql::Connection c = station.Open();
        const QStringList archives = ListArchiveDatabases(c);
        QCOMPARE(archives.size(), 3);
        QVERIFY(!archives.contains(QStringLiteral("nedu_archive_prev")));
        QVERIFY(!archives.contains(QStringLiteral("nedu_archive_202402")));
        TEventReportCriteria criteria = Quarter();
        criteria.ShowNotes = true;
        const Built built = Run(c, criteria);
        // Only what nedu_archive_prev held is gone: events 301 and 302, and note 7 below.
        QCOMPARE(Ids(built.events),
                 (QList<int>{101, 102, 104, 105, 201, 202, 203, 401, 402, 502, 503}));
        QCOMPARE(Ids(built.notes, QStringLiteral("noteid")), (QList<int>{1, 3, 4, 6}));
    }

    // Without an archive there is no UNION to fold the lines a join repeats: an event with two
    // matching notes, or an object of two chosen types, is still one line.
    void oneLinePerEventWithoutArchives_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<int>>("expected");
        // The run adds note 9 to event 102, so both its notes contain the word.
        QTest::newRow("two notes with the words")
            << Setup([](auto& c, auto&) { c.NoteFilter = QStringLiteral("informuotas"); })
            << QList<int>{102};
        QTest::newRow("two notes of the dispatch driver")
            << Setup([](auto& c, auto&) { c.DispatchDriverIds = {7}; }) << QList<int>{101};
        // Object 4 is the one with both types, and its only live event, 103, is repeated; hence
        // repeated events are shown.
        QTest::newRow("an object of both types chosen") << Setup([](auto& c, auto&) {
            c.ShowRepeated = true;
            c.TypeIds = {1, 2};
        }) << QList<int>{101, 103, 105};
    }

    void oneLinePerEventWithoutArchives() {
        QFETCH(Setup, setup);
        QFETCH(QList<int>, expected);
        EventReportFixture station;
        station.Create();
        // A name that is not removed fails the test here and is printed, so the case cannot pass
        // with an archive still in place.
        for (const char* archive :
             {"nedu_archive", "nedu_archive_prev", "nedu_archive_202312", "nedu_archive_202401"})
            QVERIFY2(station.RemoveDatabase(QLatin1String(archive)), archive);
        sql::Connection c = station.Open();
        QVERIFY(ListArchiveDatabases(c).isEmpty());
        // Added for every case, though only the note words depend on it.
        c.exec(QStringLiteral("INSERT INTO eventsnotes (noteid, id, eventid, note, type) VALUES "
                              "(9, 9, 102, 'Savininkas informuotas dar kartą', 0)"));
        TEventReportCriteria criteria = Quarter();
        TReportEventLists lists;
        setup(criteria, lists);
        const sql::ResultSet rs = Run(c, criteria, lists).events;
        // Ids keeps duplicates, so a second line for an event would show here without counting the
        // rows.
        QCOMPARE(Ids(rs), expected);
    }

    void widthsDecideTheFieldsTaken_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("forFile");
        QTest::addColumn<int>("taken");
        // The limits are tested on both sides: portrait takes 50 + 49 = 99 and stops at 50 + 40 +
        // 10 = 100, landscape takes 50 + 50 + 40 = 140 and stops at 141. The blanks between fields
        // are not counted.
        QTest::newRow("portrait 50 40 10") << QList<int>{50, 40, 10} << false << false << 2;
        QTest::newRow("portrait 50 49") << QList<int>{50, 49} << false << false << 2;
        QTest::newRow("portrait three of 50") << QList<int>{50, 50, 50} << false << false << 1;
        QTest::newRow("landscape three of 50") << QList<int>{50, 50, 50} << true << false << 2;
        QTest::newRow("landscape 140 then 1") << QList<int>{50, 50, 40, 1} << true << false << 3;
        QTest::newRow("file takes all") << QList<int>{50, 50, 50, 50} << false << true << 4;
    }

    void widthsDecideTheFieldsTaken() {
        QFETCH(QList<int>, widths);
        QFETCH(bool, landscape);
        QFETCH(bool, forFile);
        QFETCH(int, taken);
        QList<TReportField> fields;
        // The keys only serve as names here, so the first ones are paired with the widths.
        for (int i = 0; i < widths.size(); ++i)
            fields << TReportField{ReportFieldKeys().at(i), widths.at(i)};
        QCOMPARE(TakenReportFields(fields, {}, landscape, forFile).size(), taken);
        // An omitted key neither counts nor is taken.
        fields.prepend({QStringLiteral("address"), 50});
        // If the omitted 50 were counted, 50 and 49 would no longer fit in portrait and the number
        // taken would change.
        QCOMPARE(TakenReportFields(fields, {QStringLiteral("address")}, landscape, forFile).size(),
                 taken);
    }

    // Whole months count, whatever the day: 20 December to 3 February takes 202312 to 202402.
    // Names with five or seven digits or a letter are passed over, as are the fixed archives and
    // the months outside.
    void monthlyArchivesByTheirNumber() {
        TEventReportCriteria criteria;
        criteria.DateFrom = QDateTime(QDate(2023, 12, 20), QTime(0, 0));
        criteria.DateTo = QDateTime(QDate(2024, 2, 3), QTime(23, 59, 59));
        criteria.ArchiveDatabases = {
            QStringLiteral("nedu_archive"),        QStringLiteral("nedu_archive_prev"),
            QStringLiteral("nedu_archive_202402"), QStringLiteral("nedu_archive_202311"),
            QStringLiteral("nedu_archive_20240"),  QStringLiteral("nedu_archive_2024011"),
            QStringLiteral("nedu_archive_202312"), QStringLiteral("nedu_archive_202401"),
            QStringLiteral("nedu_archive_202403"), QStringLiteral("nedu_archive_2024x1")};
        TPrepareReportData builder;
        // No database is needed, since the choice is made from the names alone.
        builder.SetCriteria(criteria);
        // The order is that of the given list and not of time: 202402 stays first.
        QCOMPARE(builder.MonthlyArchivesInRange(),
                 (QStringList{QStringLiteral("nedu_archive_202402"),
                              QStringLiteral("nedu_archive_202312"),
                              QStringLiteral("nedu_archive_202401")}));
        QVERIFY(!IsMonthlyArchiveName(QStringLiteral("nedu_archive_prev")));
        int month = 0;
        // Upper case is accepted, and the month comes back as one number of year and month.
        QVERIFY(IsMonthlyArchiveName(QStringLiteral("NEDU_ARCHIVE_202312"), &month));
        QCOMPARE(month, 202312);
    }

    // ORDER BY uses column positions, and a position beyond the last column makes the statement
    // fail. The numbers must therefore follow the fields taken, not the fields chosen.
    void orderNeverNamesAMissingColumn() {
        // Six fields chosen, one taken: the select has four columns.
        const QList<TReportField> fields{{QStringLiteral("objectnamerpt"), 60},
                                         {QStringLiteral("eventnamerpt"), 50},
                                         {QStringLiteral("eventcoderpt"), 9},
                                         {QStringLiteral("SL"), 2},
                                         {QStringLiteral("RSL"), 2},
                                         {QStringLiteral("city"), 5}};
        TEventReportCriteria criteria = Quarter();
        sql::Connection c = Station.Open();
        criteria.ArchiveDatabases = ListArchiveDatabases(c);
        // The builder is used directly instead of Run because the text of the statement is checked
        // too. It is also used twice, so a second Prepare must leave nothing of the first.
        TPrepareReportData builder;
        builder.Prepare(criteria, fields, {});
        QVERIFY(builder.Query.endsWith(QStringLiteral(") result ORDER BY 1, 2, 3, 4")));
        QCOMPARE(Ids(c.queryFirst(builder.Query, builder.Params)), allVisible);
        // With no field at all the padded line, the time and the id remain, and every event is
        // still listed.
        builder.Prepare(criteria, {}, {});
        QVERIFY(builder.Query.endsWith(QStringLiteral(") result ORDER BY 1, 2, 3")));
        QCOMPARE(Ids(c.queryFirst(builder.Query, builder.Params)), allVisible);
    }

    // Only the built texts are looked at, no connection is opened. A value that appeared in a
    // statement would mean it was pasted in and not bound, and the apostrophes here would then end
    // a literal early.
    void datesAndTextsAreBoundValues() {
        TEventReportCriteria criteria = Quarter();
        criteria.Contract = QStringLiteral("O'Brien");
        criteria.NoteFilter = QStringLiteral("it's");
        criteria.ArchiveDatabases = {QStringLiteral("nedu_archive")};
        TPrepareReportData builder;
        builder.Prepare(criteria, DefaultFields(), {});
        for (const QString& text : {builder.Query, builder.NotesQuery}) {
            QVERIFY(!text.contains(QStringLiteral("2023-12-01")));
            QVERIFY(!text.contains(QStringLiteral("Brien")));
            QVERIFY(!text.contains(QStringLiteral("it's")));
        }
        // The parameter's name is given without the colon it has in the statement.
        QCOMPARE(builder.Params.value(QStringLiteral("Contract")).toString(),
                 QStringLiteral("O'Brien"));
        QCOMPARE(builder.DateFromText, QStringLiteral("2023-12-01 00:00:00"));
        // The live database and one archive are two selects, joined by a single UNION.
        QCOMPARE(builder.Query.count(QStringLiteral(" UNION ")), 1);
    }
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(tst_PrepareReportData)
#include "tst_PrepareReportData.moc"
