// The object card's event descriptions on the embedded station: the list shows each event with
// its restore beside it ("_" as "?"), sorts by code as the server matches codes (1_3 as 013)
// and by the header clicked; deletes take a description's partner along and wait for Apply,
// which writes every pair with its partner's id (new pairs too) in the card's one transaction,
// or nothing at all when the save fails; Cancel forgets; delete-all needs "Change objects
// settings"; clearing the template box forgets the template.
#include "EventsFixture.h"

// Exercises the descriptions at two levels: the earlier tests load a TEventDescriptionsPart
// straight from a database copy and call it directly, the later ones click through a whole card
// held by EventsCard. Both levels lean on the same starting rows, listed for object 1 in
// StoredOne, and compare the tables through StoredPairs, so changing those rows moves many
// expected lists. Qt Test calls a _data slot first and then its test once per data row. A save
// needs a fixed order: Load, edits, Write inside a transaction, and Written after the commit.
class TestEventDescriptions : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test; if the texts don't load, Qt Test skips the tests, so none
    // of them compares against untranslated strings.
    void initTestCase() { QVERIFY(FTexts.Load()); }
    // Runs after the last test, so a text found missing during any of them fails the run here,
    // with all the missing ones named in one message.
    void cleanupTestCase() {
        QVERIFY2(FTexts.Missing().isEmpty(), qPrintable(FTexts.Missing().join(u' ')));
    }
    void listShowsPairs();
    void sortOrder_data();
    void sortOrder();
    void writeKeepsPairs_data();
    void writeKeepsPairs();
    void failedSaveWritesNothing();
    void deleteTakesThePartner_data();
    void deleteTakesThePartner();
    void deleteAnsweredNo();
    void cancelForgets();
    void deleteAllNeedsTheRight_data();
    void deleteAllNeedsTheRight();
    void changeNeedsRows();
    void templateBoxForgetsTheTemplate();

private:
    // Lives as long as the test object, since texts are looked up during the tests and Missing()
    // is read only at the end.
    ProgramEnglish FTexts;
};

void TestEventDescriptions::listShowsPairs() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    // One line per main row; the restore row sits beside its event.
    QCOMPARE(ShownCodes(part),
             (QStringList{"E 012 001", "E 1?3 ???", "E 014 001", "E 130 001"}));
    // Reads the display text; a cell without a value gives an empty string.
    const auto cell = [&](int line, int column) {
        return part.index(line, column).data().toString();
    };
    // Returns the QVariant itself and not a number: a cell without a check box gives an invalid
    // variant, while an unchecked box gives a valid 0, and toInt() alone would make the two look
    // alike.
    const auto check = [&](int line, int column) {
        return part.index(line, column).data(Qt::CheckStateRole);
    };
    QCOMPARE(cell(3, TEventDescriptionsPart::NameColumn), QStringLiteral("Gaisras zonoje"));
    QCOMPARE(cell(3, TEventDescriptionsPart::ReactionColumn), QStringLiteral("Gaisras"));
    QCOMPARE(check(3, TEventDescriptionsPart::WindowColumn).toInt(), int(Qt::Checked));
    QCOMPARE(cell(3, TEventDescriptionsPart::SmsNameColumn), QStringLiteral("-"));
    QCOMPARE(cell(3, TEventDescriptionsPart::SendViaTCPColumn), QStringLiteral("No"));
    QCOMPARE(cell(3, TEventDescriptionsPart::REventCodeColumn), QStringLiteral("R 130 001"));
    QCOMPARE(cell(3, TEventDescriptionsPart::RNameColumn), QStringLiteral("Gaisras atstatytas"));
    QCOMPARE(check(3, TEventDescriptionsPart::RWindowColumn).toInt(), int(Qt::Unchecked));
    QCOMPARE(cell(3, TEventDescriptionsPart::RSendViaTCPColumn), QStringLiteral("Yes"));
    QCOMPARE(cell(3, TEventDescriptionsPart::SeekRestoreColumn), QStringLiteral("00:30:00"));
    QCOMPARE(cell(2, TEventDescriptionsPart::SmsNameColumn), QString::fromUtf8("Ryšys"));
    QVERIFY(check(2, TEventDescriptionsPart::SendSMSColumn).toInt() == Qt::Checked);
    // No restore row: its cells stay empty, check boxes too.
    QCOMPARE(cell(1, TEventDescriptionsPart::REventCodeColumn), QString());
    // isValid() is what tells "no check box" from "unchecked" here.
    QVERIFY(!check(1, TEventDescriptionsPart::RWindowColumn).isValid());
    QCOMPARE(part.headerData(TEventDescriptionsPart::REventCodeColumn, Qt::Horizontal)
                 .toString(),
             QStringLiteral("Restore code"));
    // Another object's rows are not read.
    QCOMPARE(part.Rows().size(), 5);
}

