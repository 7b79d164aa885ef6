// The SMS, e-mail and call requests of the event card through the real main window, read by
// the stand-in monitoring server as a real one reads them: the lines as they are spelled, free
// text that stays inside its field whatever it holds, the calls per phone and agent number,
// the custom SMS dialog and the confirmed reload after the SMS templates.
#include "CardDeskFixture.h"
#include "EventCardFra.h"
#include "ProgramLogLines.h"
#include "TestTexts.h"
#include "sendSMSfrm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QList<QPair<QString, QString>> Texts{{"userSentCustomSMS", "%s sent an SMS to %s"},
                                           {"SMSMessageSent", "SMS sent"},
                                           {"eMailMessageSent", "E-mail sent"},
                                           {"SMSMessageMsgNameSent", "SMS \"%s\" sent"},
                                           {"EmailNameSent", "E-mail \"%s\" sent"},
                                           {"Iveskite teksta", "Enter the text"},
                                           {"SendSMS", "Send SMS"},
                                           {"RequestNotSentNoLink", "Not sent: no link"},
                                           {"CallRequestSent", "Call to %s passed on"},
                                           {"CallNoAgentNumber", "No agent number"}};

// agent.ini in a folder of its own: section "agent", value "number" (none: no file).
struct AgentFile {
    // The folder is deleted with this object, so an AgentFile has to live as long as the desk that
    // reads it. The tests declare it before the desk, which makes it go after the desk.
    QTemporaryDir dir;
    explicit AgentFile(const QString& number) {
        // An empty number leaves the folder without agent.ini. "0" and "-1" are not empty and are
        // written as they are.
        if (number.isEmpty())
            return;
        // The file is closed, and so flushed, when the constructor ends, before a desk can look
        // for it.
        QFile file(dir.filePath("agent.ini"));
        if (file.open(QIODevice::WriteOnly))
            file.write("[agent]\nnumber=" + number.toLatin1() + "\n");
    }
};

// The text of 160 characters that a field must carry whole: Lithuanian letters, "_" and quotes.
QString Text160() {
    // 10 letters, 5 pairs of two characters and 140 times "a" make 10 + 10 + 140 = 160 characters.
    // In UTF-8 each "Ž" takes two bytes, 170 in all, so a limit counted in bytes would cut this
    // text short and be noticed.
    return QStringLiteral("Ž").repeated(10) + QStringLiteral("_\"").repeated(5) +
           QString(140, u'a');
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data fills the rows for its
// namesake, which then runs once per row with a fresh desk.
class TestCardMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fixture.create(); }
    void requestsAsTheServerReadsThem();
    void hostileTextsStayInTheirFields_data();
    void hostileTextsStayInTheirFields();
    void callItems_data();
    void callItems();
    void requestsWithTheLinkDown_data();
    void requestsWithTheLinkDown();
    void customSmsDialog();
    void reloadAfterTheSmsTemplates();
    void screenshots();

private:
    StationFixture fixture;
};

