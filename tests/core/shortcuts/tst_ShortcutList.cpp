// The station's keyboard shortcuts: which key presses are command keys, the hook that runs them
// and keeps them from the controls, the table read and written all at once, and the
// configuration dialog's rules for a key pressed on a command.
#include "DialogScript.h"
#include "OperatorBoxes.h"
#include "ShortcutList.h"
#include "ShortcutsConfigFrm.h"
#include "StationFixture.h"

#include "ui_ShortcutsConfigFrm.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Records the commands run; takes the keys as the main window does with or without a modal
// window.
struct TRecordedCommands : IShortcutCommands {
    QList<int> Ran;
    bool Takes = true;
    bool TakesShortcut(int) const override { return Takes; }
    void ExecuteShortcut(int id) override { Ran << id; }
};

// A text box that counts the keys it was given.
class TCountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int Presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (TShortcutList::KeyOfPress(event->key(), Qt::NoModifier) != 0 ||
            event->text().size() > 0)
            ++Presses;
        QLineEdit::keyPressEvent(event);
    }
};

int Key(const char* text) {
    return TShortcutList::KeyOfText(QLatin1String(text));
}

QString Text(int key) {
    return TShortcutList::TextOfKey(key);
}

QString StoredKey(sql::Connection& db, int id) {
    return StationFixture::scalar(db,
                                  QStringLiteral("SELECT shortcut FROM shortcuts WHERE id = :id"),
                                  {{"id", id}})
        .toString();
}
} // namespace

class TestShortcutList : public QObject {
    Q_OBJECT
    StationFixture stations;

    QTreeWidget* rowList(TShortcutsConfigFrm& dialog, int id, QTreeWidgetItem** found) {
        for (QTreeWidget* list : dialog.Lists())
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == id) {
                    *found = list->topLevelItem(i);
                    return list;
                }
        *found = nullptr;
        return nullptr;
    }
    // The key the dialog shows for a command.
    QString shown(TShortcutsConfigFrm& dialog, int id) {
        QTreeWidgetItem* row = nullptr;
        rowList(dialog, id, &row);
        return row ? Text(TShortcutsConfigFrm::RowKey(row)) : QStringLiteral("<missing>");
    }
    // A key pressed on the dialog's list of a command, with the command's row selected.
    void pressOn(TShortcutsConfigFrm& dialog, int id, Qt::Key key,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTreeWidgetItem* row = nullptr;
        QTreeWidget* list = rowList(dialog, id, &row);
        QVERIFY(list && row);
        dialog.findChild<QTabWidget*>(QStringLiteral("PageControl"))
            ->setCurrentWidget(list->parentWidget());
        list->setCurrentItem(row);
        list->setFocus();
        QTest::keyClick(list, key, modifiers);
    }

