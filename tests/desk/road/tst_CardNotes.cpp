// Notes on the event card through the real main window on a station with the stand-in server:
// every kind of note lands on the open event with its type, ref and user name, a half-written
// note is dropped by Finish and Repeat, and a long multi-line note moves whole to the archive.
#include "CardDeskFixture.h"
#include "EventCardFra.h"
#include "TestTexts.h"
#include "multiLineNoteFrm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QtTest>

namespace {

// One text per row. A cell without an item gives an empty string instead of being skipped, so an
// index in the result is also the row number in the grid; noteKinds relies on that when it looks
// up a template by its text.
QStringList GridColumn(const QTableWidget* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts << (grid->item(r, column) ? grid->item(r, column)->text() : QString());
    return texts;
}

QStringList ComboItems(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Clicks (or double-clicks) the template grid's row.
void ClickTemplate(QTableWidget* grid, int row, bool twice) {
    // The rectangle is in viewport coordinates, so the clicks must go to the viewport and not to
    // the grid itself. The row has to exist.
    const QRect cell = grid->visualItemRect(grid->item(row, 0));
    // A double click is a click and then the second press.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Qt Test runs the private slots one by one and calls a test once for each row of its "_data"
// slot. Each test builds its own CardDesk on the shared station, prepares an event and opens it,
// drives the card's widgets by object name, and then reads the stored notes back. QVERIFY and
// QCOMPARE return from the function they stand in, so a failed step ends that test.
class TestCardNotes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void noteKinds_data();
    void noteKinds();
    void templatesLeaveOutTheActions();
    void halfWrittenNoteIsDropped_data();
    void halfWrittenNoteIsDropped();
    void longNoteMovesWholeToTheArchive();
    void multiLineCounterAndCancel();
    void archivedCardTakesNoNotes();
    void blankNotesAreRefused_data();
    void blankNotesAreRefused();
    void typingStopsAtTheLimit_data();
    void typingStopsAtTheLimit();
    void longNotesShowWholeInTheirTip();

private:
    // Created once in initTestCase and used by every test, while the desk on top of it is new for
    // each test or data row.
    StationFixture fixture;
};

// "how" picks the branch in noteKinds that enters the note, and "note" is the text expected in the
// database and on the card. Type and reference differ from the defaults only in the contacted
// person's row.
void TestCardNotes::noteKinds_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("type");    // the column's default (0) for typed and template notes
    QTest::addColumn<bool>("hasRef"); // the contact person's id
    QTest::newRow("typed, add button") << "button"
                                       << "Window broken at the back" << 0 << false;
    QTest::newRow("typed, Enter") << "enter"
                                  << "Owner called back" << 0 << false;
    QTest::newRow("template from the combo") << "combo"
                                             << "Patrol sent" << 0 << false;
    QTest::newRow("template clicked, Enter in the list") << "grid enter"
                                                         << "False alarm" << 0 << false;
    QTest::newRow("template double-clicked") << "grid double"
                                             << "Owner is on site" << 0 << false;
    QTest::newRow("multi-line") << "multi"
                                << "First line\nSecond line" << 0 << false;
    QTest::newRow("contacted person") << "contacted"
                                      << "Contacted Ona Jonaitė" << 1 << true;
}

void TestCardNotes::noteKinds() {
    QFETCH(QString, how);
    QFETCH(QString, note);
    QFETCH(int, type);
    QFETCH(bool, hasRef);
    // Fixes the wording of the contact note, so that "Contacted %s" with the chosen person's name
    // gives exactly the text in the data row.
    TestTexts texts(QList<QPair<QString, QString>>{{"contactedCorrespPerson", "Contacted %s"}});
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    d.AddPerson("Petras", "861234567", {}, {}, 1);
    // The contact is the second of two people, so a reference that wrongly took the first person's
    // id would show up in the comparison with this id.
    const qint64 ona = d.AddPerson("Ona Jonaitė", "860000001", {}, {}, 2);
    QVERIFY(d.Open(id));
    TEventCardFra* card = d.card();
    auto* combo = W<QComboBox>(card, "NewNoteLookupCombo");
    auto* grid = W<QTableWidget>(card, "NotesExamplesGrb");
    if (how == "button" || how == "enter") {
        QTest::keyClicks(combo->lineEdit(), note);
        QVERIFY(card->NoteComposing());
        if (how == "button")
            W<QPushButton>(card, "NoTextBtn")->click();
        else
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else if (how == "combo") {
        // findText gives -1 for a template that is not in the list. That selects nothing, and the
        // count of stored notes below would then fail.
        combo->setCurrentIndex(combo->findText(note));
        W<QPushButton>(card, "NoTextBtn")->click();
    } else if (how.startsWith("grid")) {
        const int row = GridColumn(grid, 0).indexOf(note);
        // A missing template gives -1, which must not go on to the cell lookup in ClickTemplate.
        QVERIFY(row >= 0);
        if (how == "grid double") {
            ClickTemplate(grid, row, true);
        } else {
            // A single click only copies the template into the combo; Enter in the list then adds
            // it. The double click above has to add the note with no further key.
            ClickTemplate(grid, row, false);
            QCOMPARE(combo->currentText(), note);
            QTest::keyClick(grid, Qt::Key_Return);
        }
    } else if (how == "multi") {
        // The handler is set up before the button is clicked, because the dialog is modal and has
        // to be filled in and closed while that click is still being handled.
        WhenModal<TmultiLineNoteFrm>([&](TmultiLineNoteFrm* dialog) {
            auto* memo = W<QPlainTextEdit>(dialog, "contentMmo");
            QTest::keyClicks(memo, "First line");
            QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, "Second line");
            // The line break counts as a character: 10 for "First line", 1 for the break and 11
            // for "Second line" make 22.
            QCOMPARE(W<QLabel>(dialog, "charCountLab")->text(), QString("22/1000"));
            W<QPushButton>(dialog, "okBtn")->click();
        });
        W<QPushButton>(card, "multilineNoteBtn")->click();
    } else if (how == "contacted") {
        d.SelectPerson(1);
        W<QAction>(card, "contacted")->trigger();
    }
    const QList<QVariantList> notes = d.Notes(id);
    // The size is checked before first() is called, since first() must not be used on an empty
    // list. One entry also shows that the note was not added twice.
    QCOMPARE(notes.size(), 1);
    const QVariantList& row = notes.first();
    QCOMPARE(row.value(0).toString(), id);
    QCOMPARE(row.value(1).toLongLong(), d.objectId);
    QCOMPARE(row.value(2).toString(), note);
    QCOMPARE(row.value(3).toString(), QString("administrator"));
    QCOMPARE(row.value(4).toInt(), type);
    // Notes without a contact must hold a real NULL here; a stored 0 would fail.
    QCOMPARE(row.value(5).isNull(), !hasRef);
    if (hasRef)
        QCOMPARE(row.value(5).toLongLong(), ona);
    // The card shows it at once; the combo is empty for the next one.
    QCOMPARE(GridColumn(W<QTableWidget>(card, "EventNotesDbg"), 2), QStringList{note});
    QVERIFY(combo->currentText().isEmpty());
    // The add button with an empty combo adds nothing.
    W<QPushButton>(card, "NoTextBtn")->click();
    // Still one note, the one added above.
    QCOMPARE(d.Notes(id).size(), 1);
}

void TestCardNotes::templatesLeaveOutTheActions() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    // Added before the card is opened, with position 0, so that the action item is among the
    // templates when the card loads them. It must be missing from both lists below.
    d.db.exec("INSERT INTO notesexamples (note, position) VALUES (':3:Patrol came', 0)");
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    // In position order, without the action items ":N:caption".
    const QStringList plain = {"Called the owner", "Patrol sent", "False alarm",
                               "Owner is on site"};
    QCOMPARE(GridColumn(W<QTableWidget>(d.card(), "NotesExamplesGrb"), 0), plain);
    QCOMPARE(ComboItems(W<QComboBox>(d.card(), "NewNoteLookupCombo")), plain);
    // A combo box selects its first item by itself when it is filled, so this checks that loading
    // the templates does not count as writing a note.
    QVERIFY(!d.card()->NoteComposing());
}

