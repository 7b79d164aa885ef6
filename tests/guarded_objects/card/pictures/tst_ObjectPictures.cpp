// The object card's pictures page on the embedded station: the operator adds, replaces, renames
// and deletes pictures and marks the default one, Apply writes them in the card's one
// transaction and tells the server, Cancel forgets them; the picture window refuses what it
// cannot store and asks before it drops a change; a card that may not be changed leaves the
// page's buttons off.
#include "KeyTyping.h"
#include "ObjectImageFrm.h"
#include "ObjectPicturesTab.h"
#include "ObjectsFixture.h"
#include "TestPictures.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"
#include "ui_ObjectImageFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>

// QTest::addColumn and QFETCH carry values in a QVariant, so the enum is registered as a meta
// type; the data tables use it alone and inside a QList. The macro specialises a Qt template and
// therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(TTestFile)

namespace {

// The same constant goes into the insert, the list lookups and the expected lists, so the accented
// spelling cannot drift apart between them.
const QString Entrance = QString::fromUtf8("Įėjimas");

// Pictures of object 1 (the plan and the entrance, the default) and of object 4.
void AddPictures(sql::Connection& db) {
    // Encodes the picture as JPEG before storing it and passes the values as bound parameters, so
    // the image bytes reach the table unchanged.
    const auto add = [&db](int object, const QString& name, const QImage& picture,
                           const char* isDefault) {
        db.exec(QStringLiteral("INSERT INTO objectimages (objectid, imagename, image, "
                               "defaultimage) VALUES (:o, :n, :i, :d)"),
                {{QStringLiteral("o"), object},
                 {QStringLiteral("n"), name},
                 {QStringLiteral("i"), EncodeJpeg(picture)},
                 {QStringLiteral("d"), QLatin1String(isDefault)}});
    };
    // The plan goes in first and the default second. A test that finds the entrance shown first
    // thus proves that the default decides and not the order. The sizes differ too (300x150,
    // 200x100), so the size of the pixmap alone tells which picture is on screen.
    add(1, QStringLiteral("Planas"), TestPicture(300, 150), "No");
    add(1, Entrance, TestPicture(200, 100, Qt::darkGreen, Qt::white, QStringLiteral("Durys")),
        "Yes");
    // A bystander: the edits are made to other objects, and this row has to come out as
    // "Vaistinė*". It also gives defaultPicture another object to switch to.
    add(4, QString::fromUtf8("Vaistinė"), TestPicture(100, 100), "Yes");
}

// The pictures of a row as stored, by id: the name, "*" after the default.
QStringList Stored(sql::Connection& db, qint64 objectId) {
    // Ordered by Id, because the expected lists name the older pictures first and an added one
    // last; without the order the comparison would depend on how the database returns the rows.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT imagename, defaultimage FROM objectimages WHERE objectid = :id "
                       "ORDER BY Id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << rs.value(row, 0).toString() +
                    (rs.value(row, 1).toString() == QLatin1String("Yes") ? QStringLiteral("*")
                                                                          : QString());
    return rows;
}

// Everything the table holds, pictures included.
QStringList Dump(sql::Connection& db) {
    // Taken before and after an edit and compared as a whole, so a rewritten image, a moved
    // default mark or a changed id shows up even where the names look the same.
    const sql::ResultSet rs = db.queryFirst(QStringLiteral(
        "SELECT Id, objectid, imagename, image, defaultimage FROM objectimages ORDER BY Id"));
    QStringList rows;
    // The five-argument arg() fills the places in one pass, so a name that itself held "%4" would
    // not be filled in again. Hex keeps the image bytes whole inside a string.
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(rs.value(row, 0).toString(), rs.value(row, 1).toString(),
                         rs.value(row, 2).toString(),
                         QString::fromLatin1(rs.value(row, 3).toByteArray().toHex()),
                         rs.value(row, 4).toString());
    return rows;
}

QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The files the operator picks in the open dialog, one per question.
struct TChosenFiles : IPictureFiles {
    // A queue: a question takes the first path off it. With nothing left the answer is an empty
    // string, that is, no file was chosen.
    QStringList Paths;
    int Asked = 0;
    QString AskPictureFile(QWidget*) override {
        ++Asked;
        return Paths.isEmpty() ? QString() : Paths.takeFirst();
    }
};

// Replaces the text through key events and not setText(), so the field's length limit and its
// edited signals work as they do for a person typing. An empty text leaves the field empty, which
// is how the "no name" case is made.
void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// The operator in the picture window: what he types over the name (nothing: as given), the
// files he opens in turn, then OK (or Cancel). What the window showed is kept.
struct TPictureAnswer {
    // Unset and empty differ: std::nullopt leaves the field alone, while an empty string clears
    // what was there.
    std::optional<QString> Name;
    QStringList Files;
    bool Ok = true;
    bool Esc = false; // Esc instead of Cancel
    // Afterwards:
    bool Accepted = false;
    // Together with Accepted this tells the endings apart: accepted and closed is a saved picture,
    // neither one is a cancelled window, and not accepted but still open is a refusal.
    bool StillOpen = false;
    QString Focus;
    QString GivenName;
    bool GivenPicture = false;
    QString FileShown;

