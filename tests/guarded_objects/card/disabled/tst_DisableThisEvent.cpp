// The event card's D button in the real main window with the stand-in server: after the
// operator's Yes the disable dialog opens with the open event's code for its object, a saved
// row is stored at once (no card edit), and the server is told to read the object's disabled
// codes anew whether the dialog was saved or cancelled; No does nothing at all.
#include "CardDeskFixture.h"
#include "DialogScript.h"
#include "DisableEventRunner.h"
#include "EventCardFra.h"
#include "Helpers.h"
#include "TestTexts.h"
#include "ui_EventCodeWithNoteFrm.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QList<QPair<QString, QString>> Texts{
    {"QuestionDisableThisEvent", "Disable %s for this object?"},
    {"DisableThisEventHnt", "Disable this event code"},
    {"Duplicate", "Such a record already exists."}};

struct DisableDesk : CardDesk {
    TScriptedDialog<TEventCodeWithNoteFrm> dialogs;
    std::unique_ptr<TDisableEventRunner> runner;
    int answer = mrYes;
    QStringList questions;

    bool start(StationFixture& fixture, quint32 rights = 1u << 3) {
        if (!CardDesk::start(fixture))
            return false;
        session.SetPermissions(session.Permissions() | rights);
        boxes.Answer = [this](const TShownMessage& m) {
            questions << m.Text;
            return m.Buttons == (mbYes | mbNo) ? answer : int(mrOk);
        };
        runner = std::make_unique<TDisableEventRunner>(&module->MSConnection, &session, &dialogs);
        window->DisableEventDialog.Connect(runner.get());
        return true;
    }
    // The object's disabled codes as stored, "code | note".
    QStringList Stored() {
        const sql::ResultSet rs = db.queryFirst(
            QStringLiteral("SELECT data, note FROM sheduler WHERE refId = :o AND type = 2"),
            {{"o", objectId}});
        QStringList rows;
        for (int row = 0; row < rs.rowCount(); ++row)
            rows << QString::fromUtf8(rs.value(row, 0).toByteArray()) + QStringLiteral(" | ") +
                        rs.value(row, 1).toString();
        rows.sort();
        return rows;
    }
    // The reload notices sent from `from` on for the object.
    int Reloads(int from) const {
        int count = 0;
        for (const QString& line : Sent(from))
            if (line.startsWith(QLatin1String("ReloadObjectDisabledEvents_")) &&
                line.endsWith(QString::number(objectId)))
                ++count;
        return count;
    }
};

} // namespace

class TestDisableThisEvent : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void buttonFollowsTheRights_data();
    void buttonFollowsTheRights();
    void disableThisEvent_data();
    void disableThisEvent();

private:
    StationFixture fixture;
};

void TestDisableThisEvent::buttonFollowsTheRights_data() {
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<bool>("shown");
    QTest::newRow("change objects settings") << quint32(1u << 3) << true;
    QTest::newRow("change objects disabled events") << quint32(1u << 14) << true;
    QTest::newRow("neither") << quint32(1u << 12) << false;
}

void TestDisableThisEvent::buttonFollowsTheRights() {
    QFETCH(quint32, rights);
    QFETCH(bool, shown);
    TestTexts texts(Texts);
    DisableDesk d;
    QVERIFY(d.start(fixture, rights));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    auto* button = W<QPushButton>(d.card(), "DisableThisEventBtn");
    QCOMPARE(!button->isHidden(), shown);
    QCOMPARE(button->isEnabled(), shown);
    if (!shown)
        return;
    // The mouse over it shows what it does.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);
    QCOMPARE(button->toolTip(), QStringLiteral("Disable this event code"));
}

void TestDisableThisEvent::disableThisEvent_data() {
    QTest::addColumn<int>("answer");          // to the question
    QTest::addColumn<QString>("note");        // typed in the dialog (empty: Cancel)
    QTest::addColumn<bool>("alreadyStored");  // the object has the code disabled already
    QTest::addColumn<QStringList>("refused"); // the dialog's refusals
    QTest::addColumn<bool>("stored");         // a new row
    QTest::addColumn<bool>("told");           // the server is told
    QTest::newRow("saved") << int(mrYes) << "Remontas" << false << QStringList() << true << true;
    QTest::newRow("cancelled") << int(mrYes) << "" << false << QStringList() << false << true;
    QTest::newRow("code disabled already")
        << int(mrYes) << "Remontas" << true << QStringList{"Such a record already exists."} << false
        << true;
    QTest::newRow("No to the question") << int(mrNo) << "" << false << QStringList() << false
                                        << false;
}

void TestDisableThisEvent::disableThisEvent() {
    QFETCH(int, answer);
    QFETCH(QString, note);
    QFETCH(bool, alreadyStored);
    QFETCH(QStringList, refused);
    QFETCH(bool, stored);
    QFETCH(bool, told);
    TestTexts texts(Texts);
    DisableDesk d;
    QVERIFY(d.start(fixture));
    const QString id = d.Prepare();
    QVERIFY(d.Open(id));
    const QString code = d.card()->Shown().Field("eventcode");
    QCOMPARE(code.size(), 9);
    if (alreadyStored)
        d.db.exec(QStringLiteral("INSERT INTO sheduler (time, type, refId, data, note) VALUES "
                                 "(GETDATE(), 2, :o, CAST(:code AS VARBINARY(255)), 'Anksčiau')"),
                  {{"o", d.objectId}, {"code", code}});
    const QStringList before = d.Stored();
    d.answer = answer;
    QString given;
    bool stillOpen = false;
    d.dialogs.Play = [&](TEventCodeWithNoteFrm& dialog) {
        Ui::TEventCodeWithNoteFrm* ui = dialog.Form();
        given = ui->EventCodeMEd->text();
        if (note.isEmpty()) {
            QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
            return;
        }
        ui->NoteMem->setPlainText(note);
        QTest::mouseClick(ui->OkBtn, Qt::LeftButton);
        stillOpen = dialog.result() != QDialog::Accepted;
        if (stillOpen)
            QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
    };
    const int from = d.server->received().size();

    W<QPushButton>(d.card(), "DisableThisEventBtn")->click();

    QCOMPARE(d.questions.value(0), FormatText(QStringLiteral("Disable %s for this object?"), {code}));
    QCOMPARE(d.questions.mid(1), refused);
    QCOMPARE(d.dialogs.Runs, answer == mrYes ? 1 : 0);
    if (d.dialogs.Runs)
        QCOMPARE(given, code);
    QCOMPARE(stillOpen, !refused.isEmpty());
    QCOMPARE(d.Stored(), stored ? before + QStringList{code + QStringLiteral(" | ") + note}
                                : before);
    // The open event stays on the card, the object card is not involved.
    QCOMPARE(d.road->CurrentEventId(), id);
    if (told)
        QTRY_COMPARE_WITH_TIMEOUT(d.Reloads(from), 1, 3000);
    else
        QCOMPARE(d.Reloads(from), 0);
}

QTEST_MAIN(TestDisableThisEvent)
#include "tst_DisableThisEvent.moc"
