// The object card's main data page in the assembled program on a demo station: the operator
// edits it (the picture of the page in edit mode), every text it shows is translated, Apply
// writes it, and the log-off leaves every area of the card on for the next operator.
#include "CommandHandler.h"
#include "ConnectionInfo.h"
#include "ConnectionLostFrm.h"
#include "ConnectionsModule.h"
#include "Language.h"
#include "LoginFrm.h"
#include "MainFrm.h"
#include "MessageBoxFrm.h"
#include "MonitoringServer.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectsFra.h"
#include "Program.h"
#include "ProgramLog.h"
#include "ProgramStart.h"
#include "Session.h"
#include "StartupUi.h"
#include "StationFixture.h"
#include "Wiring.h"
#include "ui_ObjectFra.h"

#include <QComboBox>
#include <QScrollArea>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestObjectMainDataProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void mainDataPageInTheProgram();

private:
    bool Start();
    bool LogIn();
    StationFixture Stations;
    QTemporaryDir Home;
    std::unique_ptr<monitoring_server::Server> Server;
    std::unique_ptr<TProgram> Program;
    // Filled by the message box seam, so a test can check that the program had nothing to tell the
    // operator.
    QStringList Messages;
    QTemporaryDir LanguageDir;
    TLanguage Language;
};

void TestObjectMainDataProgram::initTestCase() {
    Stations.create();
    qputenv("HOME", Home.path().toUtf8());
    // The settings and the key file are directed into the temporary home before the program
    // starts, so the test neither reads nor changes those of the user running it.
    qputenv("ORVEX_REGISTRY_FILE", Home.filePath(QStringLiteral("registry.ini")).toUtf8());
    qputenv("ORVEX_SECRET_KEY_FILE", Home.filePath(QStringLiteral("secret.key")).toUtf8());
    // The program's own translation table, in English; a key without a text is noted in the
    // test's own Language.missing.
    QVERIFY(QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"),
                        LanguageDir.filePath(QStringLiteral("Language.lng"))));
    Language.ProgramDir = LanguageDir.path();
    QVERIFY(Language.LoadLanguage(QStringLiteral("Language.lng")));
    AppLanguage = &Language;
}

// The order matters: the server must be listening before its ports can be passed on, and the
// message seam is in place before the program can show a box. The test writes to a copy of the
// station, which leaves the created one unchanged.
bool TestObjectMainDataProgram::Start() {
    const QString station = Stations.copy();
    monitoring_server::Options o;
    // Port 0 lets the system pick a free port, so runs side by side don't collide. The real
    // numbers are asked from the server below.
    o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
    o.stationDir = station;
    Server = std::make_unique<monitoring_server::Server>(o);
    if (!Server->start())
        return false;
    // Each box is answered with yes and its text recorded, so no modal window can stop the run.
    MessageBoxSeam = [this](const TShownMessage& m) {
        Messages << m.Text;
        return int(mrYes);
    };
    InitProgramStart();
    LoadConnectionRecords();
    // The connection records are loaded first and then pointed at the copied station and the local
    // server.
    DatabaseConnection->Host = QStringLiteral("file:") + station;
    DatabaseConnection->Complete = true;
    TCPConnection->Host = QStringLiteral("127.0.0.1");
    TCPConnection->Port = Server->port();
    TCPConnection->Complete = true;
    Program = std::make_unique<TProgram>();
    Program->Connections()->TimePort = Server->timePort();
    return Program->Start();
}

bool TestObjectMainDataProgram::LogIn() {
    const stationdb::Account account = Stations.created().accounts.value(1); // the operator
    // The seam has to be set before FormActivate, which brings up the login. It fills in the
    // operator's account and presses OK, and it is cleared afterwards so that a later login isn't
    // answered by it.
    LoginDialogSeam = [account](TLoginFrm& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("UserNameEdt"))->setText(account.userName);
        dialog.findChild<QLineEdit*>(QStringLiteral("PassWordEdt"))->setText(account.password);
        dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    };
    Program->MainWindow()->resize(1920, 1000);
    Program->MainWindow()->show();
    Program->MainWindow()->FormActivate();
    LoginDialogSeam = nullptr;
    return LoggedIn;
}

void TestObjectMainDataProgram::cleanupTestCase() {
    // The global pointer refers to a member of this test object, so it is cleared before that
    // member goes.
    AppLanguage = nullptr;
}

