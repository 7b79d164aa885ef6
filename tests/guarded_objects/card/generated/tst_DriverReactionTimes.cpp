// The object card's drivers' reaction times page on the embedded station: ranges added,
// changed and deleted wait for Apply, which writes them in the card's one transaction and tells
// the server; Cancel forgets them; at most one range is the default, also against a range not
// yet applied and one another operator marked meanwhile; Apply refuses a time that is not
// hh:mm:ss and a reaction time beyond 180; a card or a subgroup that may not change the ranges
// leaves the page's controls off.
#include "DriverReactionTimesTab.h"
#include "GeneratedFixture.h"
#include "KeyTyping.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

// Works the reaction times page with simulated keys and clicks and checks it from two sides: the
// ranges the grid shows and the rows the database holds. RangesCard opens the desk, finds the
// page's widgets by object name and offers the editing steps. A test calls begin(), then show(),
// edits, and ends with Apply or Cancel. The widget pointers are null until begin() has succeeded,
// so it must come first. shown() and stored() build the same text form, so one expected list can
// be compared with both.
struct RangesCard : PageCard {
    TDriverReactionTimesTab* tab = nullptr;
    QTableView* grid = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* start = nullptr;
    QLineEdit* end = nullptr;
    QSpinBox* reaction = nullptr;
    QCheckBox* isDefault = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* deleteBtn = nullptr;

    // The member start is a line edit and hides PageCard::start, hence the other name here and the
    // qualified call. One missing widget makes the result false, so a renamed control stops the
    // test at begin() and not at a null pointer later.
    bool start_(quint32 permissions) {
        if (!PageCard::start(permissions))
            return false;
        tab = desk.card()->findChild<TDriverReactionTimesTab*>();
        grid = find<QTableView>("driverReactionTimesGr1");
        name = find<QLineEdit>("rangeNameEdt");
        start = find<QLineEdit>("rangeStartEdt");
        end = find<QLineEdit>("rangeEndEdt");
        reaction = find<QSpinBox>("reactionTimeEdt");
        isDefault = find<QCheckBox>("defaultChk");
        newBtn = find<QPushButton>("newRangeBtn");
        deleteBtn = find<QPushButton>("deleteRangeBtn");
        return tab && grid && name && start && end && reaction && isDefault && newBtn && deleteBtn;
    }
    bool begin(quint32 permissions = Rights({3, 4, 7, 8})) { return start_(permissions); }
    // Hides the base show(), so the base call has to be qualified; the page is fixed to the
    // reaction times sheet.
    bool show(const QString& id, bool readOnly = false) {
        return PageCard::show(id, ui()->driverReactionTimeSht, readOnly);
    }
    // The ranges as the grid shows them: "name start-end reaction default".
    QStringList shown() const {
        QStringList rows;
        const QAbstractItemModel* m = grid->model();
        // An empty name leaves a space in front and an empty default column one behind. Trimming
        // removes both, so "Naktis" without the mark reads "Naktis 18:00:00-08:00:00 30".
        for (int row = 0; row < m->rowCount(); ++row)
            rows << QStringLiteral("%1 %2-%3 %4 %5")
                        .arg(m->index(row, 0).data().toString(), m->index(row, 1).data().toString(),
                             m->index(row, 2).data().toString(), m->index(row, 3).data().toString(),
                             m->index(row, 4).data().toString())
                        .trimmed();
        return rows;
    }
    // The ranges of object 1 as stored, in the same form ("Yes" for the default).
    QStringList stored(qint64 objectId = 1) {
        // The order by id is what lets the tests compare whole lists: a range added later comes
        // after the ones stored before it.
        const sql::ResultSet rs = desk.db().queryFirst(
            QStringLiteral("SELECT rangeName, rangeStart, rangeEnd, reactionTime, isDefault FROM "
                           "driverReactionTimes WHERE objectDbId = :id ORDER BY id"),
            {{QStringLiteral("id"), objectId}});
        QStringList rows;
        // The column holds 'Yes' or 'No' while the expected text has "Yes" or nothing, so whatever
        // is not "Yes" becomes empty and is trimmed away.
        for (int row = 0; row < rs.rowCount(); ++row)
            rows << QStringLiteral("%1 %2-%3 %4 %5")
                        .arg(rs.value(row, 0).toString(), rs.value(row, 1).toString(),
                             rs.value(row, 2).toString(), rs.value(row, 3).toString(),
                             rs.value(row, 4).toString() == QLatin1String("Yes")
                                 ? QStringLiteral("Yes")
                                 : QString())
                        .trimmed();
        return rows;
    }
    // Makes the named range current by clicking its row. A name that is not in the grid clicks
    // nothing and leaves the current range as it was; with equal names the last one ends up
    // current.
    void select(const QString& rangeName) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == rangeName) {
                // visualRect() answers in viewport coordinates, so the click goes to the viewport
                // and not to the view around it.
                const QPoint cell = grid->visualRect(grid->model()->index(row, 0)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            }
    }
    // Types over an editor's text, as the operator does.
    static void retype(QWidget* edit, const QString& text) {
        // Select all and Delete empty the editor first. home(false) then puts the cursor at the
        // first position without selecting, so typing starts there whatever the clearing left
        // behind.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        if (auto* line = qobject_cast<QLineEdit*>(edit))
            line->home(false);
        Type(edit, text);
    }
    // The keys go to the spin box's inner line edit, where its text is held. The old digits are
    // removed first, or 30 typed over with 25 would mix both numbers.
    void retypeReaction(int value) {
        QLineEdit* editor = reaction->findChild<QLineEdit*>();
        editor->setFocus();
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        Type(editor, QString::number(value));
    }
    // A click on the default box's square.
    void clickDefault() {
        // A click without a position lands in the middle of the widget, which can lie beyond the
        // box and its caption. Half the height from the left and top edges hits the square: at a
        // height of 20 that is (10, 10).
        const int h = isDefault->height();
        QTest::mouseClick(isDefault, Qt::LeftButton, {}, QPoint(h / 2, h / 2));
    }
    // The click on New makes the new range current, so the editors typed into afterwards belong to
    // it. It stays current and unmarked at the end, which oneDefaultRange() relies on when it
    // clicks the default box next.
    void add(const QString& rangeName, const QString& from, const QString& to, int minutes) {
        QTest::mouseClick(newBtn, Qt::LeftButton);
        retype(name, rangeName);
        retype(start, from);
        retype(end, to);
        retypeReaction(minutes);
    }
};

