// What the link and the session tell the operator reaches the boxes handed to their port, with
// no widget in the core: the test links the core alone.
#include "ConnectionInfo.h"
#include "ConnectionsModule.h"
#include "Globals.h"
#include "OperatorBoxes.h"
#include "OperatorMessages.h"
#include "ProgramLogLines.h"

#include "registry/Registry.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The windows as the test sees them: every step in order, and the button it answers.
struct FakeWindows : IOperatorMessages {
    QStringList Steps;
    QList<TShownMessage> Shown;
    int Answer = mrOk;
    int Show(const TShownMessage& message) override {
        Shown << message;
        Steps << QStringLiteral("message ") + message.Text;
        return Answer;
    }
    void ShowConnectWait() override { Steps << QStringLiteral("wait shown"); }
    void HideConnectWait() override { Steps << QStringLiteral("wait hidden"); }
};
} // namespace

class TestOperatorMessages : public QObject {
    Q_OBJECT
private slots:
    void init() {
        G = std::make_unique<TGlobals>(Dir.path(), Dir.path());
        Windows = FakeWindows();
        Port.Connect(&Windows);
    }
    void cleanup() {
        G.reset();
    }

    void messageReachesTheWindows_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        QTest::newRow("error, OK") << int(miError) << int(mbOk) << int(mrOk);
        QTest::newRow("question, Yes") << int(miConfirm) << int(mbYes | mbNo) << int(mrYes);
        QTest::newRow("question, No") << int(miConfirm) << int(mbYes | mbNo) << int(mrNo);
        QTest::newRow("question, closed") << int(miConfirm) << int(mbYes | mbNo) << int(mrClosed);
    }
    void messageReachesTheWindows() {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, answer);
        Windows.Answer = answer;
        QCOMPARE(
            TellOperator(Port, QStringLiteral("text"), QStringLiteral("caption"), icon, buttons),
            answer);
        QCOMPARE(Windows.Shown.size(), 1);
        const TShownMessage& shown = Windows.Shown.first();
        QCOMPARE(shown.Text, QStringLiteral("text"));
        QCOMPARE(shown.Caption, QStringLiteral("caption"));
        QCOMPARE(shown.Icon, icon);
        QCOMPARE(shown.Buttons, buttons);
    }

    void plainMessageHasNoPictureAndOk() {
        TellOperatorPlain(Port, QStringLiteral("plain"));
        QCOMPARE(Windows.Shown.size(), 1);
        QCOMPARE(Windows.Shown.first().Icon, int(miNone));
        QCOMPARE(Windows.Shown.first().Buttons, int(mbOk));
    }

    void boxesHandedInAnswerInsteadOfTheWindows() {
        TAnsweredBoxes answered;
        answered.Answer = [](const TShownMessage&) { return int(mrYes); };
        Port.Connect(&answered);
        QCOMPARE(TellOperator(Port, QStringLiteral("asked"), QString(), miConfirm, mbYes | mbNo),
                 int(mrYes));
        QCOMPARE(answered.Texts(), QStringList{QStringLiteral("asked")});
        QVERIFY(Windows.Shown.isEmpty());
    }

    void nobodyToAskIsNoYes() {
        // Without windows a question is never taken as Yes, and the text still reaches the log.
        QStringList log;
        TProgramLogLines logLines(log);
        Port.Connect(nullptr);
        QCOMPARE(TellOperator(Port, QStringLiteral("lost"), QString(), miConfirm, mbYes | mbNo),
                 int(mrClosed));
        QVERIFY(log.contains(QStringLiteral("* [MSG] lost")));
    }

    void failedConnectClosesTheWaitFirst_data() {
        QTest::addColumn<bool>("showMessage");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("told") << true
                              << QStringList{QStringLiteral("wait shown"),
                                             QStringLiteral("wait hidden"),
                                             QStringLiteral("message CanNotConnectToDatabase")};
        QTest::newRow("quiet") << false
                               << QStringList{QStringLiteral("wait shown"),
                                              QStringLiteral("wait hidden")};
    }
    void failedConnectClosesTheWaitFirst() {
        // A message under a wait window still on screen could not be answered.
        QFETCH(bool, showMessage);
        QFETCH(QStringList, steps);
        qputenv(registry::kStoreFileVariable, (Dir.path() + "/registry.ini").toLocal8Bit());
        TConnectionsModule module;
        module.Messages.Connect(&Windows);
        auto info = TDatabaseConnectionInfo::Empty();
        info.Host = QStringLiteral("file:") + Dir.path() + QStringLiteral("/no-station");
        QVERIFY(!module.ConnectDatabase(info, showMessage));
        QCOMPARE(Windows.Steps, steps);
        QVERIFY(!G->SettingsStore()); // nothing to read settings from
    }

private:
    QTemporaryDir Dir;
    std::unique_ptr<TGlobals> G;
    FakeWindows Windows;
    // A part's port to the operator's boxes, as the link and the session have one.
    TOperatorMessagesPort Port{"Test.Messages"};
};

QTEST_GUILESS_MAIN(TestOperatorMessages)
#include "tst_OperatorMessages.moc"
