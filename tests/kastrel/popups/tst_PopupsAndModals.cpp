#include "MessagePopups.h"
#include "UserMessageItem.h"
#include "kastrel/KastrelTestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

// A driver's popup and a modal dialog open at once: both take clicks, and the popup leaves the
// dialog's buttons in sight. The clicks go through the window system's path, where a window
// blocked by a modal one loses them.
class TestPopupsAndModals : public QObject {
    Q_OBJECT

    static QPoint Centre(QWidget* widget) {
        return widget->mapTo(widget->window(), widget->rect().center());
    }
    static void Click(QWidget* widget) {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, Centre(widget));
    }
    static bool ClickTaken(QWidget* widget, const QSignalSpy& spy) {
        const qsizetype before = spy.size();
        Click(widget);
        return spy.size() > before;
    }

private slots:
    void initTestCase() { kastrel_test::UseEnglish(manager); }

    void aPopupAndAModalDialogAreBothUsable_data() {
        QTest::addColumn<int>("modality");
        QTest::addColumn<bool>("popupFirst");
        QTest::newRow("application modal, popup raised while it is open")
            << int(Qt::ApplicationModal) << false;
        QTest::newRow("application modal, dialog opened over the popup")
            << int(Qt::ApplicationModal) << true;
        QTest::newRow("window modal, popup raised while it is open")
            << int(Qt::WindowModal) << false;
        QTest::newRow("window modal, dialog opened over the popup") << int(Qt::WindowModal) << true;
    }
    void aPopupAndAModalDialogAreBothUsable() {
        QFETCH(int, modality);
        QFETCH(bool, popupFirst);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QDialog dialog(&window);
        dialog.setWindowModality(Qt::WindowModality(modality));
        auto* layout = new QVBoxLayout(&dialog);
        auto* yes = new QPushButton(QStringLiteral("Yes"), &dialog);
        layout->addWidget(yes);
        dialog.resize(320, 160);
        QSignalSpy answered(yes, &QPushButton::clicked);

        auto* popup = new StateRequestMessageFrm(manager.Context(), &window);
        ManagerMessages::StateRequest request;
        request.DriverID = 3;
        request.DriverName = QStringLiteral("Ekipažas 13");
        request.StateID = 2;
        request.NewStateID = 4;
        request.StateName = QStringLiteral("On the way");
        popup->SetMessage(CopyMessage(request));
        popup->Prepare();
        QSignalSpy allowed(popup, &StateRequestMessageFrm::OnAllow);
        const auto raisePopup = [&] {
            popup->PlaceOver(&window);
            popup->show();
            QVERIFY(QTest::qWaitForWindowExposed(popup));
        };
        const auto openDialog = [&] {
            dialog.show();
            dialog.move(window.geometry().center() - dialog.rect().center());
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        };
        if (popupFirst) {
            raisePopup();
            openDialog();
        } else {
            openDialog();
            raisePopup();
        }
        QCOMPARE(QGuiApplication::modalWindow(), dialog.windowHandle());
        // The popup may take a moment to join the dialog: the click is repeated until it is
        // taken, and it must be taken once.
        bool taken = false;
        QTRY_VERIFY(taken = taken || ClickTaken(popup->FirstButton(), allowed));
        QCOMPARE(allowed.size(), 1);
        QVERIFY(!popup->frameGeometry().intersects(dialog.frameGeometry()));
        Click(yes);
        QCOMPARE(answered.size(), 1);

        // Once the dialog is gone the popup still answers.
        dialog.hide();
        QSignalSpy denied(popup, &StateRequestMessageFrm::OnDeny);
        taken = false;
        QTRY_VERIFY(taken = taken || ClickTaken(popup->SecondButton(), denied));
        QCOMPARE(denied.size(), 1);
        delete popup;
    }

    // A state the message names no name for is unknown, not "".
    void aNamelessStateIsShownAsUnknown() {
        TimeoutMessageFrm popup(manager.Context());
        ManagerMessages::StateTimeout message;
        message.DriverID = 3;
        message.StateID = 9;
        popup.SetMessage(CopyMessage(message));
        popup.Prepare();
        QCOMPARE(popup.TextLabel()->text(),
                 QStringLiteral("The driver did not finish \"Unknown\" in time."));
    }

    // A long state text wraps inside a popup of a modest width; nothing of it is cut.
    void aLongTextWraps() {
        StateRequestMessageFrm popup(manager.Context());
        ManagerMessages::StateRequest message;
        message.DriverID = 3;
        message.StateID = 2;
        message.NewStateID = 7;
        message.StateText = QStringLiteral("The car broke down on the ring road near the "
                                           "northern junction. ")
                                .repeated(8);
        popup.SetMessage(CopyMessage(message));
        popup.Prepare();
        popup.PlaceOver(nullptr);
        popup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popup));
        QLabel* text = popup.TextLabel();
        QVERIFY2(popup.width() <= CommonMessageFrm::MaxTextWidth + 60,
                 qPrintable(QString::number(popup.width())));
        QVERIFY(text->height() > 3 * text->fontMetrics().height());
        QVERIFY(text->height() >= text->heightForWidth(text->width()));
    }

    // The strip shows the month and the day joined by the date separator, then a blank.
    void theStripDateHasItsSeparator() {
        QWidget window;
        UserMessageItem item(manager.Context(), MessageType::Timeout, &window);
        item.SetMessageTime();
        const QString date = item.findChild<QLabel*>(QStringLiteral("dateLab"))->text();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d\\d[^\\d\\s]\\d\\d $")).match(date).hasMatch(),
            qPrintable(date));
    }

private:
    // Last: it goes first, before anything of the test its window or its logger may use.
    KastrelManager manager;
};

QTEST_MAIN(TestPopupsAndModals)
#include "tst_PopupsAndModals.moc"