// The clicks are header columns in the order they are pressed; the codes are the lines expected
// from top to bottom afterwards.
void TestEventDescriptions::sortOrder_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("codes");
    const int code = TEventDescriptionsPart::EventCodeColumn;
    const int name = TEventDescriptionsPart::NameColumn;
    const QStringList up{"E 012 001", "E 1?3 ???", "E 014 001", "E 130 001"};
    const QStringList down{"E 130 001", "E 014 001", "E 1?3 ???", "E 012 001"};
    QTest::newRow("by code, 1_3 as 013") << QList<int>{} << up;
    // Code ascending is the order a loaded list already has, so the first click on that header
    // turns it round.
    QTest::newRow("code clicked: descending") << QList<int>{code} << down;
    QTest::newRow("code clicked twice: ascending") << QList<int>{code, code} << up;
    // Keturiolika, Gaisras zonoje, Dvylika, Bet kuri zona.
    QTest::newRow("name: descending first")
        << QList<int>{name} << QStringList{"E 014 001", "E 130 001", "E 012 001", "E 1?3 ???"};
    QTest::newRow("name twice: ascending")
        << QList<int>{name, name}
        << QStringList{"E 1?3 ???", "E 012 001", "E 130 001", "E 014 001"};
    // Coming back from another column starts code ascending again, whichever way the name was
    // sorted. Name differs: its first click gives descending.
    QTest::newRow("code after name: ascending") << QList<int>{name, name, code} << up;
    QTest::newRow("code after descending name: ascending") << QList<int>{name, code} << up;
}

void TestEventDescriptions::sortOrder() {
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, codes);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    // With no clicks the loop does nothing and the order left by Load is tested.
    for (int column : clicks)
        part.HeaderClick(column);
    QCOMPARE(ShownCodes(part), codes);
    // A row added keeps to the order: 013 001 after 1_3 ___ (013 000), before 014.
    part.Add(NewRow(QStringLiteral("E"), QStringLiteral("013"), QStringLiteral("001"),
                    QStringLiteral("Trylika")));
    const QStringList shown = ShownCodes(part);
    QCOMPARE(shown.size(), 5);
    if (clicks.isEmpty())
        QCOMPARE(shown.indexOf(QStringLiteral("E 013 001")), 2);
}

