// The reactions list and editor on a copy of the demo station: adding, changing and deleting
// reactions through the dialogs, the editor's checks, the sounds of the Sounds folder, the
// server's notices after successful saves only, and the Data menu's runner.
#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "ReactionsFrm.h"
#include "SQLHelpers.h"
#include "TestTexts.h"
#include "ui_ReactionFrm.h"
#include "ui_ReactionsFrm.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <deque>

namespace {
// The colour the operator picks in the colour dialog (none: the dialog is cancelled).
struct TestColors : IColorChooser {
    QColor Answer;
    int Asked = 0;
    bool ChooseColor(QColor& color, QWidget*) override {
        // Cancelled dialogs are counted as well. An invalid Answer leaves the caller's colour
        // untouched and returns false.
        ++Asked;
        if (!Answer.isValid())
            return false;
        color = Answer;
        return true;
    }
};

// Sets one bit per code: Codes({3}) is 8, and Codes({0, 1}) is 3. The 1 is converted to
// TPermissionSet before the shift, so the shift has the width of the set and not that of int.
constexpr TPermissionSet Codes(std::initializer_list<int> codes) {
    TPermissionSet set = 0;
    for (int c : codes)
        set |= TPermissionSet(1) << c;
    return set;
}

// Sends only the double-click event, without the press and release that come before it on a
// desktop. sendEvent runs the handler before it returns, so the result can be checked on the next
// line.
void DoubleClick(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
} // namespace

// Runs the real list and editor on scripts instead of an operator. A test puts its steps into
// lists.Play, usually through runList, and into editors.Play, then compares the table, the
// recorded message boxes and the lines that reached the server.
class TestReactions : public QObject {
    Q_OBJECT

    SessionFixture f;
    // Loads the English texts the expected messages are compared with, and collects the keys that
    // have none for the check in cleanup.
    ProgramEnglish texts;
    QTemporaryDir sounds;
    QTemporaryDir emptySounds;
    // Normally the folder filled in initTestCase. A test that needs an empty folder switches this
    // before the list is opened.
    QString soundsDir; // where the editor lists its sounds
    TestColors colors;
    TScriptedDialog<TReactionsFrm> lists;
    TScriptedDialog<TReactionFrm> editors;
    QList<TShownMessage> shown;
    std::deque<int> answers; // answers to questions, in order (then Yes)
    // Is not reset between tests, so each barrier line is new and one from an earlier call cannot
    // be taken for it.
    int barrier = 0;

    sql::Connection& db() { return f.db(); }
    QString text(const char* key) { return Tr(QString::fromUtf8(key)); }

    // Reads every column in id order, so two snapshots can be compared row by row and a change in
    // any column is noticed.
    QList<QVariantList> table() {
        return db().queryFirst(QStringLiteral("SELECT * FROM reactions ORDER BY id")).rowLists();
    }
    // The result of Read is not looked at. Callers that expect the row to be gone test for Id 0
    // instead.
    TReaction stored(qint64 id) {
        TReaction r;
        TReactionsTable(db()).Read(id, r);
        return r;
    }
    // Looks up by name, so a test has to use a name that a single row carries.
    qint64 idOf(const QString& name) {
        return f.scalar(QStringLiteral("SELECT id FROM reactions WHERE name = :n"), {{"n", name}})
            .toLongLong();
    }
    QStringList shownTexts() const {
        QStringList t;
        for (const TShownMessage& m : shown)
            t << m.Text;
        return t;
    }
    // How many lines starting so the server got: every line sent before has arrived once a
    // barrier line sent after it has.
    int received(const QString& prefix) {
        const QString mark = QStringLiteral("ReactionsTestBarrier%1").arg(++barrier);
        f.module->SendCommand(mark);
        // -1 stands for a barrier that never arrived. QVERIFY cannot be used here, because it
        // returns without a value and this function has to give a number.
        if (!f.serverGot(mark))
            return -1;
        int n = 0;
        // Adds 1 for each line that matches. The count covers everything received so far, so tests
        // take it before the action and compare the difference.
        for (const QString& line : f.server->received())
            n += line.startsWith(prefix);
        return n;
    }