// Sends one request of each kind from a single opening of the card and compares the exact lines,
// their order, the notes left behind and the state of the buttons at the next opening.
void TestCardMessages::requestsAsTheServerReadsThem() {
    TestTexts texts(Texts);
    AgentFile agent("12");
    CardDesk d;
    QVERIFY(d.start(fixture));
    // The module is created while the desk starts, so its agent folder can be set only now, and it
    // has to be set before the first call is requested.
    d.module->AgentDir = agent.dir.path();
    const QString id = d.Prepare("Burglary");
    d.AddPerson("Petras", "861234567", "862222222");
    QVERIFY(d.Open(id));
    TEventCardFra* card = d.card();
    // The zone is read back from the stored event, because the request must name that event's own
    // zone whatever the alarm was written with.
    const QString zone =
        StationFixture::scalar(d.db, "SELECT zonenumber FROM events WHERE id = :id", {{"id", id}})
            .toString();
    const QString object = QString::number(d.objectId);
    const QString description = QString::number(d.descriptionId);
    // Taken after the card is open, so that lines sent by the opening itself are not counted among
    // the requests.
    const int from = int(d.server->received().size());

    auto* sms = W<QPushButton>(card, "SendSMSBtn");
    auto* mail = W<QPushButton>(card, "sendMailBtn");
    QVERIFY(sms->isVisible() && sms->isEnabled());
    QVERIFY(mail->isVisible() && mail->isEnabled());
    sms->click();
    mail->click();
    // Once per opening: the buttons say so and take no second press.
    QVERIFY(!sms->isEnabled());
    QCOMPARE(sms->text(), QString("SMS sent"));
    QVERIFY(!mail->isEnabled());
    QCOMPARE(mail->text(), QString("E-mail sent"));
    // A click on a disabled button does nothing. If it did get through, the list below would hold
    // a fifth line.
    sms->click();
    d.SelectPerson(0);
    W<QAction>(card, "call2Mmi")->trigger();
    // Armed before the item is triggered: the dialog runs a modal loop inside trigger(), which
    // returns only once this action has closed it.
    WhenModal<TsendSMSfrm>([](TsendSMSfrm* dialog) {
        QTest::keyClicks(W<QPlainTextEdit>(dialog, "smsBodyEdt"), "Hello");
        W<QPushButton>(dialog, "sendBtn")->click();
    });
    W<QAction>(card, "sendSMSMmi")->trigger();

    // The event's name travels in double quotes, while numbers and the zone travel bare.
    const QString name = "\"Burglary\"";
    // The second phone, 862222222, is the one called, by agent 12 from agent.ini. The custom SMS
    // goes to the first phone and carries the sentence made from userSentCustomSMS with both names
    // filled in: "administrator sent an SMS to Petras".
    const QStringList expected = {
        QString("SendSMSMessageFor_%1_%2_%3_%4_%5").arg(object, description, zone, name, id),
        QString("SendMailMessageFor_%1_%2_%3_%4_%5").arg(object, description, zone, name, id),
        QString("CallNumber_12_862222222_1"),
        QString("SendCustomSMSMessage_%1_%2_861234567_\"Hello\"_0_%3_administrator_"
                "\"administrator sent an SMS to Petras\"_1_%4")
            .arg(object, description, id, name)};
    // Polling on the count ends as soon as the fourth line is in. The pause after it gives a
    // surplus line time to arrive before the full comparison.
    QTRY_COMPARE(d.Sent(from).size(), expected.size());
    QTest::qWait(100);
    QCOMPARE(d.Sent(from), expected);
    QCOMPARE(d.server->messageRequests().size(), expected.size());
    QVERIFY(d.server->malformedRequests().isEmpty());
    // The card notes the event's SMS and e-mail with their templates' names.
    const QList<QVariantList> notes = d.Notes(id);
    // Four requests but two notes: the call and the custom SMS leave none here.
    QCOMPARE(notes.size(), 2);
    // The note has a wording of its own: the button reads "SMS sent", the note puts the template's
    // name into SMSMessageMsgNameSent and gives SMS "Alarm" sent.
    QCOMPARE(notes.at(0).value(2).toString(), QString("SMS \"Alarm\" sent"));
    QCOMPARE(notes.at(1).value(2).toString(), QString("E-mail \"Not closed\" sent"));
    for (const QVariantList& note : notes) {
        QCOMPARE(note.value(3).toString(), QString("administrator"));
        QCOMPARE(note.value(1).toLongLong(), d.objectId);
    }
    // The next opening may send again.
    W<QPushButton>(card, "RepeatBtn")->click();
    d.dm->RefreshActiveEvents(false);
    QTRY_VERIFY(d.dm->ActiveEvents->RowOfId(id) >= 0);
    // OpenFrom is given a list and no event id, so the row has to be the current one first. The
    // row is looked up again, as its place is known only after the refresh.
    d.dm->ActiveEvents->SetCurrentRow(d.dm->ActiveEvents->RowOfId(id));
    QCOMPARE(d.road->OpenFrom(TEventOpener::FromActive, true), TOpenResult::Opened);
    // The same button object as before: the card is reused between openings, so its caption and
    // state must have been reset.
    QVERIFY(sms->isEnabled());
    QCOMPARE(sms->text(), QString("Send SMS"));
}