private slots:
    void initTestCase() { stations.create(false); }

    // Which presses are command keys, and the key each stands for: Shift and Alt take no part,
    // copy, paste and cut stay the controls'.
    void keyOfPress_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                  alt = Qt::AltModifier;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << "F5";
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << shift << "F5";
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << alt << "F4";
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << ctrl << "Ctrl+F5";
        QTest::newRow("F12") << int(Qt::Key_F12) << none << "F12";
        QTest::newRow("F13") << int(Qt::Key_F13) << none << "";
        QTest::newRow("Esc") << int(Qt::Key_Escape) << none << "Esc";
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << ctrl << "Ctrl+N";
        QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << (ctrl | shift) << "Ctrl+N";
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << "Ctrl+1";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "";
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "";
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << "";
        QTest::newRow("letter") << int(Qt::Key_N) << none << "";
        QTest::newRow("Shift+letter") << int(Qt::Key_N) << shift << "";
        QTest::newRow("Enter") << int(Qt::Key_Return) << none << "";
    }
    void keyOfPress() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        QCOMPARE(Text(TShortcutList::KeyOfPress(key, Qt::KeyboardModifiers(modifiers))),
                 expected);
    }

    // The table's texts: a key read back as it was written; anything else is no key.
    void keyOfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        for (const char* key : {"F1", "F12", "Esc", "Ctrl+N", "Ctrl+1", "Ctrl+F5"})
            QTest::newRow(key) << key << key;
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("unknown word") << "Nothing" << "";
        QTest::newRow("Ctrl alone") << "Ctrl+" << "";
        QTest::newRow("two keys") << "F1, F2" << "";
    }
    void keyOfText() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Text(TShortcutList::KeyOfText(text)), expected);
    }

    // The hook on a window whose text box has the focus and which has its own shortcut on F5:
    // a command key runs its command and reaches neither the box nor the window's shortcut; a
    // command key without a command is swallowed; other keys are typed. A key the commands do
    // not take now (a modal window is open) stays the window's.
    void hook_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("hookOn");
        QTest::addColumn<bool>("commandsTake");
        QTest::addColumn<int>("ran");      // -1: none
        QTest::addColumn<bool>("typed");   // the text box got the key
        QTest::addColumn<bool>("ownFired"); // the window's own F5
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("F5 runs its command")
            << int(Qt::Key_F5) << none << true << true << 12 << false << false;
        QTest::newRow("Shift+F5 runs F5's")
            << int(Qt::Key_F5) << shift << true << true << 12 << false << false;
        QTest::newRow("Ctrl+F5 is not F5")
            << int(Qt::Key_F5) << ctrl << true << true << -1 << false << false;
        QTest::newRow("F7 without a command")
            << int(Qt::Key_F7) << none << true << true << -1 << false << false;
        QTest::newRow("Ctrl+N runs its command")
            << int(Qt::Key_N) << ctrl << true << true << 5 << false << false;
        QTest::newRow("Ctrl+C copies though listed")
            << int(Qt::Key_C) << ctrl << true << true << -1 << true << false;
        QTest::newRow("a letter is typed")
            << int(Qt::Key_A) << none << true << true << -1 << true << false;
        QTest::newRow("hook off")
            << int(Qt::Key_F5) << none << false << true << -1 << false << true;
        QTest::newRow("not taken now")
            << int(Qt::Key_F5) << none << true << false << -1 << false << true;
        QTest::newRow("not taken, no command")
            << int(Qt::Key_F7) << none << true << false << -1 << true << false;
    }
    void hook() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, hookOn);
        QFETCH(bool, commandsTake);
        QFETCH(int, ran);
        QFETCH(bool, typed);
        QFETCH(bool, ownFired);
        TShortcutList list;
        list.Add(QStringLiteral("ShortcutFinish"), Key("F5"), 2, 12);
        list.Add(QStringLiteral("ShortcutNew"), Key("Ctrl+N"), 3, 5);
        list.Add(QStringLiteral("ShortcutDelete"), Key("Ctrl+C"), 3, 7);
        TRecordedCommands commands;
        commands.Takes = commandsTake;
        list.Commands.Connect(&commands);
        list.InstallHook();
        list.SetHookEnabled(hookOn);
        QWidget window;
        auto* edit = new TCountingEdit(&window);
        auto* own = new QAction(&window);
        own->setShortcut(QKeySequence(Qt::Key_F5));
        window.addAction(own);
        QSignalSpy fired(own, &QAction::triggered);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(commands.Ran.value(0, -1), ran);
        QVERIFY(commands.Ran.size() <= 1);
        QCOMPARE(edit->Presses > 0, typed);
        QCOMPARE(fired.count() > 0, ownFired);
    }

    void unknownIdIsAnError() {
        TShortcutList list;
        list.Add(QStringLiteral("ShortcutFinish"), Key("F9"), 2, 12);
        QSignalSpy failed(&list, &TShortcutList::Failed);
        list.SetShortcutById(99, Key("F5"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), int(TShortcutList::IdNotFound));
        QCOMPARE(Text(list.Items().at(0).Key), QStringLiteral("F9"));
        QCOMPARE(list.FindByShortcut(0), nullptr);
    }

    // Every row read with its key, type and name; written back, read again the same.
    void tableLoadsAndSaves() {
        sql::Connection db = StationFixture::open(stations.copy());
        TShortcutTable table(&db);
        TShortcutList list;
        table.Load(list);
        QCOMPARE(list.Items().size(), 53);
        const TShortcutItem* finish = list.FindById(12);
        QVERIFY(finish);
        QCOMPARE(Text(finish->Key), QStringLiteral("F9"));
        QCOMPARE(finish->Type, 2);
        QCOMPARE(finish->Name, QStringLiteral("ShortcutFinish"));
        QCOMPARE(list.FindByShortcut(Key("Ctrl+F"))->Id, 41);
        QCOMPARE(list.FindById(8)->Key, 0); // no key in the table
        list.SetShortcutById(12, Key("Ctrl+F9"));
        list.SetShortcutById(13, 0);
        table.Save(list);
        QCOMPARE(StoredKey(db, 12), QStringLiteral("Ctrl+F9"));
        QCOMPARE(StoredKey(db, 13), QString());
        TShortcutList again;
        table.Load(again);
        for (int i = 0; i < list.Items().size(); ++i)
            QCOMPARE(again.Items().at(i).Key, list.Items().at(i).Key);
        QCOMPARE(db.transactionCount(), 0);
    }

    // A row that cannot be written: no row is written.
    void failedSaveWritesNothing() {
        sql::Connection db = StationFixture::open(stations.copy());
        db.nativeQuery(QStringLiteral(
            "CREATE TRIGGER no_last_key BEFORE UPDATE ON shortcuts WHEN NEW.id = 53 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        TShortcutTable table(&db);
        TShortcutList list;
        table.Load(list);
        list.SetShortcutById(1, Key("Ctrl+F1"));
        QVERIFY_THROWS_EXCEPTION(std::exception, table.Save(list));
        QCOMPARE(StoredKey(db, 1), QStringLiteral("F1"));
        QCOMPARE(db.transactionCount(), 0);
    }

    // A key pressed on a selected command in the dialog.
    void dialogKeyRules_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        QTest::newRow("F5") << int(Qt::Key_F5) << none << "F5";
        QTest::newRow("Ctrl+F5 gives F5") << int(Qt::Key_F5) << ctrl << "F5";
        QTest::newRow("Shift+F5 gives F5") << int(Qt::Key_F5) << shift << "F5";
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << "Ctrl+K";
        QTest::newRow("Ctrl+Shift+K clears") << int(Qt::Key_K) << (ctrl | shift) << "";
        QTest::newRow("a letter clears") << int(Qt::Key_K) << none << "";
        QTest::newRow("Ctrl+C clears") << int(Qt::Key_C) << ctrl << "";
        QTest::newRow("Ctrl alone clears") << int(Qt::Key_Control) << ctrl << "";
        QTest::newRow("Delete clears") << int(Qt::Key_Delete) << none << "";
        QTest::newRow("Down moves on") << int(Qt::Key_Down) << none << "F9";
    }
    void dialogKeyRules() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        TShortcutList list;
        list.Add(QStringLiteral("ShortcutFinish"), Key("F9"), 2, 12);
        list.Add(QStringLiteral("ShortcutRepeat"), Key("F10"), 2, 13);
        TShortcutsConfigFrm dialog;
        dialog.Fill(list);
        dialog.show();
        pressOn(dialog, 12, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(shown(dialog, 12), expected);
        QCOMPARE(shown(dialog, 13), QStringLiteral("F10"));
    }

    // A key belongs to one command: the other command on any tab loses it. Esc pressed on any
    // tab is a key for the general tab's command and does not close the dialog.
    void dialogKeyMovesBetweenCommands() {
        TShortcutList list;
        list.Add(QStringLiteral("ShortcutEventsPage"), Key("F1"), 1, 1);
        list.Add(QStringLiteral("ShortcutFinish"), Key("F9"), 2, 12);
        list.Add(QStringLiteral("ShortcutCancel"), Key("Esc"), 3, 49);
        list.Add(QStringLiteral("ShortcutUnlisted"), Key("F2"), 0, 60);
        TShortcutsConfigFrm dialog;
        dialog.Fill(list);
        dialog.show();
        // Rows of no tab are not shown.
        QCOMPARE(shown(dialog, 60), QStringLiteral("<missing>"));
        pressOn(dialog, 12, Qt::Key_F1);
        QCOMPARE(shown(dialog, 12), QStringLiteral("F1"));
        QCOMPARE(shown(dialog, 1), QString());
        pressOn(dialog, 49, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QCOMPARE(shown(dialog, 1), QStringLiteral("Esc"));
        QCOMPARE(shown(dialog, 49), QString());
        dialog.Store(list);
        QCOMPARE(Text(list.FindById(1)->Key), QStringLiteral("Esc"));
        QCOMPARE(list.FindById(49)->Key, 0);
        QCOMPARE(Text(list.FindById(60)->Key), QStringLiteral("F2"));
    }

    // The runner: OK stores the keys in the table and they run at once; Cancel leaves the table
    // and the running keys; a failed save tells the operator and changes neither. The hook
    // is off while the dialog is shown and back afterwards.
    void runner_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("running");
        QTest::addColumn<int>("messages");
        QTest::newRow("OK") << true << false << "F5" << "F5" << 0;
        QTest::newRow("Cancel") << false << false << "F9" << "F9" << 0;
        QTest::newRow("failed save") << true << true << "F9" << "F9" << 1;
    }
    void runner() {
        QFETCH(bool, ok);
        QFETCH(bool, failing);
        QFETCH(QString, stored);
        QFETCH(QString, running);
        QFETCH(int, messages);
        sql::Connection db = StationFixture::open(stations.copy());
        if (failing)
            db.nativeQuery(QStringLiteral(
                "CREATE TRIGGER no_last_key BEFORE UPDATE ON shortcuts WHEN NEW.id = 53 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        TShortcutTable table(&db);
        TShortcutList list;
        table.Load(list);
        TAnsweredBoxes boxes;
        TScriptedDialog<TShortcutsConfigFrm> play;
        bool hookDuring = true;
        play.Play = [&](TShortcutsConfigFrm& dialog) {
            hookDuring = list.HookEnabled();
            dialog.show();
            pressOn(dialog, 12, Qt::Key_F5);
            dialog.findChild<QPushButton*>(ok ? QStringLiteral("OkBtn")
                                              : QStringLiteral("CancelBtn"))
                ->click();
        };
        TShortcutsDialogRunner runner(list, table, &boxes, &play);
        runner.ShowShortcuts();
        QCOMPARE(play.Runs, 1);
        QVERIFY(!hookDuring);
        QVERIFY(list.HookEnabled());
        QCOMPARE(StoredKey(db, 12), stored);
        QCOMPARE(Text(list.FindById(12)->Key), running);
        QCOMPARE(boxes.Shown.size(), messages);
        QCOMPARE(db.transactionCount(), 0);
    }
};

QTEST_MAIN(TestShortcutList)
#include "tst_ShortcutList.moc"
