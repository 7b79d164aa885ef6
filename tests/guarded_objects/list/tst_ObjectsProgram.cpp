// The objects tab in the assembled program (TProgram, as ProgramMain builds it) on a demo
// station with the monitoring-server stand-in: the tab's wiring points are connected, and an
// operator finds an object, edits it on the card while the events tab rests, and applies.
#include "CommandHandler.h"
#include "MainFrm.h"
#include "ObjectCopyFrm.h"
#include "ObjectFilterFrm.h"
#include "ObjectFra.h"
#include "ObjectSelectionFra.h"
#include "ObjectStateFra.h"
#include "ObjectsFra.h"
#include "PrintOptionsFrm.h"
#include "ProgramFixture.h"
#include "ProgramLog.h"
#include "ReportDataModule.h"
#include "Wiring.h"
#include "ui_ObjectFra.h"
#include "ui_PrintOptionsFrm.h"

#include "report/Output.h"
#include "report/PreviewDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

class TestObjectsProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void objectsTabPointsAreConnected();
    void operatorEditsAnObjectInTheProgram();
    void stateListAndTheServersRefresh();
    void operatorPrintsTheCardAndTheList();

private:
    bool Start();
    bool LogIn();
    void CheckNoTextMissing();
    static void SavePage(const report::Document& document, const QString& name);
    std::unique_ptr<ProgramFixture> F;
    ProgramTexts Texts;
};

// Runs once before the tests. If the table cannot be loaded, Qt Test skips all of them, since the
// checks for missing texts would mean nothing.
void TestObjectsProgram::initTestCase() {
    QVERIFY(Texts.load());
}

// Returns the outcome instead of checking it, because QVERIFY leaves only the function it stands
// in: the test has to stop itself when the program did not start.
bool TestObjectsProgram::Start() {
    F = std::make_unique<ProgramFixture>();
    return F->start();
}

// The operator logs in on a wide window.
bool TestObjectsProgram::LogIn() {
    // The size is set before the log-in, so the tabs are laid out at full width from the start.
    F->window()->resize(1920, 1000);
    return F->logIn(1);
}

// Runs after a failed test as well, so the program is gone before the next Start builds another.
void TestObjectsProgram::cleanup() {
    F.reset();
}

void TestObjectsProgram::objectsTabPointsAreConnected() {
    QVERIFY(Start());
    QStringList waiting;
    // An entry without a point names nothing that Wiring could report, so it is left out.
    for (const TWaitingConnection& w : WaitingConnections())
        if (!w.Point.isEmpty())
            waiting << w.Point;
    // Lists are compared in order, so the expected names are sorted first.
    waiting.sort();
    // Equality works both ways: a point that lost its connection fails here, and so does one still
    // listed as waiting after it was connected.
    QCOMPARE(Wiring::Unconnected(), waiting);
    // The comparison alone would pass if a point of this tab were put on the waiting list, so
    // these points are barred from it by name.
    for (const char* point :
         {"EventRoad.ObjectCard", "MainFrm.ObjectFilter", "MainFrm.ObjectsTab",
          "TClientCommandHandler.RefreshObjectsStatusRequested",
          "TClientCommandHandler.ObjectEdited", "TClientCommandHandler.PendingObjectApplyRequested",
          "TReconnection.ObjectEditRestartRequested"})
        QVERIFY2(!waiting.contains(QLatin1String(point)), point);
}