    // Leaves Esc at false; a test that wants the key sets the fields itself.
    static TPictureAnswer With(const std::optional<QString>& name, const QStringList& files,
                               bool ok = true) {
        TPictureAnswer answer;
        answer.Name = name;
        answer.Files = files;
        answer.Ok = ok;
        return answer;
    }
};

// Only installs the script; the window is played later, when the code under test runs its dialog.
// The script holds `files` and `answer` by reference, so both must live until that run is over,
// and a caller with a local answer clears dialogs.Play afterwards.
void Play(TScriptedDialog<TObjectImageFrm>& dialogs, TChosenFiles& files, TPictureAnswer& answer) {
    dialogs.Play = [&answer, &files](TObjectImageFrm& dialog) {
        Ui::TObjectImageFrm* ui = dialog.Form();
        // Read before anything is typed or opened, so these two hold what the caller handed to the
        // window.
        answer.GivenName = ui->ImageNameEdt->text();
        answer.GivenPicture = !ui->BMPImage1->pixmap().isNull();
        dialog.show();
        dialog.activateWindow();
        // Setting the focus and reading QApplication::focusWidget() need an active window. A
        // QVERIFY that fails in here leaves only this lambda; the answer then keeps its defaults,
        // with Accepted false.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(dialog.EditMode());
        QVERIFY(!ui->FinishBtn->isVisible());
        if (answer.Name)
            Retype(ui->ImageNameEdt, *answer.Name);
        // A path is queued right before its click, so the nth click gets the nth file. A file the
        // window refuses has been taken from the queue as well and cannot be handed out again by
        // the next click.
        for (const QString& path : std::as_const(answer.Files)) {
            files.Paths << path;
            QTest::mouseClick(ui->OpenPictureBtn, Qt::LeftButton);
        }
        // Read before the closing click, while the window still shows the state the operator left
        // it in.
        answer.FileShown = ui->FileNameDirLab->text();
        if (answer.Esc)
            QTest::keyClick(ui->ImageNameEdt, Qt::Key_Escape);
        else
            QTest::mouseClick(answer.Ok ? ui->OkBtn : ui->CancelBtn, Qt::LeftButton);
        // An OK that was refused leaves result() at its initial value, which is Rejected, so this
        // stays false although OK was pressed.
        answer.Accepted = dialog.result() == QDialog::Accepted;
        answer.StillOpen = dialog.isVisible();
        // The name of the focused widget shows where a refusal sent the operator. With no focused
        // widget the string is empty.
        answer.Focus =
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // Everything needed has been read by now, so a window that refused to close is shut here
        // and the run can end.
        if (dialog.isVisible())
            dialog.done(QDialog::Rejected);
    };
}

// The pictures page of a desk's card, its window and file dialog played by the test.
struct PicturesCard {
    // The widget pointers below are found in the card's own tree and not owned here; they stay
    // null until start() has succeeded.
    ObjectsDesk desk;
    QTemporaryDir dir;
    TScriptedDialog<TObjectImageFrm> dialogs;
    TChosenFiles files;
    TObjectPicturesTab* tab = nullptr;
    QComboBox* list = nullptr;
    QLabel* image = nullptr;
    QPushButton* previewBtn = nullptr;
    QPushButton* defaultBtn = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* changeBtn = nullptr;
    QPushButton* deleteBtn = nullptr;

