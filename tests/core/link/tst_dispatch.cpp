// The incoming command table: dispatch rule, handlers and their hooks.
#include "ClientHooks.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "ProgramLog.h"
#include "StationData.h"
#include "TimeoutBuffer.h"

#include <QtTest>

class TestDispatch : public QObject {
    Q_OBJECT
    TConnectionsModule* module = nullptr;
    TTimeoutBuffer* buffer = nullptr;
    TClientCommandHandler* table = nullptr;
    QStringList log;
    QStringList calls;

private slots:
    void init() {
        log.clear();
        calls.clear();
        SetProgramLogSink([this](const QString& s) { log << s; });
        ClientHooks() = TClientHooks();
        ClientHooks().CurrentUserId = [] { return QStringLiteral("7"); };
        ClientHooks().CurrentUserName = [] { return QStringLiteral("ona"); };
        // Boxes are modal: the table's own ones would wait for a click.
        ClientHooks().ShowPlainMessage = [this](const QString& t) {
            calls << QStringLiteral("plain ") + t;
        };
        ClientHooks().ShowMessageBox = [this](const QString& t, const QString&, int, int) {
            calls << QStringLiteral("box ") + t;
        };
        ClientHooks().Translate = [](const QString& k) { return k; };
        module = new TConnectionsModule;
        buffer = new TTimeoutBuffer([](const QString&) { return true; });
        module->SetTimeoutBuffer(buffer);
        table = new TClientCommandHandler(module);
    }
    void cleanup() {
        delete table;
        delete buffer;
        delete module;
        SetProgramLogSink(nullptr);
        ClientHooks() = TClientHooks();
        StationData->OnDriverListChanged = nullptr;
        StationData->OnDriverAcquired = nullptr;
        StationData->OnDriverAcquiredByOther = nullptr;
    }