// The two ranges AddGeneratedData() inserts for object 1, in the text form of shown() and
// stored(). A change to that script has to be repeated here.
const QStringList StoredRanges = {QStringLiteral("Diena 08:00:00-18:00:00 15 Yes"),
                                  QStringLiteral("Naktis 18:00:00-08:00:00 30")};

} // namespace

// Qt Test runs the private slots one by one; a slot ending in _data supplies the rows for the slot
// of the same name. The class has no members: each test builds its own RangesCard.
class TestDriverReactionTimes : public QObject {
    Q_OBJECT
private slots:
    void editsThroughApply();
    void cancelLeavesTheDatabase();
    void newRangeAndItsDeletion();
    void oneDefaultRange_data();
    void oneDefaultRange();
    void refusedInput_data();
    void refusedInput();
    void controlsOff_data();
    void controlsOff();
    void pageInEditMode();
};

// One Apply has to carry all three kinds of change: an added, a changed and a deleted range. A
// second Apply then changes the range the first one inserted.
void TestDriverReactionTimes::editsThroughApply() {
    RangesCard r;
    QVERIFY(r.begin());
    QVERIFY(r.show(QStringLiteral("1")));
    QCOMPARE(r.shown(), StoredRanges);
    r.add(QStringLiteral("Savaitgalis"), QStringLiteral("06:30:00"), QStringLiteral("22:00:00"),
          45);
    // Moving to another row takes the editors away from the new range. Its typed values must stay
    // with it, which the expected list below proves.
    r.select(QStringLiteral("Naktis"));
    r.retypeReaction(25);
    r.select(QStringLiteral("Diena"));
    QTest::mouseClick(r.deleteBtn, Qt::LeftButton);
    // "Diena" is gone, "Naktis" has 25 for its 30, and the new range stands last.
    const QStringList edited = {QStringLiteral("Naktis 18:00:00-08:00:00 25"),
                                QStringLiteral("Savaitgalis 06:30:00-22:00:00 45")};
    QCOMPARE(r.shown(), edited);
    // Nothing is written before Apply.
    QCOMPARE(r.stored(), StoredRanges);
    // apply() returns an empty list if "ObjectEdited_" does not arrive in time, so this comparison
    // catches a missing Apply as well as wrong or reordered notices.
    QCOMPARE(r.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(r.stored(), edited);
    QCOMPARE(r.shown(), edited);
    QVERIFY(!r.desk.card()->EditMode());
    QVERIFY(!r.tab->Part().HasChanges());
    // The new range has its id now: a second change updates it instead of adding it again.
    r.select(QStringLiteral("Savaitgalis"));
    r.retype(r.name, QStringLiteral("Šventės"));
    QCOMPARE(r.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    // Two rows are expected; a second insert of the renamed range would show up as a third.
    QCOMPARE(r.stored(), (QStringList{QStringLiteral("Naktis 18:00:00-08:00:00 25"),
                                      QString::fromUtf8("Šventės 06:30:00-22:00:00 45")}));
}

// Leaves one change of each kind pending, so that Cancel has an added, a changed and a deleted
// range to undo.
void TestDriverReactionTimes::cancelLeavesTheDatabase() {
    RangesCard r;
    QVERIFY(r.begin());
    QVERIFY(r.show(QStringLiteral("1")));
    r.add(QStringLiteral("Savaitgalis"), QStringLiteral("06:30:00"), QStringLiteral("22:00:00"),
          45);
    r.select(QStringLiteral("Naktis"));
    r.retype(r.end, QStringLiteral("07:00:00"));
    r.clickDefault();
    r.select(QStringLiteral("Diena"));
    QTest::mouseClick(r.deleteBtn, Qt::LeftButton);
    // Two stored, one added, one deleted: 2 + 1 - 1 = 2.
    QCOMPARE(r.shown().size(), 2);
    // Remembers how many lines the server already has, so the check after Cancel sees only what
    // came later.
    const int from = r.desk.server->received().size();
    r.cancel();
    QVERIFY(!r.desk.card()->EditMode());
    QCOMPARE(r.stored(), StoredRanges);
    QCOMPARE(r.shown(), StoredRanges);
    QCOMPARE(r.desk.objectNotices(from), QStringList{});
    // The range in front of the operator stays current, as stored.
    QCOMPARE(r.name->text(), QStringLiteral("Naktis"));
    // The end was typed as 07:00:00 and the default box was clicked before Cancel. The stored
    // 08:00:00 and a cleared box show that the editors were reloaded too, not just the grid.
    QCOMPARE(r.end->text(), QStringLiteral("08:00:00"));
    QVERIFY(!r.isDefault->isChecked());
}

void TestDriverReactionTimes::newRangeAndItsDeletion() {
    RangesCard r;
    QVERIFY(r.begin());
    QVERIFY(r.show(QStringLiteral("1")));
    QTest::mouseClick(r.newBtn, Qt::LeftButton);
    QVERIFY(r.desk.card()->EditMode());
    // The new range is the last row. Its empty name and empty default column are trimmed, which
    // leaves only the times and the zero.
    QCOMPARE(r.shown().last(), QStringLiteral("00:00:00-00:00:00 0"));
    QCOMPARE(r.name->text(), QString());
    QCOMPARE(r.start->text(), QStringLiteral("00:00:00"));
    QCOMPARE(r.end->text(), QStringLiteral("00:00:00"));
    QCOMPARE(r.reaction->value(), 0);
    QVERIFY(!r.isDefault->isChecked());
    QVERIFY(r.name->hasFocus());
    // Never stored, it is only dropped: nothing is left to write.
    QTest::mouseClick(r.deleteBtn, Qt::LeftButton);
    QCOMPARE(r.shown(), StoredRanges);
    QVERIFY(!r.tab->Part().HasChanges());
    // The click on New had put the card into edit mode. Apply therefore still sends both notices,
    // although the page itself has nothing to write.
    QCOMPARE(r.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(r.stored(), StoredRanges);
}

void TestDriverReactionTimes::oneDefaultRange_data() {
    QTest::addColumn<QString>("marked");     // the range whose box is clicked ("new": a new one)
    QTest::addColumn<bool>("otherMeanwhile"); // another operator marks "Naktis" before Apply
    QTest::addColumn<QStringList>("defaults"); // the default ranges shown and stored after Apply
    // "Diena" is the stored default, so marking "Naktis" must also take the mark from "Diena".
    QTest::newRow("a second stored range") << "Naktis" << false << QStringList{"Naktis"};
    QTest::newRow("a range not yet applied") << "new" << false << QStringList{"Nauja"};
    // Clicking the box of the present default clears it and no other range takes its place: having
    // no default is allowed.
    QTest::newRow("the default cleared") << "Diena" << false << QStringList{};
    // At Apply the database has both "Diena" and "Naktis" marked, and only the card's own choice
    // may remain.
    QTest::newRow("another operator's mark meanwhile")
        << "new" << true << QStringList{"Nauja"};
}

void TestDriverReactionTimes::oneDefaultRange() {
    QFETCH(QString, marked);
    QFETCH(bool, otherMeanwhile);
    QFETCH(QStringList, defaults);
    RangesCard r;
    QVERIFY(r.begin());
    QVERIFY(r.show(QStringLiteral("1")));
    // Both branches leave the range to be marked as the current one, which is the one the default
    // box acts on.
    if (marked == QLatin1String("new"))
        r.add(QStringLiteral("Nauja"), QStringLiteral("01:00:00"), QStringLiteral("02:00:00"), 5);
    else
        r.select(marked);
    r.clickDefault();
    // Keeps the rows ending in " Yes" and takes their first word: "Nauja 01:00:00-02:00:00 5 Yes"
    // gives "Nauja". This works only for range names without spaces.
    const auto defaultsOf = [](const QStringList& rows) {
        QStringList names;
        for (const QString& row : rows)
            if (row.endsWith(QLatin1String(" Yes")))
                names << row.section(u' ', 0, 0);
        return names;
    };
    // The other range loses its mark in the grid as soon as the box is clicked, before anything is
    // applied.
    QCOMPARE(defaultsOf(r.shown()), defaults);
    if (otherMeanwhile) {
        // A second connection to the same station writes after the card has loaded its rows, so
        // the card still holds "Naktis" as unmarked. The block ends that connection's life before
        // Apply.
        sql::Connection other = ObjectsStation::Open(r.desk.dir, QStringLiteral("other"));
        other.exec(QStringLiteral("UPDATE driverReactionTimes SET isDefault = 'Yes' WHERE "
                                  "rangeName = 'Naktis'"));
    }
    QCOMPARE(r.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
    QCOMPARE(defaultsOf(r.stored()), defaults);
    // The clicked range is still current after Apply, so its box is checked except where the click
    // cleared the default.
    QCOMPARE(r.isDefault->isChecked(), !defaults.isEmpty());
}

void TestDriverReactionTimes::refusedInput_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("storedReaction"); // of "Naktis", as another program left it
    QTest::addColumn<QString>("refused");    // the message key (empty: accepted)
    QTest::addColumn<QString>("focus");
    // The first and last second of a day are both accepted.
    QTest::newRow("times of day") << "00:00:00"
                                  << "23:59:59" << 30 << ""
                                  << "";
    QTest::newRow("hour 24") << "24:00:00"
                             << "06:00:00" << 30 << "driverRangeTimeInvalid"
                             << "rangeStartEdt";
    QTest::newRow("minute 60") << "06:00:00"
                               << "07:60:00" << 30 << "driverRangeTimeInvalid"
                               << "rangeEndEdt";
    QTest::newRow("not all typed") << "6:3"
                                   << "07:00:00" << 30 << "driverRangeTimeInvalid"
                                   << "rangeStartEdt";
    // The range typed in the test is valid, with a reaction time of 10. The refusal comes from the
    // stored 200 of "Naktis", which the operator never touched, so Apply checks unchanged ranges
    // too.
    QTest::newRow("reaction beyond 180") << "06:00:00"
                                         << "07:00:00" << 200 << "driverReactionTimeInvalid"
                                         << "reactionTimeEdt";
}

void TestDriverReactionTimes::refusedInput() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, storedReaction);
    QFETCH(QString, refused);
    QFETCH(QString, focus);
    RangesCard r;
    QVERIFY(r.begin());
    // Has to run before show(), so that the card loads the changed reaction time.
    r.desk.db().exec(QStringLiteral("UPDATE driverReactionTimes SET reactionTime = :r WHERE "
                                    "rangeName = 'Naktis'"),
                     {{QStringLiteral("r"), storedReaction}});
    QVERIFY(r.show(QStringLiteral("1")));
    const QStringList before = r.stored();
    r.add(QStringLiteral("Rytas"), from, to, 10);
    // Read back from the editor because it need not hold exactly what was typed, as with the
    // incomplete "6:3".
    const QString typedFrom = r.start->text();
    // Another range is current when the operator applies.
    r.select(QStringLiteral("Diena"));
    r.desk.messages.clear();
    // Clicked directly and not through apply(), which would wait for a notice that a refused Apply
    // does not send.
    QTest::mouseClick(r.ui()->ApplyBtn, Qt::LeftButton);
    if (refused.isEmpty()) {
        QVERIFY(QTest::qWaitFor([&] { return !r.desk.card()->EditMode(); }));
        // The two stored ranges and the new one.
        QCOMPARE(r.stored().size(), 3);
        QCOMPARE(r.desk.messages, QStringList{});
        return;
    }
    // Exactly one message: Apply reports a single refusal.
    QCOMPARE(r.desk.messages, QStringList{refused});
    QCOMPARE(r.stored(), before);
    // Nothing is lost: the edit goes on, the refused range and editor in front of the operator.
    QVERIFY(r.desk.card()->EditMode());
    QCOMPARE(r.ui()->ObjectPageControl->currentWidget(), r.ui()->driverReactionTimeSht);
    // The focus is in the editor (a spin edit's own line editor counts as the spin edit).
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // One step up is enough, since the inner line edit is a direct child of the spin box. For the
    // time editors the name matches at once.
    if (focused->objectName() != focus && focused->parentWidget())
        focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), focus);
    // "Diena" was current at Apply, so either name proves that Apply moved to the refused range:
    // the stored "Naktis" for the reaction time, the new "Rytas" for the times.
    if (focus == QLatin1String("reactionTimeEdt")) {
        QCOMPARE(r.name->text(), QStringLiteral("Naktis"));
    } else {
        QCOMPARE(r.name->text(), QStringLiteral("Rytas"));
        QCOMPARE(r.start->text(), typedFrom);
    }
}