void TestCardMessages::hostileTextsStayInTheirFields_data() {
    // The text goes in as the event's name, the person's name and phone, and the SMS; field is
    // what the server must read in each of those fields, body the SMS it must read.
    QTest::addColumn<QString>("text");
    // The two expectations differ in the last row only, as only the SMS has a length limit.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << "Burglary at the shop"
                           << "Burglary at the shop"
                           << "Burglary at the shop";
    // Line breaks are dropped, not replaced by a space. One left in would make "Refresh2" a line,
    // and so a command, of its own.
    QTest::newRow("CR LF") << "Line one\r\nRefresh2"
                           << "Line oneRefresh2"
                           << "Line oneRefresh2";
    // Both the break in the middle and the lone CR at the end have to go; the quotes and
    // underscores of the would-be command stay as plain text.
    QTest::newRow("a forged command") << "x\nSendSMSMessageFor_1_1_001_\"y\"_1\r"
                                      << "xSendSMSMessageFor_1_1_001_\"y\"_1"
                                      << "xSendSMSMessageFor_1_1_001_\"y\"_1";
    QTest::newRow("double quotes") << "He said \"go\""
                                   << "He said \"go\""
                                   << "He said \"go\"";
    // A quote followed by an underscore looks just like the end of one field and the start of the
    // next, so the server must still be able to tell it from a real one.
    QTest::newRow("a quote that would end the field") << "a\"_9_\"b"
                                                      << "a\"_9_\"b"
                                                      << "a\"_9_\"b";
    QTest::newRow("underscores") << "zone_1_open"
                                 << "zone_1_open"
                                 << "zone_1_open";
    QTest::newRow("Lithuanian letters") << "Įėjimas į šaldytuvą, žąsų ūkis"
                                        << "Įėjimas į šaldytuvą, žąsų ūkis"
                                        << "Įėjimas į šaldytuvą, žąsų ūkis";
    QTest::newRow("160 characters") << Text160() << Text160() << Text160();
    // The name and phone fields keep all 161 characters; the SMS loses the closing "!" and goes
    // out with 160.
    QTest::newRow("161 characters") << Text160() + u'!' << Text160() + u'!' << Text160();
}

// Puts one text into every free field at once and compares the fields as the server split them,
// not the raw lines, so that any shift between fields shows.
void TestCardMessages::hostileTextsStayInTheirFields() {
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, body);
    TestTexts texts(Texts);
    AgentFile agent("7");
    CardDesk d;
    QVERIFY(d.start(fixture));
    d.module->AgentDir = agent.dir.path();
    // A user name that is no plain word either.
    d.session.SetUserName(QStringLiteral("ona_\"x\" y"));
    const QString id = d.Prepare(text);
    // The text serves as both name and first phone, so it also has to survive as the number in the
    // call request and as the recipient of the SMS.
    d.AddPerson(text, text);
    QVERIFY(d.Open(id));
    const QString zone =
        StationFixture::scalar(d.db, "SELECT zonenumber FROM events WHERE id = :id", {{"id", id}})
            .toString();
    const int from = int(d.server->received().size());

    W<QPushButton>(d.card(), "SendSMSBtn")->click();
    d.SelectPerson(0);
    W<QAction>(d.card(), "callPmn")->trigger();
    WhenModal<TsendSMSfrm>([&](TsendSMSfrm* dialog) {
        // Set in one go, as a paste would do, because simulated key presses do not suit line
        // breaks and letters outside Latin-1.
        W<QPlainTextEdit>(dialog, "smsBodyEdt")->setPlainText(text);
        W<QPushButton>(dialog, "sendBtn")->click();
    });
    W<QAction>(d.card(), "sendSMSMmi")->trigger();

    // Waits for three requests the server could parse. The raw line count is compared separately:
    // a text split in two could still give three good requests plus a stray line.
    QTRY_COMPARE(d.server->messageRequests().size(), 3);
    QTest::qWait(100);
    // Each request is one line: nothing was split off as a command of its own.
    QCOMPARE(d.Sent(from).size(), 3);
    QVERIFY(d.server->malformedRequests().isEmpty());
    const QString object = QString::number(d.objectId);
    const QString description = QString::number(d.descriptionId);
    const auto requests = d.server->messageRequests();
    QCOMPARE(requests.at(0).command, QString("SendSMSMessageFor_"));
    // The whole list is compared, so a missing, extra or shifted field fails even if the text
    // itself came through.
    QCOMPARE(requests.at(0).fields, (QStringList{object, description, zone, field, id}));
    QCOMPARE(requests.at(1).command, QString("CallNumber_"));
    QCOMPARE(requests.at(1).fields, (QStringList{"7", field, "1"}));
    QCOMPARE(requests.at(2).command, QString("SendCustomSMSMessage_"));
    // In order: object, description, phone, SMS, sender, event, operator, the sentence about the
    // sending, "1" and the person's name. In the row of 161 characters the phone and the name have
    // 161 and the SMS 160.
    QCOMPARE(requests.at(2).fields,
             (QStringList{object, description, field, body, "0", id, d.session.UserName(),
                          d.session.UserName() + " sent an SMS to " + field, "1", field}));
}

