// The incoming command table: dispatch rule, handlers and the signals they give.
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "OperatorBoxes.h"
#include "ProgramLogLines.h"
#include "Session.h"
#include "StationData.h"
#include "TimeoutBuffer.h"

#include "crash.h"
#include "sql/Connection.h"

#include <QTemporaryDir>
#include <QtTest>
#include <optional>

// Feeds command lines to a TClientCommandHandler as text and checks what comes out: signals,
// message boxes, log lines, ended waits or changes in the station data. Most tests call
// ProcessCommand() directly, which passes by the database check in front of it;
// databaseDownDropsLines() goes through the module's signal instead. The session is operator 7,
// "ona", so lines that carry 7 or "ona" are addressed to this client and others are not.
class TestDispatch : public QObject {
    Q_OBJECT
    std::unique_ptr<TSession> session; // operator 7, "ona"
    // This object and the three below are raw pointers made in init() and deleted in cleanup(), in
    // an order that matters there.
    TConnectionsModule* module = nullptr;
    TTimeoutBuffer* buffer = nullptr;
    TClientCommandHandler* table = nullptr;
    TStationData* station = nullptr;
    // Filled through logLines while a test runs. It is declared before logLines, so it also
    // outlives it when the test object is destroyed.
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs
    // What the test saw happen, in order, as short texts. Boxes and connected signals write to the
    // same list, so an unexpected box also fails a comparison.
    QStringList calls;
    TAnsweredBoxes boxes; // the operator's, handed to the link and the table
    QTemporaryDir reportDir;

private slots:
    // Runs before every data row as well. A new table each time also drops the connections made by
    // the previous test, so their lambdas cannot fire again.
    void init() {
        log.clear();
        calls.clear();
        logLines.emplace(log);
        // The log reports of "Restart_" go to a folder of the test's own.
        crash::setReportFolder(reportDir.path());
        session = std::make_unique<TSession>();
        session->SetUserId(QStringLiteral("7"));
        session->SetUserName(QStringLiteral("ona"));
        // Boxes are modal: the table's own ones would wait for a click.
        boxes.Answer = [this](const TShownMessage& m) {
            calls << (m.Icon == miNone ? QStringLiteral("plain ") : QStringLiteral("box ")) +
                         m.Text;
            return int(mrOk);
        };
        station = new TStationData;
        module = new TConnectionsModule(session.get());
        module->Messages.Connect(&boxes);
        // The send function accepts everything and sends nothing, so a registered line counts as
        // sent without a connection.
        buffer = new TTimeoutBuffer([](const QString&) { return true; });
        module->SetTimeoutBuffer(buffer);
        // The table is built on the module, the session and the station, so all three have to
        // exist by now.
        table = new TClientCommandHandler(module, session.get(), station);
        table->Messages.Connect(&boxes);
    }
    void cleanup() {
        // The table goes first, as it was built on the objects deleted after it. The session goes
        // last, since both the module and the table were given its pointer.
        delete table;
        delete buffer;
        delete module;
        delete station;
        station = nullptr;
        logLines.reset();
        session.reset();
    }

