/*
 * Opens the settings dialog on a record, works its controls as a user would and compares the
 * record after Save or close. SetDataSource() fills the controls, and may already correct an
 * unknown map provider in the record. A Save passes through the address check, the probes and,
 * where one fails, a question, before the controls are written back. The test's recorder takes the
 * place of probes and message boxes alike, so it is passed to the dialog twice, and the answers it
 * gives must be set before Save is clicked.
 */
#include "KastrelManager.h"
#include "ManagerContext.h"
#include "Questions.h"
#include "SettingsFrm.h"
#include "ui_SettingsFrm.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QtTest>

// The settings dialog's binding to the record and its checks on Save; the outside probes and
// message boxes are replaced by recorders.
class TestSettingsFrm : public QObject {
    Q_OBJECT

    // Records the probes and the questions, and answers them as told.
    struct Probes : SettingsProbes, Questions {
        // Counted from the making of the object; each test that needs them makes its own, so they
        // start at 0.
        int server = 0, database = 0, errors = 0, questions = 0;
        // By default both servers answer and a question is refused, so a question that a test did
        // not expect blocks its save.
        bool serverUp = true, databaseUp = true, answerYes = false;
        QString lastQuestion;
        // Lists no servers unless a test puts its own function here, which it must do before the
        // box is opened.
        std::function<QStringList()> listing = [] { return QStringList(); };

        // The comma operator counts the call first and then returns the answer set by the test.
        bool ServerProbe(const QString&, quint16) override { return ++server, serverUp; }
        bool DatabaseProbe(const QString&, const QString&, const QString&) override {
            return ++database, databaseUp;
        }
        QStringList ListSqlServers() override { return listing(); }
        void ShowError(const QString&, const QString&) override { ++errors; }
        bool AskYesNo(const QString& text, const QString&) override {
            ++questions;
            lastQuestion = text;
            return answerYes;
        }
    };

    // A record that passes the address check and needs no server probe while address and port stay
    // unchanged, so each test can vary one thing.
    static ManagerConfig Config() {
        ManagerConfig c;
        c.ServerIP = QStringLiteral("127.0.0.1");
        c.ServerPort = 30006;
        c.SQLServer = QStringLiteral("db");
        return c;
    }

private slots:
    // 99 belongs to no provider on offer. The record's index becomes 1 as soon as the data source
    // is set, without any Save.
    void unknownProviderShownAsOpenStreetMap() {
        ManagerConfig c = Config();
        c.MapProviderIndex = 99;
        SettingsFrm frm(manager.Context());
        frm.SetDataSource(&c);
        QCOMPARE(frm.Form().mapProviderCmb->currentText(), QStringLiteral("Open street map"));
        QCOMPARE(c.MapProviderIndex, 1);
        QCOMPARE(frm.Form().mapProviderCmb->count(), 9);
    }

    void saveWritesTheControlsBack() {
        ManagerConfig c = Config();
        c.MapProviderIndex = 17;
        c.ObjectTooltipElements.ShowAddress = true; // second line of the object list
        Probes p;
        SettingsFrm frm(manager.Context(), &p, &p);
        frm.SetDataSource(&c);
        auto& ui = frm.Form();
        QVERIFY(ui.objectElementsLst->item(1)->checkState() == Qt::Checked);
        ui.sqlUserNameTxt->setText(QStringLiteral("newUser"));
        ui.sqlPasswordTxt->setText(QStringLiteral("newPass"));
        ui.historyTimeSpn->setValue(3600);
        ui.showObjectTooltipChk->setChecked(true);
        // The rows follow the element flags: row 0 is ShowName, row 1 ShowAddress and row 2
        // ShowNumber. A reordered list would break these numbers.
        ui.objectElementsLst->item(2)->setCheckState(Qt::Checked); // number
        // Looked up by text, because a position in the box is not a provider index: Yandex has
        // index 35 in a box of nine entries.
        ui.mapProviderCmb->setCurrentIndex(ui.mapProviderCmb->findText(QStringLiteral("Yandex")));
        // The dialog is not run with exec(), so click() carries out the whole save and result()
        // can be read on the next line.
        ui.saveBtn->click();
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(c.SQLUserName, QStringLiteral("newUser"));
        QCOMPARE(c.SQLPassword, QStringLiteral("newPass"));
        QCOMPARE(c.HistoryTime, 3600);
        QVERIFY(c.ShowObjectTooltip);
        QVERIFY(c.ObjectTooltipElements.ShowAddress && c.ObjectTooltipElements.ShowNumber);
        QVERIFY(!c.ObjectTooltipElements.ShowName);
        QCOMPARE(c.MapProviderIndex, 35);
        QCOMPARE(c.MapProviderName, QStringLiteral("Yandex"));
        // Same manager address and port: only the database is probed.
        QCOMPARE(p.server, 0);
        QCOMPARE(p.database, 1);
    }

