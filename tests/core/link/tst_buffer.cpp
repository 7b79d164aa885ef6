// The confirmed-command buffer: numbering, resend cadence and acknowledgements.
#include "ProgramLogLines.h"
#include "RBTree.h"
#include "TimeoutBuffer.h"

#include <QtTest>
#include <optional>

// The tests drive TTimeoutBuffer without waiting or a network. Its clock is the member now, moved
// by hand, and its send callback collects lines in sent, so a test registers commands, moves the
// clock, calls CheckTimeouts and compares what was sent. Log lines of the program arrive in log
// through logLines.
class TestBuffer : public QObject {
    Q_OBJECT
    qint64 now = 0;
    QStringList sent;
    QStringList log;
    std::optional<TProgramLogLines> logLines; // while a test runs

    // The callbacks hold this object and read now at each call, so moving the clock works on a
    // buffer already made. Returning true reports every send as successful.
    std::unique_ptr<TTimeoutBuffer> Make() {
        return std::make_unique<TTimeoutBuffer>(
            [this](const QString& l) {
                sent << l;
                return true;
            },
            [this] { return now; });
    }

private slots:
    // Qt Test calls this before each test and each data row, so no row sees lines or clock time of
    // another. The log is emptied before the new capture begins.
    void init() {
        now = 1000;
        sent.clear();
        log.clear();
        logLines.emplace(log);
    }
    void cleanup() { logLines.reset(); }