    void dispatchRule_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("call");
        QTest::newRow("exact") << "Refresh1"
                               << "refresh 1";
        // A whole line is matched against the names without regard to case, while the scan for a
        // name at its start is exact. So "refresh0" works and "refresh0x" does not.
        QTest::newRow("exact ignores case") << "refresh0"
                                            << "refresh 0";
        QTest::newRow("prefix is case-sensitive") << "refresh0x"
                                                  << "";
        QTest::newRow("prefix scan") << "Refresh2x"
                                     << "refresh 2";
        // The line holds a backslash and the letter n as two characters. The box must show them as
        // a carriage return and line feed.
        QTest::newRow("prefix with message") << "SendMessage:Line1\\nLine2"
                                             << "box Line1\r\nLine2";
        // The underscore makes the difference: a line split into fields whose first part is no
        // known name is dropped, although it starts with "SendMessage:".
        QTest::newRow("prefix not after an unknown key") << "SendMessage:a_b"
                                                         << "";
        QTest::newRow("show message key") << "ShowMessageHello"
                                          << "plain Hello";
        QTest::newRow("unknown") << "NoSuchThing"
                                 << "";
        QTest::newRow("unknown with fields") << "NoSuch_1_2"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void dispatchRule() {
        QFETCH(QString, line);
        QFETCH(QString, call);
        connect(table, &TClientCommandHandler::RefreshEventListRequested, this,
                [this](TEventList l) { calls << QStringLiteral("refresh %1").arg(int(l)); });
        table->ProcessCommand(line);
        // An empty expectation means no call at all, so a line that sets off the wrong handler
        // fails as well.
        QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void unconnectedSignalsDoNothing() {
        // Every registered name with a few shapes of argument, nothing connected: nothing may
        // crash, and only the malformed lines are reported.
        for (const QString& name : table->Names())
            for (const QString& arg : {QString(), QStringLiteral("7_x_y_z"), QStringLiteral("\"")})
                table->ProcessCommand(name + arg);
        for (const QString& line : log)
            QVERIFY2(!line.contains(QStringLiteral("failed")) ||
                         line.contains(QStringLiteral("OCoords_")) ||
                         line.contains(QStringLiteral("DriverAction_")),
                     qPrintable(line));
    }

    // An exception in a handler must not leave ProcessCommand(). The log has to hold the full
    // line, so that the bad input can be found later.
    void throwingHandlerIsLoggedWithItsLine() {
        table->ProcessCommand(QStringLiteral("OCoords_{not json"));
        QVERIFY(log.last().contains(QStringLiteral("OCoords_{not json")));
        table->ProcessCommand(QStringLiteral("DriverAction_12_notatime_3"));
        QVERIFY(log.last().contains(QStringLiteral("DriverAction_12_notatime_3")));
        const int logged = log.size();
        table->ProcessCommand(QStringLiteral("OCoords_{\"date\":1,\"receiver\":\"1\",\"line\":"
                                             "\"2\",\"object_id\":5,\"lat\":54.6,\"lon\":25.2}"));
        // A well-formed line adds nothing to the log, which shows that the earlier entry came from
        // the bad JSON and not from the command itself.
        QCOMPARE(log.size(), logged);
    }

    void databaseDownDropsLines() {
        // The module's lines reach the table through its one entry point, which drops them
        // while the main database connection is down.
        connect(table, &TClientCommandHandler::RefreshEventListRequested, this,
                [this](TEventList l) { calls << QString::number(int(l)); });
        // Emits the module's own signal, as if the line had come from the server, so the line
        // passes the check that a direct ProcessCommand() call would skip.
        emit module->DataReceived(QStringLiteral("Refresh0"));
        QVERIFY(calls.isEmpty());
        QCOMPARE(log.last(), QStringLiteral("[TCPCC] Not connected to database."));
        QTemporaryDir dir;
        sql::ConnectionSettings settings;
        // A "file:" host opens a database in the temporary folder, enough for the connection to
        // count as open without a server.
        settings.host = QStringLiteral("file:") + dir.path();
        settings.createIfMissing = true;
        module->MSConnection.open(settings);
        // The same line as before now gets through. The one dropped earlier is not replayed, since
        // only a single "0" is recorded.
        emit module->DataReceived(QStringLiteral("Refresh0"));
        QCOMPARE(calls, QStringList{"0"});
    }

    // The answers to the client's own questions end the wait they answer, with the answer the
    // line gives.
    void answersEndTheirWaits_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<bool>("answer");
        QTest::newRow("log-in yes") << "CanLoginYes" << "login" << true;
        QTest::newRow("log-in yes with fields") << "CanLoginYes_7" << "login" << true;
        QTest::newRow("log-in no") << "CanLoginNo_7" << "login" << false;
        QTest::newRow("ready yes") << "ReadyForWorkYes" << "ready" << true;
        QTest::newRow("ready no ignores case") << "readyforworkno" << "ready" << false;
        QTest::newRow("read yes") << "CanReadYes" << "read" << true;
        QTest::newRow("read no") << "CanReadNo" << "read" << false;
    }
    void answersEndTheirWaits() {
        QFETCH(QString, line);
        QFETCH(QString, wait);
        QFETCH(bool, answer);
        // A reference, so that the test waits on the very object the handler will end. A name
        // other than "login" or "ready" falls through to the read wait.
        TReplyWait& asked = wait == QLatin1String("login")   ? module->CanLoginWait
                            : wait == QLatin1String("ready") ? module->ReadyForWorkWait
                                                             : module->CanReadWait;
        bool sent = false;
        const bool got = asked.Wait(
            [&] {
                sent = true;
                // The answer is queued and not processed here, so it arrives from the event loop
                // while Wait() is already waiting, as a real reply would. With the table as
                // context, the call is dropped if the table is gone.
                QTimer::singleShot(0, table, [this, line] { table->ProcessCommand(line); });
                return true;
            },
            5000);
        QVERIFY(sent);
        // For the "no" rows false alone would prove little, as a wait that ran out could give it
        // too. The check on owed answers below tells the two apart.
        QCOMPARE(got, answer);
        // A wait that timed out would still owe its answer; an answered one owes nothing.
        QCOMPARE(asked.OwedAnswers(), 0);
    }