void TestCardMessages::callItems_data() {
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QString>("agent"); // agent.ini's number; empty: no agent.ini
    QTest::addColumn<QString>("item");
    // Tells for each item whether it is visible, in the order of the names that callItems() walks
    // through.
    QTest::addColumn<QList<bool>>("shown"); // Call, Call 2, Call 3
    QTest::addColumn<QString>("line");      // empty: nothing sent
    QTest::addColumn<QString>("told");      // what the operator is told
    QTest::newRow("three phones") << QStringList{"861", "862", "863"} << "12"
                                  << "call3Mmi" << QList<bool>{true, true, true}
                                  << "CallNumber_12_863_1"
                                  << "Call to 863 passed on";
    QTest::newRow("first phone only")
        << QStringList{"861", "", ""} << "12"
        << "callPmn" << QList<bool>{true, false, false} << "CallNumber_12_861_1"
        << "Call to 861 passed on";
    // Each item belongs to the phone in its own position: with the first phone empty, the second
    // is still offered as Call 2 and does not move up.
    QTest::newRow("second phone only")
        << QStringList{"", "862", ""} << "12"
        << "call2Mmi" << QList<bool>{false, true, false} << "CallNumber_12_862_1"
        << "Call to 862 passed on";
    // 0 is a valid agent number and is sent; it must not be taken for "no number".
    QTest::newRow("agent 0") << QStringList{"861", "", ""} << "0"
                             << "callPmn" << QList<bool>{true, false, false} << "CallNumber_0_861_1"
                             << "Call to 861 passed on";
    QTest::newRow("no agent.ini") << QStringList{"861", "", ""} << ""
                                  << "callPmn" << QList<bool>{true, false, false} << ""
                                  << "No agent number";
    // A negative number is treated like a missing file: the item is still shown, but nothing is
    // sent and the operator is told.
    QTest::newRow("agent below 0") << QStringList{"861", "", ""} << "-1"
                                   << "callPmn" << QList<bool>{true, false, false} << ""
                                   << "No agent number";
}

// Opens the contacts menu for a person with the row's phones, checks which call items it offers,
// then triggers one and compares both the line sent and the message shown.
void TestCardMessages::callItems() {
    QFETCH(QStringList, phones);
    QFETCH(QString, agent);
    QFETCH(QString, item);
    QFETCH(QList<bool>, shown);
    QFETCH(QString, line);
    QFETCH(QString, told);
    TestTexts texts(Texts);
    AgentFile file(agent);
    CardDesk d;
    QVERIFY(d.start(fixture));
    d.module->AgentDir = file.dir.path();
    const QString id = d.Prepare();
    d.AddPerson("Petras", phones.at(0), phones.at(1), phones.at(2));
    QVERIFY(d.Open(id));
    d.SelectPerson(0);
    // The operator's right click on the person opens the contacts menu.
    auto* grid = W<QTableWidget>(d.card(), "ContactsDbg");
    // The signal is emitted directly, with the middle of the person's cell as the position, so no
    // real mouse event is needed.
    emit grid->customContextMenuRequested(grid->visualItemRect(grid->item(0, 1)).center());
    auto* menu = d.card()->findChild<QMenu*>("ContactsMenuPop");
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const char* items[] = {"callPmn", "call2Mmi", "call3Mmi"};
    // Checked only once the menu is up, when its items reflect the selected person's phones.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(W<QAction>(d.card(), items[i])->isVisible(), shown.at(i));
    QVERIFY(W<QAction>(d.card(), "contacted")->isVisible());
    QVERIFY(W<QAction>(d.card(), "sendSMSMmi")->isEnabled());
    menu->hide();
    const int from = int(d.server->received().size());
    W<QAction>(d.card(), item.toLatin1().constData())->trigger();
    if (line.isEmpty()) {
        // Nothing arriving cannot be polled for, so a line sent by mistake is given 200 ms to show
        // up.
        QTest::qWait(200);
        QVERIFY(d.Sent(from).isEmpty());
    } else {
        QTRY_COMPARE(d.Sent(from), QStringList{line});
    }
    // Either way the operator hears what became of the request.
    QCOMPARE(d.messages, QStringList{told});
}