// Each stored line reads "code name", then "-> partner's code" if it has a partner, "(restore)"
// for a restore row and "tcp" if it has a forward. The lists hold object 1's rows after the save.
void TestEventDescriptions::writeKeepsPairs_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("stored");
    // The new lines are appended to a copy of StoredOne, which other tests still compare with.
    QTest::newRow("a new pair")
        << "new pair"
        << (QStringList(StoredOne)
            << "E 300 001 Atidarymas -> R 300 001" << "R 300 001 Uždarymas -> E 300 001 (restore) tcp");
    // E 012 001 is stored without a partner, so this save has to insert the restore and also
    // update the old row to point at it.
    QTest::newRow("a new restore of a stored event")
        << "restore of stored"
        << QStringList{"E 012 001 Dvylika -> R 012 001", "E 014 001 Keturiolika",
                       "E 130 001 Gaisras zonoje -> R 130 001", "E 1_3 ___ Bet kuri zona",
                       "R 012 001 Dvylika atstatyta -> E 012 001 (restore)",
                       "R 130 001 Gaisras atstatytas -> E 130 001 (restore) tcp"};
    QTest::newRow("a pair deleted, its forward too")
        << "delete pair"
        << QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika", "E 1_3 ___ Bet kuri zona"};
    // StoredOne[3] is E 1_3 ___, the row left out.
    QTest::newRow("a row without partner deleted alone")
        << "delete single" << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[4]};
    QTest::newRow("all deleted") << "delete all" << QStringList{};
    // Only the name differs, yet "tcp" must still be there: updating a row must not drop its
    // forwards.
    QTest::newRow("a restore changed keeps its forward")
        << "change restore"
        << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[3],
                       "R 130 001 Gaisras baigėsi -> E 130 001 (restore) tcp"};
}

void TestEventDescriptions::writeKeepsPairs() {
    QFETCH(QString, change);
    QFETCH(QStringList, stored);
    // Expected lists are built by appending, so E 300 001 comes after R 130 001 until they are
    // sorted.
    stored.sort();
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    // Links two rows in two steps, because the restore's key is known only once Add returns. The
    // restore goes in pointing at the event, then the event is copied, pointed at the restore and
    // handed back through Change. Skipping the second half would leave a link that runs one way.
    const auto pair = [&](qint64 mainKey, TEventDescription restore) {
        restore.IsRestoreEvent = true;
        restore.RelationKey = mainKey;
        const qint64 restoreKey = part.Add(restore);
        TEventDescription main = *part.Find(mainKey);
        main.RelationKey = restoreKey;
        part.Change(mainKey, main);
    };
    // The strings match the "change" column; an unknown one falls through to the last branch,
    // which renames the restore.
    if (change == QLatin1String("new pair")) {
        const qint64 main = part.Add(NewRow(QStringLiteral("E"), QStringLiteral("300"),
                                            QStringLiteral("001"), QStringLiteral("Atidarymas")));
        TEventDescription restore = NewRow(QStringLiteral("R"), QStringLiteral("300"),
                                           QStringLiteral("001"), QString::fromUtf8("Uždarymas"));
        // One forward host on the new restore, which gives the "tcp" in its expected line; the new
        // event has none.
        restore.TcpHosts = {1};
        pair(main, restore);
    } else if (change == QLatin1String("restore of stored")) {
        // Key 4 is the stored E 012 001. Rows loaded from the database are addressed by the ids
        // they have there.
        pair(4, NewRow(QStringLiteral("R"), QStringLiteral("012"), QStringLiteral("001"),
                       QStringLiteral("Dvylika atstatyta")));
    } else if (change == QLatin1String("delete pair")) {
        // Only the event's key, 1, is passed; its restore, key 2, and that restore's forward have
        // to go with it.
        part.RemoveWithPartners({1});
    } else if (change == QLatin1String("delete single")) {
        part.RemoveWithPartners({3});
    } else if (change == QLatin1String("delete all")) {
        part.RemoveAll();
    } else {
        // Key 2 is the restore R 130 001. It is edited as a copy, so the part learns of the new
        // name through Change.
        TEventDescription restore = *part.Find(2);
        restore.Name = QString::fromUtf8("Gaisras baigėsi");
        part.Change(2, restore);
    }
    // Makes sure that the edit registered; otherwise the check after the save that nothing is
    // pending would prove nothing.
    QVERIFY(part.HasChanges());
    // Object 4's rows are taken before the write, to show afterwards that a save for object 1
    // leaves them alone.
    const QStringList other = StoredPairs(db, 4);
    // The caller opens and commits the transaction around Write. Written follows the commit
    // because it makes the pending rows count as stored; called earlier, it would do so for rows
    // that a rollback could still take back.
    db.exec(QStringLiteral("BEGIN TRANSACTION"));
    part.Write(db, 1);
    db.exec(QStringLiteral("COMMIT TRANSACTION"));
    part.Written();
    QCOMPARE(StoredPairs(db, 1), stored);
    QCOMPARE(StoredPairs(db, 4), other);
    // No forward is left for a row that is gone.
    QCOMPARE(ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM tcpforwards f "
                                                       "LEFT JOIN eventsdescription d ON d.Id = "
                                                       "f.desc_id WHERE d.Id IS NULL"))
                 .toInt(),
             0);
    // The rows as they stand are the rows as stored, partners by their ids.
    QVERIFY(!part.HasChanges());
    // Rows added in memory must have real ids by now, and links between them must have moved to
    // those ids along with them.
    for (const TEventDescription& row : part.Rows()) {
        QVERIFY(row.Id > 0);
        // A key of 0 means no partner. Rows stored with -1 or NULL have to arrive here as 0, or
        // the lookup below would fail for them.
        if (row.RelationKey) {
            const TEventDescription* partner = part.Find(row.RelationKey);
            QVERIFY(partner);
            QCOMPARE(partner->RelationKey, row.Key);
        }
    }
    // A second part reads the same object afresh. Equal lists mean that Written leaves the rows,
    // and their order, just as Load would read them.
    TEventDescriptionsPart again;
    again.Load(db, 1);
    QCOMPARE(again.Rows(), part.Rows());
}