    void acknowledgementRows() {
        const QString line =
            buffer->Register(QStringLiteral("ReloadObject_4711"), QStringLiteral("OK"), 5);
        // The buffer puts a six-digit number between the command name and its argument:
        // "ReloadObject_" + "000001" + "4711".
        QCOMPARE(line, QStringLiteral("ReloadObject_0000014711"));
        // The reply carries the same number followed by the registered answer "OK". That match
        // takes the entry out of the buffer, leaving it empty.
        table->ProcessCommand(QStringLiteral("ReloadObject_000001OK"));
        QCOMPARE(buffer->Count(), 0);
        // "ObjectEdited_" with two fields still goes to the buffer (and is no number there).
        table->ProcessCommand(QStringLiteral("ObjectEdited_1234_5678"));
        QVERIFY(log.last().contains(QStringLiteral("Received invalid response.")));
    }

    void objectEditedMarks_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("marks");
        // The third field names the kind of change. "DeletedYes" is enough with three fields,
        // while "FullRefresh" is passed on only when a fourth is there; "DeletedNo" gives no mark.
        QTest::newRow("deleted") << "ObjectEdited_5_2_DeletedYes_9" << QStringList{"DeletedYes"};
        QTest::newRow("deleted three fields")
            << "ObjectEdited_5_2_DeletedYes" << QStringList{"DeletedYes"};
        QTest::newRow("full needs four") << "ObjectEdited_5_2_FullRefresh" << QStringList{};
        QTest::newRow("full") << "ObjectEdited_5_2_FullRefresh_9" << QStringList{"FullRefresh"};
        QTest::newRow("plain edit") << "ObjectEdited_5_2_DeletedNo_9" << QStringList{};
    }
    void objectEditedMarks() {
        QFETCH(QString, line);
        QFETCH(QStringList, marks);
        connect(table, &TClientCommandHandler::ObjectEdited, this,
                [this](const QString& m) { calls << m; });
        table->ProcessCommand(line);
        QCOMPARE(calls, marks);
    }

    // Another operator's save reaches a card showing the object; a deletion, this operator's
    // own save coming back and a line without its kind do not.
    void objectChangedElsewhere_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("objects");
        // The fourth field is the operator who saved, here 9 and not 7. The leading zeros of the
        // object number are dropped: 0000005 becomes 5.
        QTest::newRow("another operator's edit")
            << "ObjectEdited_0000005_2_DeletedNo_9" << QList<qint64>{5};
        QTest::newRow("another operator's new object")
            << "ObjectEdited_5_2_FullRefresh_9" << QList<qint64>{5};
        QTest::newRow("deleted") << "ObjectEdited_5_2_DeletedYes_9" << QList<qint64>{};
        // The same edit, saved by operator 7, is this client's own change coming back, so an open
        // card must not be told to reload.
        QTest::newRow("this operator's own") << "ObjectEdited_5_2_DeletedNo_7" << QList<qint64>{};
        QTest::newRow("no kind") << "ObjectEdited_5_2" << QList<qint64>{};
    }
    void objectChangedElsewhere() {
        QFETCH(QString, line);
        QFETCH(QList<qint64>, objects);
        QList<qint64> changed;
        connect(table, &TClientCommandHandler::ObjectChangedElsewhere, this,
                [&changed](qint64 id) { changed << id; });
        table->ProcessCommand(line);
        QCOMPARE(changed, objects);
    }

    void forwardEventAddressedToSomeoneElseIsIgnored() {
        connect(table, &TClientCommandHandler::ForwardRequested, this,
                [this](const QStringList& f, const QString& s, const QString& k) {
                    // Adds two entries for each signal: the joined fields, then the other two
                    // arguments with ">" between them.
                    calls << f.join(u'|') << s + u'>' + k;
                });
        // The second field is the receiver. "petras" is not this session's user name, so nothing
        // may be signalled.
        table->ProcessCommand(
            QStringLiteral("ForwardEvent_jonas_petras_\"1 - 2\"_\"E130\"_forwarding_0_55"));
        QVERIFY(calls.isEmpty());
        table->ProcessCommand(
            QStringLiteral("ForwardEvent_jonas_ona_\"1 - 2\"_\"E130\"_forwarding_0_55"));
        // The receiver is left out of the fields passed on, and the quotes around "1 - 2" and
        // "E130" are removed. The sender and the first quoted field also come as arguments of
        // their own.
        QCOMPARE(calls, (QStringList{"jonas|1 - 2|E130|forwarding|0|55", "jonas>1 - 2"}));
    }

    void connectedUsersTakesTheWholeList_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quoted") << "ConnectedUsers_7_\"ona jonas petras\""
                                << QStringList{"ona", "jonas", "petras"};
        QTest::newRow("bare") << "ConnectedUsers_7_ona jonas" << QStringList{"ona", "jonas"};
        QTest::newRow("empty") << "ConnectedUsers_7_" << QStringList{};
    }
    void connectedUsersTakesTheWholeList() {
        QFETCH(QString, line);
        QFETCH(QStringList, names);
        // Puts a name in the list first, so the test can tell replacing from adding, and the
        // "empty" row can show that a list without names clears the old one.
        table->ProcessCommand(QStringLiteral("ConnectedUsers_7_stale"));
        QCOMPARE(table->ConnectedUserNames(), QStringList{"stale"});
        table->ProcessCommand(QStringLiteral("ConnectedUsers_8_\"x y\"")); // another operator's
        QCOMPARE(table->ConnectedUserNames(), QStringList{"stale"});
        table->ProcessCommand(line);
        QCOMPARE(table->ConnectedUserNames(), names);
    }

    void objectStatusUpdatedReportsEachId() {
        QList<qint64> ids;
        QStringList updated;
        QList<TEventList> lists;
        connect(table, &TClientCommandHandler::ObjectStateChanged, this,
                [&ids](qint64 id) { ids << id; });
        connect(table, &TClientCommandHandler::ObjectStatusUpdated, this,
                [&updated](const QString& a) { updated << a; });
        connect(table, &TClientCommandHandler::RefreshEventListRequested, this,
                [&lists](TEventList l) { lists << l; });
        table->ProcessCommand(QStringLiteral("objectStatusUpdated_,12,,345,"));
        // Empty parts between the commas are skipped: ",12,,345," gives two numbers and no zero
        // for the gaps.
        QCOMPARE(ids, (QList<qint64>{12, 345}));
        // The text itself is passed on once and untouched, commas included, beside the signals for
        // the single numbers.
        QCOMPARE(updated, QStringList{",12,,345,"});
        // The lists are asked for once per line, New before Active, and not once for each of the
        // two objects.
        QCOMPARE(lists, (QList<TEventList>{TEventList::New, TEventList::Active}));
    }

    void drivers() {
        QStringList seen;
        connect(station, &TStationData::DriverListChanged, this,
                [this, &seen] { seen = station->GetDrivers(); });
        connect(station, &TStationData::DriverAcquiredByOther, this,
                [this](const QString& d) { calls << "other " + d; });
        connect(station, &TStationData::DriverAcquired, this,
                [this](const QString& d) { calls << "mine " + d; });
        station->SetAcquiredDriver(QString());
        // Whatever clearing the driver recorded does not belong to this test, so the list starts
        // empty from here.
        calls.clear();
        table->ProcessCommand(QStringLiteral("RefreshDriverList_111_\"Jonas J\"_0_free_no"));
        // The quoted name stays one field in spite of its space, and the driver's five values
        // arrive as a flat list.
        QCOMPARE(seen, (QStringList{"111", "Jonas J", "0", "free", "no"}));
        // Without fields the command empties the list. The signal has to come for this too, or
        // seen would keep the five values from before.
        table->ProcessCommand(QStringLiteral("RefreshDriverList"));
        QCOMPARE(seen, QStringList{});
        // Operator 8 took the driver: the station says so but keeps no acquired driver. The same
        // line with 7 makes driver 111 this operator's own.
        table->ProcessCommand(QStringLiteral("DriverAcquired_8_111"));
        QCOMPARE(station->AcquiredDriver(), QString());
        table->ProcessCommand(QStringLiteral("DriverAcquired_7_111"));
        QCOMPARE(station->AcquiredDriver(), QStringLiteral("111"));
        QCOMPARE(calls, (QStringList{"other 111", "mine 111"}));
    }

    void callerCallback_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // The closing underscore matters, as it makes an empty error field. Without it the line
        // has one field too few and is ignored, as the "too short" row shows.
        QTest::newRow("plain failure") << "CallerCallback_7_fail_"
                                       << "failedToCall";
        QTest::newRow("with error") << "CallerCallback_7_fail_busy[n]line_"
                                    << "failedToCallWithError";
        QTest::newRow("success") << "CallerCallback_7_ok_"
                                 << "";
        QTest::newRow("another user") << "CallerCallback_8_fail_"
                                      << "";
        QTest::newRow("too short") << "CallerCallback_7_fail"
                                   << "";
    }
    void callerCallback() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        boxes.Answer = [this](const TShownMessage& m) {
            calls << m.Text;
            // On failure QCOMPARE returns without a value, which does not fit a function that
            // returns int. The inner lambda returns nothing, so it can hold the checks.
            [&] {
                QCOMPARE(m.Caption, QStringLiteral("error"));
                QCOMPARE(m.Icon, int(miError));
            }();
            return int(mrOk);
        };
        table->ProcessCommand(line);
        QCOMPARE(calls, shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    void restartOnlyForThisComputer() {
        connect(table, &TClientCommandHandler::PendingObjectApplyRequested, this,
                [this] { calls << QStringLiteral("apply"); });
        // Counts the report lines anew at each call, so the same lambda serves before and after
        // the accepted command.
        const auto reports = [this] {
            return log.filter(QStringLiteral("EOrvexLog: Log report from client.")).size();
        };
        // The second field names the computer meant. "DESK-3" is taken not to be the name of the
        // machine running the test.
        table->ProcessCommand(QStringLiteral("Restart_DESK-2_DESK-3"));
        QVERIFY(calls.isEmpty());
        QCOMPARE(reports(), 0);
        // With an empty name the next line would end in "Restart_DESK-2_" and would no longer test
        // a match between names.
        QVERIFY(!ComputerName().isEmpty());
        table->ProcessCommand(QStringLiteral("Restart_DESK-2_") + ComputerName());
        QCOMPARE(calls, QStringList{"apply"});
        QCOMPARE(reports(), 1);
    }

    void driverActionEntriesLookLikeTheirKind_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<int>("image");
        QTest::addColumn<int>("severity");
        QTest::newRow("error") << "1_a_b_c" << 1 << 4;
        // For kind 9 the last field decides the look: "Read" and "Deleted" have an image each, and
        // any other word gives image -1 with severity 1.
        QTest::newRow("message read") << "9_a_b_Read" << 5 << 3;
        QTest::newRow("message deleted") << "9_a_b_Deleted" << 6 << 2;
        QTest::newRow("message other") << "9_a_b_Lost" << -1 << 1;
        QTest::newRow("destination done") << "30_a_b" << 7 << 4;
        // A kind the table does not cover still gives an entry, with image -1 and severity 0, and
        // does not lose the line.
        QTest::newRow("beyond the table") << "37_a_b" << -1 << 0;
    }
    void driverActionEntriesLookLikeTheirKind() {
        QFETCH(QString, fields);
        QFETCH(int, image);
        QFETCH(int, severity);
        QString eventId;
        TLogEntry entry;
        connect(table, &TClientCommandHandler::DriverActionReceived, this,
                [&](const QString& id, const TLogEntry& e) {
                    eventId = id;
                    entry = e;
                });
        // The time field, 3900000000, is larger than a signed 32-bit number can hold (2147483647),
        // so reading it as a plain int would fail.
        table->ProcessCommand(QStringLiteral("DriverAction_12_3900000000_") + fields);
        // Also proves that the signal came at all: without it eventId would still be empty, and
        // the checks below would look at a default entry.
        QCOMPARE(eventId, QStringLiteral("12"));
        QCOMPARE(entry.GetImageIndex(), image);
        QCOMPARE(entry.GetSeverity(), severity);
    }
};

// Unlike the clock test, this one runs with a GUI application object where the build has Qt's GUI
// modules, as the code under test can show message boxes.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