void TestCardMessages::requestsWithTheLinkDown_data() {
    // The value is the name of the button or menu item, and the test also picks the way to press
    // it from that name.
    QTest::addColumn<QString>("request");
    QTest::newRow("SMS") << "SendSMSBtn";
    QTest::newRow("e-mail") << "sendMailBtn";
    QTest::newRow("custom SMS") << "sendSMSMmi";
    QTest::newRow("call") << "callPmn";
}

// Cuts the link while the card is open and tries one request: the operator must be told, and
// neither the notes, the buttons nor the server may show a request as made.
void TestCardMessages::requestsWithTheLinkDown() {
    QFETCH(QString, request);
    TestTexts texts(Texts);
    AgentFile agent("12");
    CardDesk d;
    QVERIFY(d.start(fixture));
    d.module->AgentDir = agent.dir.path();
    const QString id = d.Prepare();
    d.AddPerson("Petras", "861234567");
    QVERIFY(d.Open(id));
    TEventCardFra* card = d.card();
    auto* sms = W<QPushButton>(card, "SendSMSBtn");
    auto* mail = W<QPushButton>(card, "sendMailBtn");
    // Cut only after the event is open, so that the opening itself still has the server to talk
    // to.
    d.module->DisconnectServerLink();
    QVERIFY(!d.module->ServerLinkConnected());
    const int from = int(d.server->received().size());
    bool dialogStayed = false;
    // "SendSMSBtn" and "sendMailBtn" are pressed as buttons. "sendSMSMmi" is ruled out by its
    // ending and "callPmn" by its beginning; both are menu items and need a person selected first.
    if (request.startsWith("send", Qt::CaseInsensitive) && !request.endsWith("Mmi")) {
        W<QPushButton>(card, request.toLatin1().constData())->click();
    } else {
        d.SelectPerson(0);
        if (request == "sendSMSMmi")
            WhenModal<TsendSMSfrm>([&](TsendSMSfrm* dialog) {
                QTest::keyClicks(W<QPlainTextEdit>(dialog, "smsBodyEdt"), "Hello");
                W<QPushButton>(dialog, "sendBtn")->click();
                // The SMS stays in the dialog for another try.
                dialogStayed = QApplication::activeModalWidget() == dialog &&
                               W<QPlainTextEdit>(dialog, "smsBodyEdt")->toPlainText() == "Hello";
                // The dialog has to be closed here, or trigger() below would not return.
                W<QPushButton>(dialog, "cancelBtn")->click();
            });
        W<QAction>(card, request.toLatin1().constData())->trigger();
    }
    // The operator is told; nothing is recorded and the card is as it was.
    QCOMPARE(d.messages, QStringList{"Not sent: no link"});
    // Compared both ways: true for the custom SMS, and still false for the requests that open no
    // dialog.
    QCOMPARE(dialogStayed, request == "sendSMSMmi");
    QVERIFY(d.Notes(id).isEmpty());
    QCOMPARE(W<QTableWidget>(card, "EventNotesDbg")->rowCount(), 0);
    QVERIFY(sms->isEnabled());
    QCOMPARE(sms->text(), QString("Send SMS"));
    QVERIFY(mail->isEnabled());
    // The texts above give no resting caption for the e-mail button, so only the absence of "sent"
    // can be checked.
    QVERIFY(!mail->text().contains("sent"));
    QVERIFY(d.Sent(from).isEmpty());
}

