// The event report window on the fixture station: the objects and subgroups, the event lists,
// the statements it prepares, the heading, the file and the preview.
#include "EventReportFixture.h"
#include "ui_ReportsFilterFrm.h"

#include "Language.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "PrepareReportData.h"
#include "ReportDataModule.h"
#include "ReportFieldsFra.h"
#include "ReportFileAnswers.h"
#include "ReportsFilterFrm.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "TestTexts.h"

#include "report/DesignerDialog.h"
#include "report/Output.h"
#include "report/PreviewDialog.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

// The tests share one station, database, session and report module, built once in initTestCase().
// The window is new for each test: init() makes and prepares it, cleanup() deletes it. init() also
// empties the messages and sets the operator and permissions again, so a test may change those
// freely. Anything else it changes on the shared objects, such as the module's connection or
// program folder, it must put back itself.
class tst_ReportsFilterFrm : public QObject {
    Q_OBJECT

    EventReportFixture Station;
    sql::Connection Db;
    TAnsweredBoxes Boxes;       // the operator's message boxes
    TReportFileAnswers Answers; // the operator names the files
    // Takes Answers in its initialiser, so Answers has to stay declared above it.
    TReportDataModule Module{Answers};
    // One folder for the whole run. Files written by different tests therefore need different
    // names; the two rows of fileHoldsALinePerNote do write the same events.csv, one after the
    // other.
    QTemporaryDir Files;
    TSession Session; // the operator the window is for
    // Owned by the test object. A test that wants another window deletes this one first and
    // assigns the new one here, so that ui() and cleanup() reach it.
    TReportsFilterFrm* Frm = nullptr;
    QList<TShownMessage> Messages;
    // Called from the PreviewShown handler connected in initTestCase(); while it is empty the
    // handler does nothing. Tests put lambdas here that capture their locals by reference, so it
    // must be emptied before such a test returns.
    std::function<void(report::PreviewDialog&)> WhilePreviewShown;

    // Goes through Frm at each call, so it stays right after a test has replaced the window. Do
    // not keep its result across such a replacement.
    Ui::TReportsFilterFrm* ui() const { return Frm->Form(); }

    // Sets the period from 1 December 2023 00:00:00 to 29 February 2024 23:59:59, that is 31 + 31
    // + 29 = 91 days. The event ids and the heading texts expected below hold for this period
    // only.
    void Quarter() {
        ui()->DateFromFrame->SetDate(QDate(2023, 12, 1));
        ui()->TimeFromFrame->SetTime(QTime(0, 0));
        ui()->DateToFrame->SetDate(QDate(2024, 2, 29));
        ui()->TimeToFrame->SetTime(QTime(23, 59, 59));
    }

    // Reads the first column of the grid's model from top to bottom, so a comparison checks both
    // which objects pass the filters and their order.
    QStringList ShownNumbers() const {
        QStringList numbers;
        auto* model = ui()->ObjectsDBGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            numbers << model->index(row, 0).data().toString();
        return numbers;
    }

