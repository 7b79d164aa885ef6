// The hyperlink frames of the object card's pictures and notes pages on the embedded station:
// the row's links edited in the table editor become part of the card's edit (Apply writes them,
// Cancel forgets them), a subgroup sharing the main subgroup's data lists the main subgroup's
// links and cannot change them, and links open only after the operator confirms them.
#include "HyperLinkFram.h"
#include "HyperLinksPart.h"
#include "Language.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

namespace {

struct TRecordingOpener : ILinkOpener {
    QList<QUrl> Opened;
    bool OpenUrl(const QUrl& url) override {
        Opened << url;
        return true;
    }
};

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QString Links(ObjectsDesk& desk, int objectId) {
    const sql::ResultSet rs = desk.db().queryFirst(
        QStringLiteral("SELECT linkName, linkAddress FROM objectHyperLinks WHERE objectID = :id "
                       "ORDER BY id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (const QVariantList& row : rs.rowLists())
        rows << row.at(0).toString() + u'=' + row.at(1).toString();
    return rows.join(u';');
}

int RowNamed(const TTableEditFrm& e, const QString& name) {
    for (int r = 0; r < e.Rows().RowCount(); ++r)
        if (e.Rows().Value(r, QStringLiteral("linkName")).toString() == name)
            return r;
    return -1;
}

} // namespace

class TestHyperLinks : public QObject {
    Q_OBJECT

    std::unique_ptr<ObjectsDesk> F;
    TRecordingOpener FOpener;
    TScriptedDialog<TTableEditFrm> FEditor;
    ThyperLinkFram* FLinks1 = nullptr;
    ThyperLinkFram* FLinks2 = nullptr;

    bool Start(quint32 permissions = Rights({3, 4, 7, 8})) {
        F = std::make_unique<ObjectsDesk>();
        if (!F->start(permissions))
            return false;
        F->db().exec(QStringLiteral(
            "INSERT INTO objectHyperLinks (id, objectID, linkName, linkAddress) VALUES "
            "(1, 1, 'Planas', 'https://plans.example/1'), (2, 1, 'Nuotrauka', "
            "'file:///srv/plans/a.jpg'), (3, 2, 'Antras', 'http://b.example/')"));
        FLinks1 = F->card()->findChild<ThyperLinkFram*>(QStringLiteral("hyperLinkFram1"));
        FLinks2 = F->card()->findChild<ThyperLinkFram*>(QStringLiteral("hyperLinkFram2"));
        if (!FLinks1 || !FLinks2)
            return false;
        FOpener.Opened.clear();
        FEditor.Play = nullptr;
        FEditor.Runs = 0;
        for (ThyperLinkFram* frame : {FLinks1, FLinks2})
            frame->SetServices(&FOpener, &FEditor);
        return true;
    }
    static QComboBox* Combo(ThyperLinkFram* frame) {
        return frame->findChild<QComboBox*>(QStringLiteral("hyperLinksCmb"));
    }
    static QPushButton* Button(QWidget* frame, const char* name) {
        return frame->findChild<QPushButton*>(QLatin1String(name));
    }
    static bool Editable(ThyperLinkFram* frame) {
        return Button(frame, "ChangeBt6")->isVisibleTo(frame);
    }

private slots:
    void cleanup() { F.reset(); }

    // Links added and deleted in the editor wait in the card's edit, seen by both frames;
    // Apply writes them with the row, Cancel leaves the links as they were.
    void editAppliedOrCancelled_data() {
        QTest::addColumn<bool>("apply");
        QTest::newRow("Apply") << true;
        QTest::newRow("Cancel") << false;
    }
    void editAppliedOrCancelled() {
        QFETCH(bool, apply);
        const QString shots = apply ? qEnvironmentVariable("ORVEX_SCREENSHOT_DIR") : QString();
        ProgramLanguage language;
        if (!shots.isEmpty())
            QVERIFY(language.LoadEnglish());
        QVERIFY(Start());
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
        const QString stored = Links(*F, 1);
        const QStringList storedNames{QStringLiteral("Planas"), QStringLiteral("Nuotrauka")};
        QCOMPARE(Items(Combo(FLinks1)), storedNames);
        QCOMPARE(Items(Combo(FLinks2)), storedNames);
        QVERIFY(Editable(FLinks1) && Editable(FLinks2));

        FEditor.Play = [&](TTableEditFrm& d) {
            QCOMPARE(d.objectName(), QStringLiteral("EditHyperlinksFrm"));
            QCOMPARE(d.width(), 600);
            QVERIFY(!d.IsReadOnly());
            QVERIFY(d.IsColumnHidden(QStringLiteral("id")));
            QVERIFY(d.IsColumnHidden(QStringLiteral("objectID")));
            QVERIFY(!d.IsColumnHidden(QStringLiteral("linkName")));
            QVERIFY(!d.IsColumnHidden(QStringLiteral("linkAddress")));
            d.AddBtnClick();
            d.SetCurrentValue(QStringLiteral("linkName"), QStringLiteral("Schema"));
            // A link without its address is not stored.
            QVERIFY(!d.PostRow());
            d.SetCurrentValue(QStringLiteral("linkAddress"),
                              QStringLiteral("https://plans.example/s"));
            QVERIFY(d.PostRow());
            // The new link opens from the editor before anything is written.
            QPushButton* preview = Button(&d, "previewBtn");
            QVERIFY(preview && preview->isEnabled());
            preview->click();
            QCOMPARE(FOpener.Opened, QList<QUrl>{QUrl(QStringLiteral("https://plans.example/s"))});
            d.SetCurrent(RowNamed(d, QStringLiteral("Planas")));
            d.DeleteBtnClick();
            if (!shots.isEmpty()) {
                d.show();
                QTest::qWait(100);
                d.grab().save(QDir(shots).filePath(QStringLiteral("table-editor-hyperlinks.png")));
            }
            d.OkBtnClick();
        };
        Button(FLinks1, "ChangeBt6")->click();
        QCOMPARE(FEditor.Runs, 1);
        QVERIFY(card->EditMode() && card->IsModified());
        QCOMPARE(Links(*F, 1), stored);
        const QStringList edited{QStringLiteral("Nuotrauka"), QStringLiteral("Schema")};
        QCOMPARE(Items(Combo(FLinks1)), edited);
        QCOMPARE(Items(Combo(FLinks2)), edited);
        if (!shots.isEmpty()) {
            card->Form()->ObjectPageControl->setCurrentWidget(card->Form()->MoreNotesSht);
            card->Form()->NotesRichEdit->setPlainText(QStringLiteral("Raktai pas budėtoją."));
            Combo(FLinks2)->setCurrentIndex(1);
            // The card alone, at the size an operator gives it.
            QWidget* holder = card->parentWidget();
            card->setParent(nullptr);
            card->resize(1000, 640);
            // As the program shows it: in the operator's language.
            TranslateForm(card);
            card->show();
            // The list keeps the card's pages hidden until it shows an object itself.
            QList<QWidget*> hidden;
            for (QWidget* w = FLinks2; w && w != card; w = w->parentWidget())
                if (w->isHidden())
                    hidden << w;
            for (QWidget* w : hidden)
                w->show();
            QTest::qWait(200);
            card->grab().save(QDir(shots).filePath(QStringLiteral("object-card-hyperlinks.png")));
            for (QWidget* w : hidden)
                w->hide();
            card->hide();
            card->setParent(holder);
        }

        const int sentFrom = F->server->received().size();
        F->messages.clear();
        if (apply) {
            QVERIFY(card->ApplyBtnClick());
            QCOMPARE(Links(*F, 1), QStringLiteral("Nuotrauka=file:///srv/plans/a.jpg;"
                                                  "Schema=https://plans.example/s"));
            QVERIFY(F->waitSent(QStringLiteral("ObjectEdited")));
            QVERIFY(F->sentNames(sentFrom).contains(QStringLiteral("ObjectEdited_")));
            QCOMPARE(Items(Combo(FLinks1)), edited);
        } else {
            card->CancelBtnClick();
            QVERIFY(!card->EditMode());
            QCOMPARE(Links(*F, 1), stored);
            QCOMPARE(Items(Combo(FLinks1)), storedNames);
            QCOMPARE(Items(Combo(FLinks2)), storedNames);
        }
        // The other links of the station are untouched.
        QCOMPARE(Links(*F, 2), QStringLiteral("Antras=http://b.example/"));
    }

    // After the editor closes, a chosen link that was deleted is no longer chosen; the first
    // link is, when any is left.
    void chosenLinkDeleted_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chosen deleted") << "Nuotrauka" << QStringList{"Nuotrauka"} << "Planas";
        QTest::newRow("all deleted")
            << "Nuotrauka" << QStringList{"Planas", "Nuotrauka"} << QString();
        QTest::newRow("other deleted") << "Nuotrauka" << QStringList{"Planas"} << "Nuotrauka";
    }
    void chosenLinkDeleted() {
        QFETCH(QString, chosen);
        QFETCH(QStringList, deleted);
        QFETCH(QString, shown);
        QVERIFY(Start());
        QVERIFY(F->card()->ShowObjectFrm(QStringLiteral("1"), false));
        QComboBox* combo = Combo(FLinks1);
        combo->setCurrentIndex(combo->findText(chosen));
        FEditor.Play = [&](TTableEditFrm& d) {
            for (const QString& name : deleted) {
                d.SetCurrent(RowNamed(d, name));
                d.DeleteBtnClick();
            }
            d.OkBtnClick();
        };
        Button(FLinks1, "ChangeBt6")->click();
        QCOMPARE(combo->currentText(), shown);
        QCOMPARE(Button(FLinks1, "previewFBt")->isEnabled(), !shown.isEmpty());
        if (shown.isEmpty())
            QCOMPARE(combo->currentIndex(), -1);
    }

    // A subgroup sharing the main subgroup's pictures lists the main subgroup's links there and
    // cannot change them; its notes page keeps its own. The sharing box switches the list.
    void sharedLinks() {
        QVERIFY(Start());
        F->db().exec(QStringLiteral("UPDATE objects SET MainSubSchemes = 'Yes' WHERE Id = 2"));
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
        QCOMPARE(Items(Combo(FLinks1)), (QStringList{"Planas", "Nuotrauka"}));
        QVERIFY(!Editable(FLinks1));
        QCOMPARE(Items(Combo(FLinks2)), QStringList{"Antras"});
        QVERIFY(Editable(FLinks2));
        // The shared links still open.
        Button(FLinks1, "previewFBt")->click();
        QCOMPARE(FOpener.Opened, QList<QUrl>{QUrl(QStringLiteral("https://plans.example/1"))});

        card->Form()->ObjectPageControl->setCurrentWidget(card->Form()->MoreNotesSht);
        QCheckBox* box = card->Form()->UseMainSubgroupCh7;
        QVERIFY(box->isEnabled());
        box->click();
        QCOMPARE(Items(Combo(FLinks2)), (QStringList{"Planas", "Nuotrauka"}));
        QVERIFY(!Editable(FLinks2));
        card->CancelBtnClick();
        QCOMPARE(Items(Combo(FLinks2)), QStringList{"Antras"});
        QVERIFY(Editable(FLinks2));
    }

    // A read-only card, and an operator without "Change objects settings", get no edit button;
    // the links still open, and the editor, if opened, only shows them and opens them.
    void linksWithoutChanging_data() {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("readOnlyCard");
        QTest::newRow("read-only card") << Rights({3, 4, 7, 8}) << true;
        QTest::newRow("no right to change") << Rights({4, 7, 8}) << false;
    }
    void linksWithoutChanging() {
        QFETCH(quint32, rights);
        QFETCH(bool, readOnlyCard);
        QVERIFY(Start(rights));
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), readOnlyCard));
        for (ThyperLinkFram* frame : {FLinks1, FLinks2}) {
            QVERIFY(!Editable(frame));
            QVERIFY(Combo(frame)->isEnabled());
            QVERIFY(Button(frame, "previewFBt")->isEnabled());
        }
        Combo(FLinks2)->setCurrentIndex(1);
        Button(FLinks2, "previewFBt")->click();
        QCOMPARE(FOpener.Opened, QList<QUrl>{QUrl(QStringLiteral("file:///srv/plans/a.jpg"))});

        FEditor.Play = [&](TTableEditFrm& d) {
            QVERIFY(d.IsReadOnly());
            QVERIFY(!Button(&d, "AddBtn")->isEnabled());
            QVERIFY(!Button(&d, "DeleteBtn")->isEnabled());
            d.SetCurrent(RowNamed(d, QStringLiteral("Planas")));
            Button(&d, "previewBtn")->click();
            d.OkBtnClick();
        };
        FLinks1->ChangeBt6Click();
        QCOMPARE(FOpener.Opened.size(), 2);
        QCOMPARE(FOpener.Opened.last(), QUrl(QStringLiteral("https://plans.example/1")));
        QVERIFY(!card->EditMode());
        QVERIFY(!FLinks1->Part().HasChanges());
    }
};

QTEST_MAIN(TestHyperLinks)
#include "tst_HyperLinks.moc"
