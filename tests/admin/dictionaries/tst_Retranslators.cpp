// The retranslators: the list with New, Change and Delete, the editor of one entry with its
// hexadecimal number (unique), and the server's reload after each entry stored or deleted.
#include "DictionaryFixture.h"

#include "DictionaryRunner.h"
#include "RetranslatorFrm.h"
#include "RetranslatorsFrm.h"
#include "ui_RetranslatorFrm.h"
#include "ui_RetranslatorsFrm.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

class TestRetranslators : public QObject {
    Q_OBJECT
    DictionaryFixture F;
    TScriptedDialog<TRetranslatorFrm> editor;

    QList<QVariantList> table() {
        return F.rows(QStringLiteral("SELECT nr, name FROM retranslators ORDER BY nr"));
    }
    int rowOfNumber(TRetranslatorsFrm& list, int nr) {
        for (int r = 0; r < list.RowCount(); ++r) {
            list.SetCurrentRow(r);
            if (list.CurrentNumber().toInt() == nr)
                return r;
        }
        return -1;
    }
    QStringList reloads() { return F.got(QStringLiteral("ReloadRetranslators")); }

private slots:
    void init() {
        F.setUp();
        editor.Play = nullptr;
    }
    void cleanup() { F.tearDown(); }

    // The number is typed as hexadecimal text: a digit A to F is stored as 10 to 15 and
    // shown as typed; text that is no number is 1.
    void theNumberIsHexadecimal_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("A") << "A" << 10 << "A";
        QTest::newRow("f") << "f" << 15 << "F";
        QTest::newRow("7") << "7" << 7 << "7";
        QTest::newRow("not a number") << "x" << 1 << "1";
    }
    void theNumberIsHexadecimal() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        // The demo's entries 1 and 2 make room for the typed one where it is 1.
        F.db().exec(QStringLiteral("DELETE FROM retranslators WHERE nr = 1"));
        TRetranslatorsFrm list(F.db(), &F.f.boxes, F.f.module.get(), true, &editor);
        list.FormShow();
        editor.Play = [&](TRetranslatorFrm& d) {
            QCOMPARE(d.ui->NrSpn->value(), 1); // a new entry starts with 1
            QVERIFY(!d.ui->OkBtn->isEnabled());
            d.ui->NameEdt->setText(QStringLiteral("Radio west"));
            d.TypeNumber(typed);
            QVERIFY(d.ui->OkBtn->isEnabled());
            QVERIFY(d.OkBtnClick());
        };
        list.NewBtnClick();
        QCOMPARE(F.scalar(QStringLiteral("SELECT nr FROM retranslators WHERE name = 'Radio west'"))
                     .toInt(),
                 stored);
        const int row = rowOfNumber(list, stored);
        QVERIFY(row >= 0);
        QCOMPARE(list.ui->RetranslatorsDbg->item(row, 0)->text(), shown);
        QCOMPARE(reloads().size(), 1);
    }

    // The demo's entry renamed and renumbered, then deleted: each time the server reloads.
    void changeAndDelete() {
        TRetranslatorsFrm list(F.db(), &F.f.boxes, F.f.module.get(), true, &editor);
        list.FormShow();
        list.SetCurrentRow(rowOfNumber(list, 1));
        editor.Play = [](TRetranslatorFrm& d) {
            QCOMPARE(d.ui->NameEdt->text(), QStringLiteral("Radio north"));
            d.ui->NameEdt->setText(QStringLiteral("Radio north-east"));
            d.TypeNumber(QStringLiteral("C"));
            QVERIFY(d.OkBtnClick());
        };
        list.ChangeBtnClick();
        QCOMPARE(table(), (QList<QVariantList>{{2, QStringLiteral("Radio south")},
                                               {12, QStringLiteral("Radio north-east")}}));
        QCOMPARE(reloads().size(), 1);

        list.SetCurrentRow(rowOfNumber(list, 12));
        F.answers = {mrYes};
        list.DeleteBtnClick();
        QCOMPARE(F.shown, QStringList{Tr(QStringLiteral("Ar tikrai norite ištrinti šį retransliatorių?"))});
        QCOMPARE(table(), (QList<QVariantList>{{2, QStringLiteral("Radio south")}}));
        QCOMPARE(list.RowCount(), 1);
        QCOMPARE(reloads().size(), 2);
    }

    // A number in use is refused: the operator reads why, the editor stays open, the table and
    // the server are left alone.
    void aSecondEntryWithTheSameNumberIsRefused() {
        const QList<QVariantList> before = table();
        TRetranslatorsFrm list(F.db(), &F.f.boxes, F.f.module.get(), true, &editor);
        list.FormShow();
        editor.Play = [&](TRetranslatorFrm& d) {
            d.ui->NameEdt->setText(QStringLiteral("Copy"));
            d.TypeNumber(QStringLiteral("2"));
            QVERIFY(!d.OkBtnClick());
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QVERIFY(!d.IsStored());
            d.TypeNumber(QStringLiteral("3")); // corrected
            QVERIFY(d.OkBtnClick());
        };
        list.NewBtnClick();
        QCOMPARE(F.shown,
                 QStringList{Tr(QStringLiteral("Toks retransliatoriaus numeris jau ivestas"))});
        const QList<QVariantList> after = before + QList<QVariantList>{{3, QStringLiteral("Copy")}};
        QCOMPARE(table(), after);
        QCOMPARE(reloads().size(), 1);
    }

    // Nothing stored: no reload. The editor's Cancel with a change asks; No writes nothing,
    // an empty name is refused, No to the delete question keeps the entry.
    void nothingStoredNothingSent() {
        const QList<QVariantList> before = table();
        TRetranslatorsFrm list(F.db(), &F.f.boxes, F.f.module.get(), true, &editor);
        list.FormShow();
        editor.Play = [](TRetranslatorFrm& d) {
            d.ui->NameEdt->setText(QString());
            QVERIFY(!d.OkBtnClick());
            d.CancelBtnClick();
        };
        F.answers = {mrNo}; // "save the changes?"
        list.ChangeBtnClick();
        QCOMPARE(F.shown,
                 (QStringList{Tr(QStringLiteral("Iveskite retransliatoriaus pavadinima")),
                              Tr(QStringLiteral("Ar issaugoti pakeitimus?"))}));
        F.answers = {mrNo};
        list.DeleteBtnClick();
        editor.Play = [](TRetranslatorFrm& d) { d.CancelBtnClick(); }; // unchanged: no question
        list.NewBtnClick();
        QCOMPARE(F.shown.size(), 3);
        QCOMPARE(table(), before);
        QCOMPARE(reloads(), QStringList());
    }

    // The close box with a change: Yes saves, and a failed save keeps the editor open.
    void closingAChangedEntryAsks() {
        TRetranslatorFrm d(F.db(), &F.f.boxes);
        d.Open(2);
        d.ui->NameEdt->setText(QStringLiteral("Radio south-west"));
        F.refuseWrites(QStringLiteral("retranslators"));
        F.answers = {mrYes};
        d.reject();
        // The close box asks in its own words, not Cancel's.
        QCOMPARE(F.shown.value(0), Tr(QStringLiteral("Ar išsaugoti pakeitimus?")));
        QVERIFY(!d.IsStored());
        QCOMPARE(F.scalar(QStringLiteral("SELECT name FROM retranslators WHERE nr = 2")),
                 QVariant(QStringLiteral("Radio south")));
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.IsChanged()); // still open with the operator's text
        QCOMPARE(d.ui->NameEdt->text(), QStringLiteral("Radio south-west"));
    }

    void withoutTheRightTheListOnlyShows() {
        TRetranslatorsFrm list(F.db(), &F.f.boxes, F.f.module.get(), false, &editor);
        list.FormShow();
        QCOMPARE(list.RowCount(), 2);
        QVERIFY(!list.ui->NewBtn->isEnabled());
        QVERIFY(!list.ui->ChangeBtn->isEnabled());
        QVERIFY(!list.ui->DeleteBtn->isEnabled());
        list.DeleteBtnClick();
        QCOMPARE(list.RowCount(), 2);
    }
};

QTEST_MAIN(TestRetranslators)
#include "tst_Retranslators.moc"
