// Copying an object's or a template's descriptions into another: codes the target has are
// skipped ("_" and "?" the same, case aside), the copied pairs are re-linked inside the target
// (to the target's own row where the partner was skipped), a target row left pointing one way
// loses its pair; the card takes the copy into its pending rows, a template writes it.
#include "EventsFixture.h"

namespace {

// "key code [-> partner key] [r]": "1 E 130 001 -> 2", "2 R 130 001 -> 1 r".
QList<TEventDescription> Rows(const QStringList& lines) {
    // The first four words are required and read by index; the rest is optional and read with
    // value(), which gives an empty string past the end. So "2 R 130 001 -> 1 r" finds "->" at 4,
    // takes partner 1, moves to 6 and finds "r", while "1 E 1_3 ___" stops after four words with
    // no partner and no restore flag.
    QList<TEventDescription> rows;
    for (const QString& line : lines) {
        const QStringList p = line.split(u' ', Qt::SkipEmptyParts);
        TEventDescription row;
        // Key and Id are the same, as for rows already stored.
        row.Key = row.Id = p[0].toLongLong();
        row.Clasificator = p[1];
        row.Value = p[2];
        row.ZoneNr = p[3];
        row.Name = QStringLiteral("n") + p[0];
        int at = 4;
        if (p.value(at) == QLatin1String("->")) {
            row.RelationKey = p[at + 1].toLongLong();
            at += 2;
        }
        row.IsRestoreEvent = p.value(at) == QLatin1String("r");
        rows << row;
    }
    return rows;
}

// "code [-> partner's code] [r]", the partner looked up among all rows given.
QStringList Shown(const QList<TEventDescription>& rows, const QList<TEventDescription>& all) {
    QStringList lines;
    for (const TEventDescription& row : rows) {
        QString line = row.EventCode();
        if (row.RelationKey) {
            // A link to a key not in the list shows as "?", so a partner that wasn't carried over
            // shows up in the comparison.
            const auto partner = std::find_if(all.begin(), all.end(), [&](const auto& r) {
                return r.Key == row.RelationKey;
            });
            line += QStringLiteral(" -> ") +
                    (partner == all.end() ? QStringLiteral("?") : partner->EventCode());
        }
        if (row.IsRestoreEvent)
            line += QStringLiteral(" r");
        lines << line;
    }
    // Sorted so that the order in which rows are copied doesn't matter; expected lists must be
    // given in sorted order.
    lines.sort();
    return lines;
}

} // namespace

// Tests CopyEventDescriptions first on rows built from text, without a database, then its result
// applied to a card's part and written to a template. The result has two lists: Added, the new
// rows, and Relinked, target rows whose link changed.
class TestEventDescriptionsCopy : public QObject {
    Q_OBJECT
private slots:
    void copyAndRelink_data();
    void copyAndRelink();
    void intoTheCard();
    void intoATemplate();
};

void TestEventDescriptionsCopy::copyAndRelink_data() {
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("relinked");
    const QStringList pair{"1 E 130 001 -> 2", "2 R 130 001 -> 1 r"};
    QTest::newRow("a pair into nothing")
        << pair << QStringList{}
        << QStringList{"E 130 001 -> R 130 001", "R 130 001 -> E 130 001 r"} << QStringList{};
    // Source E 130 001 is skipped and row 10 stands in for it: the copied restore points at 10,
    // and 10, unpaired until now, points back.
    QTest::newRow("a code the target has is skipped; its row takes the pair")
        << pair << QStringList{"10 E 130 001"} << QStringList{"R 130 001 -> E 130 001 r"}
        << QStringList{"E 130 001 -> R 130 001"};
    // "e 1_3 ___" equals "E 1_3 ___", so that row is skipped. As a pattern it would also cover 103
    // 000, but codes are compared as written, so E 103 000 is added.
    QTest::newRow("codes compare without case, wildcards only as themselves")
        << QStringList{"1 E 1_3 ___", "2 E 103 000"} << QStringList{"10 e 1_3 ___"}
        << QStringList{"E 103 000"} << QStringList{};
    // The target's pair already points both ways, so the skipped rows change nothing in it.
    QTest::newRow("both codes there: nothing added, nothing re-linked")
        << pair << QStringList{"10 E 130 001 -> 11", "11 R 130 001 -> 10 r"} << QStringList{}
        << QStringList{};
    // Row 10 points at 11, but 11 points at 12, so 10 loses its link. Row 12 has no partner, so it
    // takes 11, and 11 itself stays as it was. This happens even with an empty source.
    QTest::newRow("a target row pointing one way loses its pair")
        << QStringList{} << QStringList{"10 E 200 001 -> 11", "11 R 200 001 -> 12 r", "12 E 300 001"}
        << QStringList{} << QStringList{"E 200 001", "E 300 001 -> R 200 001"};
    QTest::newRow("a partner nobody has is forgotten")
        << QStringList{"1 E 100 001 -> 5"} << QStringList{} << QStringList{"E 100 001"}
        << QStringList{};
    // Row 10 wasn't marked as a restore; taking the skipped restore's place gives it the mark as
    // well as the partner.
    QTest::newRow("the target's unpaired row takes the skipped restore's part")
        << pair << QStringList{"10 R 130 001"} << QStringList{"E 130 001 -> R 130 001"}
        << QStringList{"R 130 001 -> E 130 001 r"};
    // The copied R 130 001 would belong to row 10, but 10 is paired with 11 and keeps it, so the
    // copy comes in without a link.
    QTest::newRow("a copied restore whose event the target pairs elsewhere stays alone")
        << pair << QStringList{"10 E 130 001 -> 11", "11 R 130 002 -> 10 r"}
        << QStringList{"R 130 001"} << QStringList{};
}

