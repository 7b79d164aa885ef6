/*
 * Puts marks on events and reads them back, to pin down which of two marks on one event stays and
 * which marks are dropped when they are pruned against the active list. The tests supply the ids,
 * icons, severities and list rows themselves. Pruning also notes the events taken by others, and
 * later calls of MarkDriverAction go by that set.
 */
#include "EventsControlDM.h"

#include <QtTest>

// Driver-action marks over a hand-made active list (no database: its refresh is skipped).
class TestDriverActionMarks : public QObject {
    Q_OBJECT

    static sql::ResultSet activeRows(const QList<QPair<int, int>>& idStatus) {
        // Only the id and the status are given, as pruning is tested on these two columns alone.
        sql::ResultSet rs;
        rs.columns = {QStringLiteral("id_"), QStringLiteral("status_")};
        for (const auto& [id, status] : idStatus)
            rs.appendRow({qlonglong(id), status});
        return rs;
    }

private slots:
    void markKeepsTheMostSevere_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("icon");
        QTest::newRow("higher replaces") << 1 << 3 << 3 << 8;
        QTest::newRow("equal replaces") << 2 << 2 << 2 << 8;
        QTest::newRow("lower is ignored") << 3 << 1 << 3 << 7;
        QTest::newRow("negative is lower") << 1 << -1 << 1 << 7;
    }
    void markKeepsTheMostSevere() {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, kept);
        QFETCH(int, icon);
        TEventsControlDM dm;
        // The icons 7 and 8 tell the two calls apart. With severities 2 and 2 the kept severity
        // says nothing, but icon 8 shows that the later mark won.
        dm.MarkDriverAction(QStringLiteral("5"), 7, first);
        dm.MarkDriverAction(QStringLiteral("5"), 8, second);
        int i = 0, s = 0;
        QVERIFY(dm.GetDriverActionMark(QStringLiteral("5"), i, s));
        QCOMPARE(s, kept);
        QCOMPARE(i, icon);
        dm.ClearDriverActionMark(QStringLiteral("5"));
        QVERIFY(!dm.GetDriverActionMark(QStringLiteral("5"), i, s));
    }

    void pruneDropsOthersAndUnlisted() {
        TEventsControlDM dm;
        // Has to be set before pruning: events 2 and 3 both have status 3, and only the card's id
        // tells the one taken here from the other.
        dm.CardEventId = QStringLiteral("2");
        for (const char* id : {"1", "2", "3", "9"})
            dm.MarkDriverAction(QLatin1String(id), 1, 1);
        // 1 repeated, 2 taken here (open on the card), 3 taken by another operator; 9 gone.
        dm.ActiveEvents->ReplaceRows(activeRows({{1, 1}, {2, 3}, {3, 3}}));
        dm.PruneDriverActionMarks();
        QCOMPARE(QSet<QString>(dm.DriverActionMarks.keyBegin(), dm.DriverActionMarks.keyEnd()),
                 (QSet<QString>{QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(dm.OthersTakenEvents, QSet<QString>{QStringLiteral("3")});
        dm.MarkDriverAction(QStringLiteral("3"), 1, 5); // another operator's event: no mark
        int i = 0, s = 0;
        QVERIFY(!dm.GetDriverActionMark(QStringLiteral("3"), i, s));
    }
};

QTEST_MAIN(TestDriverActionMarks)
#include "tst_DriverActionMarks.moc"