void TestObjectsProgram::operatorEditsAnObjectInTheProgram() {
    QVERIFY(Start());
    QVERIFY(LogIn());
    TMainFrm* window = F->program->MainWindow();
    TObjectsFra* objects = F->program->Objects();
    QWidget* tab = window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS"));
    QVERIFY(window->MainPGC->isTabVisible(window->MainPGC->indexOf(tab)));
    window->MainPGC->setCurrentWidget(tab);
    // Showing the tab is what prepares the frame and its filter; nothing else has been called for
    // it up to here.
    QVERIFY(objects->Prepared());
    QVERIFY(objects->ObjectFilterFrm1->Initialized);
    // The demo station starts with the list closed: Find lists every object.
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    QVERIFY(objects->ObjectFilterFrm1->GetObjectCount() > 10);
    TObjectFra* card = objects->ObjectFra1;
    QVERIFY(card->isVisible());
    QVERIFY(objects->GroupsTabBar->count() >= 1);
    // A subgroup tab is drawn for every subgroup of an object that has some.
    for (int row = 0; objects->GroupsTabBar->count() < 2 && row < 100; ++row)
        objects->ObjectFilterFrm1->Grid()->selectRow(row);
    // The loop ends at the first object with two tabs or after 100 rows; this check tells the two
    // endings apart.
    QVERIFY(objects->GroupsTabBar->count() >= 2);
    // Kept from the object the loop stopped at, so that the database can be asked for this very
    // row after the edit.
    const qint64 id = card->Session().Row().Id();
    // Pictures of the tab for the closing note, once the layout has settled.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    // Lets the event loop run, so that pending layout and painting are done before the picture.
    QTest::qWait(100);
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("objects-tab.png")));

    QLineEdit* name = card->Form()->NameEdt;
    // The first key then replaces the whole old name.
    name->selectAll();
    for (const QChar c : QStringLiteral("Objektas redaguotas")) {
        // The key code is 0 and only the text is given, so the field receives the character
        // whatever keyboard layout is in use.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(name, &press);
    }
    // The desk rests while the card is edited: the events tab and the list.
    QVERIFY(card->EditMode());
    // The events tab is hidden while the card is edited and must come back after Apply, which is
    // checked below.
    QVERIFY(!window->MainPGC->isTabVisible(window->MainPGC->indexOf(window->EventsTBS)));
    QVERIFY(!objects->ObjectFilterFrm1->isEnabled());
    if (!shots.isEmpty())
        window->grab().save(QDir(shots).filePath(QStringLiteral("objects-tab-editing.png")));
    // Marks the end of what the server has received so far, so that only lines caused by Apply are
    // looked at later.
    const int from = F->server->received().size();
    // Messages from the log-in or the search must not be taken for a complaint of Apply.
    F->messages.clear();
    QTest::mouseClick(card->Form()->ApplyBtn, Qt::LeftButton);
    QVERIFY2(F->messages.isEmpty(), qPrintable(F->messages.join(u'\n')));
    QVERIFY(!card->EditMode());
    QVERIFY(window->MainPGC->isTabVisible(window->MainPGC->indexOf(window->EventsTBS)));
    QVERIFY(objects->ObjectFilterFrm1->isEnabled());
    // Every text the tab showed has one in the table.
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
    // The new name is read from the station itself, since the card would show the typed text even
    // if nothing had been stored.
    sql::Connection& db = F->program->Connections()->MSConnection;
    QCOMPARE(db.queryFirst(QStringLiteral("SELECT name FROM objects WHERE Id = :id"),
                           {{QStringLiteral("id"), id}})
                 .value(0, 0)
                 .toString(),
             QStringLiteral("Objektas redaguotas"));
    // The lines travel over a connection, so they are waited for, three seconds at most. Once the
    // ObjectEdited_ line is there, the reload lines sent before it are there too.
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& line : F->server->received().mid(from))
                if (line.startsWith(QLatin1String("ObjectEdited_")))
                    return true;
            return false;
        },
        3000));
    QStringList sent = F->server->received().mid(from);
    // Removes all other traffic, keeping the Reload lines and ObjectEdited_ in the order of their
    // arrival.
    sent.removeIf([](const QString& line) {
        return !line.startsWith(QLatin1String("Reload")) &&
               !line.startsWith(QLatin1String("ObjectEdited_"));
    });
    // The server must be told to reload the data before anyone is told of the edit. The list
    // cannot be empty here, because the wait above found a line that is kept.
    QVERIFY2(sent.first().startsWith(QLatin1String("ReloadObjectData_")), qPrintable(sent.first()));
}