void TestEventDescriptions::failedSaveWritesNothing() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    // The snapshot is taken before anything is edited and compared after the failed save, so a
    // half-written pair or a lost forward would show.
    const QStringList before = Everything(db);
    TObjectEditSession session(&db);
    session.Load(1);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    TFailingPart failing;
    // The order of adding matters: the failing part comes second, so this part's statements have
    // already run when it throws and there is something to roll back.
    session.AddPart(&part);
    session.AddPart(&failing);
    session.Begin();
    // A new pair and a deleted one: inserts, updates and deletes all come before the failure.
    const qint64 main = part.Add(NewRow(QStringLiteral("E"), QStringLiteral("300"),
                                        QStringLiteral("001"), QStringLiteral("Atidarymas")));
    // The pair is linked both ways by hand: the restore points at the event's key, and the event
    // gets the restore's key once Add has returned it.
    TEventDescription restore = NewRow(QStringLiteral("R"), QStringLiteral("300"),
                                       QStringLiteral("001"), QString::fromUtf8("Uždarymas"));
    restore.IsRestoreEvent = true;
    restore.RelationKey = main;
    restore.TcpHosts = {1};
    const qint64 restoreKey = part.Add(restore);
    TEventDescription paired = *part.Find(main);
    paired.RelationKey = restoreKey;
    part.Change(main, paired);
    // Also takes key 2, the stored restore, so both a pair added and a pair removed are pending.
    part.RemoveWithPartners({1});
    // A copy of the rows as edited, for comparison after the failure.
    const auto pending = part.Rows();

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.Write(QStringLiteral("2")));
    QCOMPARE(Everything(db), before);
    // The operator's rows wait as he left them; the next save writes them whole.
    QCOMPARE(part.Rows(), pending);
    // With the failing part gone the same session saves the same pending rows, with no edit
    // repeated. This works only if the failed attempt didn't mark them as stored.
    session.RemovePart(&failing);
    session.Write(QStringLiteral("2"));
    QCOMPARE(StoredPairs(db, 1),
             (QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika",
                          "E 1_3 ___ Bet kuri zona", "E 300 001 Atidarymas -> R 300 001",
                          "R 300 001 Uždarymas -> E 300 001 (restore) tcp"}));
    // Object 1 had five rows, lost two and gained two; with object 4's single row that makes 6. A
    // leftover from the failed attempt would raise the count.
    QCOMPARE(ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM eventsdescription"))
                 .toInt(),
             6);
}