    // Returns false when the desk does not start or a widget is not found, so the caller's QVERIFY
    // stops the test before a null pointer is used. The default rights let the pictures be
    // changed; buttonsFollowTheCard passes other sets.
    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        // The pictures must be in the table before show() brings up a row, since the page is
        // filled from what is stored at that moment.
        AddPictures(desk.db());
        tab = desk.card()->findChild<TObjectPicturesTab*>();
        if (!tab)
            return false;
        // Set before the first click, so that the page uses the scripted window and file chooser
        // and no real dialog waits for a person.
        tab->SetDialogs(&dialogs);
        tab->SetPictureFiles(&files);
        // Looked up by object name: a widget renamed in the form makes findChild return null and
        // start() fail.
        list = tab->findChild<QComboBox*>(QStringLiteral("ImagesCm1"));
        image = tab->findChild<QLabel*>(QStringLiteral("BMPImage1"));
        previewBtn = tab->findChild<QPushButton*>(QStringLiteral("PreviewBtn"));
        defaultBtn = tab->findChild<QPushButton*>(QStringLiteral("SetAsDefaultBtn"));
        newBtn = tab->findChild<QPushButton*>(QStringLiteral("NewBt2"));
        changeBtn = tab->findChild<QPushButton*>(QStringLiteral("ChangeBt2"));
        deleteBtn = tab->findChild<QPushButton*>(QStringLiteral("DeleteBt2"));
        return list && image && previewBtn && defaultBtn && newBtn && changeBtn && deleteBtn;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    // Brings up the row and turns to the pictures page in one go, because clicks on widgets of a
    // hidden page would not reach them.
    bool show(const QString& id, bool readOnly = false) {
        return desk.showOnPage(id, ui()->SchemesSht, readOnly);
    }
    QString file(const QString& name, TTestFile kind, const QImage& picture) {
        return WritePictureFile(QDir(dir.path()), name, kind, picture);
    }
    // findText matches the whole name and its case. An unknown name gives -1, which clears the
    // selection, so a misspelt name does not quietly act on the picture selected before.
    void select(const QString& name) { list->setCurrentIndex(list->findText(name)); }
    // A new picture, or a change of the one named, answered in the window.
    bool add(const QString& name, const QString& path) {
        // The answer is local, and the script points at it. The click returns only after the
        // window has been played, so Accepted can be read right behind it, and dialogs.Play is
        // cleared before the answer goes out of scope. If no window opens, Accepted stays false.
        TPictureAnswer answer = TPictureAnswer::With(name, {path});
        Play(dialogs, files, answer);
        QTest::mouseClick(newBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    bool change(const QString& name, const std::optional<QString>& newName,
                const QStringList& paths) {
        // The button acts on the picture selected in the list, so the selection comes first. An
        // unset newName keeps the name, and empty paths open no file.
        select(name);
        TPictureAnswer answer = TPictureAnswer::With(newName, paths);
        Play(dialogs, files, answer);
        QTest::mouseClick(changeBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    // The question that follows is answered with desk.answer; a test sets that to mrNo beforehand
    // to have the picture kept.
    void remove(const QString& name) {
        select(name);
        QTest::mouseClick(deleteBtn, Qt::LeftButton);
    }
    void markDefault(const QString& name) {
        select(name);
        QTest::mouseClick(defaultBtn, Qt::LeftButton);
    }
    // Apply, and the notices it sent.
    QStringList apply() {
        // Counts what the server has received before the click, so the notices returned belong to
        // this Apply and not to an earlier one.
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        // Waits for ObjectEdited_, which is the last notice in the lists the tests expect;
        // stopping at an earlier one could return a list cut short. On a timeout the result is
        // empty and the caller's comparison fails.
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
    QStringList stored(qint64 objectId = 1) { return Stored(desk.db(), objectId); }
    // Returns the raw bytes, which lets a test tell an untouched picture from one that was decoded
    // and encoded again.
    QByteArray storedImage(const QString& name, qint64 objectId = 1) {
        return desk.scalar(QStringLiteral("SELECT image FROM objectimages WHERE objectid = :o "
                                          "AND imagename = :n"),
                           {{QStringLiteral("o"), objectId}, {QStringLiteral("n"), name}})
            .toByteArray();
    }
};

} // namespace

// The slots share no state: they build their own desk or temporary directory, so they can run
// alone or in another order. Most of them go through the card, while editorChecks and
// changeAskedBeforeItIsDropped call EditObjectImage directly, without a database.
class TestObjectPictures : public QObject {
    Q_OBJECT
private slots:
    void editsWaitForApply();
    void cancelLeavesTheDatabase();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void defaultPicture_data();
    void defaultPicture();
    void editorChecks_data();
    void editorChecks();
    void changeAskedBeforeItIsDropped_data();
    void changeAskedBeforeItIsDropped();
    void previewShowsTheChosenPicture();
    void picturesOfANewRow();
    void buttonsFollowTheCard_data();
    void buttonsFollowTheCard();
    void pageInEditMode();
};

// One long edit over two Applies. The first writes an added, a replaced and a deleted picture
// together; the second starts from the state the first left behind and so shows that the page took
// over the stored rows.
void TestObjectPictures::editsWaitForApply() {
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    QCOMPARE(Items(p.list), (QStringList{"Planas", Entrance}));
    // The default picture is shown first.
    QCOMPARE(p.list->currentText(), Entrance);
    QVERIFY(!p.image->pixmap().isNull());
    QCOMPARE(p.image->pixmap().size(), QSize(200, 100));
    const QStringList before = Dump(p.desk.db());

    const QImage yard = TestPicture(320, 200, QColor(200, 80, 20), Qt::yellow, "Kiemas");
    QVERIFY(p.add(QStringLiteral("Kiemas"), p.file("kiemas.bmp", TTestFile::Bitmap, yard)));
    // Adding a picture is enough to put the card into an edit; Apply at the end of the test
    // depends on it.
    QVERIFY(p.desk.card()->EditMode());
    QCOMPARE(p.list->currentText(), QStringLiteral("Kiemas"));
    QCOMPARE(p.image->pixmap().size(), QSize(320, 200));
    const QImage plan = TestPicture(240, 160, Qt::black, Qt::cyan, "Naujas planas");
    QVERIFY(p.change(QStringLiteral("Planas"), std::nullopt,
                     {p.file("planas.jpg", TTestFile::Jpeg, plan)}));
    // A delete the operator says No to keeps the picture.
    p.desk.answer = mrNo;
    p.remove(Entrance);
    p.desk.answer = mrYes;
    QCOMPARE(Items(p.list), (QStringList{"Planas", Entrance, "Kiemas"}));
    p.remove(Entrance);
    // The last box is read, since the delete answered with No has asked the same question before.
    QCOMPARE(p.desk.boxes.Shown.last().Text,
             QString::fromUtf8("Ar tikrai norite ištrinti šį paveiksliuka?"));
    QCOMPARE(p.desk.boxes.Shown.last().Caption, QStringLiteral("Confirm"));
    QCOMPARE(p.desk.boxes.Shown.last().Buttons, int(mbYes | mbNo));
    QCOMPARE(Items(p.list), (QStringList{"Planas", "Kiemas"}));
    // Nothing is written until Apply.
    QCOMPARE(Dump(p.desk.db()), before);

    p.desk.messages.clear();
    // Compared as a whole list, so a missing, doubled or reordered notice fails as well.
    QCOMPARE(p.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QVERIFY2(p.desk.messages.isEmpty(), qPrintable(p.desk.messages.join(u'\n')));
    QVERIFY(!p.desk.card()->EditMode());
    // Neither name carries a "*": the default was deleted, and Apply does not promote another
    // picture in its place.
    QCOMPARE(p.stored(), (QStringList{"Planas", "Kiemas"}));
    QCOMPARE(p.stored(4), QStringList{QString::fromUtf8("Vaistinė*")});
    // The bitmap was stored as JPEG; both pictures read back close to what was chosen.
    const QByteArray yardStored = p.storedImage(QStringLiteral("Kiemas"));
    // A bitmap was chosen, so the format shows that the picture was converted on its way into the
    // table.
    QCOMPARE(PictureFormat(yardStored), TPictureFormat::Jpeg);
    QVERIFY(MeanDifference(DecodeJpeg(yardStored), yard) < 8);
    // JPEG loses detail, so the pixels are compared with a margin: below 8 of 255 on average. Had
    // the old plan stayed, its 300x150 would not match the 240x160 chosen here, and MeanDifference
    // would give 255.
    QVERIFY(MeanDifference(DecodeJpeg(p.storedImage(QStringLiteral("Planas"))), plan) < 8);
    QCOMPARE(Items(p.list), (QStringList{"Planas", "Kiemas"}));

    // Renamed without another file, a picture keeps the picture stored; the picture added is
    // changed by the next edit, not added twice.
    QCOMPARE(p.list->currentText(), QStringLiteral("Planas"));
    QVERIFY(p.change(QStringLiteral("Kiemas"), QStringLiteral("Kiemo vartai"), {}));
    QCOMPARE(p.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(p.stored(), (QStringList{"Planas", "Kiemo vartai"}));
    // Equal bytes and not merely a close picture: encoding again on a rename would lose a little
    // quality each time, and this comparison would show it.
    QCOMPARE(p.storedImage(QStringLiteral("Kiemo vartai")), yardStored);
}

// Makes every kind of change the page offers (add, rename with a new file, mark, delete) in one
// edit, then cancels, so something left over from one of them shows in the table, in the list or
// in the next edit.
void TestObjectPictures::cancelLeavesTheDatabase() {
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    const QStringList before = Dump(p.desk.db());
    // The delete is asked before the edit starts: a No leaves the card out of an edit.
    p.desk.answer = mrNo;
    p.remove(Entrance);
    p.desk.answer = mrYes;
    // Exactly one box: the delete question, with no further message after the No.
    QCOMPARE(p.desk.boxes.Shown.size(), 1);
    QVERIFY(!p.desk.card()->EditMode());
    QCOMPARE(Items(p.list), (QStringList{"Planas", Entrance}));
    QVERIFY(p.add(QStringLiteral("Kiemas"), p.file("k.bmp", TTestFile::Bitmap, TestPicture(90, 60))));
    QVERIFY(p.change(QStringLiteral("Planas"), QStringLiteral("Planas II"),
                     {p.file("p.jpg", TTestFile::Jpeg, TestPicture(80, 80))}));
    p.markDefault(QStringLiteral("Kiemas"));
    p.remove(Entrance);
    QCOMPARE(Items(p.list), (QStringList{"Planas II", "Kiemas"}));
    const int from = p.desk.server->received().size();
    QTest::mouseClick(p.ui()->CancelBtn, Qt::LeftButton);
    QVERIFY(!p.desk.card()->EditMode());
    // The whole table is compared, images included, since the names alone would not show that the
    // plan's picture had been replaced.
    QCOMPARE(Dump(p.desk.db()), before);
    QCOMPARE(Items(p.list), (QStringList{"Planas", Entrance}));
    QCOMPARE(p.list->currentText(), Entrance);
    QCOMPARE(p.image->pixmap().size(), QSize(200, 100));
    QVERIFY(p.desk.objectNotices(from).isEmpty());
    // The next edit starts from the stored pictures: nothing of the cancelled one comes back.
    QVERIFY(p.add(QStringLiteral("Kiemas"), p.file("k.bmp", TTestFile::Bitmap, TestPicture(90, 60))));
    QCOMPARE(p.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    // What the cancelled edit would have left is visible here: a second "Kiemas", the mark on it,
    // "Planas II" in place of "Planas", or no entrance at all.
    QCOMPARE(p.stored(), (QStringList{"Planas", Entrance + u'*', "Kiemas"}));
}

// Three ways for a file to be refused: a damaged JPEG, a sound picture of a kind that is not
// taken, and a text whose name promises a bitmap. The last one shows that the name does not
// decide.
void TestObjectPictures::refusedFileChangesNothing_data() {
    QTest::addColumn<TTestFile>("kind");
    QTest::addColumn<QString>("name");
    QTest::newRow("jpeg cut in half") << TTestFile::TruncatedJpeg << "planas.jpg";
    QTest::newRow("png") << TTestFile::Png << "planas.png";
    QTest::newRow("text named .bmp") << TTestFile::Text << "planas.bmp";
}

void TestObjectPictures::refusedFileChangesNothing() {
    QFETCH(TTestFile, kind);
    QFETCH(QString, name);
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    const QStringList before = Dump(p.desk.db());
    // The operator picks a file the window cannot read for the plan, then leaves the window.
    p.select(QStringLiteral("Planas"));
    // The window is left with Cancel. A refused file does not count as a change, so the format
    // message must be the only box and no question about saving may follow.
    TPictureAnswer answer =
        TPictureAnswer::With(std::nullopt, {p.file(name, kind, TestPicture(100, 100))}, false);
    Play(p.dialogs, p.files, answer);
    QTest::mouseClick(p.changeBtn, Qt::LeftButton);
    QCOMPARE(p.desk.boxes.Texts(), QStringList{"Neteisingas paveiksliuko formatas"});
    QVERIFY(!answer.Accepted && !answer.StillOpen);
    // The list and the picture are as they were; the card is not in an edit.
    QVERIFY(!p.desk.card()->EditMode());
    QCOMPARE(Items(p.list), (QStringList{"Planas", Entrance}));
    QCOMPARE(p.list->currentText(), QStringLiteral("Planas"));
    QCOMPARE(p.image->pixmap().size(), QSize(300, 150));
    // The page's part of the card's transaction must have nothing to write; unchanged widgets
    // alone would not prove that.
    QVERIFY(!p.tab->Part().HasChanges());
    QCOMPARE(Dump(p.desk.db()), before);
}

// A step is a verb and a picture's name joined by a colon. The expected list shows the mark as
// "*", so a row checks both where the mark went and that it left its old place.
void TestObjectPictures::defaultPicture_data() {
    QTest::addColumn<QStringList>("steps"); // mark:, new:, delete:, other: (another desk marks)
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("shownFirst"); // when the row is shown again
    QTest::newRow("another picture marked")
        << QStringList{"mark:Planas"} << QStringList{"Planas*", Entrance} << "Planas";
    QTest::newRow("a new picture marked")
        << QStringList{"new:Kiemas", "mark:Kiemas"}
        << QStringList{"Planas", Entrance, "Kiemas*"} << "Kiemas";
    // The first mark was never applied on its own. Only the last one may reach the table, not
    // both.
    QTest::newRow("marked, then another marked")
        << QStringList{"mark:Planas", "new:Kiemas", "mark:Kiemas"}
        << QStringList{"Planas", Entrance, "Kiemas*"} << "Kiemas";
    // Without a default the first picture is shown.
    QTest::newRow("the default deleted")
        << QStringList{"delete:" + Entrance} << QStringList{"Planas"} << "Planas";
    // The other desk marks the plan without clearing the entrance, so the table holds two defaults
    // when Apply runs. The expected result has one "*", which means both of them lose the mark and
    // not just the one this card knew of.
    QTest::newRow("another desk marked one meanwhile")
        << QStringList{"other:Planas", "new:Kiemas", "mark:Kiemas"}
        << QStringList{"Planas", Entrance, "Kiemas*"} << "Kiemas";
    QTest::newRow("a new picture is no default by itself")
        << QStringList{"new:Kiemas"} << QStringList{"Planas", Entrance + u'*', "Kiemas"}
        << Entrance;
}

void TestObjectPictures::defaultPicture() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, stored);
    QFETCH(QString, shownFirst);
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    for (const QString& step : std::as_const(steps)) {
        const QString what = step.section(u':', 0, 0);
        // Takes everything behind the first colon, so a name may hold a colon itself.
        const QString name = step.section(u':', 1);
        if (what == QLatin1String("mark"))
            p.markDefault(name);
        else if (what == QLatin1String("new"))
            QVERIFY(p.add(name, p.file(name + ".bmp", TTestFile::Bitmap, TestPicture(50, 40))));
        else if (what == QLatin1String("delete"))
            p.remove(name);
        else if (what == QLatin1String("other")) {
            // A second connection to the same database stands for another desk. It writes straight
            // to the table, so the card goes on with what it loaded before. It is closed at the
            // end of this branch, ahead of the Apply.
            sql::Connection other = ObjectsStation::Open(p.desk.dir, QStringLiteral("other"));
            other.exec(QStringLiteral("UPDATE objectimages SET defaultimage = 'Yes' WHERE "
                                      "imagename = :n"),
                       {{QStringLiteral("n"), name}});
        }
    }
    // Every row of the table ends in an open edit, whichever kind of step came last; otherwise the
    // Apply would have nothing to write.
    QVERIFY(p.desk.card()->EditMode());
    QCOMPARE(p.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(p.stored(), stored);
    // Shown again, the row opens on its default picture.
    QVERIFY(p.show(QStringLiteral("4")));
    // Going to object 4 and back makes the page load the row again, so the selection comes from
    // the stored mark and not from what was selected during the edit.
    QVERIFY(p.show(QStringLiteral("1")));
    QCOMPARE(p.list->currentText(), shownFirst);
}

// The rows press OK at the end. They differ in what the window was given and what was done in it,
// and the expected messages are listed in the order they appear, those from opening files before
// those from OK.
void TestObjectPictures::editorChecks_data() {
    QTest::addColumn<QString>("given");  // the picture edited ("": a new one)
    QTest::addColumn<QString>("name");   // typed over the name ("-": untouched)
    QTest::addColumn<QList<TTestFile>>("files"); // opened in turn
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("focus"); // after a refusal
    QTest::addColumn<int>("picture");   // the picture stored: 0 none, 1 the given, n the nth file
    using F = QList<TTestFile>;
    QTest::newRow("a bitmap") << "" << "Kiemas" << F{TTestFile::Bitmap} << QStringList{} << true
                              << "" << 1;
    QTest::newRow("a jpeg") << "" << "Kiemas" << F{TTestFile::Jpeg} << QStringList{} << true << ""
                            << 1;
    QTest::newRow("no name")
        << "" << "" << F{TTestFile::Bitmap} << QStringList{"Iveskite paveiksliuko pavadinima"}
        << false << "ImageNameEdt" << 0;
    QTest::newRow("blanks are no name")
        << "" << "   " << F{TTestFile::Bitmap} << QStringList{"Iveskite paveiksliuko pavadinima"}
        << false << "ImageNameEdt" << 0;
    QTest::newRow("no file") << "" << "Kiemas" << F{} << QStringList{"Nurodykite paveiksleli"}
                             << false << "OpenPictureBtn" << 0;
    // Two messages: the format is refused when the file is opened, and OK then finds that there is
    // still no picture.
    QTest::newRow("a damaged jpeg")
        << "" << "Kiemas" << F{TTestFile::TruncatedJpeg}
        << QStringList{"Neteisingas paveiksliuko formatas", "Nurodykite paveiksleli"} << false
        << "OpenPictureBtn" << 0;
    QTest::newRow("a png") << "" << "Kiemas" << F{TTestFile::Png}
                           << QStringList{"Neteisingas paveiksliuko formatas",
                                          "Nurodykite paveiksleli"}
                           << false << "OpenPictureBtn" << 0;
    // The refused second file must not clear the first: one message, OK goes through, and the
    // picture stored is file 1.
    QTest::newRow("a damaged file after a good one keeps the good one")
        << "" << "Kiemas" << F{TTestFile::Bitmap, TTestFile::GarbledJpeg}
        << QStringList{"Neteisingas paveiksliuko formatas"} << true << "" << 1;
    QTest::newRow("a second file replaces the first")
        << "" << "Kiemas" << F{TTestFile::Bitmap, TTestFile::Jpeg} << QStringList{} << true << ""
        << 2;
    QTest::newRow("renamed without a file keeps the stored picture")
        << "Planas" << "Planas II" << F{} << QStringList{} << true << "" << 1;
    // With a stored picture to fall back on, the refused file costs one message and OK is still
    // accepted, unlike the same mistake in a new picture.
    QTest::newRow("a damaged file keeps the stored picture")
        << "Planas" << "-" << F{TTestFile::Text} << QStringList{"Neteisingas paveiksliuko formatas"}
        << true << "" << 1;
    QTest::newRow("the stored picture replaced") << "Planas" << "-" << F{TTestFile::Jpeg}
                                                 << QStringList{} << true << "" << 1;
    // The text has 23 letters, so the last two are lost and "Sandėlio vartai, kiem" remains. No
    // message tells of it.
    QTest::newRow("the name is cut at 21 letters")
        << "" << "Sandėlio vartai, kiemas" << F{TTestFile::Bitmap} << QStringList{} << true << ""
        << 1;
}

void TestObjectPictures::editorChecks() {
    QFETCH(QString, given);
    QFETCH(QString, name);
    QFETCH(QList<TTestFile>, files);
    QFETCH(QStringList, messages);
    QFETCH(bool, accepted);
    QFETCH(QString, focus);
    QFETCH(int, picture);
    QTemporaryDir dir;
    const QImage storedPicture = TestPicture(120, 90, Qt::red, Qt::white);
    // Empty bytes stand for "no picture yet", which is how a new picture is passed in.
    const QByteArray storedJpeg = given.isEmpty() ? QByteArray() : EncodeJpeg(storedPicture);
    QList<QImage> chosen;
    TPictureAnswer answer;
    if (name != QLatin1String("-"))
        answer.Name = name;
    for (int i = 0; i < files.size(); ++i) {
        // Size and colour depend on i: file 0 is 100x80 and file 1 is 120x80, while the stored
        // picture is 120x90. A mix-up therefore changes the size and makes MeanDifference 255, not
        // just a little larger.
        chosen << TestPicture(100 + 20 * i, 80, QColor(40 * i, 90, 200), Qt::yellow);
        // The files are called f0.jpg, f1.jpg and so on whatever their kind, so a bitmap arrives
        // under a JPEG's name and the content has to be recognised.
        answer.Files << WritePictureFile(QDir(dir.path()), QStringLiteral("f%1.jpg").arg(i),
                                         files[i], chosen.last());
    }
    TAnsweredBoxes boxes;
    TScriptedDialog<TObjectImageFrm> dialogs;
    TChosenFiles chooser;
    Play(dialogs, chooser, answer);
    // Both go in with the given values and come out changed only when the window is accepted; the
    // refused cases below rely on that.
    QString nameOut = given;
    QByteArray jpegOut = storedJpeg;
    const bool ok = EditObjectImage(dialogs, chooser, &boxes, nameOut, jpegOut);
    // A refusal keeps the same window open; it does not close it and run another.
    QCOMPARE(dialogs.Runs, 1);
    QCOMPARE(answer.GivenName, given);
    QCOMPARE(answer.GivenPicture, !given.isEmpty());
    QCOMPARE(boxes.Texts(), messages);
    QCOMPARE(ok, accepted);
    QCOMPARE(answer.StillOpen, !accepted);
    if (!accepted) {
        QCOMPARE(answer.Focus, focus);
        // The refused window gave nothing back.
        QCOMPARE(nameOut, given);
        QCOMPARE(jpegOut, storedJpeg);
        return;
    }
    // The cut comes before the trimming, so a blank left at the end by the cut would go too.
    QCOMPARE(nameOut, name == QLatin1String("-") ? given : name.left(21).trimmed());
    QCOMPARE(PictureFormat(jpegOut), TPictureFormat::Jpeg);
    // Sorts out which picture is expected. A given picture without a readable file must come back
    // as the same bytes. A new picture is compared with the file the row names: `picture` counts
    // from 1, so 2 means chosen[1]. A given picture with a readable file goes to the else branch.
    if (given.isEmpty() || files.isEmpty() || files.last() == TTestFile::Text) {
        if (!given.isEmpty())
            QCOMPARE(jpegOut, storedJpeg); // the stored stream itself, not stored again
        else
            QVERIFY(MeanDifference(DecodeJpeg(jpegOut), chosen[picture - 1]) < 8);
    } else {
        QVERIFY(MeanDifference(DecodeJpeg(jpegOut), chosen.last()) < 8);
    }
    // The label names the file last chosen that could be read.
    if (picture > 0 && !files.isEmpty() && !(given.size() && files.last() == TTestFile::Text))
        QCOMPARE(answer.FileShown, answer.Files[picture - 1]);
}

// The rows leave the window by Cancel or Esc. A Yes to the question works like OK, with the same
// checks: when the name or the picture is missing, nothing is saved and the window stays open.
void TestObjectPictures::changeAskedBeforeItIsDropped_data() {
    QTest::addColumn<QString>("name"); // typed ("-": untouched)
    QTest::addColumn<bool>("file");    // a file chosen
    QTest::addColumn<bool>("esc");     // Esc instead of Cancel
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("stillOpen");
    // The answer is Yes here, so if the question did come up unasked for, it would be seen in the
    // boxes and not pass as a plain cancel.
    QTest::newRow("nothing changed: no question")
        << "-" << false << false << int(mrYes) << false << false << false;
    QTest::newRow("name typed, No") << "Kiemas" << false << false << int(mrNo) << true << false
                                    << false;
    QTest::newRow("name typed, Yes, no picture: the window stays")
        << "Kiemas" << false << false << int(mrYes) << true << false << true;
    QTest::newRow("file chosen, No") << "-" << true << false << int(mrNo) << true << false << false;
    QTest::newRow("file chosen, Yes, no name: the window stays")
        << "-" << true << false << int(mrYes) << true << false << true;
    QTest::newRow("name and file, Yes") << "Kiemas" << true << false << int(mrYes) << true << true
                                        << false;
    // Esc must take the same way as the Cancel button and not close the window past the question.
    QTest::newRow("name and file, Esc, Yes")
        << "Kiemas" << true << true << int(mrYes) << true << true << false;
    QTest::newRow("name and file, Esc, No")
        << "Kiemas" << true << true << int(mrNo) << true << false << false;
}

void TestObjectPictures::changeAskedBeforeItIsDropped() {
    QFETCH(QString, name);
    QFETCH(bool, file);
    QFETCH(bool, esc);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QFETCH(bool, stillOpen);
    QTemporaryDir dir;
    TPictureAnswer play;
    play.Ok = false;
    play.Esc = esc;
    if (name != QLatin1String("-"))
        play.Name = name;
    if (file)
        play.Files << WritePictureFile(QDir(dir.path()), QStringLiteral("k.bmp"),
                                       TTestFile::Bitmap, TestPicture(60, 40));
    TAnsweredBoxes boxes;
    // The same answer goes to every box, also to the message about a missing name or picture that
    // can follow a Yes.
    boxes.Answer = [answer](const TShownMessage&) { return answer; };
    TScriptedDialog<TObjectImageFrm> dialogs;
    TChosenFiles chooser;
    Play(dialogs, chooser, play);
    QString nameOut;
    QByteArray jpegOut;
    const bool ok = EditObjectImage(dialogs, chooser, &boxes, nameOut, jpegOut);
    const QStringList question{QString::fromUtf8("Ar išsaugoti pakeitimus?")};
    // Only the first box is compared, because after a Yes a refusal may add its own message. Where
    // no question is expected, an empty list is required, so there a message of another kind fails
    // too.
    QCOMPARE(boxes.Texts().mid(0, 1), asked ? question : QStringList{});
    if (asked) {
        QCOMPARE(boxes.Shown[0].Caption, QStringLiteral("Confirm"));
        QCOMPARE(boxes.Shown[0].Buttons, int(mbYes | mbNo));
    }
    QCOMPARE(ok, saved);
    QCOMPARE(play.StillOpen, stillOpen);
    if (saved)
        QCOMPARE(nameOut, name);
}

// The same window serves as a viewer here: no input panel, a button to finish, and the picture's
// name in the title.
void TestObjectPictures::previewShowsTheChosenPicture() {
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    QString title;
    QSize picture;
    bool maximised = false;
    bool viewer = false;
    // This script does not show the dialog, so isVisible() would be false for its children
    // whatever their state. isVisibleTo(&dialog) tells whether they would be seen once it is
    // shown.
    p.dialogs.Play = [&](TObjectImageFrm& dialog) {
        maximised = dialog.windowState() & Qt::WindowMaximized;
        viewer = !dialog.EditMode() && !dialog.Form()->InputPanel->isVisibleTo(&dialog) &&
                 dialog.Form()->FinishBtn->isVisibleTo(&dialog);
        title = dialog.windowTitle();
        picture = dialog.Form()->BMPImage1->pixmap().size();
        dialog.accept();
    };
    // The page opened on the entrance (200x100). Choosing the plan first makes the 300x150 below
    // prove that the preview follows the list.
    p.select(QStringLiteral("Planas"));
    QTest::mouseClick(p.previewBtn, Qt::LeftButton);
    QCOMPARE(p.dialogs.Runs, 1);
    QVERIFY(maximised && viewer);
    QVERIFY2(title.endsWith(QStringLiteral(" - Planas")), qPrintable(title));
    QCOMPARE(picture, QSize(300, 150));
    // A picture not yet applied is previewed as it will be stored.
    QVERIFY(p.add(QStringLiteral("Kiemas"), p.file("k.bmp", TTestFile::Bitmap, TestPicture(90, 70))));
    // add() has cleared the script, so it is set again. The picture just added is the selected
    // one, which is why nothing is selected before the click.
    p.dialogs.Play = [&](TObjectImageFrm& dialog) {
        picture = dialog.Form()->BMPImage1->pixmap().size();
        dialog.accept();
    };
    QTest::mouseClick(p.previewBtn, Qt::LeftButton);
    QCOMPARE(picture, QSize(90, 70));
    // Looking at a picture must neither apply nor drop the edit it belongs to.
    QVERIFY(p.desk.card()->EditMode());
}

void TestObjectPictures::picturesOfANewRow() {
    PicturesCard p;
    QVERIFY(p.start());
    QVERIFY(p.show(QStringLiteral("1")));
    // A new main subgroup 07-7-77: its pictures wait for the row's id.
    QVERIFY(p.desk.card()->ShowObjectFrm(QString(), false, QStringLiteral("07"),
                                         QStringLiteral("7"), QStringLiteral("119")));
    // The row was opened through ShowObjectFrm and not through show(), so the page is chosen by
    // hand.
    p.ui()->ObjectPageControl->setCurrentWidget(p.ui()->SchemesSht);
    // Object 1 was on show a moment ago; an empty list and an empty picture prove that nothing of
    // it is carried over into the new row.
    QCOMPARE(p.list->count(), 0);
    QVERIFY(p.image->pixmap().isNull());
    QVERIFY(!p.changeBtn->isEnabled() && !p.deleteBtn->isEnabled() && !p.previewBtn->isEnabled());
    QVERIFY(p.add(QStringLiteral("Planas"), p.file("a.bmp", TTestFile::Bitmap, TestPicture(50, 50))));
    QVERIFY(p.add(QStringLiteral("Kiemas"), p.file("b.bmp", TTestFile::Bitmap, TestPicture(60, 50))));
    // The mark is set while the object has no id yet, so it has to be kept with the waiting
    // picture and be written along with it.
    p.markDefault(QStringLiteral("Kiemas"));
    // A new row sends other notices than a changed one: two for the reloads, and ObjectEdited_
    // last as before.
    QCOMPARE(p.apply(),
             (QStringList{"ReloadObjectInformation_", "ReloadObject_", "ObjectEdited_"}));
    // Only after Apply does the row have its id, and the pictures must be stored under that one.
    const qint64 id = p.desk.card()->Session().Row().Id();
    QVERIFY(id > 5);
    QCOMPARE(p.stored(id), (QStringList{"Planas", "Kiemas*"}));
    // The object shown before keeps its own.
    QCOMPARE(p.stored(), (QStringList{"Planas", Entrance + u'*'}));
}

void TestObjectPictures::buttonsFollowTheCard_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("shared"); // MainSubSchemes of the row
    QTest::addColumn<bool>("usable");
    QTest::newRow("main subgroup") << "1" << false << QList<int>{3} << "No" << true;
    QTest::newRow("read-only card") << "1" << true << QList<int>{3} << "No" << false;
    // Has several rights but not 3, so the row shows that 3 is the one that counts and that others
    // do not stand in for it.
    QTest::newRow("without right 3") << "1" << false << QList<int>{4, 9, 13} << "No" << false;
    QTest::newRow("subgroup with its own pictures") << "2" << false << QList<int>{3} << "No"
                                                    << true;
    // Differs from the row above only in the sharing flag, so the flag alone turns the buttons
    // off.
    QTest::newRow("subgroup using the main subgroup's pictures")
        << "2" << false << QList<int>{3} << "Yes" << false;
}

void TestObjectPictures::buttonsFollowTheCard() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(QString, shared);
    QFETCH(bool, usable);
    PicturesCard p;
    QVERIFY(p.start(Rights(rights)));
    // Sets the flag on every object, before the row is shown, because the card takes it from the
    // table when it loads.
    p.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubSchemes = :shared"),
                     {{QStringLiteral("shared"), shared}});
    p.desk.db().exec(QStringLiteral("INSERT INTO objectimages (objectid, imagename, image, "
                                    "defaultimage) VALUES (2, 'Sandėlis', :i, 'No')"),
                     {{QStringLiteral("i"), EncodeJpeg(TestPicture(70, 50))}});
    QVERIFY(p.show(id, readOnly));
    // Object 2 has the one picture inserted above and lists just that one even when it uses the
    // main subgroup's, whose two are not mixed in.
    QCOMPARE(p.list->count(), id == QLatin1String("1") ? 2 : 1);
    // The picture is shown in any case.
    QVERIFY(!p.image->pixmap().isNull());
    QVERIFY(p.tab->findChild<QScrollArea*>(QStringLiteral("ImageScrollBox"))->isEnabled());
    // PreviewBtn is not in this list: the loop concerns the buttons that change pictures, not the
    // one that looks at them.
    for (QPushButton* b : {p.newBtn, p.changeBtn, p.deleteBtn, p.defaultBtn})
        QVERIFY2(b->isEnabled() == usable, qPrintable(b->objectName()));
    // The sharing box on a subgroup that may be changed switches the buttons.
    if (usable && id == QLatin1String("2")) {
        // The box starts unticked, as the usable row has "No" stored, so one click turns the
        // sharing on; the buttons must follow at once, without an Apply.
        p.ui()->UseMainSubgroupCh4->click();
        for (QPushButton* b : {p.newBtn, p.changeBtn, p.deleteBtn, p.defaultBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    }
    // Without a picture nothing but New.
    if (usable && id == QLatin1String("1")) {
        // The two deletes empty the list and leave the card in its edit; New must still work, or
        // no picture could be added again.
        p.remove(Entrance);
        p.remove(QStringLiteral("Planas"));
        QCOMPARE(p.list->count(), 0);
        QVERIFY(p.newBtn->isEnabled());
        for (QPushButton* b : {p.changeBtn, p.deleteBtn, p.defaultBtn, p.previewBtn})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    }
}

// Goes over the looks of the page and the window: translated texts, the scaling of the picture,
// and screenshots when they are wanted.
void TestObjectPictures::pageInEditMode() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    PicturesCard p;
    QVERIFY(p.start());
    // The form is translated before the row is shown, so the page is filled under its final texts.
    TranslateForm(p.desk.frame.get());
    QVERIFY(p.show(QStringLiteral("1")));
    if (auto* splitter = p.desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
        splitter->setSizes({400, 700});
    QVERIFY(p.add(QStringLiteral("Sandėlio planas"),
                  p.file("planas.bmp", TTestFile::Bitmap,
                         TestPicture(640, 400, QColor(40, 110, 190), QColor(245, 235, 200),
                                     QString::fromUtf8("Sandėlio planas")))));
    QVERIFY(p.desk.card()->EditMode());
    // The page translated again (another language chosen) keeps its picture: the picture is no
    // text of the table.
    TranslateComponent(p.tab);
    QVERIFY(!p.image->pixmap().isNull());
    // A question mark in a button's text is taken here as the sign of a text that was not found in
    // the table.
    for (QPushButton* b : {p.previewBtn, p.defaultBtn, p.newBtn, p.changeBtn, p.deleteBtn})
        QVERIFY2(!b->text().contains(u'?') && !b->text().isEmpty(), qPrintable(b->objectName()));
    // Without this variable nothing is saved and the checks run just the same, so the test does
    // not depend on a directory for the shots.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    QTest::qWait(100);
    if (!shots.isEmpty())
        p.desk.card()->grab().save(
            QDir(shots).filePath(QStringLiteral("object-card-pictures.png")));
    // The picture fills the box's width or height.
    const QSize box = p.tab->findChild<QScrollArea*>(QStringLiteral("ImageScrollBox"))
                          ->maximumViewportSize();
    // The picture keeps its proportions, so as a rule only one side can reach the edge. The width
    // stops 5 pixels short of the box, the height may take all of it; one of the two has to hold.
    QVERIFY(p.image->width() == box.width() - 5 || p.image->height() == box.height());

    QStringList windowTexts;
    p.dialogs.Play = [&](TObjectImageFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            // A label that shows a picture and the file name label may rightly have no text, so
            // they are left out; the check below refuses empty strings.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull() &&
                                                         w->objectName() != "FileNameDirLab")
                windowTexts << label->text();
            if (auto* button = qobject_cast<QPushButton*>(w))
                windowTexts << button->text();
        }
        windowTexts << dialog.windowTitle();
        QTest::qWait(50);
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("object-picture-window.png")));
        dialog.done(QDialog::Rejected);
    };
    QTest::mouseClick(p.changeBtn, Qt::LeftButton);
    // A QVERIFY failing inside the script leaves only the script. An empty list here means that
    // the window was not looked through, and the loop below would otherwise pass with nothing to
    // check.
    QVERIFY(!windowTexts.isEmpty());
    for (const QString& text : std::as_const(windowTexts))
        QVERIFY2(!text.startsWith(u'?') && !text.isEmpty(), qPrintable(text));
    const QStringList missing = texts.Missing();
    // Only keys that contain one of these pieces, in upper or lower case, are held against this
    // page. Texts missing elsewhere in the program do not fail the test.
    for (const char* key : {"paveiksl", "SetAsDefault", "ObjectImage", "Caption", "FileName",
                            "Zoom", "Preview", "Confirm", "BMPImage", "Images", "ImageScroll"})
        QVERIFY2(missing.filter(QLatin1String(key), Qt::CaseInsensitive).isEmpty(),
                 qPrintable(missing.join(u' ')));
}

// The class with Q_OBJECT is declared in this .cpp, so the code moc makes for it has to be
// included here, below the class, or the test would not link.
QTEST_MAIN(TestObjectPictures)
#include "tst_ObjectPictures.moc"