// The program goes before the server it is connected to. The rest are globals that outlive the
// test function and would otherwise carry its state into the next start.
void TestObjectMainDataProgram::cleanup() {
    Program.reset();
    Server.reset();
    FreeProgramStart();
    MessageBoxSeam = nullptr;
    StartupUi() = TStartupUi();
    ResetProgramEnding();
    SetFormState(TMainFormState::Empty);
    ClosingConfirmed = false;
    CloseQueryRunning = false;
}

void TestObjectMainDataProgram::mainDataPageInTheProgram() {
    QVERIFY(Start());
    QVERIFY(LogIn());
    TMainFrm* window = Program->MainWindow();
    TObjectsFra* objects = Program->Objects();
    window->MainPGC->setCurrentWidget(
        window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS")));
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    TObjectFra* card = objects->ObjectFra1;
    Ui::TObjectFra* ui = card->Form();
    // A main subgroup of an object with subgroups.
    for (int row = 0; objects->GroupsTabBar->count() < 2 && row < 100; ++row)
        objects->ObjectFilterFrm1->Grid()->selectRow(row);
    // The loop above selects rows until an object shows at least two tabs, giving up after 100.
    // The first tab is its main subgroup, as the next check confirms.
    objects->GroupsTabBar->setCurrentIndex(0);
    QVERIFY(card->IsMainSubgroup);
    ui->ObjectPageControl->setCurrentWidget(ui->MainDataSht);
    QVERIFY(ui->ReceiverNrMed->isEnabled());
    QVERIFY(!ui->UseMainSubgroupCh6->isEnabled());
    const qint64 id = card->Session().Row().Id();

    ui->NameEdt->selectAll();
    for (const QChar c : QStringLiteral("Parduotuvė „Ąžuolas“")) {
        // The events carry the character as text with no key code, because the quotation marks and
        // letters such as Ą lie outside Latin-1. The name was selected beforehand, so the first
        // character replaces it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ui->NameEdt, &press);
    }
    const int city = ui->CityCmb->findText(QStringLiteral("Kaunas"));
    QVERIFY(city > 0);
    const qint64 cityId = ui->CityCmb->itemData(city).toLongLong();
    ui->CityCmb->setCurrentIndex(city);
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice by the user,
    // so it is sent by hand. The card answers by emptying the street, which is why the street is
    // NULL after Apply.
    emit ui->CityCmb->activated(city);
    ui->ContractEdt->setFocus();
    QVERIFY(card->EditMode());
    QCOMPARE(ui->StreetCmb->currentText(), QString());
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    // The event loop runs briefly so that pending painting is done before the picture is taken.
    // The picture is saved only when the variable names a directory.
    QTest::qWait(100);
    if (!shots.isEmpty())
        card->grab().save(QDir(shots).filePath(QStringLiteral("object-main-data.png")));

    // Messages from the start and the login are dropped, so that what is found afterwards can only
    // come from Apply.
    Messages.clear();
    QTest::mouseClick(ui->ApplyBtn, Qt::LeftButton);
    QVERIFY2(Messages.isEmpty(), qPrintable(Messages.join(u'\n')));
    QVERIFY(!card->EditMode());
    sql::Connection& db = Program->Connections()->MSConnection;
    const sql::ResultSet row =
        db.queryFirst(QStringLiteral("SELECT name, city, street FROM objects WHERE Id = :id"),
                      {{QStringLiteral("id"), id}});
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("Parduotuvė „Ąžuolas“"));
    QCOMPARE(row.value(0, 1).toLongLong(), cityId);
    QVERIFY(row.value(0, 2).isNull());
    // Every text the page showed has one in the table.
    QVERIFY2(!QFile::exists(LanguageDir.filePath(QStringLiteral("Language.missing"))),
             qPrintable([this] {
                 QFile f(LanguageDir.filePath(QStringLiteral("Language.missing")));
                 f.open(QIODevice::ReadOnly);
                 return QString::fromUtf8(f.readAll());
             }()));

    // An area switched off for this operator is on again once he logs off.
    TControlStateGroup::SetEnabled(card->ControlStates()->FindGroup(QStringLiteral("Panel9")),
                                   false);
    // Switching the group off reaches the edit inside it. This makes the check after the log-off
    // meaningful, since the edit would otherwise have been enabled all along.
    QVERIFY(!ui->NameEdt->isEnabled());
    PerformLogoff();
    QVERIFY(ui->NameEdt->isEnabled());
}

QTEST_MAIN(TestObjectMainDataProgram)
#include "tst_ObjectMainDataProgram.moc"