void TestCardNotes::halfWrittenNoteIsDropped_data() {
    // The value is the object name of the button to click, and the test passes it straight to the
    // widget lookup.
    QTest::addColumn<QString>("how");
    QTest::newRow("Finish") << "FinishBtn";
    QTest::newRow("Repeat") << "RepeatBtn";
}

void TestCardNotes::halfWrittenNoteIsDropped() {
    QFETCH(QString, how);
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString first = d.Prepare();
    QVERIFY(d.Open(first));
    // The same combo is used again after the second event is opened, so any text left over from
    // the first event would be seen there.
    auto* combo = W<QComboBox>(d.card(), "NewNoteLookupCombo");
    QTest::keyClicks(combo->lineEdit(), "half written");
    W<QPushButton>(d.card(), how.toLatin1().constData())->click();
    // The form must be empty again before the next event is prepared and opened.
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    const QString second = d.Prepare();
    QVERIFY(d.Open(second));
    QVERIFY(combo->currentText().isEmpty());
    QVERIFY(!d.card()->NoteComposing());
    // A note lands on the event open when it is added.
    QTest::keyClicks(combo->lineEdit(), "for the second");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    // The first event's notes are looked for in both the live and the archive table, so the check
    // holds wherever the button left the event. The sum is 0 only if both are empty.
    QCOMPARE(d.Notes(first).size() + d.Notes(first, "nedu_archive").size(), 0);
    QCOMPARE(d.Notes(second).size(), 1);
    QCOMPARE(d.Notes(second).first().value(2).toString(), QString("for the second"));
}

