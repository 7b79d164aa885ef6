/*
 * Drives the picture button, the address box, the masked time editor and the sortable list through
 * synthetic events and direct calls, then compares what they show or hold. The address and mask
 * tests run once for every row their _data functions add, while the grid test puts the masked
 * column into a QTableView to see edits arrive in the model. Both list tests start from the same
 * four notes, whose ids tell the order after a sort. No test leaves state for another, so one can
 * be run alone.
 */
#include "IPTextBox.h"
#include "ImageButton.h"
#include "MaskedEditColumn.h"
#include "Pictures.h"
#include "SortableBindingList.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// The plug-in's small controls: the picture button (and its toggle mode), the address box, the
// masked time column and the sortable list.
class TestControls : public QObject {
    Q_OBJECT

    static QImage Plain(QColor colour) {
        // One flat colour fills the picture, so pictures of different colours never compare equal
        // and ShownImage tells which one is in use.
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }
    // The Id serves as the note's identity when a test checks the order; sorting goes by Text or
    // Position.
    struct Note {
        int Id = 0;
        QString Text;
        int Position = 0;
    };
    // The list belongs to `parent`, which deletes it, so the caller's object must outlive every
    // use of the list.
    static SortableBindingList<Note>* Notes(QObject* parent) {
        using P = ListProperty<Note>;
        // The order here fixes the columns: Id is 0, Text 1, Position 2. An empty setter makes a
        // property read-only, so Text alone can be edited.
        auto* list = new SortableBindingList<Note>(
            {P{"Id", [](const Note& n) -> QVariant { return n.Id; }, {}},
             P{"Text", [](const Note& n) -> QVariant { return n.Text; },
               [](Note& n, const QVariant& v) { n.Text = v.toString(); }},
             P{"Position", [](const Note& n) -> QVariant { return n.Position; }, {}}},
            parent);
        // The starting order matches no sort the tests ask for: by Position the ids run 3, 1, 2,
        // 4. Two texts differ only in the case of their first letter.
        list->SetItems({{1, "beta", 2}, {2, "Alpha", 3}, {3, "gamma", 1}, {4, "alpha", 4}});
        return list;
    }
    static QList<int> Ids(const SortableBindingList<Note>& list) {
        QList<int> ids;
        for (const Note& n : list.Items())
            ids << n.Id;
        return ids;
    }

private slots:
    // Which picture shows after each step, with and without the over and down pictures.
    void imageButtonPictures() {
        const QImage normal = Plain(Qt::white), over = Plain(Qt::yellow), down = Plain(Qt::red);
        QWidget parent;
        parent.resize(200, 100);
        auto* button = new ImageButton(&parent);
        button->setGeometry(10, 10, 30, 20);
        button->SetImageNormal(normal);
        button->SetImageOver(over);
        button->SetImageDown(down);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(button->ShownImage(), normal);
        // Enter and leave are sent by hand, so the test need not move the real pointer. The point
        // 5,5 in the button is 15,15 in the parent, because the button starts at 10,10.
        QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->ShownImage(), over);
        // The down picture outranks the over picture while the button is held. Releasing it brings
        // the over picture back, since no leave event has come yet.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(button->ShownImage(), down);
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(button->ShownImage(), over);
        QTest::mousePress(button, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(button->ShownImage(), over); // other buttons change nothing
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(button->ShownImage(), normal);

        // No down picture: pressed shows the over picture; released after the pointer left,
        // the normal one.
        button->SetImageDown(QImage());
        QCoreApplication::sendEvent(button, &enter);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(button->ShownImage(), over);
        QCoreApplication::sendEvent(button, &leave);
        QCOMPARE(button->ShownImage(), over); // still held
        // The point 50,50 lies outside the 30 by 20 button. With the hold ended and the pointer
        // already gone, neither state asks for another picture.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(button->ShownImage(), normal);
        // No over picture either: the normal one throughout.
        button->SetImageOver(QImage());
        // The last leave event ended the hover, so a fresh enter is needed to show that a missing
        // over picture falls back to the normal one.
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->ShownImage(), normal);
    }

    void imageButtonClicksAndToggles() {
        ImageButton button;
        button.resize(30, 20);
        button.SetImageNormal(Plain(Qt::white));
        button.SetImageToggle(Plain(Qt::green));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QSignalSpy toggled(&button, &QAbstractButton::toggled);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!button.isChecked()); // a plain button does not stay down
        // From here a click flips the checked state and the toggle picture shows while it is on;
        // the click before this left the button unchecked.
        button.SetToggleMode(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QCOMPARE(button.ShownImage(), Plain(Qt::green));
        QCOMPARE(toggled.size(), 1);
        // The toggled look set from outside raises nothing.
        button.SetToggled(false);
        // The count is still the 1 from the click, so code that restores a button's state does not
        // hear its own change as an operator's.
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(button.ShownImage(), Plain(Qt::white));
    }

    // A valid address has exactly four parts of one to three digits, each at most 255. Length
    // counts apart from value: 001 passes, but 0004 fails although it is only 4. Blanks are not
    // trimmed away, so one at either end makes the address invalid.
    void ipAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "127.0.0.1" << true;
        QTest::newRow("leading zeros") << "192.168.001.010" << true;
        QTest::newRow("zeros") << "0.0.0.0" << true;
        QTest::newRow("top") << "255.255.255.255" << true;
        QTest::newRow("256") << "256.1.1.1" << false;
        QTest::newRow("three parts") << "1.2.3" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("trailing blank") << "1.2.3.4 " << false;
        QTest::newRow("leading blank") << " 1.2.3.4" << false;
        QTest::newRow("four digits") << "1.2.3.0004" << false;
        QTest::newRow("name") << "localhost" << false;
        QTest::newRow("empty") << "" << false;
    }
    void ipAddress() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        IPTextBox box;
        box.SetIPAddress(text);
        QCOMPARE(box.IsValid(), valid);
        QCOMPARE(box.IPAddress(), text); // kept as typed
        QCOMPARE(IPTextBox::IsValidAddress(text), valid);
        // The mark is the first action of the box. value(0) gives null when there is none, so the
        // next check fails cleanly instead of reading past the list.
        QAction* mark = box.actions().value(0);
        QVERIFY(mark);
        // Image equality takes the pixel format into account, so the icon's picture is converted
        // before it is compared.
        QCOMPARE(mark->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                 Pictures::Image(valid ? "IPTextBox/green" : "IPTextBox/red"));
        box.SetShowValidationImages(false);
        QVERIFY(!mark->isVisible());
        // Typing validates too.
        box.SetShowValidationImages(true);
        // Keystrokes add to the text already there, so the box is emptied first. The text becomes
        // valid only with the last key, as "10.0.0." still lacks its fourth part.
        box.clear();
        QTest::keyClicks(&box, QStringLiteral("10.0.0.1"));
        QVERIFY(box.IsValid());
    }

    // Blanks, whether underscores or spaces, are dropped piece by piece. A piece with no digit
    // left becomes 00, but a single digit is not padded: "1_:3_:__" gives "1:3:00".
    void maskedText_data() {
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("text");
        QTest::newRow("complete") << "01:30:15"
                                  << "01:30:15";
        QTest::newRow("minutes cleared") << "01:__:15"
                                         << "01:00:15";
        QTest::newRow("all blank") << "__:__:__"
                                   << "00:00:00";
        QTest::newRow("one digit") << "1_:3_:__"
                                   << "1:3:00";
        QTest::newRow("blanks as spaces") << "01:  :15"
                                          << "01:00:15";
    }
    void maskedText() {
        QFETCH(QString, masked);
        QFETCH(QString, text);
        QCOMPARE(MaskedTimeControl::CleanText(masked), text);
    }

    void maskedControlValues() {
        MaskedTimeControl control;
        // A number is taken as seconds: 3725 is 1 x 3600 + 2 x 60 + 5, hence 01:02:05.
        control.SetValue(3725);
        QCOMPARE(control.EditingText(), QStringLiteral("01:02:05"));
        // Unlike CleanText, setting a value pads the single-digit hour to two places.
        control.SetValue(QStringLiteral("7:05:09"));
        QCOMPARE(control.EditingText(), QStringLiteral("07:05:09"));
        // Text that is no time resets the control to zero rather than leaving the previous
        // 07:05:09 in it.
        control.SetValue(QStringLiteral("tea time"));
        QCOMPARE(control.EditingText(), QStringLiteral("00:00:00"));
    }

    // An empty cell starts as 00:00:00; clearing the minutes and leaving the cell stores the
    // cleaned text, and every keystroke reaches the cell at once.
    void maskedColumnInAGrid() {
        // Only row 0 gets a text below; row 1 stays without data and serves as the empty cell.
        QStandardItemModel model(2, 1);
        model.setData(model.index(0, 0), QStringLiteral("01:30:15"));
        QTableView view;
        MaskedEditColumn column;
        view.setItemDelegateForColumn(0, &column);
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(1, 0));
        view.edit(model.index(1, 0));
        auto* editor = view.findChild<MaskedTimeControl*>();
        QVERIFY(editor);
        QCOMPARE(editor->EditingText(), QStringLiteral("00:00:00"));
        QTest::keyClick(editor, Qt::Key_Escape);
        // The view disposes of a closed editor through the event loop. Without this wait the later
        // findChild could return the old editor instead of the one for row 0.
        QTRY_VERIFY(!view.findChild<MaskedTimeControl*>());

        view.setCurrentIndex(model.index(0, 0));
        view.edit(model.index(0, 0));
        QTRY_VERIFY(view.findChild<MaskedTimeControl*>());
        editor = view.findChild<MaskedTimeControl*>();
        QCOMPARE(editor->EditingText(), QStringLiteral("01:30:15"));
        editor->setFocus();
        // In "01:30:15" the minutes are characters 3 and 4. Deleting them leaves blanks, which
        // must stand in the model as 00 before Return is pressed.
        editor->setSelection(3, 2); // the minutes
        QTest::keyClick(editor, Qt::Key_Delete);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("01:00:15"));
        QTest::keyClick(editor, Qt::Key_Left); // the arrows stay in the cell
        QVERIFY(editor->isVisible());
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("01:00:15"));
    }

    void sortableList() {
        QObject owner;
        auto* list = Notes(&owner);
        list->ApplySort(QStringLiteral("Position"), Qt::DescendingOrder);
        // The positions 4, 3, 2, 1 belong to the ids 4, 2, 1, 3.
        QCOMPARE(Ids(*list), (QList<int>{4, 2, 1, 3}));
        QVERIFY(list->IsSorted());
        QCOMPARE(list->SortProperty(), QStringLiteral("Position"));
        QCOMPARE(list->SortDirection(), Qt::DescendingOrder);
        list->ApplySort(QStringLiteral("Position"), Qt::AscendingOrder);
        QCOMPARE(Ids(*list), (QList<int>{3, 1, 2, 4}));
        // Texts in the locale's order, not by character code.
        list->ApplySort(QStringLiteral("Text"), Qt::AscendingOrder);
        // "Alpha" and "alpha" may come in either order, so the case is removed before comparing;
        // "beta" at index 2 shows that both precede it.
        QCOMPARE(list->At(0).Text.toLower(), QStringLiteral("alpha"));
        QCOMPARE(list->At(2).Text, QStringLiteral("beta"));
        // Added after a sort: at the end, until sorted again.
        list->Add({5, "aardvark", 0});
        // The four notes hold indexes 0 to 3, so the new one lands at 4, although its text would
        // sort first.
        QCOMPARE(list->At(4).Id, 5);
        list->RemoveSort();
        QVERIFY(!list->IsSorted());
        QCOMPARE(list->SortDirection(), Qt::AscendingOrder);
        QCOMPARE(list->At(4).Id, 5); // the order stays
        // Position 3 belongs to the note with id 2 alone, so both searches must give the same row,
        // whichever row the text sort put it in.
        QCOMPARE(list->Find(QStringLiteral("Position"), 3), list->Find("Id", 2));
        QCOMPARE(list->Find(QStringLiteral("Id"), 99), -1);
        // An unknown property name gives the same -1 as a value that is not found.
        QCOMPARE(list->Find(QStringLiteral("Nothing"), 1), -1);
    }

    void sortableListTellsTheGrid() {
        QObject owner;
        auto* list = Notes(&owner);
        // The spies are attached after Notes has filled the list, so its own signals are not
        // counted.
        QSignalSpy reset(list, &QAbstractItemModel::modelReset);
        QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(list, &QAbstractItemModel::rowsRemoved);
        // Column 2 is Position. The sort is announced as a single reset and brings "gamma", with
        // position 1, to row 0, the row edited next.
        list->sort(2, Qt::AscendingOrder); // a grid's header click
        QCOMPARE(reset.size(), 1);
        QVERIFY(list->setData(list->index(0, 1), QStringLiteral("delta")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(list->At(0).Text, QStringLiteral("delta"));
        // The Id column has no setter, so setData refuses the value, and the missing editable flag
        // keeps a view from opening an editor there.
        QVERIFY(!list->setData(list->index(0, 0), 7)); // a read-only property
        QVERIFY(!(list->flags(list->index(0, 0)) & Qt::ItemIsEditable));
        list->Add({5, "epsilon", 5});
        list->RemoveAt(0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        // The header text is the name given to the property.
        QCOMPARE(list->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Text"));
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestControls)
#include "tst_Controls.moc"