// Walks through the dialog in one modal session: empty text, typing, templates, the length limit,
// the sender and sending; then opens it again to cancel.
void TestCardMessages::customSmsDialog() {
    TestTexts texts(Texts);
    CardDesk d;
    QVERIFY(d.start(fixture));
    // A template of 161 characters: the SMS takes 160 of them.
    d.db.exec("INSERT INTO smsmessages (Name, Text) VALUES ('Long', :t)",
              {{"t", Text160() + u'!'}});
    const QString id = d.Prepare();
    d.AddPerson("Petras", "861234567");
    QVERIFY(d.Open(id));
    d.SelectPerson(0);
    // Collected in the dialog and compared after it has closed, because a failed check inside the
    // action returns from the action only, and one comparison then shows the whole course.
    QStringList steps;
    WhenModal<TsendSMSfrm>([&](TsendSMSfrm* dialog) {
        auto* memo = W<QPlainTextEdit>(dialog, "smsBodyEdt");
        auto* counter = W<QLabel>(dialog, "symbolsLeftLab");
        auto* templates = W<QComboBox>(dialog, "smsExamplesCmb");
        steps << counter->text();
        // The sender panel is hidden in this setup; further down the test sets the sender's combo
        // box directly.
        QVERIFY(W(dialog, "smsSenderPnl")->isHidden());
        // An empty SMS is refused and the dialog stays.
        W<QPushButton>(dialog, "sendBtn")->click();
        steps << d.messages.join(u'|');
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        QTest::keyClicks(memo, "Hi");
        steps << counter->text();
        // A template replaces what was typed.
        QCOMPARE(templates->itemText(1), QString("Not closed"));
        templates->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it itself.
        emit templates->activated(1);
        steps << memo->toPlainText();
        templates->setCurrentIndex(2);
        emit templates->activated(2);
        steps << QString::number(memo->toPlainText().size()) + u'/' + counter->text();
        // With the counter at 0 a further key must have no effect: the length stays 160.
        QTest::keyClick(memo, Qt::Key_B);
        steps << QString::number(memo->toPlainText().size());
        memo->setPlainText("Come home");
        W<QComboBox>(dialog, "smsSenderCmb")->setCurrentIndex(1);
        W<QPushButton>(dialog, "sendBtn")->click();
    });
    W<QAction>(d.card(), "sendSMSMmi")->trigger();
    // The counter shows what is left of 160: 160 when empty, 158 after "Hi", and 0 after the long
    // template, which was cut from 161 characters to 160.
    QCOMPARE(steps, (QStringList{"160", "Enter the text", "158",
                                 "Your object was not closed on time.", "160/0", "160"}));
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(d.server->messageRequests().size(), 1);
    const QStringList fields = d.server->messageRequests().first().fields;
    // Counted from 0, after object, description and phone: field 3 is the SMS and field 4 the
    // sender.
    QCOMPARE(fields.value(3), QString("Come home"));
    QCOMPARE(fields.value(4), QString("1")); // the sender chosen
    // Cancel sends nothing.
    WhenModal<TsendSMSfrm>([](TsendSMSfrm* dialog) {
        QTest::keyClicks(W<QPlainTextEdit>(dialog, "smsBodyEdt"), "never mind");
        W<QPushButton>(dialog, "cancelBtn")->click();
    });
    W<QAction>(d.card(), "sendSMSMmi")->trigger();
    QTest::qWait(200);
    QCOMPARE(d.server->messageRequests().size(), 1);
    // The SMS itself writes no note here: the server records who sent it.
    QVERIFY(d.Notes(id).isEmpty());
}

namespace {
// Stands in for the template editor. Its return value tells the caller whether templates were
// stored, and its log line shows when it ran between the form's opening and closing lines.
struct RecordedSMSExamples : ISMSExamplesDialog {
    bool Stores = true; // what the operator does in the editor: store a template, or not
    bool ShowSMSExamples() override {
        ProgramLog("editor shown");
        return Stores;
    }
};
} // namespace

