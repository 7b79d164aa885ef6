// The station's default keys pressed on the assembled program's main window (offscreen): each
// reaches the control its command names on the page showing; a disabled control is left alone;
// with a modal window open only the window's own keys and the closing key act. The
// Configuration menu's dialog changes a key for the running program and the station.
#include "ProgramFixture.h"

#include "EventCardFra.h"
#include "EventGrid.h"
#include "ShortcutList.h"
#include "ShortcutsConfigFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

class TestDeskKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> f;
    ProgramTexts Texts;

    QWidget* named(const QString& name) const {
        return f->window()->findChild<QWidget*>(name);
    }
    void showPage(const QString& page) {
        if (QWidget* w = named(page))
            f->window()->MainPGC->setCurrentWidget(w);
    }
    QString currentPage() const {
        return f->window()->MainPGC->currentWidget()->objectName();
    }
    // A key as the operator types it, wherever the focus is.
    void press(const QString& keyText, QWidget* on = nullptr) {
        const QKeyCombination key = QKeySequence::fromString(keyText)[0];
        QWidget* target = on ? on : QApplication::focusWidget();
        QTest::keyClick(target ? target : f->window(), key.key(), key.keyboardModifiers());
    }
    bool openEvent() {
        const QString id = f->alarm();
        return !id.isEmpty() && f->openNew(id) == TOpenResult::Opened;
    }

