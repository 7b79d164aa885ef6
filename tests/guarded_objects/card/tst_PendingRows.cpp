// The rows of a card list while the operator edits them: what Apply has to write, what a rolled
// back write leaves, what Cancel and a dialog's undo give back.

#include "PendingRows.h"

#include <QString>
#include <QTest>

namespace {

struct TRow {
    qint64 Id = 0;
    qint64 Key = 0;
    QString Code;
    bool operator==(const TRow&) const = default;
};

TRow Row(qint64 id, const QString& code) { return {id, 0, code}; }

QStringList Codes(const QList<TRow>& rows) {
    QStringList codes;
    for (const TRow& row : rows)
        codes << row.Code;
    return codes;
}

} // namespace

class TPendingRowsTest : public QObject {
    Q_OBJECT
private slots:
    void changesNameWhatToWrite() {
        TPendingRows<TRow> rows;
        rows.Load({Row(10, QStringLiteral("a")), Row(11, QStringLiteral("b")),
                   Row(12, QStringLiteral("c"))});
        QVERIFY(!rows.HasChanges());
        QCOMPARE(rows.Find(11)->Key, 11);

        rows.Remove(10);
        QVERIFY(rows.Change(11, Row(999, QStringLiteral("B"))));
        QVERIFY(rows.Change(12, Row(0, QStringLiteral("c")))); // the same values: no update
        const qint64 added = rows.Add(Row(55, QStringLiteral("d")));
        QVERIFY(added < 0);
        QCOMPARE(rows.Find(added)->Id, 0); // a new row has no id, whatever it was given

        const auto changes = rows.Changes();
        QCOMPARE(changes.Deleted, QList<qint64>{10});
        QCOMPARE(Codes(changes.Updated), QStringList{QStringLiteral("B")});
        QCOMPARE(changes.Updated.first().Id, 11); // the change keeps the row's id
        QCOMPARE(Codes(changes.Inserted), QStringList{QStringLiteral("d")});
    }

    void aRowAddedAndRemovedLeavesNothing() {
        TPendingRows<TRow> rows;
        rows.Load({Row(1, QStringLiteral("a"))});
        rows.Remove(rows.Add(Row(0, QStringLiteral("x"))));
        rows.Change(1, Row(1, QStringLiteral("b")));
        rows.Change(1, Row(1, QStringLiteral("a")));
        QVERIFY(!rows.HasChanges());
    }

    void rolledBackWriteInsertsAgain() {
        TPendingRows<TRow> rows;
        rows.Load({});
        const qint64 key = rows.Add(Row(0, QStringLiteral("a")));
        rows.Inserted(key, 40); // the transaction fails after this
        QCOMPARE(rows.Changes().Inserted.size(), 1);
        rows.Inserted(key, 41); // the retry commits
        rows.Written();
        QVERIFY(!rows.HasChanges());
        QCOMPARE(rows.Rows().first().Id, 41);
        QCOMPARE(rows.Rows().first().Key, 41);
        QVERIFY(rows.Change(41, Row(0, QStringLiteral("b"))));
        QCOMPARE(rows.Changes().Updated.first().Id, 41);
    }

    void discardAndSnapshotGoBack() {
        TPendingRows<TRow> rows;
        rows.Load({Row(1, QStringLiteral("a"))});
        rows.Add(Row(0, QStringLiteral("b")));
        const TPendingRows<TRow> snapshot = rows; // a dialog opens
        rows.Remove(1);
        rows.Add(Row(0, QStringLiteral("c")));
        rows = snapshot; // and is cancelled
        QCOMPARE(Codes(rows.Rows()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        const qint64 next = rows.Add(Row(0, QStringLiteral("d")));
        QCOMPARE(rows.IndexOf(next), 2);
        rows.Discard();
        QCOMPARE(Codes(rows.Rows()), QStringList{QStringLiteral("a")});
        QVERIFY(!rows.HasChanges());
    }
};

QTEST_GUILESS_MAIN(TPendingRowsTest)
#include "tst_PendingRows.moc"