// Follows the templates' menu item from hidden, without an editor, to shown; then checks that
// storing a template sends one confirmed reload and closing without a change sends none.
void TestCardMessages::reloadAfterTheSmsTemplates() {
    CardDesk d;
    QVERIFY(d.start(fixture));
    QStringList log;
    // Keeps only the lines about this form and the editor, so that other log output cannot disturb
    // the comparison of their order.
    TProgramLogLines logLines(log, [](const QString& line) {
        return line.startsWith("SMS example") || line == "editor shown";
    });
    RecordedSMSExamples editor;
    auto* item = d.window->findChild<QAction*>("SMSExamplesMmi");
    auto* menu = d.window->findChild<QMenu*>("DataMmi");
    QVERIFY(item && menu);
    // Without an editor the item is left out: the operator cannot reach it. Its menu shows
    // while any of its items does.
    const auto anyShown = [menu] {
        for (QAction* a : menu->actions())
            if (a->isVisible())
                return true;
        return false;
    };
    QVERIFY(!item->isVisible());
    QCOMPARE(menu->menuAction()->isVisible(), anyShown());
    d.road->SMSExamples.Connect(&editor);
    // Called after the editor is connected, as the item is offered only when there is one to open.
    d.road->ShowSMSExamplesItem();
    QVERIFY(item->isVisible() && item->isEnabled());
    QVERIFY(menu->menuAction()->isVisible());
    const int from = int(d.server->received().size());
    item->trigger();
    QCOMPARE(log,
             (QStringList{"SMS example form open.", "editor shown", "SMS example form closed."}));
    QTRY_COMPARE(d.Sent(from).size(), 1);
    // The six digits differ from run to run, so the line is matched by its shape, anchored at both
    // ends.
    QVERIFY2(QRegularExpression("^ReloadSMS_\\d{6}$").match(d.Sent(from).first()).hasMatch(),
             qPrintable(d.Sent(from).first()));
    // Confirmed: the server's "OK" empties the buffer.
    QTRY_COMPARE(d.server->confirmationsSent(), QStringList{d.Sent(from).first()});
    QTRY_COMPARE(d.buffer->Count(), 0);

    // Closed without a change: the server's templates are still right, nothing is sent.
    log.clear();
    editor.Stores = false;
    // A new starting point, so that the first reload is not counted against the second closing.
    const int after = int(d.server->received().size());
    item->trigger();
    QCOMPARE(log,
             (QStringList{"SMS example form open.", "editor shown", "SMS example form closed."}));
    QTest::qWait(200);
    QCOMPARE(d.Sent(after), QStringList());
    QCOMPARE(d.buffer->Count(), 0);
}

void TestCardMessages::screenshots() {
    // ORVEX_NOTES_SCREENSHOTS names a folder for pictures of the card with notes and of the
    // custom SMS dialog.
    const QString folder = qEnvironmentVariable("ORVEX_NOTES_SCREENSHOTS");
    // Skipped unless the folder is named, so an ordinary run writes no pictures.
    if (folder.isEmpty())
        QSKIP("no screenshots asked for");
    // The pictures show the program's own English texts, not the short list the other tests use.
    ProgramLanguage language;
    QVERIFY(language.LoadEnglish());
    AgentFile agent("12");
    CardDesk d;
    QVERIFY(d.start(fixture));
    d.module->AgentDir = agent.dir.path();
    d.window->resize(1280, 960);
    const QString id = d.Prepare("Burglary, back door");
    d.AddPerson("Ona Jonaitė", "860000001", "852000001");
    d.AddPerson("Petras Petraitis", "861234567", {}, {}, 2);
    QVERIFY(d.Open(id));
    TEventCardFra* card = d.card();
    card->setMinimumWidth(560);
    auto* combo = W<QComboBox>(card, "NewNoteLookupCombo");
    QTest::keyClicks(combo->lineEdit(), "Owner called back, is on the way");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    combo->setCurrentIndex(combo->findText("Patrol sent"));
    W<QPushButton>(card, "NoTextBtn")->click();
    W<QPushButton>(card, "SendSMSBtn")->click();
    d.SelectPerson(0);
    W<QAction>(card, "contacted")->trigger();
    W<QTabWidget>(card, "EventInformationPageControl")->setCurrentWidget(W(card, "DataSht"));
    // Typed without Return, so the picture also shows a note still being written.
    QTest::keyClicks(combo->lineEdit(), "Keys at the neighbour");
    QVERIFY(card->grab().save(QDir(folder).filePath("event-card-notes.png")));
    d.SelectPerson(1);
    WhenModal<TsendSMSfrm>([&](TsendSMSfrm* dialog) {
        QTest::keyClicks(W<QPlainTextEdit>(dialog, "smsBodyEdt"),
                         "Alarm at your shop. The patrol is on its way, please call us.");
        // Grabbed while the dialog is still open and filled in; it is then cancelled, so this SMS
        // is not sent.
        QVERIFY(dialog->grab().save(QDir(folder).filePath("custom-sms.png")));
        W<QPushButton>(dialog, "cancelBtn")->click();
    });
    W<QAction>(card, "sendSMSMmi")->trigger();
}

QTEST_MAIN(TestCardMessages)
#include "tst_CardMessages.moc"