void TestCardNotes::longNoteMovesWholeToTheArchive() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    // 1000 characters over several lines, Lithuanian letters among them, and one too many.
    QString text;
    for (int i = 0; text.size() < 1000; ++i)
        text += QStringLiteral("Eilutė %1: šaldytuvas ąžuolas\n").arg(i);
    text.truncate(1000);
    WhenModal<TmultiLineNoteFrm>([&](TmultiLineNoteFrm* dialog) {
        auto* memo = W<QPlainTextEdit>(dialog, "contentMmo");
        // The text is set in one go, not typed, so this covers the limit for text that arrives
        // whole: the 1001st character, "!", must be gone from Content().
        memo->setPlainText(text + u'!');
        QCOMPARE(dialog->Content(), text);
        // Setting the text sends no key event, and the counter is brought up to date on a key
        // release. Shift does that without changing the text.
        QTest::keyRelease(memo, Qt::Key_Shift);
        QCOMPARE(W<QLabel>(dialog, "charCountLab")->text(), QString("1000/1000"));
        W<QPushButton>(dialog, "okBtn")->click();
    });
    W<QPushButton>(d.card(), "multilineNoteBtn")->click();
    QCOMPARE(d.Notes(id).size(), 1);
    W<QPushButton>(d.card(), "FinishBtn")->click();
    QCOMPARE(d.dm->Form().Get(), TMainFormState::Empty);
    // Finish must move the note, not copy it: the live table is empty and the archive holds the
    // single entry.
    QVERIFY(d.Notes(id).isEmpty());
    const QList<QVariantList> archived = d.Notes(id, "nedu_archive");
    QCOMPARE(archived.size(), 1);
    QCOMPARE(archived.first().value(2).toString(), text);
    QCOMPARE(archived.first().value(4).toInt(), int(ntMultiLine));
}

void TestCardNotes::multiLineCounterAndCancel() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    // The starting value tells a blank counter from a handler that never ran; in the latter case
    // "unset" stays and the isEmpty check fails.
    QString before = QStringLiteral("unset"), after;
    WhenModal<TmultiLineNoteFrm>([&](TmultiLineNoteFrm* dialog) {
        auto* counter = W<QLabel>(dialog, "charCountLab");
        before = counter->text();
        // The counter is blank when the dialog opens and shows "0/1000" only after the first key
        // release.
        QTest::keyRelease(W<QPlainTextEdit>(dialog, "contentMmo"), Qt::Key_Shift);
        after = counter->text();
        QTest::keyClicks(W<QPlainTextEdit>(dialog, "contentMmo"), "not wanted");
        W<QPushButton>(dialog, "cancelBtn")->click();
    });
    W<QPushButton>(d.card(), "multilineNoteBtn")->click();
    QVERIFY(before.isEmpty());
    QCOMPARE(after, QString("0/1000"));
    QVERIFY(d.Notes(id).isEmpty());
}