    void dispatchRule_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("call");
        QTest::newRow("exact") << "Refresh1"
                               << "refresh 1";
        QTest::newRow("exact ignores case") << "refresh0"
                                            << "refresh 0";
        QTest::newRow("prefix is case-sensitive") << "refresh0x"
                                                  << "";
        QTest::newRow("prefix scan") << "Refresh2x"
                                     << "refresh 2";
        QTest::newRow("prefix with message") << "SendMessage:Line1\\nLine2"
                                             << "box Line1\r\nLine2";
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
        ClientHooks().RefreshEventList = [this](int l) {
            calls << QStringLiteral("refresh %1").arg(l);
        };
        ClientHooks().ShowMessageBox = [this](const QString& t, const QString&, int, int) {
            calls << QStringLiteral("box ") + t;
        };
        ClientHooks().ShowPlainMessage = [this](const QString& t) {
            calls << QStringLiteral("plain ") + t;
        };
        table->ProcessCommand(line);
        QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList{call});
    }

    void missingHooksOnlyLog() {
        ClientHooks().CloseReportPreviews = [] {};
        // Every registered name with a few shapes of argument: nothing may crash.
        for (const QString& name : table->Names())
            for (const QString& arg : {QString(), QStringLiteral("7_x_y_z"), QStringLiteral("\"")})
                table->ProcessCommand(name + arg);
        QVERIFY(log.join(u'\n').contains(QStringLiteral("not available yet")));
    }

    void throwingHandlerIsLoggedWithItsLine() {
        table->ProcessCommand(QStringLiteral("OCoords_{not json"));
        QVERIFY(log.last().contains(QStringLiteral("OCoords_{not json")));
        table->ProcessCommand(QStringLiteral("DriverAction_12_notatime_3"));
        QVERIFY(log.last().contains(QStringLiteral("DriverAction_12_notatime_3")));
        const int logged = log.size();
        table->ProcessCommand(QStringLiteral("OCoords_{\"date\":1,\"receiver\":\"1\",\"line\":"
                                             "\"2\",\"object_id\":5,\"lat\":54.6,\"lon\":25.2}"));
        QCOMPARE(log.size(), logged);
    }

    void databaseDownDropsLines() {
        bool up = false;
        ClientHooks().DatabaseConnected = [&up] { return up; };
        ClientHooks().RefreshEventList = [this](int l) { calls << QString::number(l); };
        ClientCommandHandler = table;
        HandleServerLine(QStringLiteral("Refresh0"));
        QVERIFY(calls.isEmpty());
        QCOMPARE(log.last(), QStringLiteral("[TCPCC] Not connected to database."));
        up = true;
        HandleServerLine(QStringLiteral("Refresh0"));
        QCOMPARE(calls, QStringList{"0"});
        ClientCommandHandler = nullptr;
    }

    void acknowledgementRows() {
        const QString line =
            buffer->Register(QStringLiteral("ReloadObject_4711"), QStringLiteral("OK"), 5);
        QCOMPARE(line, QStringLiteral("ReloadObject_0000014711"));
        table->ProcessCommand(QStringLiteral("ReloadObject_000001OK"));
        QCOMPARE(buffer->Count(), 0);
        // "ObjectEdited_" with two fields still goes to the buffer (and is no number there).
        table->ProcessCommand(QStringLiteral("ObjectEdited_1234_5678"));
        QVERIFY(log.last().contains(QStringLiteral("Received invalid response.")));
    }

    void objectEditedMarks_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("marks");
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
        ClientHooks().ObjectEditedMark = [this](const QString& m) { calls << m; };
        table->ProcessCommand(line);
        QCOMPARE(calls, marks);
    }

    void forwardEventAddressedToSomeoneElseIsIgnored() {
        ClientHooks().QueueForwardRequest = [this](const QStringList& f) { calls << f.join(u'|'); };
        ClientHooks().PostForwardRequest = [this](const QString& s, const QString& k) {
            calls << s + u'>' + k;
        };
        table->ProcessCommand(
            QStringLiteral("ForwardEvent_jonas_petras_\"1 - 2\"_\"E130\"_forwarding_0_55"));
        QVERIFY(calls.isEmpty());
        table->ProcessCommand(
            QStringLiteral("ForwardEvent_jonas_ona_\"1 - 2\"_\"E130\"_forwarding_0_55"));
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
        ConnectedUserNames = {QStringLiteral("stale")};
        table->ProcessCommand(QStringLiteral("ConnectedUsers_8_\"x y\"")); // another operator's
        QCOMPARE(ConnectedUserNames, QStringList{"stale"});
        table->ProcessCommand(line);
        QCOMPARE(ConnectedUserNames, names);
    }

    void objectStatusUpdatedReportsEachId() {
        QList<qint64> ids;
        ClientHooks().ObjectStateChange = [&ids](qint64 id) { ids << id; };
        table->ProcessCommand(QStringLiteral("objectStatusUpdated_,12,,345,"));
        QCOMPARE(ids, (QList<qint64>{12, 345}));
    }

    void drivers() {
        QStringList seen;
        StationData->OnDriverListChanged = [&seen](TStationData& s) { seen = s.GetDrivers(); };
        StationData->OnDriverAcquiredByOther = [this](const QString& d) { calls << "other " + d; };
        StationData->OnDriverAcquired = [this](const QString& d) { calls << "mine " + d; };
        StationData->SetAcquiredDriver(QString());
        calls.clear();
        table->ProcessCommand(QStringLiteral("RefreshDriverList_111_\"Jonas J\"_0_free_no"));
        QCOMPARE(seen, (QStringList{"111", "Jonas J", "0", "free", "no"}));
        table->ProcessCommand(QStringLiteral("RefreshDriverList"));
        QCOMPARE(seen, QStringList{});
        table->ProcessCommand(QStringLiteral("DriverAcquired_8_111"));
        QCOMPARE(StationData->AcquiredDriver(), QString());
        table->ProcessCommand(QStringLiteral("DriverAcquired_7_111"));
        QCOMPARE(StationData->AcquiredDriver(), QStringLiteral("111"));
        QCOMPARE(calls, (QStringList{"other 111", "mine 111"}));
    }

    void callerCallback_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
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
        ClientHooks().ShowMessageBox = [this](const QString& t, const QString& c, int icon, int) {
            calls << t;
            QCOMPARE(c, QStringLiteral("error"));
            QCOMPARE(icon, 1);
        };
        table->ProcessCommand(line);
        QCOMPARE(calls, shown.isEmpty() ? QStringList() : QStringList{shown});
    }

    void restartOnlyForThisComputer() {
        ClientHooks().ComputerName = [] { return QStringLiteral("DESK-1"); };
        ClientHooks().SendLogReport = [this](const QString& m) { calls << m; };
        ClientHooks().ReportOpenTransactions = [this] { calls << QStringLiteral("report"); };
        table->ProcessCommand(QStringLiteral("Restart_DESK-2_DESK-3"));
        QVERIFY(calls.isEmpty());
        table->ProcessCommand(QStringLiteral("Restart_DESK-2_DESK-1"));
        QCOMPARE(calls, (QStringList{"report", "Log report from client."}));
    }
};

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