private slots:
    void initTestCase() { QVERIFY(Texts.load()); }
    void init() {
        f = std::make_unique<ProgramFixture>();
        // The dialog is played by the test that opens it.
        QVERIFY(f->start());
        f->window()->resize(1400, 900);
        QVERIFY(f->logIn(0));
    }
    void cleanup() { f.reset(); }

    // Each row: the key of a command in the station's table, the page it is pressed on (with an
    // event open on the card or not) and the control it acts on.
    void keyActsOnItsControl_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("event");
        QTest::addColumn<QString>("eventTab"); // the card's tab shown before the key
        QTest::addColumn<QString>("check");    // page, focus, click, toggle, tab, untouched
        QTest::addColumn<QString>("control");
        QTest::newRow("1 events page") << "F1" << "ObjectsTBS" << false << "" << "page"
                                       << "EventsTBS";
        QTest::newRow("2 objects page") << "F2" << "EventsTBS" << false << "" << "page"
                                        << "ObjectsTBS";
        QTest::newRow("38 object state page") << "F4" << "EventsTBS" << false << "" << "page"
                                              << "ObjectStateTBS";
        QTest::newRow("22 archive grid") << "F6" << "ObjectsTBS" << false << "" << "focus"
                                         << "ArchiveEventsDbg";
        QTest::newRow("23 active grid") << "F7" << "EventsTBS" << false << "" << "focus"
                                        << "ActiveEventsDbg";
        QTest::newRow("24 new grid") << "F8" << "EventsTBS" << false << "" << "focus"
                                     << "NewEventsDbg";
        QTest::newRow("12 Finish") << "F9" << "EventsTBS" << true << "" << "click"
                                   << "FinishBtn";
        QTest::newRow("12 Finish, none open") << "F9" << "EventsTBS" << false << ""
                                              << "untouched" << "FinishBtn";
        QTest::newRow("12 Finish, objects page") << "F9" << "ObjectsTBS" << true << ""
                                                 << "untouched" << "FinishBtn";
        QTest::newRow("13 Repeat") << "F10" << "EventsTBS" << true << "" << "click"
                                   << "RepeatBtn";
        QTest::newRow("26 new note") << "F11" << "EventsTBS" << true << "" << "focus"
                                     << "NewNoteLookupCombo";
        QTest::newRow("26 new note, history tab") << "F11" << "EventsTBS" << true
                                                  << "HistorySht" << "unfocused"
                                                  << "NewNoteLookupCombo";
        QTest::newRow("41 forward") << "Ctrl+F" << "EventsTBS" << true << "" << "click"
                                    << "ForwardThisEventBtn";
        QTest::newRow("39 the event's object") << "F12" << "EventsTBS" << true << "" << "click"
                                               << "ObjectBtn";
        QTest::newRow("25 reminder") << "Ctrl+M" << "EventsTBS" << true << "" << "toggle"
                                     << "RemindChk";
        QTest::newRow("9 repeated events") << "Ctrl+H" << "EventsTBS" << true << "HistorySht"
                                           << "toggle" << "ShowRepeatedChk";
        QTest::newRow("9 repeated events, data tab") << "Ctrl+H" << "EventsTBS" << true << ""
                                                     << "untoggled" << "ShowRepeatedChk";
        QTest::newRow("17 event history tab") << "Ctrl+4" << "EventsTBS" << true << "" << "tab"
                                              << "HistorySht";
        QTest::newRow("18 event contacts tab") << "Ctrl+5" << "EventsTBS" << true << ""
                                               << "tab" << "ContactsSht";
        QTest::newRow("14 event data tab") << "Ctrl+1" << "EventsTBS" << true << "HistorySht"
                                           << "tab" << "DataSht";
        QTest::newRow("14 object main data tab") << "Ctrl+1" << "ObjectsTBS" << false << ""
                                                 << "tab" << "MainDataSht";
        QTest::newRow("15 object notes tab") << "Ctrl+2" << "ObjectsTBS" << false << ""
                                             << "tab" << "ObjectNotesSht";
        QTest::newRow("17 object history tab") << "Ctrl+4" << "ObjectsTBS" << false << ""
                                               << "tab" << "HistorySht";
        QTest::newRow("32 find") << "F3" << "ObjectsTBS" << false << "" << "click" << "FindBt1";
        QTest::newRow("48 apply, no edit") << "Ctrl+S" << "ObjectsTBS" << false << ""
                                           << "untouched" << "ApplyBtn";
    }
    void keyActsOnItsControl() {
        QFETCH(QString, key);
        QFETCH(QString, page);
        QFETCH(bool, event);
        QFETCH(QString, eventTab);
        QFETCH(QString, check);
        QFETCH(QString, control);
        if (event)
            QVERIFY(openEvent());
        showPage(page);
        QCOMPARE(currentPage(), page);
        auto* eventTabs = f->window()->findChild<QTabWidget*>(
            QStringLiteral("EventInformationPageControl"));
        QVERIFY(eventTabs);
        if (!eventTab.isEmpty())
            eventTabs->setCurrentWidget(eventTabs->findChild<QWidget*>(eventTab));
        // The object list frame's controls on the objects page, the event card's on the events
        // page: names repeat between windows.
        QWidget* scope = f->window();
        if (check != QLatin1String("page") && check != QLatin1String("focus"))
            scope = page == QLatin1String("ObjectsTBS")
                        ? named(QStringLiteral("ObjectsFra1"))
                        : static_cast<QWidget*>(f->window()->Road()->Card());
        if (page == QLatin1String("ObjectsTBS") && control == QLatin1String("FinishBtn"))
            scope = f->window()->Road()->Card();
        QWidget* target = scope->findChild<QWidget*>(control);
        QVERIFY2(target, qPrintable(control));
        auto* button = qobject_cast<QAbstractButton*>(target);
        std::optional<QSignalSpy> clicked;
        std::optional<QSignalSpy> toggled;
        if (button) {
            // Only where the key goes is looked at here: the button's own work (a question, a
            // user to choose) stays out.
            if (check == QLatin1String("click"))
                QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            clicked.emplace(button, &QAbstractButton::clicked);
            toggled.emplace(button, &QAbstractButton::toggled);
        }
        const bool checkedBefore = button && button->isChecked();
        press(key);
        if (check == QLatin1String("page")) {
            QCOMPARE(currentPage(), control);
        } else if (check == QLatin1String("focus")) {
            QVERIFY(target->hasFocus());
        } else if (check == QLatin1String("unfocused")) {
            QVERIFY(!target->hasFocus());
        } else if (check == QLatin1String("click")) {
            QVERIFY(button);
            QCOMPARE(clicked->count(), 1);
        } else if (check == QLatin1String("toggle")) {
            QVERIFY(button);
            QCOMPARE(clicked->count(), 1);
            QCOMPARE(button->isChecked(), !checkedBefore);
        } else if (check == QLatin1String("untoggled") || check == QLatin1String("untouched")) {
            QVERIFY(button);
            QCOMPARE(clicked->count(), 0);
            QCOMPARE(button->isChecked(), checkedBefore);
        } else if (check == QLatin1String("tab")) {
            auto* tabs = qobject_cast<QTabWidget*>(target->parentWidget()->parentWidget());
            QVERIFY(tabs);
            QCOMPARE(tabs->currentWidget(), target);
        } else {
            QFAIL("unknown check");
        }
    }

    // A modal window: Repeat's key closes it and presses nothing; Finish's key stays the
    // window's; Esc, the objects card's Cancel key, closes it as its own key.
    void modalWindowKeepsItsKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("13 closes it") << "F10" << true;
        QTest::newRow("12 stays the window's") << "F9" << false;
        QTest::newRow("Esc is the window's own") << "Esc" << true;
    }
    void modalWindowKeepsItsKeys() {
        QFETCH(QString, key);
        QFETCH(bool, closes);
        QVERIFY(openEvent());
        showPage(QStringLiteral("EventsTBS"));
        QWidget* card = f->window()->Road()->Card();
        auto* finish = card->findChild<QWidget*>(QStringLiteral("FinishBtn"));
        auto* repeat = card->findChild<QWidget*>(QStringLiteral("RepeatBtn"));
        QSignalSpy finished(qobject_cast<QAbstractButton*>(finish), &QAbstractButton::clicked);
        QSignalSpy repeated(qobject_cast<QAbstractButton*>(repeat), &QAbstractButton::clicked);
        QDialog modal(f->window());
        auto* inside = new QLineEdit(&modal);
        bool stillOpen = false;
        QTimer::singleShot(0, &modal, [&] {
            // Offscreen the dialog is not activated: the key goes to its box directly.
            inside->setFocus();
            press(key, inside);
            stillOpen = modal.isVisible();
            modal.done(QDialog::Accepted);
        });
        modal.exec();
        QCOMPARE(stillOpen, !closes);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(repeated.count(), 0);
    }

    // The Configuration menu's entry: the dialog moves Finish to F5; F5 then finishes the
    // event, F9 does nothing, and the station's table holds the new keys. The keys pressed in
    // the dialog run no command.
    void configurationChangesAKey() {
        QAction* entry = f->window()->findChild<QAction*>(QStringLiteral("ShortcutsMmi"));
        QVERIFY(entry && entry->isVisible() && entry->isEnabled());
        auto* menu = f->window()->findChild<QMenu*>(QStringLiteral("ConfigurationMmi"));
        QVERIFY(menu && menu->actions().contains(entry));
        QVERIFY(openEvent());
        showPage(QStringLiteral("EventsTBS"));
        auto* finish = f->window()->Road()->Card()->findChild<QAbstractButton*>(
            QStringLiteral("FinishBtn"));
        QSignalSpy finished(finish, &QAbstractButton::clicked);
        QStringList general;
        QString title;
        f->shortcuts.Play = [&](TShortcutsConfigFrm& dialog) {
            dialog.show();
            title = dialog.windowTitle();
            auto* first = dialog.findChild<QTreeWidget*>(
                QStringLiteral("NoLangGeneralShortcutsLsv"));
            for (int i = 0; i < first->topLevelItemCount(); ++i)
                general << first->topLevelItem(i)->text(0) + QLatin1Char('=') +
                               first->topLevelItem(i)->text(1);
            auto* events = dialog.findChild<QTreeWidget*>(
                QStringLiteral("NoLangEventsWindowShortcutsLsv"));
            dialog.findChild<QTabWidget*>(QStringLiteral("PageControl"))
                ->setCurrentWidget(events->parentWidget());
            for (int i = 0; i < events->topLevelItemCount(); ++i)
                if (events->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 12)
                    events->setCurrentItem(events->topLevelItem(i));
            events->setFocus();
            QTest::keyClick(events, Qt::Key_F5);
            dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        };
        entry->trigger();
        QCOMPARE(f->shortcuts.Runs, 1);
        // The commands in the operator's words, with their keys or none.
        QCOMPARE(title, QStringLiteral("Keyboard shortcuts"));
        QVERIFY2(general.contains(QStringLiteral("Events tab=F1")), qPrintable(general.join(u'|')));
        QVERIFY2(general.contains(QStringLiteral("Exit=(none)")), qPrintable(general.join(u'|')));
        QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
        QCOMPARE(finished.count(), 0); // F5 in the dialog was a key, not a command
        QCOMPARE(f->scalar(QStringLiteral("SELECT shortcut FROM shortcuts WHERE id = 12"))
                     .toString(),
                 QStringLiteral("F5"));
        press(QStringLiteral("F9"));
        QCOMPARE(finished.count(), 0);
        press(QStringLiteral("F5"));
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(TestDeskKeys)
#include "tst_DeskKeys.moc"
