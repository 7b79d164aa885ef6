/*
 * Drives the modal message and input boxes from inside their own event loops and checks what they
 * return, log and measure. A call that shows a box blocks until the box closes, so such a test
 * first schedules a lambda with WhenModal; the timer fires in the box's loop, and the lambda
 * answers the box so that the call can return. The layout tests build TMessageBoxFrm directly and
 * need no script. Boxes is shared by the tests, so each must bring its open count back to zero,
 * while init() renews the log before each test.
 */
#include "InputBoxFrm.h"
#include "MessageBoxFrm.h"
#include "ProgramLogLines.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

namespace {
// Runs action on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> action, int delayMs = 0) {
    // Nothing runs until an event loop turns, so WhenModal has to come before the blocking call.
    // The action is copied into the lambda because this function has returned by then.
    QTimer::singleShot(delayMs, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

// Polls without blocking until a modal dialog other than `other` is up, then runs action.
void WhenOtherModal(QWidget* other, std::function<void(QWidget*)> action) {
    // The timer has no parent and outlives this function. Returning at once matters: the caller
    // still has to make the call that opens the other box.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, other, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == other)
            return;
        // Stop first, because the action may run an event loop in which another tick would start
        // it again. deleteLater is needed since the timer's own timeout is still being handled
        // here.
        poll->stop();
        poll->deleteLater();
        action(modal);
    });
    poll->start();
}

// QVERIFY leaves only this function, not the calling lambda. findChild also finds hidden buttons,
// hence the separate check that the button would show in the box.
void Click(QWidget* box, const char* name) {
    auto* button = box->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY(button);
    QVERIFY(button->isVisibleTo(box));
    button->click();
}
} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void init();
    void buttonsAndResults_data();
    void buttonsAndResults();
    void closeBoxGives2();
    void oneWordWidth();
    void longTextWraps();
    void iconColumnAndHeader();
    void clientSizeRules_data();
    void clientSizeRules();
    void counterNeverNegative();
    void secondBoxWaits();
    void inputBoxPassword();
    void inputBoxCancelKeepsText();

private:
    // LogLines writes into this list, so it is declared first and destroyed last.
    QStringList Log;
    std::optional<TProgramLogLines> LogLines; // while a test runs
    TOperatorMessageBoxes Boxes; // the program's own boxes
};

void TestDialogs::init() {
    Log.clear();
    // emplace destroys the previous test's object before it builds the new one, so two never exist
    // at once.
    LogLines.emplace(Log);
}

// Each row pairs the button to click with the returned number and the second log line: YesBtn, for
// example, gives 6 and "[YES] clicked."
void TestDialogs::buttonsAndResults_data() {
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logged");
    QTest::newRow("ok") << int(mbOk) << "OkBtn" << 1 << "* [MSG] [OK] clicked.";
    QTest::newRow("yes") << int(mbYes | mbNo) << "YesBtn" << 6 << "* [MSG] [YES] clicked.";
    QTest::newRow("no") << int(mbYes | mbNo) << "NoBtn" << 7 << "* [MSG] [NO] clicked.";
}

void TestDialogs::buttonsAndResults() {
    QFETCH(int, buttons);
    QFETCH(QString, click);
    QFETCH(int, result);
    QFETCH(QString, logged);
    WhenModal([click](QWidget* box) { Click(box, click.toLatin1().constData()); });
    QCOMPARE(ShowMessageBoxIcon(&Boxes, QStringLiteral("Question?"), miConfirm, buttons), result);
    // The whole list is compared: the question is logged first, then the answer, and nothing else.
    QCOMPARE(Log, QStringList({"* [MSG] Question?", logged}));
    QVERIFY(!Boxes.IsBoxOpen());
}