void TestDriverReactionTimes::controlsOff_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("shared"); // MainSubDriverReactionTimes of the rows
    QTest::addColumn<bool>("usable");
    QTest::newRow("main subgroup") << "1" << false << QList<int>{3, 4, 7, 8} << "No" << true;
    QTest::newRow("read-only card") << "1" << true << QList<int>{3, 4, 7, 8} << "No" << false;
    QTest::newRow("subgroup of its own") << "2" << false << QList<int>{3, 4, 7, 8} << "No"
                                         << true;
    QTest::newRow("subgroup using the main subgroup's")
        << "2" << false << QList<int>{3, 4, 7, 8} << "Yes" << false;
    // Differs from the next row only by right 24, so that right alone turns the controls on.
    QTest::newRow("only the right to change the ranges")
        << "1" << false << QList<int>{4, 24} << "No" << true;
    QTest::newRow("no right to change") << "1" << false << QList<int>{4} << "No" << false;
}

void TestDriverReactionTimes::controlsOff() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(QString, shared);
    QFETCH(bool, usable);
    RangesCard r;
    QVERIFY(r.begin(Rights(rights)));
    // There is no WHERE, so every object gets the value; like the insert below, it must be in
    // place before show() loads the card.
    r.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubDriverReactionTimes = :s"),
                     {{QStringLiteral("s"), shared}});
    r.desk.db().exec(QStringLiteral("INSERT INTO driverReactionTimes (objectDbId, rangeName, "
                                    "rangeStart, rangeEnd, reactionTime, isDefault) VALUES (2, "
                                    "'Sandėlis', '00:00:00', '06:00:00', 20, 'No')"));
    QVERIFY(r.show(id, readOnly));
    // Object 1 has two ranges, subgroup 2 the one inserted above. That also holds when the
    // subgroup uses the main subgroup's ranges: the grid still lists its own row.
    QCOMPARE(r.shown().size(), id == QLatin1String("1") ? 2 : 1);
    // The casts give the braced list one element type; without them the mixed widget pointers
    // would not compile in the loop.
    for (QWidget* w : {static_cast<QWidget*>(r.newBtn), static_cast<QWidget*>(r.deleteBtn),
                       static_cast<QWidget*>(r.name), static_cast<QWidget*>(r.start),
                       static_cast<QWidget*>(r.end), static_cast<QWidget*>(r.reaction),
                       static_cast<QWidget*>(r.isDefault)})
        QVERIFY2(w->isEnabled() == usable, qPrintable(w->objectName()));
    // The list reads in any case.
    QVERIFY(r.grid->isEnabled());
    if (usable) {
        // The only-ranges operator's change passes Apply.
        r.retype(r.name, QStringLiteral("Pakeista"));
        QCOMPARE(r.apply(), (QStringList{"ReloadObjectData_", "ObjectEdited_"}));
        // The space after the name makes sure that the whole name was replaced and nothing of the
        // old one follows it.
        QVERIFY(r.stored(id.toLongLong()).first().startsWith(QLatin1String("Pakeista ")));
    }
    // The page's sharing box on a subgroup that may be changed switches the editing.
    if (usable && id == QLatin1String("2")) {
        // Each click toggles the box: the first hands the ranges to the main subgroup and disables
        // the editors, the second gives them back.
        r.ui()->UseMainSubgroupC11->click();
        QVERIFY(!r.newBtn->isEnabled() && !r.name->isEnabled() && !r.isDefault->isEnabled());
        r.ui()->UseMainSubgroupC11->click();
        QVERIFY(r.newBtn->isEnabled() && r.name->isEnabled());
    }
}