void TestCardNotes::archivedCardTakesNoNotes() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    W<QPushButton>(d.card(), "FinishBtn")->click();
    d.dm->RefreshArchiveEvents(false);
    // Polls until the finished event appears in the archive list, since the row is needed for the
    // next step.
    QTRY_VERIFY(d.dm->ArchiveEvents->RowOfId(id) >= 0);
    // OpenFrom is given no event id, so the wanted row must be made current first.
    d.dm->ArchiveEvents->SetCurrentRow(d.dm->ArchiveEvents->RowOfId(id));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromArchive, true), TOpenResult::Opened);
    // These are the card's ways to enter a note by hand. The name is passed as the message, so a
    // failure tells which widget was still enabled.
    for (const char* name :
         {"NewNoteLookupCombo", "NoTextBtn", "NotesExamplesGrb", "multilineNoteBtn"})
        QVERIFY2(!W(d.card(), name)->isEnabled(), name);
    // Nor has its contacts grid the menu of calls, SMS and contacted.
    QCOMPARE(W<QTableWidget>(d.card(), "ContactsDbg")->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestCardNotes::blankNotesAreRefused_data() {
    QTest::addColumn<QString>("how"); // "typed" in the note field, or "multi" in the dialog
    QTest::addColumn<QString>("text");
    QTest::newRow("typed blanks") << "typed"
                                  << "   ";
    QTest::newRow("empty long note") << "multi"
                                     << "";
    // Line breaks and tabs count as blank too, so a check for an empty string or for spaces alone
    // would not pass this row.
    QTest::newRow("long note of blanks") << "multi"
                                         << "  \n\t \n";
}

void TestCardNotes::blankNotesAreRefused() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    TestTexts texts(QList<QPair<QString, QString>>{{"NoteIsEmpty", "The note is empty."}});
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    if (how == "typed") {
        auto* combo = W<QComboBox>(d.card(), "NewNoteLookupCombo");
        QTest::keyClicks(combo->lineEdit(), text);
        W<QPushButton>(d.card(), "NoTextBtn")->click();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        // Blanks in the note field are ignored silently, by the button and by Enter alike; only
        // the dialog reports them.
        QVERIFY(d.messages.isEmpty());
    } else {
        bool stayed = false;
        WhenModal<TmultiLineNoteFrm>([&](TmultiLineNoteFrm* dialog) {
            W<QPlainTextEdit>(dialog, "contentMmo")->setPlainText(text);
            W<QPushButton>(dialog, "okBtn")->click();
            // The operator is told and the dialog stays for the text.
            stayed = QApplication::activeModalWidget() == dialog;
            // The refused dialog is still open, so it has to be cancelled for the click that
            // opened it to return.
            W<QPushButton>(dialog, "cancelBtn")->click();
        });
        W<QPushButton>(d.card(), "multilineNoteBtn")->click();
        QVERIFY(stayed);
        QCOMPARE(d.messages, QStringList{"The note is empty."});
    }
    QVERIFY(d.Notes(id).isEmpty());
    QCOMPARE(W<QTableWidget>(d.card(), "EventNotesDbg")->rowCount(), 0);
}

void TestCardNotes::typingStopsAtTheLimit_data() {
    QTest::addColumn<QString>("how"); // "typed" in the note field, or "multi" in the dialog
    QTest::addColumn<int>("limit");   // what the note's field takes
    // Both limits come from the program's own constants, so the test follows them if they change.
    QTest::newRow("note field") << "typed" << int(NoteFieldLength);
    QTest::newRow("multi-line note") << "multi" << int(TmultiLineNoteFrm::MaxLength);
}

void TestCardNotes::typingStopsAtTheLimit() {
    QFETCH(QString, how);
    QFETCH(int, limit);
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    // The field is full but for "END" at its end; the operator goes back to the start and
    // types on: what does not fit is refused where it is typed, the end stays.
    const QString full = QString(limit - 3, u'a') + QStringLiteral("END");
    QString shown;
    if (how == "typed") {
        auto* line = W<QComboBox>(d.card(), "NewNoteLookupCombo")->lineEdit();
        QTest::keyClicks(line, full);
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClicks(line, "xyz");
        // Read before Enter, because adding the note empties the field.
        shown = line->text();
        QTest::keyClick(line, Qt::Key_Return);
    } else {
        WhenModal<TmultiLineNoteFrm>([&](TmultiLineNoteFrm* dialog) {
            auto* memo = W<QPlainTextEdit>(dialog, "contentMmo");
            memo->setPlainText(full);
            memo->moveCursor(QTextCursor::Start);
            QTest::keyClicks(memo, "xyz");
            shown = dialog->Content();
            W<QPushButton>(dialog, "okBtn")->click();
        });
        W<QPushButton>(d.card(), "multilineNoteBtn")->click();
    }
    QCOMPARE(shown, full);
    // Stored as it was shown, whole.
    const QList<QVariantList> notes = d.Notes(id);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().value(2).toString(), full);
}

void TestCardNotes::longNotesShowWholeInTheirTip() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    QString text;
    // Stops after 26 pieces with 614 characters. The text ends in a space, so the exact
    // comparisons below would also notice trimming.
    for (int i = 0; text.size() < 600; ++i)
        text += QStringLiteral("Line %1 of a long note. ").arg(i);
    // Goes straight to the card's method, without the entry fields, since only the display is
    // tested here.
    QVERIFY(d.card()->AddEventNote(text, int(ntMultiLine)));
    auto* grid = W<QTableWidget>(d.card(), "EventNotesDbg");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->item(0, 2)->text(), text);
    QCOMPARE(grid->item(0, 2)->toolTip(), text);
    // Asks the model for the tip in the way the view does when it shows one, besides reading it
    // from the item.
    QCOMPARE(grid->model()->index(0, 2).data(Qt::ToolTipRole).toString(), text);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCardNotes)
#include "tst_CardNotes.moc"