    // As the operator's click and control-clicks do: the first replaces the selection.
    void SelectObjects(const QStringList& numbers) {
        auto* model = ui()->ObjectsDBGrid->model();
        bool first = true;
        for (int row = 0; row < model->rowCount(); ++row)
            if (numbers.contains(model->index(row, 0).data().toString())) {
                // Each matching row is its own selection change, as with real clicks. Only the
                // first clears what was selected before; if no number matches, the old selection
                // stays.
                ui()->ObjectsDBGrid->selectionModel()->select(
                    model->index(row, 0),
                    (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                        QItemSelectionModel::Rows);
                first = false;
            }
    }

    // Calls the timer's handler directly instead of waiting for real time. A negative PendingLoad
    // means that no load is waiting. The limit of ten calls keeps a load that never ends from
    // hanging the run, and leaves room for the seven ticks the slowest case here takes.
    void TickUntilLoaded() {
        for (int i = 0; i < 10 && Frm->PendingLoad >= 0; ++i)
            Frm->LoaderTimerTick();
    }

    // Runs the module's event query with the parameters of the window's report data, so
    // PrepareData() has to come first. The ids are sorted because the tests compare which events
    // are found, not the order the report gives them.
    QList<int> ReportIds() {
        const sql::ResultSet rs = Db.queryFirst(Module.EventsQuery(), Frm->ReportData().Params);
        QList<int> ids;
        for (int row = 0; row < rs.rowCount(); ++row)
            ids << rs.value(row, QStringLiteral("id")).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Stores the two field lists as the operator's variables, then has the fields page build its
    // list and load the defaults from them; the variables must be written before the page reads
    // them. Both lists are written at each call, so none is left over from an earlier test. An
    // empty text means no chosen fields.
    void ChooseFields(const char* report, const char* file) {
        SetVariable(QStringLiteral("DefaultReportFields"), QString::fromLatin1(report), false,
                    Session.UserName(), &Db);
        SetVariable(QStringLiteral("DefaultReportSaveFields"), QString::fromLatin1(file), false,
                    Session.UserName(), &Db);
        Frm->FieldsPage()->GenerateFieldsList();
        Frm->FieldsPage()->LoadDefaultFieldsAndRemoveTheSame();
    }

private slots:
    // The station has to be created before it can be opened, and the connection has to be open
    // before any window is made on it.
    void initTestCase() {
        Station.Create();
        Db = Station.Open();
        Module.Connection = &Db;
        Module.WritableReportsDir = Files.filePath(QStringLiteral("own"));
        // Connected once for all tests; what happens while a preview is shown is decided by
        // whatever WhilePreviewShown holds at that moment.
        connect(&Module, &TReportDataModule::PreviewShown, this,
                [this](report::PreviewDialog* preview) {
                    if (WhilePreviewShown)
                        WhilePreviewShown(*preview);
                });
        Module.ProgramFolder = QStringLiteral(ORVEX_BIN_DIR);
        // Records each message and answers OK at once, so no box waits for an operator and a test
        // can check what was told.
        Boxes.Answer = [this](const TShownMessage& m) {
            Messages << m;
            return int(mrOk);
        };
        // Session and module report through separate message objects; both lead to the same
        // recorder, so Messages holds what either of them tells.
        Session.Messages.Connect(&Boxes);
        Module.Messages.Connect(&Boxes);
    }

    void cleanupTestCase() { Session.SetPermissions(0); }

    // The session is filled before the window is made, since the window takes it in its
    // constructor and lists the objects this operator may see.
    void init() {
        Messages.clear();
        Session.SetUserId(QStringLiteral("3"));
        Session.SetUserName(QStringLiteral("supervisor"));
        // The supervisor's group grants "See all objects" and reports.
        Session.SetPermissions((1u << 19) | (1u << 4));
        Frm = new TReportsFilterFrm(&Db, Session, Module);
        // Needed for each new window: the one the module was given before has been deleted by
        // cleanup().
        Module.SetEventReportWindow(Frm);
        Frm->Prepare();
    }

    void cleanup() {
        delete Frm;
        Frm = nullptr;
        // The tests' answers capture their locals by reference, and these are gone once the test
        // has returned.
        Answers.EventReport = nullptr;
    }

    void opensWithTheOperatorsObjects() {
        // No printer is installed here: the window opens all the same.
        QCOMPARE(ShownNumbers(), (QStringList{QStringLiteral("01-1-1A"), QStringLiteral("0?-2-2B"),
                                              QStringLiteral("1-1-3C"), QStringLiteral("12-3-100"),
                                              QStringLiteral("21-4-ABC")}));
        // The first row is selected without any click.
        QCOMPARE(Frm->SelectedObjectRows(), QList<int>{0});
        QCOMPARE(ui()->DateFromFrame->GetDate(), QDate::currentDate());
        QCOMPARE(ui()->TimeToFrame->GetTime(), QTime(23, 59, 59));
        QCOMPARE(Frm->ReportData().EventFilterKind, quint8(efAllEvents));
        QVERIFY(ui()->PortraitRbt->isChecked());
        QVERIFY(!ui()->DriverActionsChk->isEnabled());
        // Two entries are there even for an operator without groups; the second operator below
        // gets a third one for his group.
        QCOMPARE(ui()->ObjectGroupComboBox->count(), 2); // the supervisor receives no group
        QCOMPARE(ui()->TypesCmb->ItemCount(), 2);
        QCOMPARE(ui()->DriverListCmb->ItemCount(), 2);
        QCOMPARE(ui()->DriverListCm2->ItemCount(), 1);
        // The same station seen by another operator with other permissions: three of the five
        // objects are left.
        delete Frm;
        Session.SetUserId(QStringLiteral("2"));
        Session.SetPermissions((1u << 3) | (1u << 4));
        Frm = new TReportsFilterFrm(&Db, Session, Module);
        Frm->Prepare();
        QCOMPARE(ShownNumbers(), (QStringList{QStringLiteral("01-1-1A"), QStringLiteral("12-3-100"),
                                              QStringLiteral("21-4-ABC")}));
        QCOMPARE(ui()->ObjectGroupComboBox->count(), 3);
        // The entry's data is a ready SQL condition on the object's group, at index 2, right after
        // the two entries each operator has.
        QCOMPARE(ui()->ObjectGroupComboBox->itemData(2).toString(),
                 QStringLiteral("ob.groupid like '1'"));
    }

    void numberBoxesFilterTheObjects() {
        // "?" stands for any one character, so "0?" finds receiver "01" as well as the receiver
        // whose number really is "0?".
        ui()->ReceiverNrFilterEdt->setText(QStringLiteral("0?"));
        QCOMPARE(ShownNumbers(),
                 (QStringList{QStringLiteral("01-1-1A"), QStringLiteral("0?-2-2B")}));
        // Narrows the list the receiver box has already filtered, and "2b" finds "2B": case does
        // not matter. The one row left is selected again.
        ui()->ObjectIDFilterEdt->setText(QStringLiteral("2b"));
        QCOMPARE(ShownNumbers(), QStringList{QStringLiteral("0?-2-2B")});
        QCOMPARE(Frm->SelectedObjectRows(), QList<int>{0});
        // The other boxes are emptied first, because all of them filter together and "nav-77" is
        // meant to find its object alone.
        ui()->ObjectIDFilterEdt->clear();
        ui()->ReceiverNrFilterEdt->clear();
        ui()->NavIDFilterEdt->setText(QStringLiteral("nav-77"));
        QCOMPARE(ShownNumbers(), QStringList{QStringLiteral("0?-2-2B")});
    }

    // The number of selected objects decides how long the load is put off: up to four are loaded
    // on the next tick, five wait until the seventh.
    void manySelectedObjectsLoadTheirSubgroupsLater_data() {
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("tick");
        QTest::newRow("five objects: the seventh tick") << 5 << 7;
        QTest::newRow("four objects: the next tick") << 4 << 1;
    }

    void manySelectedObjectsLoadTheirSubgroupsLater() {
        QFETCH(int, objects);
        QFETCH(int, tick);
        // Finishes the load the opened window still has waiting, so that the ticks counted below
        // belong to the new selection.
        TickUntilLoaded();
        SelectObjects(ShownNumbers().mid(0, objects));
        QCOMPARE(Frm->SelectedObjectRows().size(), objects);
        // Runs all ticks but the last and checks that the load is still waiting. With tick = 7
        // that is six calls; with tick = 1 the loop does not run at all.
        for (int i = 1; i < tick; ++i) {
            Frm->LoaderTimerTick();
            QVERIFY(Frm->PendingLoad >= 0);
        }
        Frm->LoaderTimerTick();
        QCOMPARE(Frm->PendingLoad, -1);
        // Object 01-1-1A brings its second subgroup.
        QCOMPARE(Frm->Subgroups().size(), objects + 1);
        QCOMPARE(Frm->Subgroups().at(1).Number, QStringLiteral("01-1-1A-1"));
    }

    void allFilteredTakesEveryFilteredObject() {
        // Only "1-1-3C" has a receiver number of one character; "01", "0?", "12" and "21" have two
        // and drop out.
        ui()->ReceiverNrFilterEdt->setText(QStringLiteral("?"));
        ui()->allFilteredChk->click();
        QCOMPARE(Frm->SelectedObjectRows().size(), ShownNumbers().size());
        QCOMPARE(ShownNumbers().size(), 1); // "1-1-3C"
        // With all filtered objects taken there is nothing left to pick by hand, so both grids and
        // the subgroup box are locked.
        QVERIFY(!ui()->ObjectsDBGrid->isEnabled());
        QVERIFY(!ui()->SubgroupsDBGrid->isEnabled());
        QVERIFY(!ui()->AllSubgroupsChk->isEnabled());
        // Zero still means a waiting load, due at the next tick; only -1 means none.
        QCOMPARE(Frm->PendingLoad, 0);
        // All objects goes further than all filtered ones: the filter boxes no longer count and
        // are locked as well.
        ui()->AllObjectsChk->click();
        QVERIFY(!ui()->ReceiverNrFilterEdt->isEnabled());
        QVERIFY(!ui()->searchByNrChk->isEnabled());
    }

    void typedCodesArePadded() {
        // A short code is accepted and filled up with wildcards, while a text with ";" in it is
        // refused and adds nothing, which the size check below confirms.
        QVERIFY(ui()->IncludeEventsDbg->AddCodeText(QStringLiteral("E 13")));
        QVERIFY(!ui()->IncludeEventsDbg->AddCodeText(QStringLiteral("E;13")));
        QVERIFY(ui()->ExcludeEventsDbg->AddCodeText(QStringLiteral("? ??? 001")));
        QCOMPARE(Frm->EventLists.Include.size(), 1);
        QCOMPARE(Frm->EventLists.Include.first().Clasificator, QStringLiteral("E"));
        QCOMPARE(Frm->EventLists.Include.first().EventCode, QStringLiteral("13_"));
        QCOMPARE(Frm->EventLists.Include.first().ZoneNumber, QStringLiteral("___"));
        QCOMPARE(ui()->IncludeEventsDbg->item(0, 0)->text(), QStringLiteral("E 13? ???"));
        // Deleting the row in the grid also takes the entry out of EventLists, from which the
        // statements are built.
        ui()->IncludeEventsDbg->selectRow(0);
        QTest::keyClick(ui()->IncludeEventsDbg, Qt::Key_Delete);
        QVERIFY(Frm->EventLists.Include.isEmpty());
    }

    // The choice by descriptions is offered only while a single object is in scope. This test goes
    // from one object to two and checks that the choice is then withdrawn.
    void oneObjectMayGoByItsDescriptions() {
        TickUntilLoaded();
        SelectObjects({QStringLiteral("12-3-100")});
        TickUntilLoaded();
        QCOMPARE(Frm->CountObjectsInScope(), 1);
        QVERIFY(!ui()->eventDescriptionsRbt->isHidden());
        // Object 01-1-1A, its main subgroup alone: its own two descriptions.
        ui()->AllSubgroupsChk->click();
        // This object has two subgroups, so the box for all subgroups was switched off just before
        // to keep its scope at one.
        SelectObjects({QStringLiteral("01-1-1A")});
        TickUntilLoaded();
        QCOMPARE(Frm->CountObjectsInScope(), 1);
        ui()->eventDescriptionsRbt->click();
        QCOMPARE(Frm->ReportData().EventFilterKind, quint8(efByDescription));
        QCOMPARE(Frm->EventLists.Descriptions.size(), 2);
        QVERIFY(!ui()->DescriptionsPnl->isHidden());
        // Two objects with all their subgroups: back to every event.
        ui()->AllSubgroupsChk->click();
        SelectObjects({QStringLiteral("01-1-1A"), QStringLiteral("12-3-100")});
        TickUntilLoaded();
        QVERIFY(ui()->eventDescriptionsRbt->isHidden());
        // Hiding the choice is not enough: were it still chosen, the report would go on filtering
        // by the descriptions of one object while two are selected.
        QVERIFY(ui()->AllEventsRbt->isChecked());
        QCOMPARE(Frm->ReportData().EventFilterKind, quint8(efAllEvents));
    }

    void preparedStatementsFollowTheControls() {
        Quarter();
        ui()->AllObjectsChk->click();
        ui()->SelectedEventsRbt->click();
        // All "E 130" events are let in and those of zone 001 taken out again, so event 101, which
        // is "E 130 001", is missing from the first result.
        ui()->IncludeEventsDbg->AddCodeText(QStringLiteral("E 130"));
        ui()->ExcludeEventsDbg->AddCodeText(QStringLiteral("E 130 001"));
        Frm->PrepareData({{QStringLiteral("receiveddaterpt"), 10}});
        QCOMPARE(ReportIds(), (QList<int>{102, 203, 402}));
        // The lists are written again before each build.
        Frm->EventLists.Exclude.clear();
        // Two things change at once: the exclusion is gone and repeated events count too. The
        // result grows from three events to ten, 101 among them.
        ui()->ShowRepeatedChk->setChecked(true);
        Frm->PrepareData({{QStringLiteral("receiveddaterpt"), 10}});
        QCOMPARE(ReportIds(), (QList<int>{101, 102, 105, 201, 203, 301, 401, 402, 501, 503}));
        // The choice by reaction takes the place of the code lists: 202 and 502 were not among the
        // ten events above. The contract number narrows the result further.
        ui()->ByReactionRbt->click();
        ui()->EventReactionsDbg->item(1, 0)->setCheckState(Qt::Checked); // "Test"
        ui()->ContractEdt->setText(QStringLiteral("S-5%"));
        Frm->PrepareData({{QStringLiteral("receiveddaterpt"), 10}});
        QCOMPARE(ReportIds(), (QList<int>{202, 502}));
    }

    void headingTellsTheCriteria() {
        Quarter();
        ChooseFields("receiveddaterpt_0;objectnamerpt_0;address_0;", "");
        // A title takes its width plus one character in the heading line. Width 10 gives the 11
        // characters "receiveddat" and width 5 the 6 characters "object", which together make the
        // "receiveddatobject" expected below.
        Frm->FieldsPage()->SetFieldWidth(QStringLiteral("receiveddaterpt"), 10);
        Frm->FieldsPage()->SetFieldWidth(QStringLiteral("objectnamerpt"), 5);
        TickUntilLoaded();
        SelectObjects({QStringLiteral("12-3-100")});
        TickUntilLoaded();
        QCOMPARE(Frm->HeadingValue(QStringLiteral("DateFromTo")).toString(),
                 QStringLiteral("2023.12.01 00:00:00 - 2024.02.29 23:59:59"));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("ObjectID")).toString(),
                 QStringLiteral("12-3-100; "));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("ObjectName")).toString(),
                 QStringLiteral("Vaistinė ąžuolas; "));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("Object address")).toString(),
                 QStringLiteral("Laisvės al. 7; "));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("Subgroups")).toString(), QStringLiteral("All"));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("ShowRepeated")).toString(),
                 QStringLiteral("No"));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("Included events")).toString(),
                 QStringLiteral("All"));
        // Each title cut to its width and one blank; one object: no address column.
        QCOMPARE(Frm->HeadingValue(QStringLiteral("HeaderLine")).toString(),
                 QStringLiteral("receiveddatobject"));
        // This click switches the box off, so the heading names the subgroup itself instead of
        // "All".
        ui()->AllSubgroupsChk->click();
        TickUntilLoaded();
        QCOMPARE(Frm->HeadingValue(QStringLiteral("Subgroups")).toString(), QStringLiteral("00"));
        ui()->AllObjectsChk->click();
        QCOMPARE(Frm->HeadingValue(QStringLiteral("ObjectID")).toString(), QStringLiteral("All"));
        ui()->SelectedEventsRbt->click();
        // Seven codes for a heading that spells out six: the seventh shows only as "...".
        for (const char* code : {"E 1", "E 2", "E 3", "E 4", "E 5", "E 6", "E 7"})
            ui()->IncludeEventsDbg->AddCodeText(QString::fromLatin1(code));
        QCOMPARE(Frm->HeadingValue(QStringLiteral("Included events")).toString(),
                 QStringLiteral("E 1?? ???; E 2?? ???; E 3?? ???; E 4?? ???; E 5?? ???; E 6?? "
                                "???; ..."));
    }

    void fileHoldsALinePerNote_data() {
        QTest::addColumn<bool>("notes");
        QTest::newRow("notes") << true;
        QTest::newRow("no notes") << false;
    }

    void fileHoldsALinePerNote() {
        QFETCH(bool, notes);
        Quarter();
        // The two lists differ on purpose: the file must follow the second one, so no date column
        // may appear in it.
        ChooseFields("receiveddaterpt_0;", "receivedtimerpt_0;objectnrrpt_0;eventcoderpt_0;");
        TickUntilLoaded();
        SelectObjects({QStringLiteral("01-1-1A")});
        TickUntilLoaded();
        ui()->ShowNotesChk->setChecked(notes);
        ui()->DriverActionsChk->setChecked(true); // keeps driver action notes
        const QString path = Files.filePath(QStringLiteral("events"));
        // Stands in for the file dialog. It names the file without an extension and asks for CSV;
        // SaveToFile() adds ".csv", which is why the file is opened under that name below.
        Answers.EventReport = [&](bool* csv) {
            *csv = true;
            return std::optional<QString>(path);
        };
        // No rendered document is needed for a CSV file; its rows come from the event data.
        QVERIFY(Frm->SaveToFile(nullptr));
        QFile file(path + QStringLiteral(".csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // spreadsheets read UTF-8 by its mark
        // The mark takes three bytes and is cut off before splitting, or the first line would not
        // compare equal.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.at(0),
                 QStringLiteral("DateFromTo;2023.12.01 00:00:00 - 2024.02.29 23:59:59;"));
        // A value holding ";" is quoted, so the columns stay where they are.
        QCOMPARE(lines.at(1), QStringLiteral("ObjectID;\"01-1-1A; \";"));
        QCOMPARE(lines.at(5).left(8), QStringLiteral("address;"));
        // An empty line parts the heading from the table: column titles are at index 8 and event
        // rows start at index 9.
        QCOMPARE(lines.at(7), QString());
        // The single field objectnrrpt becomes four columns: receiver, line, object and subgroup.
        // Two columns for the note are added only when notes are shown.
        QCOMPARE(lines.at(8), notes ? QStringLiteral("receivedtimerpt;receivernr;linenr;objectid;"
                                                     "subgroup;eventcoderpt;notes;notetimeFull;")
                                    : QStringLiteral("receivedtimerpt;receivernr;linenr;objectid;"
                                                     "subgroup;eventcoderpt;"));
        // Leaves out ten lines: the nine above the rows, and the empty text that split() returns
        // after the last line end.
        const QStringList rows = lines.mid(9, lines.size() - 10);
        // Events 101 (two notes), 102, 201, 301 (a note each), 402 (none).
        QCOMPARE(rows.size(), notes ? 6 : 5);
        QCOMPARE(rows.count(QStringLiteral("08:00:00;1;1;1A;0;E 130 001;Patrulis atvyko IMEI "
                                           "356938035643809;2024-02-10 08:20:00;")),
                 notes ? 1 : 0);
        // Without its notes, event 101 must fall back to a single row and not appear twice.
        QCOMPARE(rows.filter(QStringLiteral("08:00:00;1;1;1A;0;E 130 001;")).size(), notes ? 2 : 1);
        // Two empty note columns end a row in ";;". Only the event without a note, the one at
        // 00:00:00, may look like that, and none may when notes are off.
        for (const QString& row : rows)
            QCOMPARE(row.endsWith(QStringLiteral(";;")),
                     notes && row.startsWith(QStringLiteral("00:00:00")));
    }

    // The chosen kind decides the extension, not the typed name: "b.txt" saved as CSV becomes
    // "b.txt.csv". An extension that already fits is kept as typed, capitals included.
    void fileNameAndKindFollowTheFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("written");
        QTest::newRow("csv without extension") << "a" << true << "a.csv";
        QTest::newRow("csv named .txt") << "b.txt" << true << "b.txt.csv";
        QTest::newRow("csv in capitals") << "c.CSV" << true << "c.CSV";
        QTest::newRow("pdf without extension") << "d" << false << "d.pdf";
    }

    void fileNameAndKindFollowTheFilter() {
        QFETCH(QString, typed);
        QFETCH(bool, csv);
        QFETCH(QString, written);
        Quarter();
        ChooseFields("receiveddaterpt_0;eventcoderpt_0;", "receiveddaterpt_0;");
        ui()->AllObjectsChk->click();
        // The order matters: first the data and statements, then the template, then the rendering
        // that uses both. The PDF is written from this document.
        Frm->PrepareData(Frm->FieldsPage()->ChosenReportFields());
        Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkEvents));
        const report::Document shown = Module.RenderEventReport(false);
        Answers.EventReport = [&](bool* chosenCsv) {
            *chosenCsv = csv;
            return std::optional<QString>(Files.filePath(typed));
        };
        QVERIFY(Frm->SaveToFile(&shown));
        QVERIFY(QFile::exists(Files.filePath(written)));
        if (!csv) {
            QFile pdf(Files.filePath(written));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            // A PDF file starts with these five bytes, so the kind is checked by content and not
            // only by name.
            QVERIFY(pdf.read(5) == "%PDF-");
        }
    }

    // Without chosen file fields the operator gets one message and is never asked for a file name,
    // and SaveToFile() returns false.
    void noFileFieldsNoFile() {
        ChooseFields("receiveddaterpt_0;", "");
        bool asked = false;
        Answers.EventReport = [&](bool*) {
            asked = true;
            // An empty optional is the answer of an operator who names no file.
            return std::optional<QString>();
        };
        QVERIFY(!Frm->SaveToFile(nullptr));
        QVERIFY(!asked);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, QStringLiteral("eventReportNoFieldsToFile"));
    }

    void lockArchiveClosesThePreview() {
        Quarter();
        ChooseFields("receiveddaterpt_0;receivedtimerpt_0;objectnrrpt_0;eventcoderpt_0;", "");
        ui()->AllObjectsChk->click();
        ui()->ShowNotesChk->setChecked(true);
        int pages = 0;
        bool disabled = false;
        bool previewEnabled = false;
        // The states are copied here because they hold only while the preview is open: the report
        // window is locked and the preview itself still usable. Closing the preview from inside
        // lets PreviewBtnClick() return without an operator.
        WhilePreviewShown = [&](report::PreviewDialog& preview) {
            pages = preview.document().pageCount();
            disabled = !Frm->isEnabled();
            previewEnabled = preview.isEnabled();
            // The server's "LockArchive".
            report::PreviewDialog::closeAll();
        };
        Frm->show();
        Frm->PreviewBtnClick();
        // Emptied before the checks, since a failed QVERIFY or QCOMPARE leaves the function at
        // once and the lambda refers to its locals.
        WhilePreviewShown = nullptr;
        QCOMPARE(pages, 1);
        QVERIFY(disabled);
        QVERIFY(previewEnabled);
        // However the preview was closed, the window must be usable again and no longer busy, with
        // no preview left and no message told.
        QVERIFY(Frm->isEnabled());
        QVERIFY(!Frm->Busy);
        QVERIFY(report::PreviewDialog::openPreviews().isEmpty());
        QVERIFY(Messages.isEmpty());
    }

    void aMissingTemplateIsToldAndNothingShown() {
        const QString program = Module.ProgramFolder;
        // A folder that is never created, so the template cannot be loaded from it.
        Module.ProgramFolder = Files.filePath(QStringLiteral("nowhere"));
        ChooseFields("receiveddaterpt_0;", "");
        bool shown = false;
        WhilePreviewShown = [&](report::PreviewDialog&) { shown = true; };
        Frm->PreviewBtnClick();
        WhilePreviewShown = nullptr;
        // The module is shared, so its folder is put back before the first check that could end
        // the test early.
        Module.ProgramFolder = program;
        QVERIFY(!shown);
        QCOMPARE(Messages.size(), 1);
        QCOMPARE(Messages.first().Text, QStringLiteral("Nepavyko užkrauti ataskaitos"));
        QVERIFY(Frm->isEnabled());
    }

    // Runs the report on a generated demo station of its own and compares its row count with one
    // counted by plain SQL.
    void demoStationReport() {
        QTemporaryDir dir;
        stationdb::CreateOptions options;
        options.demo = true;
        options.adminPassword = QStringLiteral("demo-secret");
        stationdb::createStation(dir.path(), options);
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + dir.path();
        sql::Connection demo(settings);
        demo.exec(QStringLiteral("INSERT INTO permissions (groupid, func) VALUES (0, 19)"));
        // The demo data is made relative to no fixed date here, so the period is taken around the
        // current time: from four days back until tomorrow.
        const QDateTime from = QDateTime::currentDateTime().addDays(-4);
        const QDateTime to = QDateTime::currentDateTime().addDays(1);
        int expected = 0;
        // The report has to cover both the current events and the archive, so both tables are
        // counted. Repeated events are left out, because the window does not show them unless its
        // box is ticked.
        for (const char* table : {"events", "nedu_archive.dbo.events"})
            expected += demo.queryFirst(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE receivedtime "
                                                       ">= :f AND receivedtime <= :t AND repeated "
                                                       "= 'No'")
                                            .arg(QLatin1String(table)),
                                        {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}})
                            .value(0, 0)
                            .toInt();
        // Makes sure the comparison is about a real amount of data; two empty results would be
        // equal too.
        QVERIFY(expected > 100);
        Session.SetUserId(QStringLiteral("1"));
        Session.SetUserName(QStringLiteral("administrator"));
        Session.SetPermissions(~0u);
        delete Frm;
        // The window works on the connection it was made with, so init()'s window on the fixture
        // station cannot be used here.
        Frm = new TReportsFilterFrm(&demo, Session, Module);
        Module.SetEventReportWindow(Frm);
        Frm->Prepare();
        QVERIFY(!ShownNumbers().isEmpty());
        ui()->DateFromFrame->SetDate(from.date());
        ui()->TimeFromFrame->SetTime(from.time());
        ui()->DateToFrame->SetDate(to.date());
        ui()->TimeToFrame->SetTime(to.time());
        ui()->AllObjectsChk->click();
        ui()->ShowNotesChk->setChecked(true);
        Module.Connection = &demo;
        // Puts the fixture's connection back when the test ends, also when a failed check returns
        // early. Otherwise the module would keep a pointer to the local demo connection. It is
        // declared after demo and therefore runs before demo is destroyed.
        struct Restore {
            TReportDataModule& module;
            sql::Connection& db;
            ~Restore() { module.Connection = &db; }
        } restore{Module, Db};
        Frm->PrepareData({{QStringLiteral("receiveddaterpt"), 10},
                          {QStringLiteral("receivedtimerpt"), 8},
                          {QStringLiteral("objectnrrpt"), 12},
                          {QStringLiteral("eventnamerpt"), 30}});
        QCOMPARE(demo.queryFirst(Module.EventsQuery(), Frm->ReportData().Params).rowCount(),
                 expected);
        Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkEvents));
        QVERIFY(Module.RenderEventReport(true).pageCount() > 1);
        // Deleted here, while the demo connection it was made with still exists; cleanup() would
        // come too late for that. Deleting the null pointer there does no harm.
        delete Frm;
        Frm = nullptr;
    }

    void designerOpensOnTheEventTemplate() {
        QStringList sources;
        // DesignReport() does not return while the designer is open, so the timer is set
        // beforehand and fires inside the dialog's event loop. It reads the source names while the
        // designer is up, then closes it; without that the test would hang.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* designer = qobject_cast<report::DesignerDialog*>(w)) {
                    sources = Module.AllReport.sources().names();
                    designer->done(QDialog::Rejected);
                }
        });
        Module.DesignReport(TReportDataModule::rkEvents, Frm);
        QVERIFY(sources.contains(QStringLiteral("ReportDBPipeline")));
        QVERIFY(sources.contains(QStringLiteral("EventNotesPipeline")));
        QVERIFY(sources.contains(QStringLiteral("HeadersJITPipeline")));
        QVERIFY(sources.contains(QStringLiteral("DictionaryJITPipeline")));
        QCOMPARE(Module.ReportKind, int(TReportDataModule::rkEvents));
    }

    // The window and a page of its report as pictures (docs/screenshots when asked for).
    void pictures() {
        // In the program's own words.
        TLanguage language;
        language.ProgramDir = QStringLiteral(ORVEX_BIN_DIR);
        language.Setting = &EnglishSetting();
        QVERIFY(language.LoadLanguage(QStringLiteral("Language.lng")));
        // Refers to the local language, so it must stay declared after it.
        const TInstalledLanguage installed(language);
        // The window from init() was made before the language was loaded, so it is made again and
        // then translated.
        delete Frm;
        Frm = new TReportsFilterFrm(&Db, Session, Module);
        Module.SetEventReportWindow(Frm);
        Frm->Prepare();
        TranslateForm(Frm);
        Quarter();
        ChooseFields("receiveddaterpt_10;receivedtimerpt_8;objectnrrpt_12;eventcoderpt_9;"
                     "eventnamerpt_20;",
                     "");
        for (const auto& [key, width] : {std::pair{"receiveddaterpt", 10},
                                         {"receivedtimerpt", 8},
                                         {"objectnrrpt", 12},
                                         {"eventcoderpt", 9},
                                         {"eventnamerpt", 20},
                                         {"objectnamerpt", 22}})
            Frm->FieldsPage()->SetFieldWidth(QString::fromLatin1(key), width);
        ui()->ShowNotesChk->setChecked(true);
        TickUntilLoaded();
        SelectObjects({QStringLiteral("01-1-1A")});
        TickUntilLoaded();
        Frm->resize(900, 760);
        Frm->show();
        // The window has to be on screen before it is grabbed, or its layout may not be final.
        QVERIFY(QTest::qWaitForWindowExposed(Frm));
        ui()->SelectedEventsRbt->click();
        ui()->IncludeEventsDbg->AddCodeText(QStringLiteral("E 130"));
        ui()->ExcludeEventsDbg->AddCodeText(QStringLiteral("E 130 005"));
        QTest::qWait(50); // the layout follows the panels just shown
        const QImage window = Frm->grab().toImage();
        // The window is pictured with one object and the code lists open; the report page is then
        // made from all objects and all events.
        ui()->AllObjectsChk->click();
        ui()->AllEventsRbt->click();
        QVERIFY(!window.isNull());
        Frm->PrepareData(Frm->FieldsPage()->ChosenReportFields());
        Module.AllReport.load(Module.GetTemplatePath(TReportDataModule::rkEvents));
        const report::Document document = Module.RenderEventReport(false);
        QCOMPARE(document.pageCount(), 1);
        const QImage page = report::renderPage(document, 0, 90);
        QVERIFY(!page.isNull());
        // Without this variable the test still draws and checks both pictures but writes no file.
        const QByteArray dir = qgetenv("ORVEX_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            const QDir out(QString::fromLocal8Bit(dir));
            window.save(out.filePath(QStringLiteral("event-report-window.png")));
            // The page as the PDF file has it (poppler's pdftoppm), else as the preview draws it.
            const QString pdf = out.filePath(QStringLiteral("event-report.pdf"));
            report::writePdf(document, pdf, {QStringLiteral("OrvexMSclient")});
            const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
            // An absent tool is noticed first, so nothing is started then; a tool that fails gives
            // a result other than 0. Either way the page drawn above is saved instead. Both use 90
            // dots per inch, and "-singlefile" keeps the page number out of the name, so the
            // picture is called event-report-page.png in both cases.
            if (pdftoppm.isEmpty() ||
                QProcess::execute(pdftoppm,
                                  {QStringLiteral("-png"), QStringLiteral("-r"),
                                   QStringLiteral("90"), QStringLiteral("-singlefile"), pdf,
                                   out.filePath(QStringLiteral("event-report-page"))}) != 0)
                page.save(out.filePath(QStringLiteral("event-report-page.png")));
            // The PDF only served to make the picture and is not kept.
            QFile::remove(pdf);
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_ReportsFilterFrm)
#include "tst_ReportsFilterFrm.moc"