void TestDriverReactionTimes::pageInEditMode() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    RangesCard r;
    QVERIFY(r.begin());
    // The program texts must be loaded by now, and the captions are checked below.
    TranslateForm(r.desk.frame.get());
    QVERIFY(r.show(QStringLiteral("1")));
    r.widen();
    r.add(QStringLiteral("Savaitgalis"), QStringLiteral("06:30:00"), QStringLiteral("22:00:00"),
          45);
    r.select(QStringLiteral("Naktis"));
    QVERIFY(r.desk.card()->EditMode());
    // A caption equal to the object name would mean that the button never got a text.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(r.newBtn),
                               static_cast<QAbstractButton*>(r.deleteBtn),
                               static_cast<QAbstractButton*>(r.isDefault)})
        QVERIFY2(!b->text().isEmpty() && b->text() != b->objectName(), qPrintable(b->objectName()));
    // A label text ending in "Lab" is taken for an object name left in place of a caption.
    for (QLabel* l : r.tab->findChildren<QLabel*>())
        QVERIFY2(!l->text().isEmpty() && !l->text().endsWith(QLatin1String("Lab")),
                 qPrintable(l->objectName()));
    // The same five columns that shown() reads: name, start, end, reaction time and default.
    for (int column = 0; column < 5; ++column)
        QVERIFY(!r.grid->model()->headerData(column, Qt::Horizontal).toString().isEmpty());
    QCOMPARE(r.grid->model()->headerData(3, Qt::Horizontal).toString(),
             QStringLiteral("Reaction time"));
    // Lets the event loop run, so that pending layout and painting are done before the picture is
    // taken.
    QTest::qWait(100);
    // The picture is optional: without the variable nothing is saved, and the result of saving
    // does not affect the test.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        r.desk.card()->grab().save(
            QDir(shots).filePath(QStringLiteral("object-card-reaction-times.png")));
}

QTEST_MAIN(TestDriverReactionTimes)
#include "tst_DriverReactionTimes.moc"