void TestDialogs::closeBoxGives2() {
    // Bit 8 adds no button; the close box still answers.
    WhenModal([](QWidget* box) {
        // findChildren returns the hidden buttons too, so each is checked for visibility instead
        // of expecting an empty list.
        for (auto* b : box->findChildren<QPushButton*>())
            QVERIFY(!b->isVisibleTo(box));
        box->close();
    });
    QCOMPARE(ShowMessageBox(&Boxes, QStringLiteral("x"), QStringLiteral("Caption"), miWarning,
                            nullptr, 8),
             2);
}

void TestDialogs::oneWordWidth() {
    TMessageBoxFrm box;
    box.Build(QStringLiteral("Hi"), mbYes | mbNo, miNone, QString(), 1920);
    // The width follows the buttons here, as "Hi" is narrower: 2 x 108 = 216 for the container,
    // plus 40 gives 256.
    QCOMPARE(box.width(), 256);
    QCOMPARE(box.ButtonCount(), 2);
    auto* container = box.findChild<QWidget*>(QStringLiteral("ButtonContainerPnl"));
    QCOMPARE(container->width(), 216);
    box.show();
    QApplication::processEvents();
    // The buttons sit in the middle.
    QCOMPARE(container->x(), (256 - 216) / 2);
}

void TestDialogs::longTextWraps() {
    TMessageBoxFrm shortBox, longBox;
    shortBox.Build(QStringLiteral("word"), mbOk, miNone, QString(), 900);
    // Each of the 60 spaces becomes "word ", and the inserted spaces are not replaced again, so
    // the text is 300 characters long.
    longBox.Build(QString(60, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")),
                  mbOk, miNone, QString(), 900);
    // The last Build argument limits the width to a third of itself, here 300. Text that does not
    // fit makes the box higher.
    QCOMPARE(longBox.width(), 900 / 3);
    QVERIFY(longBox.height() > shortBox.height());
}

void TestDialogs::iconColumnAndHeader() {
    TMessageBoxFrm box;
    box.Build(QStringLiteral("Error"), mbOk, miError, QStringLiteral("Title"), 1920);
    QVERIFY(box.HasIcon());
    // The box is never shown, so isVisible() would be false for every child; isHidden() tells
    // whether a child itself was hidden.
    QVERIFY(!box.findChild<QWidget*>(QStringLiteral("HeaderPnl"))->isHidden());
    QVERIFY(!box.findChild<QWidget*>(QStringLiteral("ErrorIcon"))->isHidden());
    QVERIFY(box.findChild<QWidget*>(QStringLiteral("WarningIcon"))->isHidden());
    QCOMPARE(box.windowTitle(), QStringLiteral("Title"));
    QVERIFY(box.height() >= 41 + 32 + 64 + 15);

    TMessageBoxFrm plain;
    // An icon value of 4 gives no picture, and the whole icon column goes with it; the empty title
    // hides the header.
    plain.Build(QStringLiteral("Note"), mbOk, 4, QString(), 1920);
    QVERIFY(!plain.HasIcon());
    QVERIFY(plain.findChild<QWidget*>(QStringLiteral("HeaderPnl"))->isHidden());
    QVERIFY(plain.findChild<QWidget*>(QStringLiteral("IconContainerPnl"))->isHidden());
}

void TestDialogs::clientSizeRules_data() {
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<QSize>("size");
    // Buttons set the width: 2 x 108 + 40 = 256, more than the text of 20 needs. The height is 41
    // + 15 + 40 = 96.
    QTest::newRow("two buttons no icon") << 20 << 2 << false << QSize(256, 41 + 15 + 40);
    QTest::newRow("wide text capped") << 5000 << 1 << false << QSize(600, 41 + 15 + 40);
    // One button gives 108 + 40 = 148. With the icon the height is 41 + 32 + 64 + 15 = 152 instead
    // of 96.
    QTest::newRow("icon raises height") << 20 << 1 << true << QSize(148, 41 + 32 + 64 + 15);
    QTest::newRow("icon narrows the text's cap") << 5000 << 1 << true
                                                  << QSize(600, 41 + 32 + 64 + 15);
    // "Enter the user name" beside the error picture stays on one line.
    QTest::newRow("icon beside a short text") << 125 << 1 << true
                                               << QSize(125 + 81 + 40, 41 + 32 + 64 + 15);
}

void TestDialogs::clientSizeRules() {
    QFETCH(int, textWidth);
    QFETCH(int, buttons);
    QFETCH(bool, icon);
    QFETCH(QSize, size);
    // 1800 / 3 = 600 is the cap that the wide rows reach. The lambda replaces real text measuring
    // and answers 15 for any argument, so the expected heights do not depend on fonts.
    QCOMPARE(TMessageBoxFrm::ClientSize(textWidth, buttons, icon, 1800, [](int) { return 15; }),
             size);
}

void TestDialogs::counterNeverNegative() {
    Boxes.BoxClosed();
    QVERIFY(!Boxes.IsBoxOpen());
    Boxes.BoxOpened();
    QVERIFY(Boxes.IsBoxOpen());
    Boxes.BoxClosed();
    // One close too many: if the count fell to -1, the next open would only bring it to 0 and
    // IsBoxOpen() would miss an open box.
    Boxes.BoxClosed();
    Boxes.BoxOpened();
    QVERIFY(Boxes.IsBoxOpen());
    Boxes.BoxClosed();
    QVERIFY(!Boxes.IsBoxOpen());
}

void TestDialogs::secondBoxWaits() {
    // While the first box is up, a timer asks for a second; it waits about a second, and
    // answering it does not disturb the first box's answer.
    int second = 0;
    qint64 waited = 0;
    // Capturing locals by reference works because the call that shows the first box does not
    // return until this lambda has finished.
    WhenModal([&](QWidget* first) {
        QElapsedTimer t;
        t.start();
        WhenOtherModal(first, [&](QWidget* box) {
            waited = t.elapsed();
            Click(box, "NoBtn");
        });
        // Blocks inside the first box's event loop until the second is answered; only then is the
        // first one clicked. The poll must already be running, or nobody would answer.
        second = ShowMessageBoxIcon(&Boxes, QStringLiteral("second"), miNone, mbYes | mbNo);
        Click(first, "YesBtn");
    });
    QCOMPARE(ShowMessageBoxIcon(&Boxes, QStringLiteral("first"), miConfirm, mbYes | mbNo), 6);
    // The two boxes get different answers, 6 and 7, so a mix-up between them would show.
    QCOMPARE(second, 7);
    // The limit is 900 ms and not a full second, which leaves room for timer inaccuracy.
    QVERIFY2(waited >= 900, qPrintable(QString::number(waited)));
    QVERIFY(!Boxes.IsBoxOpen());
}

void TestDialogs::inputBoxPassword() {
    WhenModal([](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("ValueEdt"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(box->windowTitle(), QStringLiteral("Password"));
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("NoTextLab"))->text(),
                 QStringLiteral("Enter it"));
        QTest::keyClicks(edit, QStringLiteral("s3cret"));
        Click(box, "OkBtn");
    });
    QString value;
    // The last argument chooses the password echo; the value still comes back as plain text.
    QVERIFY(
        ShowInputBox(&Boxes, QStringLiteral("Password"), QStringLiteral("Enter it"), value, true));
    QCOMPARE(value, QStringLiteral("s3cret"));
}

void TestDialogs::inputBoxCancelKeepsText() {
    WhenModal([](QWidget* box) {
        auto* edit = box->findChild<QLineEdit*>(QStringLiteral("ValueEdt"));
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QTest::keyClicks(edit, QStringLiteral("typed"));
        Click(box, "CancelBtn");
    });
    QString value;
    QVERIFY(!ShowInputBox(&Boxes, QStringLiteral("Name"), QStringLiteral("Name?"), value, false));
    // Cancel returns false yet hands back the typed text, so a caller must go by the result and
    // not by whether the value changed.
    QCOMPARE(value, QStringLiteral("typed"));
}

// QTEST_MAIN creates the QApplication that widgets need. The moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDialogs)
#include "tst_Dialogs.moc"