// The code is written as the list shows it, with "?" for "_", because the row is picked by its
// shown text. The two ways of storing "no partner", -1 and NULL, each get a data row, since
// neither may be taken for a key to delete.
void TestEventDescriptions::deleteTakesThePartner_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("a pair") << "E 130 001"
                            << QStringList{StoredOne[0], StoredOne[1], StoredOne[3]};
    QTest::newRow("no partner (-1)")
        << "E 1?3 ???" << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[4]};
    QTest::newRow("no partner (NULL)")
        << "E 012 001" << QStringList{StoredOne[1], StoredOne[2], StoredOne[3], StoredOne[4]};
}

void TestEventDescriptions::deleteTakesThePartner() {
    QFETCH(QString, code);
    QFETCH(QStringList, stored);
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    // Four lines for five stored rows: the restore has no line of its own, so deleting E 130 001
    // takes one line but two rows.
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    e.select(code);
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    // The answer isn't set here, so the desk's own default applies, and it lets the delete go
    // ahead.
    QCOMPARE(e.desk.boxes.Shown.last().Text,
             Tr(QString::fromUtf8("Ar tikrai norite ištrinti šį ivyki?")));
    QCOMPARE(e.desk.boxes.Shown.last().Buttons, int(mbYes | mbNo));
    QVERIFY(e.desk.card()->EditMode());
    QVERIFY(!ShownCodes(*e.grid->model()).contains(code));
    // Nothing is written before Apply.
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    // Emptied so that a message found after Apply can only come from the save.
    e.desk.messages.clear();
    // apply() returns the notices sent for the save; their order is compared too.
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QVERIFY2(e.desk.messages.isEmpty(), qPrintable(e.desk.messages.join(u'\n')));
    QCOMPARE(StoredPairs(e.desk.db(), 1), stored);
    QCOMPARE(StoredPairs(e.desk.db(), 4), QStringList{"E 130 002 Vaistinė"});
}

void TestEventDescriptions::deleteAnsweredNo() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    // Set before the click, because the question comes up and is answered while the click is
    // handled.
    e.desk.answer = mrNo;
    e.select(QStringLiteral("E 130 001"));
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(e.desk.boxes.Shown.size(), 1);
    // The edit began before the question.
    QVERIFY(e.desk.card()->EditMode());
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    // Answering No leaves the card in edit mode but with nothing pending: the rows are touched
    // only after a Yes.
    QVERIFY(!e.tab->Part().HasChanges());
}

void TestEventDescriptions::cancelForgets() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    e.select(QStringLiteral("E 130 001"));
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 3);
    // Marks how much the server has received so far, so that the last check sees only what Cancel
    // itself sends.
    const int from = e.desk.server->received().size();
    QTest::mouseClick(e.ui()->CancelBtn, Qt::LeftButton);
    QVERIFY(!e.desk.card()->EditMode());
    // The deleted line is back, four again after three, although the database was never changed.
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    QVERIFY(e.desk.objectNotices(from).isEmpty());
}

// Right 3 is in the first set and not in the second. The second has 12 and 14 besides, which shows
// that other rights don't stand in for it.
void TestEventDescriptions::deleteAllNeedsTheRight_data() {
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Change objects settings") << Rights({3, 4, 7, 8}) << true;
    QTest::newRow("without it") << Rights({4, 7, 8, 12, 14}) << false;
}

void TestEventDescriptions::deleteAllNeedsTheRight() {
    QFETCH(quint32, rights);
    QFETCH(bool, asked);
    EventsCard e;
    QVERIFY(e.start(rights));
    QVERIFY(e.show(QStringLiteral("1")));
    // Without the right, nothing may follow from this: no question, no edit mode and all four
    // lines still there.
    e.deleteAll->trigger();
    QCOMPARE(e.desk.boxes.Shown.size(), asked ? 1 : 0);
    QCOMPARE(e.desk.card()->EditMode(), asked);
    QCOMPARE(ShownCodes(*e.grid->model()).size(), asked ? 0 : 4);
    // The refused case ends here, as there is no edit to apply.
    if (!asked)
        return;
    QCOMPARE(e.desk.boxes.Shown.last().Text, Tr(QStringLiteral("areYouSureDeleteAllDesc")));
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QVERIFY(StoredPairs(e.desk.db(), 1).isEmpty());
    // "All" means the shown object's descriptions; object 4 keeps its row.
    QCOMPARE(StoredPairs(e.desk.db(), 4), QStringList{"E 130 002 Vaistinė"});
}