void TestEventDescriptionsCopy::copyAndRelink() {
    QFETCH(QStringList, source);
    QFETCH(QStringList, target);
    QFETCH(QStringList, added);
    QFETCH(QStringList, relinked);
    const QList<TEventDescription> from = Rows(source);
    const QList<TEventDescription> to = Rows(target);
    // The target is object 4, with -1 for "no template"; a template target turns this round, with
    // -1 as the object.
    const TDescriptionCopy copy = CopyEventDescriptions(from, to, 4, -1);
    // Source rows are left out on purpose: a copied link still holding a source key, 1 or 2, would
    // find nobody and show as "?". Target keys start at 10 in the data so that they can't be
    // mistaken for source keys.
    QList<TEventDescription> all = copy.Added;
    all << copy.Relinked << to;
    QCOMPARE(Shown(copy.Added, all), added);
    QCOMPARE(Shown(copy.Relinked, all), relinked);
    for (const TEventDescription& row : copy.Added) {
        // The target owns the rows; their keys are new ones.
        QCOMPARE(row.ObjectNr, 4);
        QCOMPARE(row.ExampleId, -1);
        QVERIFY(row.Key < 0);
        QVERIFY(row.TcpHosts.isEmpty());
    }
}

void TestEventDescriptionsCopy::intoTheCard() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 4);
    // Object 4 has E 130 002 already; object 1's pair and rows come over, without forwards.
    part.ApplyCopy(CopyEventDescriptions(ReadObjectDescriptions(db, 1), part.Rows(), 4, -1));
    // Five lines: object 1's four and the target's own. The copied restore makes a sixth row but
    // shares its event's line.
    QCOMPARE(part.rowCount(), 5);
    QCOMPARE(StoredPairs(db, 4), QStringList{"E 130 002 Vaistinė"});
    // ApplyCopy only changed the pending rows; they reach the table here, and Written follows the
    // commit.
    db.exec(QStringLiteral("BEGIN TRANSACTION"));
    part.Write(db, 4);
    db.exec(QStringLiteral("COMMIT TRANSACTION"));
    part.Written();
    QCOMPARE(StoredPairs(db, 4),
             (QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika",
                          "E 130 001 Gaisras zonoje -> R 130 001", "E 130 002 Vaistinė",
                          "E 1_3 ___ Bet kuri zona",
                          "R 130 001 Gaisras atstatytas -> E 130 001 (restore)"}));
    // Copying reads the source and leaves its rows, links and forwards as they were.
    QCOMPARE(StoredPairs(db, 1), StoredOne);
}

void TestEventDescriptionsCopy::intoATemplate() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    db.exec(QStringLiteral("INSERT INTO eventsexamples (id, name) VALUES (7, 'Parduotuvės')"));
    // The template has the restore's code already, unpaired.
    db.exec(QStringLiteral("INSERT INTO eventsdescription (objectnr, exampleid, name, "
                           "clasificator, value, zonenr, relationID, isRestoreEvent) VALUES "
                           "(-1, 7, 'Šablono atstatymas', 'R', '130', '001', -1, 0)"));
    db.exec(QStringLiteral("BEGIN TRANSACTION"));
    // Unlike the card's copy this goes straight to the table, with nothing pending and no Written,
    // but the caller still supplies the transaction.
    WriteDescriptionCopy(db, CopyEventDescriptions(ReadObjectDescriptions(db, 1),
                                                   ReadTemplateDescriptions(db, 7), -1, 7));
    db.exec(QStringLiteral("COMMIT TRANSACTION"));
    // The template's rows are found by exampleid, with objectnr -1. Without a partner the joined
    // text is NULL as a whole, and ISNULL turns it into an empty string, so E 012 001 stands
    // alone.
    const sql::ResultSet rs = db.queryFirst(QStringLiteral(
        "SELECT d.clasificator + ' ' + d.value + ' ' + d.zonenr + ISNULL(' -> ' + p.clasificator "
        "+ ' ' + p.value + ' ' + p.zonenr, '') FROM eventsdescription d LEFT JOIN "
        "eventsdescription p ON p.Id = d.relationID WHERE d.exampleid = 7 AND d.objectnr = -1"));
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << rs.value(r, 0).toString();
    // The query sets no order, so the rows are sorted before comparing. Five are expected: four
    // copied events and the restore that was already there.
    rows.sort();
    // The template's own restore row is the copied event's partner now.
    QCOMPARE(rows, (QStringList{"E 012 001", "E 014 001", "E 130 001 -> R 130 001", "E 1_3 ___",
                                "R 130 001 -> E 130 001"}));
    QCOMPARE(StoredPairs(db, 1), StoredOne);
}

QTEST_MAIN(TestEventDescriptionsCopy)
#include "tst_EventDescriptionsCopy.moc"
