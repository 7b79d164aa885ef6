// The object card's main data page in the assembled program on a demo station: the operator
// edits it (the picture of the page in edit mode), every text it shows is translated, Apply
// writes it, and the log-off leaves every area of the card on for the next operator.
#include "CommandHandler.h"
#include "MainFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectsFra.h"
#include "ProgramFixture.h"
#include "ProgramLog.h"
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
    void mainDataPageInTheProgram();

private:
    bool Start();
    bool LogIn();
    std::unique_ptr<ProgramFixture> F;
    ProgramTexts Texts;
};

void TestObjectMainDataProgram::initTestCase() {
    QVERIFY(Texts.load());
}

bool TestObjectMainDataProgram::Start() {
    F = std::make_unique<ProgramFixture>();
    return F->start();
}

// The operator logs in on a wide window.
bool TestObjectMainDataProgram::LogIn() {
    F->window()->resize(1920, 1000);
    return F->logIn(1);
}

void TestObjectMainDataProgram::cleanup() {
    F.reset();
}

void TestObjectMainDataProgram::mainDataPageInTheProgram() {
    QVERIFY(Start());
    QVERIFY(LogIn());
    TMainFrm* window = F->program->MainWindow();
    TObjectsFra* objects = F->program->Objects();
    window->MainPGC->setCurrentWidget(
        window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS")));
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    TObjectFra* card = objects->ObjectFra1;
    Ui::TObjectFra* ui = card->Form();
    // A main subgroup of an object with subgroups.
    for (int row = 0; objects->GroupsTabBar->count() < 2 && row < 100; ++row)
        objects->ObjectFilterFrm1->Grid()->selectRow(row);
    objects->GroupsTabBar->setCurrentIndex(0);
    QVERIFY(card->IsMainSubgroup);
    ui->ObjectPageControl->setCurrentWidget(ui->MainDataSht);
    QVERIFY(ui->ReceiverNrMed->isEnabled());
    QVERIFY(!ui->UseMainSubgroupCh6->isEnabled());
    const qint64 id = card->Session().Row().Id();

    ui->NameEdt->selectAll();
    for (const QChar c : QStringLiteral("Parduotuvė „Ąžuolas“")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ui->NameEdt, &press);
    }
    const int city = ui->CityCmb->findText(QStringLiteral("Kaunas"));
    QVERIFY(city > 0);
    const qint64 cityId = ui->CityCmb->itemData(city).toLongLong();
    ui->CityCmb->setCurrentIndex(city);
    emit ui->CityCmb->activated(city);
    ui->ContractEdt->setFocus();
    QVERIFY(card->EditMode());
    QCOMPARE(ui->StreetCmb->currentText(), QString());
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    QTest::qWait(100);
    if (!shots.isEmpty())
        card->grab().save(QDir(shots).filePath(QStringLiteral("object-main-data.png")));

    F->messages.clear();
    QTest::mouseClick(ui->ApplyBtn, Qt::LeftButton);
    QVERIFY2(F->messages.isEmpty(), qPrintable(F->messages.join(u'\n')));
    QVERIFY(!card->EditMode());
    sql::Connection& db = F->program->Connections()->MSConnection;
    const sql::ResultSet row =
        db.queryFirst(QStringLiteral("SELECT name, city, street FROM objects WHERE Id = :id"),
                      {{QStringLiteral("id"), id}});
    QCOMPARE(row.value(0, 0).toString(), QStringLiteral("Parduotuvė „Ąžuolas“"));
    QCOMPARE(row.value(0, 1).toLongLong(), cityId);
    QVERIFY(row.value(0, 2).isNull());
    // Every text the page showed has one in the table.
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));

    // An area switched off for this operator is on again once he logs off.
    TControlStateGroup::SetEnabled(card->ControlStates()->FindGroup(QStringLiteral("Panel9")),
                                   false);
    QVERIFY(!ui->NameEdt->isEnabled());
    F->session().PerformLogoff();
    QVERIFY(ui->NameEdt->isEnabled());
}

QTEST_MAIN(TestObjectMainDataProgram)
#include "tst_ObjectMainDataProgram.moc"