    void invalidAddressStaysOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("blanks ignored") << QStringLiteral(" 10.0.0.1 ") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("host name") << QStringLiteral("server.local") << false;
        QTest::newRow("ipv6") << QStringLiteral("::1") << false;
        QTest::newRow("out of range") << QStringLiteral("10.0.0.256") << false;
    }
    // Rejected is also the result of a dialog that has not been closed yet, so for the bad rows it
    // shows that Save did not accept. An address that fails the check is not probed at all.
    void invalidAddressStaysOpen() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        ManagerConfig c = Config();
        Probes p;
        SettingsFrm frm(manager.Context(), &p, &p);
        frm.SetDataSource(&c);
        frm.Form().serverIPTxt->setText(address);
        frm.Form().saveBtn->click();
        QCOMPARE(p.errors, valid ? 0 : 1);
        QCOMPARE(frm.result(), int(valid ? QDialog::Accepted : QDialog::Rejected));
        // The blanks are ignored by the check but kept in the record: the first row stores its
        // address as typed.
        QCOMPARE(c.ServerIP, valid ? address : QStringLiteral("127.0.0.1"));
        QCOMPARE(p.server, valid ? 1 : 0); // a changed address is probed
    }

    // Each row has one side down, which is why the test can expect exactly one question.
    void unreachableServersAskBeforeSaving_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("databaseUp");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("saved");
        QTest::newRow("server down, no") << false << true << false << false;
        QTest::newRow("server down, yes") << false << true << true << true;
        QTest::newRow("database down, no") << true << false << false << false;
        QTest::newRow("database down, yes") << true << false << true << true;
    }
    // The database fields are left alone, yet the rows with the database down still bring a
    // question: its probe does not depend on a change, unlike the server's.
    void unreachableServersAskBeforeSaving() {
        QFETCH(bool, serverUp);
        QFETCH(bool, databaseUp);
        QFETCH(bool, answerYes);
        QFETCH(bool, saved);
        ManagerConfig c = Config();
        Probes p;
        p.serverUp = serverUp;
        p.databaseUp = databaseUp;
        p.answerYes = answerYes;
        SettingsFrm frm(manager.Context(), &p, &p);
        frm.SetDataSource(&c);
        // The new port is what gets the server probed, and it also shows afterwards whether the
        // record was written.
        frm.Form().serverPortSpn->setValue(30007);
        frm.Form().saveBtn->click();
        QCOMPARE(p.questions, 1);
        QCOMPARE(c.ServerPort, saved ? 30007 : 30006);
        QCOMPARE(frm.result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
    }

    // Both tooltips are switched on, but just the driver's gets an element. The save goes through
    // and switches off the one that would have nothing to show.
    void tooltipWithoutElementsIsCleared() {
        ManagerConfig c = Config();
        Probes p;
        SettingsFrm frm(manager.Context(), &p, &p);
        frm.SetDataSource(&c);
        frm.Form().showDriverTooltipChk->setChecked(true);
        frm.Form().showObjectTooltipChk->setChecked(true);
        frm.Form().driverElementsLst->item(1)->setCheckState(Qt::Checked);
        frm.Form().saveBtn->click();
        QVERIFY(c.ShowDriverTooltip);
        QVERIFY(c.DriverTooltipElements.ShowSpeed);
        QVERIFY(!c.ShowObjectTooltip);
    }

    // The lists must already match the record once the data source is set, before a box is
    // touched; after that each box governs its own list and not the other.
    void tooltipBoxesEnableTheirLists() {
        ManagerConfig c = Config();
        SettingsFrm frm(manager.Context());
        frm.SetDataSource(&c);
        QVERIFY(!frm.Form().driverElementsLst->isEnabled());
        frm.Form().showDriverTooltipChk->setChecked(true);
        QVERIFY(frm.Form().driverElementsLst->isEnabled());
        QVERIFY(!frm.Form().objectElementsLst->isEnabled());
    }

    // One click ticks an element or clears it, on its box or on its text.
    void oneClickTicksAnElement_data() {
        QTest::addColumn<bool>("onTheBox");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("the box, clear") << true << false;
        QTest::newRow("the box, ticked") << true << true;
        QTest::newRow("the text, clear") << false << false;
        QTest::newRow("the text, ticked") << false << true;
    }
    void oneClickTicksAnElement() {
        QFETCH(bool, onTheBox);
        QFETCH(bool, ticked);
        ManagerConfig c = Config();
        c.ShowDriverTooltip = true;
        // Flag 1 is ShowSpeed, the element clicked below. Flag 0 is ticked and has to stay so,
        // which shows that the click does not reach the neighbouring line.
        c.DriverTooltipElements = {true, ticked, false, false};
        SettingsFrm frm(manager.Context());
        frm.SetDataSource(&c);
        frm.show();
        // Item rectangles are reliable only once the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QListWidget* list = frm.Form().driverElementsLst;
        QListWidgetItem* speed = list->item(1);
        const QRect line = list->visualItemRect(speed);
        // The box sits at the line's left end, the text to its right.
        const QPoint at = onTheBox ? QPoint(line.left() + line.height() / 2 + 2, line.center().y())
                                   : QPoint(line.left() + line.width() / 2, line.center().y());
        // Sent to the viewport, whose coordinates visualItemRect() uses. If box and list both
        // handled the click, the tick would change twice and end where it began, which the next
        // check would notice.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(speed->checkState(), ticked ? Qt::Unchecked : Qt::Checked);
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    }

    // The edit lives in the control alone until Save, so closing the dialog has nothing to undo.
    void cancelLeavesTheRecord() {
        ManagerConfig c = Config();
        SettingsFrm frm(manager.Context());
        frm.SetDataSource(&c);
        frm.Form().sqlUserNameTxt->setText(QStringLiteral("changed"));
        frm.Form().closeBtn->click();
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QVERIFY(c.SQLUserName.isEmpty());
    }

    // The servers are listed when the box is first opened, not when the dialog is made.
    void serverListIsFilledOnFirstOpening() {
        ManagerConfig c = Config();
        // Differs in case from the listed db: the filled box must select that entry and show its
        // spelling, not add a third one.
        c.SQLServer = QStringLiteral("DB");
        // The lambda below refers to this counter, so it is declared before the dialog and
        // outlives it.
        int listings = 0;
        Probes p;
        p.listing = [&] {
            ++listings;
            return QStringList{"a\\SQLEXPRESS", "db"};
        };
        SettingsFrm frm(manager.Context(), &p, &p);
        frm.SetDataSource(&c);
        frm.show();
        QTest::mouseClick(frm.Form().sqlServerCmb, Qt::LeftButton);
        // Closes the popup, so that the second click opens the box anew instead of landing on an
        // open list.
        QTest::keyClick(frm.Form().sqlServerCmb->view(), Qt::Key_Escape);
        QCOMPARE(frm.Form().sqlServerCmb->count(), 2);
        QCOMPARE(frm.Form().sqlServerCmb->currentText(), QStringLiteral("db"));
        QTest::mouseClick(frm.Form().sqlServerCmb, Qt::LeftButton);
        QCOMPARE(listings, 1);
    }

    // No data source is set, as mask and font belong to the form itself.
    void passwordIsMasked() {
        SettingsFrm frm(manager.Context());
        QCOMPARE(frm.Form().sqlPasswordTxt->echoMode(), QLineEdit::Password);
        QCOMPARE(frm.font().family(), QStringLiteral("Verdana"));
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

// Widgets need a QApplication, so this test needs a GUI platform, if only an offscreen one.
QTEST_MAIN(TestSettingsFrm)
#include "tst_SettingsFrm.moc"