    // Runs the list: the play, then Close.
    template <class F> bool runList(F play) {
        // The closure refers to the local play, which is valid only while runList is running.
        // Clicking Close after the play lets ShowReactions return.
        lists.Play = [&](TReactionsFrm& d) {
            play(d);
            d.ui->CloseBtn->click();
        };
        // The result tells whether a reaction was written or deleted while the list was open.
        const bool changed =
            ShowReactions(*f.session, f.module.get(), lists, editors, colors, soundsDir);
        // Dropped at once, because it would otherwise keep a reference to a local that no longer
        // exists.
        lists.Play = nullptr;
        return changed;
    }
    void selectRow(TReactionsFrm& d, const QString& name) {
        // Searches column 0, which shows the name, and takes the first match.
        for (int r = 0; r < d.Model()->rowCount(); ++r)
            if (d.Model()->index(r, 0).data().toString() == name) {
                // Makes the row current, which is what Change and Delete act on.
                d.ui->ReactionsDbg->setCurrentIndex(d.Model()->index(r, 0));
                return;
            }
        // QFAIL records the failure but returns from this helper only, so the calling test goes on
        // with the row that was current before.
        QFAIL(qPrintable(QStringLiteral("no row ") + name));
    }
    // A reaction added through the editor, as the operator adds one; its id.
    qint64 addThroughEditor(const QString& name) {
        // The name is copied into the closure. The script is set before the list runs, because the
        // editor opens during the click on New.
        editors.Play = [name](TReactionFrm& e) {
            e.ui->NameEdt->setText(name);
            e.ui->OkBtn->click();
        };
        runList([](TReactionsFrm& d) { d.ui->NewBtn->click(); });
        editors.Play = nullptr;
        return idOf(name);
    }

private slots:
    void initTestCase() {
        QVERIFY(texts.Load());
        // The extensions differ in case and one file is no sound. addReaction expects the first
        // three in the editor and not readme.txt.
        for (const char* name : {"alarm.wav", "FIRE.WAV", "panic.Wav", "readme.txt"}) {
            QFile file(sounds.filePath(QLatin1String(name)));
            // Opening for writing creates the file. It stays empty, as the tests only look at
            // names.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    void init() {
        // Comes first, since the lines below work on the session it prepares.
        f.setUp();
        // Replaces the message boxes. Each one is recorded in shown, and the returned button
        // decides how the dialog goes on.
        f.boxes.Answer = [this](const TShownMessage& m) {
            shown << m;
            // A box without a Yes button is a plain notice: it gets OK and takes nothing from the
            // queue, so a failed check does not use up the answer meant for a later question.
            if (!(m.Buttons & mbYes))
                return int(mrOk);
            // An unexpected question is answered with Yes, so a test that needs No has to queue it
            // before the click.
            if (answers.empty())
                return int(mrYes);
            const int a = answers.front();
            answers.pop_front();
            return a;
        };
        shown.clear();
        answers.clear();
        // Also sets Asked back to 0, which addReaction relies on when it expects exactly two.
        colors = TestColors();
        // Restores the filled folder after a test that switched to the empty one.
        soundsDir = sounds.path();
        f.session->SetLoggedIn(true);
        f.session->SetUserName(f.operatorName());
        // Code 3 is the right to add, change and delete reactions. buttonsFollowTheRights replaces
        // it with other sets.
        f.session->SetPermissions(Codes({3}));
    }
    void cleanup() {
        // A test that fails halfway returns before it can clear its scripts, and these refer to
        // its locals, so they are dropped before the fixture is torn down.
        editors.Play = nullptr;
        lists.Play = nullptr;
        f.tearDown();
        // Checked after each test, so a key without an English text shows up close to the test
        // that asked for it.
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    // The demo's reactions by id: type names as stored, the alarm translated, the colour cells
    // filled with the stored Windows colours and holding no text.
    void listShowsTheReactions() {
        runList([this](TReactionsFrm& d) {
            const QList<TReaction> all = TReactionsTable(db()).List();
            QCOMPARE(d.Model()->rowCount(), all.size());
            // The demo station brings seven reactions, and addReaction builds on this number.
            QCOMPARE(all.size(), 7);
            for (int r = 0; r < all.size(); ++r) {
                const auto cell = [&](int c) { return d.Model()->index(r, c); };
                QCOMPARE(cell(0).data().toString(), all[r].Name);
                QCOMPARE(cell(1).data().toString(), all[r].Sound);
                QCOMPARE(cell(2).data().toInt(), all[r].Priority);
                // The names are taken as stored, without Tr, unlike the alarm column below.
                QCOMPARE(cell(3).data().toString(), ReactionTypeNames.at(all[r].Type));
                QVERIFY(cell(4).data().toString().isEmpty());
                QCOMPARE(cell(6).data().toString(), Tr(all[r].IsAlarm));
            }
            // Burglary: white text on red (red is the low byte of the stored value 255).
            QCOMPARE(d.Model()->index(0, 0).data().toString(), QStringLiteral("Burglary"));
            // Column 4 shows the text colour and column 5 the background. Both are painted as the
            // cell's background, which is why the brush is read in either case.
            QCOMPARE(d.Model()->index(0, 4).data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(Qt::white));
            QCOMPARE(d.Model()->index(0, 5).data(Qt::BackgroundRole).value<QBrush>().color(),
                     QColor(255, 0, 0));
            QCOMPARE(d.Model()->index(0, 6).data().toString(), QStringLiteral("Yes"));
            // A row without an alarm, so the column is seen with both of its texts.
            QCOMPARE(d.Model()->index(3, 6).data().toString(), QStringLiteral("No"));
        });
    }

    void buttonsFollowTheRights_data() {
        QTest::addColumn<TPermissionSet>("codes");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("newEnabled");
        QTest::addColumn<bool>("changeEnabled");
        QTest::newRow("code 3") << Codes({3}) << false << true << true;
        // With the right but no rows there is nothing to change or delete, so only New stays
        // enabled.
        QTest::newRow("code 3, no reactions") << Codes({3}) << true << true << false;
        // Includes the neighbours 2 and 4, so a right tested one bit off would show.
        QTest::newRow("other codes") << Codes({0, 1, 2, 4, 21}) << false << false << false;
        QTest::newRow("none, no reactions") << Codes({}) << true << false << false;
    }
    void buttonsFollowTheRights() {
        QFETCH(TPermissionSet, codes);
        QFETCH(bool, empty);
        QFETCH(bool, newEnabled);
        QFETCH(bool, changeEnabled);
        // The rows and the rights are changed before the list opens, so it starts with the state
        // being tested.
        if (empty)
            db().exec(QStringLiteral("DELETE FROM reactions"));
        f.session->SetPermissions(codes);
        int edited = 0;
        // Counts how often the editor opened and leaves it at once without saving.
        editors.Play = [&](TReactionFrm& e) {
            ++edited;
            e.reject();
        };
        runList([&](TReactionsFrm& d) {
            QCOMPARE(d.ui->NewBtn->isEnabled(), newEnabled);
            QCOMPARE(d.ui->ChangeBtn->isEnabled(), changeEnabled);
            QCOMPARE(d.ui->DeleteBtn->isEnabled(), changeEnabled);
            // A double click changes only when Change may.
            if (!empty)
                emit d.ui->ReactionsDbg->doubleClicked(d.Model()->index(0, 0));
        });
        // The double click was emitted directly on the grid, past the disabled button, so 0 shows
        // that its handler respects the right as well.
        QCOMPARE(edited, changeEnabled ? 1 : 0);
    }

    // New: the editor starts at priority 1, black on white, no alarm; what the operator chose
    // is written, the server hears of it once, and the new reaction is the current row.
    void addReaction() {
        // Taken first, because the count also includes lines received before this point.
        const int before = received(QStringLiteral("SettingsUpdated_"));
        qint64 currentAfter = -1;
        const bool changed = runList([&](TReactionsFrm& d) {
            // The editor's script is set within the list's, since the editor runs inside the click
            // on New. That click returns after the editor has closed, so CurrentId below already
            // sees the new row.
            editors.Play = [&](TReactionFrm& e) {
                QCOMPARE(e.ui->PrioritySpn->value(), 1);
                QCOMPARE(e.ui->ColorPnl->palette().color(QPalette::Window), QColor(Qt::black));
                QCOMPARE(e.ui->BackgroundColorPnl->palette().color(QPalette::Window),
                         QColor(Qt::white));
                QCOMPARE(e.ui->TypeCmb->count(), 4);
                QVERIFY(!e.ui->IsAlarmChk->isChecked());
                // Only the .wav files, whatever the case of the extension.
                QStringList files;
                for (int i = 0; i < e.ui->SoundCmb->count(); ++i)
                    files << e.ui->SoundCmb->itemText(i);
                // The order of the files in the combo box is not part of the test, so the names
                // are sorted before they are compared.
                files.sort(Qt::CaseInsensitive);
                QCOMPARE(files, (QStringList{"alarm.wav", "FIRE.WAV", "panic.Wav"}));
                e.ui->NameEdt->setText(QStringLiteral("Flood"));
                e.ui->PrioritySpn->setValue(70);
                e.ui->SoundCmb->setCurrentText(QStringLiteral("FIRE.WAV"));
                e.ui->TypeCmb->setCurrentIndex(2);
                e.ui->IsAlarmChk->setChecked(true);
                // The answer changes between the two double clicks, so panels that were swapped or
                // shared a colour would fail.
                colors.Answer = QColor(0x12, 0x34, 0x56);
                DoubleClick(e.ui->ColorPnl);
                colors.Answer = QColor(0xAB, 0xCD, 0xEF);
                DoubleClick(e.ui->BackgroundColorPnl);
                QCOMPARE(colors.Asked, 2);
                QCOMPARE(e.ui->ColorPnl->palette().color(QPalette::Window),
                         QColor(0x12, 0x34, 0x56));
                e.ui->OkBtn->click();
                // Accepted means that the checks passed and the save went through.
                QCOMPARE(e.result(), int(QDialog::Accepted));
            };
            d.ui->NewBtn->click();
            currentAfter = d.CurrentId();
        });
        QVERIFY(changed);
        const qint64 id = idOf(QStringLiteral("Flood"));
        // The demo's seven rows are taken, so a new reaction has to get a higher id.
        QVERIFY(id > 7);
        QCOMPARE(currentAfter, id);
        const TReaction r = stored(id);
        QCOMPARE(r.Priority, 70);
        QCOMPARE(r.Sound, QStringLiteral("FIRE.WAV"));
        QCOMPARE(r.Type, 2);
        // Red goes into the lowest byte: 0x12, 0x34, 0x56 becomes 0x563412. The background 0xAB,
        // 0xCD, 0xEF becomes 0xEFCDAB in the same way.
        QCOMPARE(r.Color, qint64(0x563412));
        QCOMPARE(r.BackgroundColor, qint64(0xEFCDAB));
        QCOMPARE(r.IsAlarm, QStringLiteral("Yes"));
        // Exactly one notice for one save, since a second would also be a failure.
        QCOMPARE(received(QStringLiteral("SettingsUpdated_")), before + 1);
        QVERIFY(shown.isEmpty());
    }

    // Change: the demo's Panic is read into the editor, changed and written; no other row moves.
    void editReaction() {
        const QList<QVariantList> before = table();
        const qint64 panic = idOf(QStringLiteral("Panic"));
        const bool changed = runList([&](TReactionsFrm& d) {
            selectRow(d, QStringLiteral("Panic"));
            editors.Play = [&](TReactionFrm& e) {
                QCOMPARE(e.ui->NameEdt->text(), QStringLiteral("Panic"));
                QCOMPARE(e.ui->PrioritySpn->value(), 95);
                QCOMPARE(e.ui->SoundCmb->currentText(), QStringLiteral("panic.Wav"));
                QCOMPARE(e.ui->TypeCmb->currentIndex(), 3);
                QVERIFY(e.ui->IsAlarmChk->isChecked());
                // Filling the fields from the row must not count as a change, or Cancel would ask
                // about a reaction nobody touched.
                QVERIFY(!e.IsChanged());
                e.ui->NameEdt->setText(QStringLiteral("Panic button"));
                e.ui->IsAlarmChk->setChecked(false);
                e.ui->OkBtn->click();
            };
            d.ui->ChangeBtn->click();
            // The current row is kept by its id, although the name it was selected by has just
            // changed.
            QCOMPARE(d.CurrentId(), panic);
        });
        QVERIFY(changed);
        const QList<QVariantList> after = table();
        QCOMPARE(after.size(), before.size());
        // Both snapshots are in id order and equally long, so the same index is the same reaction.
        for (int r = 0; r < after.size(); ++r)
            if (after[r].value(0).toLongLong() != panic)
                QCOMPARE(after[r], before[r]);
        const TReaction r = stored(panic);
        QCOMPARE(r.Name, QStringLiteral("Panic button"));
        QCOMPARE(r.IsAlarm, QStringLiteral("No"));
        // The fields the operator left alone have to be written back as they were read.
        QCOMPARE(r.Sound, QStringLiteral("panic.Wav"));
        QCOMPARE(r.Priority, 95);
    }

    // The save's checks, in their order: the first missing thing is named, its field gets the
    // focus, nothing is written and the server hears nothing.
    void checks_data() {
        QTest::addColumn<bool>("noSounds");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        // Everything is missing here, so the result shows which check comes first: sound, then
        // type, then name.
        QTest::newRow("no sound first") << true << -1 << QString() << "Pasirinkite garsą"
                                        << "SoundCmb";
        QTest::newRow("no sound") << true << 1 << "Gas"
                                  << "Pasirinkite garsą"
                                  << "SoundCmb";
        // The sounds are there but type and name are not, and the type has to be named before the
        // name.
        QTest::newRow("no type before no name") << false << -1 << QString() << "Pasirinkite tipą"
                                                << "TypeCmb";
        QTest::newRow("no name") << false << 0 << QString() << "Iveskite pavadinimą"
                                 << "NameEdt";
        // A name of blanks counts as missing, so testing for an empty text alone would let this
        // through.
        QTest::newRow("blanks only") << false << 0 << "   "
                                     << "Iveskite pavadinimą"
                                     << "NameEdt";
    }
    void checks() {
        QFETCH(bool, noSounds);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(QString, field);
        if (noSounds)
            soundsDir = emptySounds.path();
        const QList<QVariantList> before = table();
        const int notices = received(QStringLiteral("SettingsUpdated_"));
        const bool changed = runList([&](TReactionsFrm& d) {
            editors.Play = [&](TReactionFrm& e) {
                // The dialog has to be shown, because the test asks whether it is still visible
                // after the refused save.
                e.show();
                QCOMPARE(e.ui->SoundCmb->count(), noSounds ? 0 : 3);
                e.ui->NameEdt->setText(name);
                // An index of -1 clears the combo box, which stands for no type chosen.
                e.ui->TypeCmb->setCurrentIndex(type);
                e.ui->OkBtn->click();
                QVERIFY(e.isVisible());
                // focusWidget() gives the child that was last given the focus in this dialog, so
                // the check does not depend on the window being active on the desktop.
                QVERIFY(e.focusWidget());
                QCOMPARE(e.focusWidget()->objectName(), field);
                // The dialog stays open: closing it asks about the changes; No leaves them.
                answers = {mrNo};
                e.ui->CancelBtn->click();
                QVERIFY(!e.isVisible());
            };
            d.ui->NewBtn->click();
        });
        QVERIFY(!changed);
        // The question about the changes may follow the refusal, so only the first message is
        // compared below.
        QVERIFY(shown.size() >= 1);
        QCOMPARE(shown.first().Text, Tr(key));
        QCOMPARE(table(), before);
        QCOMPARE(received(QStringLiteral("SettingsUpdated_")), notices);
    }

    // The stored sound is found whatever its case; a sound no longer in the folder opens as the
    // first listed file, and a save stores that file.
    void storedSound_data() {
        QTest::addColumn<QString>("sound");
        QTest::addColumn<bool>("listed");
        QTest::newRow("same case") << "alarm.wav" << true;
        // The folder holds "FIRE.WAV". The match ignores the case, and the save then writes the
        // folder's spelling over "fire.wav".
        QTest::newRow("other case") << "fire.wav" << true;
        QTest::newRow("gone") << "siren.wav" << false;
        QTest::newRow("none") << QString() << false;
    }
    void storedSound() {
        QFETCH(QString, sound);
        QFETCH(bool, listed);
        const qint64 id = idOf(QStringLiteral("Fire"));
        db().exec(QStringLiteral("UPDATE reactions SET sound = :s WHERE id = :id"),
                  {{"s", sound}, {"id", id}});
        QString first;
        QString current;
        runList([&](TReactionsFrm& d) {
            selectRow(d, QStringLiteral("Fire"));
            editors.Play = [&](TReactionFrm& e) {
                first = e.ui->SoundCmb->itemText(0);
                current = e.ui->SoundCmb->currentText();
                // Gives the save a value of its own, so that 99 in the table proves the row was
                // written.
                e.ui->PrioritySpn->setValue(99);
                e.ui->OkBtn->click();
            };
            d.ui->ChangeBtn->click();
        });
        if (listed)
            QCOMPARE(current.toLower(), sound.toLower());
        else
            QCOMPARE(current, first);
        // Whatever the combo box showed is what was stored, including the first file when the old
        // one was gone.
        QCOMPARE(stored(id).Sound, current);
        QCOMPARE(stored(id).Priority, 99);
    }

    // A stored type outside the four names shows as its number; the editor offers the first.
    void typeOutsideTheNames() {
        // The editor knows the types 0 to 3, so 5 has no name.
        db().exec(QStringLiteral("UPDATE reactions SET type = 5 WHERE name = 'Closed'"));
        int typeShown = -1;
        runList([&](TReactionsFrm& d) {
            selectRow(d, QStringLiteral("Closed"));
            QCOMPARE(d.Model()->index(d.ui->ReactionsDbg->currentIndex().row(), 3).data(),
                     QVariant(QStringLiteral("5")));
            editors.Play = [&](TReactionFrm& e) {
                typeShown = e.ui->TypeCmb->currentIndex();
                // Leaves without saving, since an OK would write the offered type 0 over the 5.
                e.reject();
            };
            d.ui->ChangeBtn->click();
        });
        QCOMPARE(typeShown, 0);
    }

    // A save the database refuses: its own text is shown, the editor stays open with the
    // operator's input, the table is as it was and the server hears nothing.
    void failedSaveLeavesTheTable_data() {
        QTest::addColumn<bool>("newReaction");
        QTest::newRow("new") << true;
        QTest::newRow("changed") << false;
    }
    void failedSaveLeavesTheTable() {
        QFETCH(bool, newReaction);
        // The triggers make the database itself refuse, while reading still works. In SQLite,
        // RAISE(ABORT) undoes the statement but leaves an open transaction open, so the save has
        // to end it itself, which the transaction count below checks.
        db().nativeQuery(
            QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON reactions BEGIN "
                           "SELECT RAISE(ABORT, 'reactions are read-only'); END"));
        db().nativeQuery(
            QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON reactions BEGIN "
                           "SELECT RAISE(ABORT, 'reactions are read-only'); END"));
        const QList<QVariantList> before = table();
        const int notices = received(QStringLiteral("SettingsUpdated_"));
        const bool changed = runList([&](TReactionsFrm& d) {
            selectRow(d, QStringLiteral("Closed"));
            editors.Play = [&](TReactionFrm& e) {
                e.show();
                e.ui->NameEdt->setText(QStringLiteral("Armed"));
                e.ui->OkBtn->click();
                QVERIFY(e.isVisible());
                // A failed save must not mark the input as saved, or Cancel would close the dialog
                // without asking and the input would be lost.
                QVERIFY(e.IsChanged());
                QCOMPARE(e.ui->NameEdt->text(), QStringLiteral("Armed"));
                // Closing offers the save again; it fails again and the editor stays.
                answers = {mrYes};
                e.ui->CancelBtn->click();
                QVERIFY(e.isVisible());
                QVERIFY(!e.Saved());
                // Cancel did not close the dialog, so the script hides it. Hiding a QDialog ends
                // its loop without another question.
                e.hide();
            };
            (newReaction ? d.ui->NewBtn : d.ui->ChangeBtn)->click();
        });
        QVERIFY(!changed);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.first().Text.contains(QStringLiteral("reactions are read-only")),
                 qPrintable(shown.first().Text));
        // The text comes from the database, so it is shown as an error and not as a plain notice.
        QCOMPARE(shown.first().Icon, int(miError));
        QCOMPARE(table(), before);
        QCOMPARE(db().transactionCount(), 0);
        QCOMPARE(received(QStringLiteral("SettingsUpdated_")), notices);
    }