void TestObjectsProgram::stateListAndTheServersRefresh() {
    QVERIFY(Start());
    QVERIFY(LogIn());
    TMainFrm* window = F->program->MainWindow();
    TObjectsFra* objects = F->program->Objects();
    TObjectStateFra* states = F->program->ObjectState();
    QWidget* stateTab = window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectStateTBS"));
    QVERIFY(window->MainPGC->isTabVisible(window->MainPGC->indexOf(stateTab)));
    // Some objects tracked and checked against their schedules, in every state.
    sql::Connection& station = F->program->Connections()->MSConnection;
    // Written before the tab is shown, because showing it reads the list. The remainders spread
    // the states over the objects: Id 6 gets seek state 1, objectstate 0 and objectstatus 2. Id 77
    // divides by both 7 and 11 and gets 1, as the first case wins. Each Id divisible by 5 keeps
    // what it had.
    station.exec(QStringLiteral(
        "UPDATE objects SET OpenCloseSeekState = 1 + Id % 2, objectstate = Id % 3, "
        "objectstatus = (Id / 3) % 3, reacttoeachevent = CASE WHEN Id % 7 = 0 THEN 1 WHEN Id % "
        "11 = 0 THEN 2 ELSE 0 END WHERE Id % 5 <> 0"));
    // Showing the tab lists every object the operator may see, one row each.
    window->MainPGC->setCurrentWidget(stateTab);
    QVERIFY(states->IsOpen());
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        states->SetCurrentRow(2);
        QTest::qWait(100);
        window->grab().save(QDir(shots).filePath(QStringLiteral("object-state-list.png")));
    }
    sql::Connection& db = F->program->Connections()->MSConnection;
    // The expected number comes from a query of its own: main rows only, in group 0 or in a group
    // that the operator's user group receives.
    const int visible =
        db.queryFirst(QStringLiteral("SELECT COUNT(*) FROM objects WHERE MainSubId IS NULL AND "
                                     "(groupid = 0 OR groupid IN (SELECT rf.objectgroupid FROM "
                                     "receivefrom rf JOIN users u ON u.usergroup = "
                                     "rf.usergroupid WHERE u.id = :me))"),
                      {{QStringLiteral("me"), F->session().UserId().toLongLong()}})
            .value(0, 0)
            .toInt();
    // Guards the next comparison, which would prove little on a station with hardly any objects.
    QVERIFY(visible > 10);
    QCOMPARE(states->RowCount(), visible);
    // A double click shows the object on the objects tab.
    states->SetCurrentRow(3);
    // Read before the double click, which leaves this tab.
    const int id = states->RowValue(3, QStringLiteral("id")).toInt();
    // The signal is sent directly, so the row need not be scrolled into view for a mouse click.
    emit states->Grid()->doubleClicked(states->Grid()->model()->index(3, 1));
    QCOMPARE(window->MainPGC->currentWidget()->objectName(), QStringLiteral("ObjectsTBS"));
    QCOMPARE(objects->ObjectFra1->Session().Row().Id(), id);
    // The object arrives as the custom object, so it can be shown even when the list on the
    // objects tab does not hold it.
    QCOMPARE(objects->CustomObjectRelationId(),
             states->RowValue(3, QStringLiteral("RelationId")).toInt());
    // The card's Copy opens the copy dialog with the card's pages; cancelled, nothing is sent.
    QStringList tabs;
    // Plays the operator's part in the dialog. It has to be set before Copy is clicked, because
    // the click returns only when the dialog is finished, and tabs is filled by then.
    F->objectCopy.Play = [&](TObjectCopyFrm& dialog) {
        dialog.ObjectSelectionFra1()->ObjectsDBGrid()->selectRow(1);
        // An object and a page are chosen, so there is something to copy and only the rejection
        // can be why nothing is sent.
        dialog.TabChecked(0, true);
        for (int i = 0; i < dialog.ObjectTabsChk()->count(); ++i)
            tabs << dialog.ObjectTabsChk()->item(i)->text();
        if (!shots.isEmpty()) {
            dialog.resize(1150, 560);
            dialog.show();
            QTest::qWait(100);
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("object-copy.png")));
        }
        dialog.reject();
    };
    // Taken just before the click, so that reload lines from earlier steps do not count against
    // the cancelled copy.
    const int sentBefore = F->server->received().size();
    QTest::mouseClick(objects->ObjectFra1->Form()->CopyBtn, Qt::LeftButton);
    // The function holds references to local variables of this test, so it is taken out as soon as
    // it has served.
    F->objectCopy.Play = nullptr;
    QVERIFY2(tabs.size() >= 5, qPrintable(tabs.join(u',')));
    QCOMPARE(tabs.first(), Tr(QStringLiteral("MainData")));
    // Proving that nothing was sent needs some time in which a line could still arrive.
    QTest::qWait(200);
    for (const QString& line : F->server->received().mid(sentBefore))
        QVERIFY2(!line.startsWith(QLatin1String("Reload")), qPrintable(line));
    // "RefreshObjectsStatus" from the server reads the open list again.
    QTest::mouseClick(objects->ObjectFilterFrm1->findChild<QPushButton*>(QStringLiteral("FindBt1")),
                      Qt::LeftButton);
    const int listed = objects->ObjectFilterFrm1->GetObjectCount();
    // The row is written past the program, so the list cannot know of it until it is read again.
    // Group 0 makes it visible to the operator.
    db.exec(QStringLiteral("INSERT INTO objects (receivernr, linenr, objectid, subgroup, "
                           "mainsubgroup, groupid, name) VALUES ('0F', '1', 4095, 0, 'Yes', 0, "
                           "'Naujas')"));
    // Handed straight to the command handler as if the server had sent it, so the list can be
    // checked at once, with no waiting.
    F->program->Commands()->HandleServerLine(QStringLiteral("RefreshObjectsStatus"));
    QCOMPARE(objects->ObjectFilterFrm1->GetObjectCount(), listed + 1);
}