void TestEventDescriptions::changeNeedsRows() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("5")));
    // No descriptions: nothing to delete.
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QVERIFY(!e.deleteBtn->isEnabled());
    // Showing an object with rows has to enable the button again, so its state follows each object
    // shown and not just the first.
    QVERIFY(e.show(QStringLiteral("1")));
    QVERIFY(e.deleteBtn->isEnabled());
    // Ctrl+A takes every row for Delete.
    e.grid->setFocus();
    // The shortcut goes to the widget with the focus in real use, hence the setFocus before it.
    QTest::keyClick(e.grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(e.grid->selectionModel()->selectedRows().size(), 4);
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(e.grid->model()->rowCount(), 0);
    // The rows are gone only from the pending list, but that is enough to disable the button.
    QVERIFY(!e.deleteBtn->isEnabled());
    // Pictures are taken only when the variable names a folder; an ordinary run ends here.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        // Cancel brings back the rows deleted above, without which there would be nothing to
        // select for the picture.
        QTest::mouseClick(e.ui()->CancelBtn, Qt::LeftButton);
        e.select(QStringLiteral("E 130 001"));
        e.select(QStringLiteral("E 1?3 ???"));
        QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
        // The card as the program shows it: translated, with room for its columns.
        TranslateComponent(e.ui()->ObjectPageControl);
        e.desk.frame->resize(1500, 760);
        // Runs the event loop for a moment so that the new size is laid out before the grab.
        QTest::qWait(100);
        e.desk.card()->grab().save(QDir(shots).filePath(QStringLiteral("object-card-events.png")));
    }
}

void TestEventDescriptions::templateBoxForgetsTheTemplate() {
    EventsCard e;
    QVERIFY(e.start());
    // Both statements run before the card is shown, so that it opens with template 2 already
    // assigned.
    e.desk.db().exec(QStringLiteral("INSERT INTO eventsexamples (id, name) VALUES (1, 'Parduotuvės'), "
                                    "(2, 'Vaistinės')"));
    e.desk.db().exec(QStringLiteral("UPDATE objects SET useeventexample = 'Yes', "
                                    "assignedeventexampleid = 2 WHERE Id = 1"));
    QVERIFY(e.show(QStringLiteral("1")));
    auto* box = e.ui()->UseDataChk;
    auto* combo = e.ui()->EventExamplesCmb;
    QVERIFY(box->isChecked());
    QCOMPARE(combo->currentText(), QString::fromUtf8("Vaistinės"));
    QVERIFY(!e.desk.card()->EditMode());
    // Unticking starts an edit by itself and clears the choice at once, before Apply.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(e.desk.card()->EditMode());
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(!combo->isEnabled());
    // Checked again: no template until one is chosen.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentText(), QString());
    combo->setCurrentIndex(combo->findText(QStringLiteral("Parduotuvės")));
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice made by the
    // user, so the test emits it to have the card notice the new template.
    emit combo->activated(combo->currentIndex());
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QCOMPARE(e.desk.scalar(QStringLiteral("SELECT assignedeventexampleid FROM objects WHERE Id "
                                          "= 1"))
                 .toInt(),
             1);
    // Trimmed so that padding in the stored text doesn't count.
    QCOMPARE(e.desk.scalar(QStringLiteral("SELECT useeventexample FROM objects WHERE Id = 1"))
                 .toString()
                 .trimmed(),
             QStringLiteral("Yes"));
}

QTEST_MAIN(TestEventDescriptions)
#include "tst_EventDescriptions.moc"