    // The number always takes six digits with leading zeros and goes right after the first
    // underscore; a command without one gets it added.
    void numbering_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("uid");
        QTest::addColumn<QString>("line");
        QTest::newRow("after the underscore")
            << "ReloadObject_4711" << 12 << "ReloadObject_0000124711";
        QTest::newRow("no underscore") << "ReloadUsers" << 12 << "ReloadUsers_000012";
        QTest::newRow("no fields") << "SettingsUpdated_" << 12 << "SettingsUpdated_000012";
        QTest::newRow("before a text")
            << "SettingsUpdated_telvano" << 12 << "SettingsUpdated_000012telvano";
        // Later underscores do not count. The number runs straight into the first field, 999999
        // and then 5, so a reader has to cut off exactly six digits.
        QTest::newRow("several fields")
            << "ObjectEdited_5_2_DeletedNo_7" << 999999 << "ObjectEdited_9999995_2_DeletedNo_7";
    }
    void numbering() {
        QFETCH(QString, command);
        QFETCH(int, uid);
        QFETCH(QString, line);
        QCOMPARE(TTimeoutBuffer::NumberedLine(command, uid), line);
    }

    void wrapSkipsPendingNumbers() {
        auto buffer = Make();
        // Bring the counter near its end with a few numbers left pending along the way.
        buffer->Register(QStringLiteral("ReloadUsers"), QStringLiteral("OK"), 5); // 1 stays pending
        // NextUID only hands out a number and leaves nothing pending, so 2 to 998 and on to 999998
        // are free again at the wrap, while 1, which was registered, is not.
        for (int i = 2; i < 999999; ++i)
            QCOMPARE(buffer->NextUID(), i);
        QCOMPARE(buffer->Register(QStringLiteral("ReloadSMS"), QStringLiteral("OK"), 5),
                 QStringLiteral("ReloadSMS_999999"));
        // 1 is still waiting for its echo, so the wrap goes on to 2.
        QCOMPARE(buffer->NextUID(), 2);
    }

    void resendCadenceKeepsDistinctDeadlines() {
        auto buffer = Make();
        for (const char* c : {"ReloadUsers", "ReloadSMS", "ReloadReactions"})
            buffer->Register(QLatin1String(c), QStringLiteral("OK"), 5);
        // The timeout is given in seconds and the clock in milliseconds: 4999 ms after
        // registration nothing is due yet.
        now += 4999;
        buffer->CheckTimeouts();
        QVERIFY(sent.isEmpty());
        // Now 5003 ms have passed. All three commands were registered at the same moment, and the
        // spare milliseconds leave room for deadlines set slightly apart; none may replace
        // another, and they go out in the order of registration.
        now += 4;
        buffer->CheckTimeouts();
        QCOMPARE(sent,
                 (QStringList{"ReloadUsers_000001", "ReloadSMS_000002", "ReloadReactions_000003"}));
        // An unanswered command does not drop out after one resend; each further period of just
        // over five seconds sends all three again.
        for (int round = 0; round < 3; ++round) {
            sent.clear();
            now += 5010;
            buffer->CheckTimeouts();
            QCOMPARE(sent.size(), 3);
        }
        // The reply is the six-digit number followed by the answer. The last argument names the
        // command up to its underscore and must fit the command pending under that number.
        buffer->Acknowledge(QStringLiteral("000002OK"), QStringLiteral("ReloadSMS"),
                            QStringLiteral("ReloadSMS_"));
        sent.clear();
        now += 5010;
        buffer->CheckTimeouts();
        QCOMPARE(sent, (QStringList{"ReloadUsers_000001", "ReloadReactions_000003"}));
    }

    // In each row command 1, a ReloadObject, waits for "OK". Only a reply with the right number,
    // command and answer removes it; any other leaves it pending to be sent again.
    void acknowledgements_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("logged");
        QTest::newRow("good") << "000001OK"
                              << "ReloadObject_" << true << "Good response received.";
        QTest::newRow("wrong text") << "000001NO"
                                    << "ReloadObject_" << false << "Wrong response received.";
        QTest::newRow("case matters") << "000001ok"
                                      << "ReloadObject_" << false << "Wrong response received.";
        QTest::newRow("unknown number") << "000002OK"
                                        << "ReloadObject_" << false << "UID was not found";
        // The number exists but belongs to another command, and is treated as not found, so an
        // echo cannot confirm the wrong command.
        QTest::newRow("another command's number") << "000001OK"
                                                  << "ReloadUsers_" << false << "UID was not found";
        QTest::newRow("not a number") << "00x001OK"
                                      << "ReloadObject_" << false << "Received invalid response.";
        // Numbers start at 1, so zero is rejected as invalid and not looked up.
        QTest::newRow("zero") << "000000OK"
                              << "ReloadObject_" << false << "Received invalid response.";
        // A reply too short to hold six digits is dropped without a log line; the next row is the
        // longest such case.
        QTest::newRow("short") << "1OK"
                               << "ReloadObject_" << false << "";
        QTest::newRow("five characters") << "0001O"
                                         << "ReloadObject_" << false << "";
    }
    void acknowledgements() {
        QFETCH(QString, reply);
        QFETCH(QString, key);
        QFETCH(bool, removed);
        QFETCH(QString, logged);
        auto buffer = Make();
        buffer->Register(QStringLiteral("ReloadObject_4711"), QStringLiteral("OK"), 5);
        // Emptied after Register, so that the first line looked at below comes from Acknowledge.
        log.clear();
        buffer->Acknowledge(reply, QStringLiteral("tag"), key);
        QCOMPARE(buffer->Count(), removed ? 0 : 1);
        if (logged.isEmpty())
            QVERIFY(log.isEmpty());
        else
            QVERIFY2(log.value(0).contains(logged), qPrintable(log.join(u'\n')));
    }

    void echoHandledDuringAResendTakesTheLock() {
        // A send may pump messages, so the echo can be handled inside it: the buffer's lock must
        // be free by then (a held lock would dead-lock here).
        TTimeoutBuffer* self = nullptr;
        // The callback needs the buffer that is only being built here, so it goes through a
        // pointer filled in right after. That is early enough, as the pointer is first used when
        // CheckTimeouts sends.
        TTimeoutBuffer buffer(
            [&self, this](const QString& line) {
                sent << line;
                // Builds the echo from the line itself: "ReloadUsers_000001" gives the reply
                // "000001OK" and the key "ReloadUsers_".
                self->Acknowledge(line.mid(line.indexOf(u'_') + 1, 6) + QStringLiteral("OK"),
                                  QStringLiteral("tag"), line.left(line.indexOf(u'_') + 1));
                return true;
            },
            [this] { return now; });
        self = &buffer;
        buffer.Register(QStringLiteral("ReloadUsers"), QStringLiteral("OK"), 5);
        buffer.Register(QStringLiteral("ReloadSMS"), QStringLiteral("OK"), 5);
        now += 6000;
        // Each command is removed while the resend is still running, and the second must still get
        // its turn: two sends, nothing left pending.
        buffer.CheckTimeouts();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(buffer.Count(), 0);
    }

    void secondAcknowledgementIsNotFound() {
        auto buffer = Make();
        buffer->Register(QStringLiteral("ReloadUsers"), QStringLiteral("OK"), 5);
        buffer->Acknowledge(QStringLiteral("000001OK"), QStringLiteral("ReloadUsers"),
                            QStringLiteral("ReloadUsers_"));
        buffer->Acknowledge(QStringLiteral("000001OK"), QStringLiteral("ReloadUsers"),
                            QStringLiteral("ReloadUsers_"));
        QVERIFY(log.last().contains(QStringLiteral("UID was not found in response list.")));
        QCOMPARE(buffer->Count(), 0);
    }

    void stoppedBufferGivesNoNumber() {
        auto buffer = Make();
        buffer->Stop();
        // After Stop a command gets no line to send, just a null string, so a caller has to check
        // the result before using it.
        QCOMPARE(buffer->Register(QStringLiteral("ReloadUsers"), QStringLiteral("OK"), 5),
                 QString());
        QCOMPARE(log.last(), QStringLiteral("The received UID value for the message is ZERO."));
    }

    void treeKeepsKeysUnique() {
        struct Item {
            int key;
        };
        // The sign of the difference gives the order. Plain subtraction is enough for these small
        // keys; keys far apart could overflow an int.
        TRBTree<Item> tree([](const Item* a, const Item* b) { return a->key - b->key; });
        auto* a = new Item{5};
        auto* b = new Item{5};
        QCOMPARE(tree.Add(a), a);
        QCOMPARE(tree.Add(b), a); // the existing one answers
        delete b;
        tree.Add(new Item{1});
        auto* c = new Item{9};
        tree.Add(c);
        QCOMPARE(tree.First()->key, 1);
        QCOMPARE(tree.Last()->key, 9);
        Item probe{9};
        // Delete looks the item up by comparison, so a probe on the stack with key 9 takes out c,
        // a different object.
        QVERIFY(tree.Delete(&probe));
        QCOMPARE(tree.Last()->key, 5);
        QVERIFY(!tree.Find(&probe));
        delete c; // Delete unlinks only
        tree.Clear();
        QVERIFY(tree.IsEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBuffer)
#include "tst_buffer.moc"