void TestObjectsProgram::CheckNoTextMissing() {
    // Every text the tab showed has one in the table.
    QVERIFY2(Texts.missing().isEmpty(), qPrintable(Texts.missing()));
}

// The first page as its PDF file shows it, for the pictures of the closing note.
void TestObjectsProgram::SavePage(const report::Document& document, const QString& name) {
    // Without a picture folder or the pdftoppm tool this does nothing, so neither is needed for
    // the tests to pass.
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (shots.isEmpty() || pdftoppm.isEmpty())
        return;
    const QDir out(shots);
    const QString pdf = out.filePath(name + QStringLiteral(".pdf"));
    report::writePdf(document, pdf, {QStringLiteral("OrvexMSclient")});
    // Converts page 1 only, at 90 dots per inch. The option -singlefile keeps the page number out
    // of the name, so the result is the given name with .png.
    QProcess::execute(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                 QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                 out.filePath(name)});
    // The PDF was only a step on the way to the picture, and execute has waited until the tool was
    // done with it.
    QFile::remove(pdf);
}

void TestObjectsProgram::operatorPrintsTheCardAndTheList() {
    QVERIFY(Start());
    // The templates beside the program, in the folder the program was handed.
    QCOMPARE(F->program->Reports()->ProgramFolder, QStringLiteral(ORVEX_BIN_DIR));
    QVERIFY(LogIn());
    TMainFrm* window = F->program->MainWindow();
    TObjectsFra* objects = F->program->Objects();
    window->MainPGC->setCurrentWidget(
        window->MainPGC->findChild<QWidget*>(QStringLiteral("ObjectsTBS")));
    TObjectFilterFrm* filter = objects->ObjectFilterFrm1;
    QTest::mouseClick(filter->findChild<QPushButton*>(QStringLiteral("FindBt1")), Qt::LeftButton);
    filter->Grid()->selectRow(2);
    // Id and name are kept before printing and tie both documents to the row chosen here.
    const qint64 id = objects->ObjectFra1->Session().Row().Id();
    const QString name = objects->ObjectFra1->Session().Row().Text(QStringLiteral("name"));
    QVERIFY(id > 0);

    // Print: the options dialog, then the card's preview.
    QPushButton* print = filter->PrintButton();
    QVERIFY(print->isEnabled());
    bool optionsShown = false;
    QTimer poll;
    // The click on Print does not return while the options dialog is open, so the dialog is
    // answered from a timer, which goes on running inside the dialog's event loop. Until the
    // dialog is there the cast gives null and the tick does nothing.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* dialog = qobject_cast<TPrintOptionsFrm*>(QApplication::activeModalWidget())) {
            optionsShown = true;
            dialog->Form()->SchemesChk->setChecked(false);
            QTest::mouseClick(dialog->Form()->OkBtn, Qt::LeftButton);
        }
    });
    // Started before the click, for after it there would be nobody to press OK.
    poll.start(20);
    std::optional<report::Document> card;
    bool deskResting = false;
    const QMetaObject::Connection cardShown =
        connect(F->program->Reports(), &TReportDataModule::PreviewShown, this,
                [&](report::PreviewDialog* shown) {
                    report::PreviewDialog& preview = *shown;
                    // The document is copied out, since the preview is closed two lines below and
                    // the checks come after the click.
                    card = preview.document();
                    // The session holds this flag only while the preview is open, so it must be
                    // read here; after the click it is expected to be false again.
                    deskResting = F->session().PrintPreviewShown();
                    preview.close();
                });
    QTest::mouseClick(print, Qt::LeftButton);
    poll.stop();
    // The handler writes to card and deskResting, so it is cut off before another preview can
    // overwrite them.
    disconnect(cardShown);
    QVERIFY(optionsShown);
    QVERIFY(card);
    QVERIFY(deskResting);
    QVERIFY(!F->session().PrintPreviewShown());
    // The report was asked for the id of the chosen row and not merely for some object with the
    // same name.
    QCOMPARE(F->program->Reports()->ObjectQueryParams.value(QStringLiteral("id")).toLongLong(), id);
    QVERIFY2(card->pageLines(0).join(u'\n').contains(name), qPrintable(name));
    SavePage(*card, QStringLiteral("report-object-card"));

    // Report: the list of the criteria on screen.
    std::optional<report::Document> list;
    // The list's preview is announced by the filter frame and not by the report module, so it
    // needs a connection of its own. Closing the preview lets the click on Report return.
    const QMetaObject::Connection listShown = connect(filter, &TObjectFilterFrm::ReportPreviewShown,
                                                      this, [&](report::PreviewDialog* shown) {
                                                          report::PreviewDialog& preview = *shown;
                                                          list = preview.document();
                                                          preview.close();
                                                      });
    QTest::mouseClick(filter->findChild<QPushButton*>(QStringLiteral("ReportBt1")), Qt::LeftButton);
    disconnect(listShown);
    QVERIFY(list);
    QVERIFY(list->pageCount() >= 2); // the demo station's objects fill more than a page
    // The chosen object was the third row of the list, so its name is looked for on the first
    // page.
    QVERIFY(list->pageLines(0).join(u'\n').contains(name));
    SavePage(*list, QStringLiteral("report-object-list"));
    // Neither print may have raised a message. The texts are checked last, when the dialogs and
    // previews have been shown.
    QVERIFY2(F->messages.isEmpty(), qPrintable(F->messages.join(u'\n')));
    CheckNoTextMissing();
}

QTEST_MAIN(TestObjectsProgram)
#include "tst_ObjectsProgram.moc"