    // Cancel of a changed reaction asks; Yes saves and closes, No closes and writes nothing.
    // An unchanged reaction closes without a question.
    void closeQuestion_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("written");
        // Yes and No differ only in what is written: the dialog closes in both cases.
        QTest::newRow("changed, yes") << true << int(mrYes) << true << true;
        QTest::newRow("changed, no") << true << int(mrNo) << true << false;
        QTest::newRow("unchanged") << false << int(mrYes) << false << false;
    }
    void closeQuestion() {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, written);
        const qint64 id = idOf(QStringLiteral("Opened"));
        const int notices = received(QStringLiteral("SettingsUpdated_"));
        bool closed = false;
        const bool changed = runList([&](TReactionsFrm& d) {
            selectRow(d, QStringLiteral("Opened"));
            editors.Play = [&](TReactionFrm& e) {
                e.show();
                // The typed text lands after the existing name and gives "Opened late".
                if (change)
                    QTest::keyClicks(e.ui->NameEdt, QStringLiteral(" late"));
                // When nothing was changed no question comes and this answer stays in the queue,
                // which init empties before the next test.
                answers = {answer};
                e.ui->CancelBtn->click();
                closed = !e.isVisible();
            };
            d.ui->ChangeBtn->click();
        });
        QVERIFY(closed);
        QCOMPARE(shownTexts().contains(text("Ar išsaugoti pakeitimus?")), asked);
        QCOMPARE(stored(id).Name,
                 written ? QStringLiteral("Opened late") : QStringLiteral("Opened"));
        // The list reports a change only when the reaction was really written, not when the
        // operator merely edited it.
        QCOMPARE(changed, written);
        QCOMPARE(received(QStringLiteral("SettingsUpdated_")), notices + (written ? 1 : 0));
    }

    // Delete asks first and deletes only on Yes; a reaction event descriptions use is refused
    // with the descriptions named, without a question.
    void deleteReaction_data() {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("unused, yes") << false << int(mrYes) << true;
        QTest::newRow("unused, no") << false << int(mrNo) << false;
        QTest::newRow("in use") << true << int(mrYes) << false;
    }
    void deleteReaction() {
        QFETCH(bool, inUse);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const QString name = inUse ? QStringLiteral("Technical fault") : QStringLiteral("Spare");
        // A reaction just added cannot be used by a description yet, which makes it the one that
        // may be deleted. The other case takes a demo reaction that is in use.
        const qint64 id = inUse ? idOf(name) : addThroughEditor(name);
        QVERIFY(id > 0);
        const int uses = f.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsdescription WHERE "
                                                 "reaction = :id"),
                                  {{"id", id}})
                             .toInt();
        // Guards the test data: if the demo no longer used the reaction, the case would test the
        // wrong path.
        QCOMPARE(uses > 0, inUse);
        // Drops the messages that adding the reaction may have caused, so the count of 1 below
        // covers the deletion alone.
        shown.clear();
        answers = {answer};
        int rowsAfter = -1;
        const bool changed = runList([&](TReactionsFrm& d) {
            selectRow(d, name);
            d.ui->DeleteBtn->click();
            rowsAfter = d.Model()->rowCount();
        });
        QCOMPARE(changed, deleted);
        // An Id of 0 means that the row could not be read any more.
        QCOMPARE(stored(id).Id != 0, !deleted);
        // The open list has to follow the table at once, with one row less after Yes and the same
        // number otherwise.
        QCOMPARE(rowsAfter, int(table().size()));
        // One box in every case: either the question or the refusal, not both.
        QCOMPARE(shown.size(), 1);
        if (inUse) {
            const QStringList lines = shown.first().Text.split(u'\n');
            QCOMPARE(lines.first(), text("ReactionUsedIn"));
            // At most 21 descriptions, each on a line of its own after the message.
            QCOMPARE(lines.size(), 1 + qMin(uses, 21) + 1);
            QVERIFY2(lines.at(1).endsWith(QStringLiteral(": Mains power lost")),
                     qPrintable(lines.at(1)));
        } else {
            QCOMPARE(shown.first().Text, text("DeleteReaction"));
            QCOMPARE(shown.first().Caption, text("Confirm"));
            QCOMPARE(shown.first().Buttons, int(mbYes | mbNo));
        }
    }

    // The Data menu's entry: the list between its two log lines, the main connection's open
    // transaction committed, and "ReloadReactions" only when a reaction was written or
    // deleted.
    void menuEntry_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("reloads");
        QTest::newRow("looked only") << "none" << 0;
        QTest::newRow("editor cancelled") << "cancel" << 0;
        QTest::newRow("check failed") << "refused" << 0;
        QTest::newRow("saved") << "save" << 1;
    }
    void menuEntry() {
        QFETCH(QString, action);
        QFETCH(int, reloads);
        // The runner gets the same scripted dialogs as runList, so Play drives them here too.
        TReactionsDialogRunner runner(*f.session, f.module.get(), soundsDir, &lists, &editors,
                                      &colors);
        const int before = received(QStringLiteral("ReloadReactions_"));
        // Leaves a change uncommitted on the main connection, as other work in the program could.
        // The runner has to deal with it.
        db().exec(QStringLiteral("BEGIN TRANSACTION"));
        db().exec(QStringLiteral("UPDATE reactions SET priority = 11 WHERE name = 'Test'"));
        editors.Play = [&](TReactionFrm& e) {
            if (action == QLatin1String("save"))
                e.ui->NameEdt->setText(QStringLiteral("Smoke"));
            // The name is still empty, so this OK is refused. The reject below then closes the
            // editor.
            if (action == QLatin1String("refused"))
                e.ui->OkBtn->click();
            if (action == QLatin1String("save"))
                e.ui->OkBtn->click();
            else
                e.reject();
        };
        // Should closing the editor bring up a question, No keeps it from saving. Only the "save"
        // case may write.
        answers = {mrNo};
        lists.Play = [&](TReactionsFrm& d) {
            if (action != QLatin1String("none"))
                d.ui->NewBtn->click();
            d.ui->CloseBtn->click();
        };
        // Cleared just before the run, so exactly one line of each text has to come from it.
        f.log.clear();
        runner.ShowReactions();
        QVERIFY(f.log.filter(QStringLiteral("Reactions window open.")).size() == 1);
        QVERIFY(f.log.filter(QStringLiteral("Reactions window closed.")).size() == 1);
        QCOMPARE(db().transactionCount(), 0);
        // The other connection sees what the open transaction held: it was committed.
        sql::Connection other = db().clone();
        // A second connection does not see uncommitted data. The count of 0 above would also fit a
        // rollback, and only the 11 read here tells that the change was kept.
        QCOMPARE(other
                     .queryFirst(QStringLiteral("SELECT priority FROM reactions WHERE name = "
                                                "'Test'"))
                     .value(0, 0)
                     .toInt(),
                 11);
        // Only a save or a deletion may make the server reload, so looking, cancelling and a
        // refused check leave the count as it was.
        QCOMPARE(received(QStringLiteral("ReloadReactions_")), before + reloads);
    }

    // The mouse wheel walks the list's rows as the arrow keys do.
    void wheelWalksTheRows() {
        runList([](TReactionsFrm& d) {
            d.show();
            d.ui->ReactionsDbg->setCurrentIndex(d.Model()->index(2, 0));
            QWidget* viewport = d.ui->ReactionsDbg->viewport();
            // In Qt a delta of 120 is one notch of a common wheel, and a negative value turns it
            // towards the user, which moves down the list.
            const auto turn = [viewport](int delta) {
                QWheelEvent wheel(QPointF(5, 5), viewport->mapToGlobal(QPointF(5, 5)), QPoint(),
                                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                  false);
                // Sent to the viewport, because that is the widget a scroll area receives its
                // wheel events through.
                QApplication::sendEvent(viewport, &wheel);
            };
            // From row 2 one notch down leads to row 3, and two notches up from there lead to row
            // 1.
            turn(-120);
            QCOMPARE(d.ui->ReactionsDbg->currentIndex().row(), 3);
            turn(120);
            turn(120);
            QCOMPARE(d.ui->ReactionsDbg->currentIndex().row(), 1);
        });
    }

    // The list and the editor of the demo's Burglary, side by side, as the operator sees them.
    void screenshot() {
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ORVEX_SCREENSHOT_DIR is not set");
        runList([&](TReactionsFrm& d) {
            d.resize(760, 300);
            d.show();
            d.ui->ReactionsDbg->resizeColumnsToContents();
            selectRow(d, QStringLiteral("Burglary"));
            editors.Play = [&](TReactionFrm& e) {
                e.show();
                // Gives the event loop time to lay out and paint both windows before they are
                // grabbed.
                QTest::qWait(100);
                const QImage list = d.grab().toImage();
                const QImage editor = e.grab().toImage();
                // Wide enough for both pictures with a gap of 16 pixels, and as high as the higher
                // one. The grey fill shows in the gap and below the shorter picture.
                QImage both(list.width() + editor.width() + 16,
                            qMax(list.height(), editor.height()), QImage::Format_RGB32);
                both.fill(QColor(0x80, 0x80, 0x80));
                QPainter p(&both);
                p.drawImage(0, 0, list);
                p.drawImage(list.width() + 16, 0, editor);
                // The painter has to be finished before the image is saved, as it may still hold
                // it until then.
                p.end();
                QVERIFY(both.save(QDir(shots).filePath(QStringLiteral("reactions.png"))));
                // Leaves the reaction unsaved, so taking the picture changes nothing.
                e.reject();
            };
            d.ui->ChangeBtn->click();
        });
    }
};

// Each test function runs between its own init and cleanup, so none may count on rows or rights
// another one has set.
QTEST_MAIN(TestReactions)
#include "tst_Reactions.moc"
