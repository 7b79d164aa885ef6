// The card's pages on a station whose object is a subgroup sharing its main subgroup's
// persons, pictures and long notes: each page lists the right rows, the "!" mark follows a
// further event of the object, and the server's working-time answer filters the contacts.
#include "CardWidgets.h"
#include "CommandHandler.h"
#include "ConnectionsModule.h"
#include "EventCardFra.h"
#include "EventCardPages.h"
#include "EventListModel.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "MonitoringServer.h"
#include "ObjectImageFrm.h"
#include "ObjectPictureViewer.h"
#include "OperatorBoxes.h"
#include "Options.h"
#include "RichTextDocument.h"
#include "RoadFixture.h"
#include "SQLHelpers.h"
#include "Session.h"
#include "TestTexts.h"
#include "DialogScript.h"
#include "PictureJpeg.h"
#include "ui_ObjectImageFrm.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QLineEdit>
#include <QtTest>

#include <optional>

namespace {

// Makes the bytes of a plain 40 by 20 picture as the image column stores them. PNG loses nothing,
// so a test can compare a pixel with the colour exactly.
QByteArray Picture(const QColor& color) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads one column from top to bottom and skips hidden rows, so a row counts as gone whether the
// card removes it or hides it. Each row in sight must have an item in that column, as the pointer
// is used unchecked.
QStringList Column(const QTableWidget* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            texts << grid->item(r, column)->text();
    return texts;
}

// Object 1 is the main subgroup, object 2 its subgroup sharing persons, pictures, long notes
// and its opening schedule; the event belongs to object 2.
struct CardStation : IEventCardDatabase {
    // Each station works on its own copy of the fixture's database, so a test may change rows or
    // even rename a column without touching the others. The constructor starts the server, signs
    // the operator in and then fills the tables, the event last because it needs the objects.
    explicit CardStation(StationFixture& fixture) : desk(fixture.copy()), c(desk.Db) {
        // The card sends on the program's server link: the stand-in on loopback records it.
        monitoring_server::Options o;
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
        // one is read from the server once it has started.
        o.port = o.discoveryPort = o.timePort = o.httpPort = 0;
        server = std::make_unique<monitoring_server::Server>(o);
        if (server->start() &&
            module.ConnectServerLink(QStringLiteral("127.0.0.1"), server->port(), 3000))
            link.Module = &module;
        session.SetUserId(QStringLiteral("7"));
        // Messages are kept as text and answered with OK at once, so no box waits for a click. The
        // lambda holds this station's address, so a station must stay where it was built.
        boxes.Answer = [this](const TShownMessage& m) {
            errors << m.Text;
            return int(mrOk);
        };
        session.Messages.Connect(&boxes);
        module.Messages.Connect(&boxes);
        // The fixture's persons and pictures of both objects go first, so the lists can be
        // compared with exactly the rows added below.
        c.exec("DELETE FROM corresppersons WHERE objectid IN (1, 2)");
        c.exec("DELETE FROM objectimages WHERE objectid IN (1, 2)");
        // All four sharing flags start as "Yes". A test switches one to "No" to see the subgroup's
        // own rows.
        c.exec("UPDATE objects SET MainSubId = 1, MainSubPersons = 'Yes', MainSubSchemes = 'Yes', "
               "MainSubMoreNotes = 'Yes', MainSubOpenClose = 'Yes', objectid = 4001, subgroup = 1, "
               "relationid = 1 WHERE Id = 2");
        // Both objects carry number 4001 and relation 1 and differ by their subgroup, 0 for the
        // main one and 1 for the other.
        c.exec("UPDATE objects SET objectid = 4001, subgroup = 0, relationid = 1, "
               "OpenCloseSeekState = 2, NotesText = :rtf WHERE Id = 1",
               {{"rtf", QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Front door code "
                                   "1234\\par}")}});
        // The subgroup has a text of its own, so a card reading the wrong object's notes would
        // show "own notes".
        c.exec("UPDATE objects SET NotesText = :t WHERE Id = 2", {{"t", QByteArray("own notes")}});
        const auto person = [this](const char* name, int position, const QVariant& from,
                                   const QVariant& to, const char* workOnly, int object = 1) {
            c.exec("INSERT INTO corresppersons (objectid, name, position, onvacationfrom, "
                   "onvacationto, ShowAtWorkTimeOnly) VALUES (:o, :n, :p, :f, :t, :w)",
                   {{"o", object},
                    {"n", name},
                    {"p", position},
                    {"f", from},
                    {"t", to},
                    {"w", workOnly}});
        };
        // The time is taken once, so all vacations are counted from the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const auto day = [&](int days) { return sql::ResultSet::fromDateTime(now.addDays(days)); };
        // "Second" is inserted before "First" on purpose of the check: only sorting by position
        // puts them right.
        person("Second", 2, QVariant(), QVariant(), "No");
        person("First", 1, QVariant(), QVariant(), "No");
        // Four cases of vacation: none at all, one running from yesterday to tomorrow, one
        // starting now with no end, and one that ended three days ago. The middle two keep a
        // person off the list.
        person("Away", 3, day(-1), day(1), "No");
        person("Away from today", 4, day(0), QVariant(), "No");
        person("Back", 5, day(-10), day(-3), "No");
        // The only person marked for working time, and so the one the server's answer can remove.
        person("Office hours", 6, QVariant(), QVariant(), "Yes");
        person("Subgroup's own", 7, QVariant(), QVariant(), "No", 2);
        const auto image = [this](int object, const char* name, const QColor& color,
                                  const char* isDefault) {
            c.exec("INSERT INTO objectimages (objectid, imagename, image, defaultimage) VALUES "
                   "(:o, :n, :i, :d)",
                   {{"o", object}, {"n", name}, {"i", Picture(color)}, {"d", isDefault}});
        };
        // The default picture is inserted second, so taking the first row would show red instead
        // of blue. Each picture has its own colour, which lets one pixel tell them apart.
        image(1, "Plan", Qt::red, "No");
        image(1, "Entrance", Qt::blue, "Yes");
        image(2, "Subgroup plan", Qt::green, "Yes");
        eventId = Event(0);
        c.exec("INSERT INTO eventsnotes (eventid, note, UserName) VALUES (:id, 'open note', "
               "'operator')",
               {{"id", eventId}});
    }

    // An event of object 2 (receiver 1, line 1, object 4001, subgroup 1).
    qint64 Event(int status, const QString& repeated = "No") {
        const qint64 id = InsertEvent(c, status, 0, 4001, 1);
        // The inserted event knows only the object's number. This ties it to the row of object 2
        // and to the relation its main subgroup shares.
        c.exec("UPDATE events SET objectdbid = 2, relationid = 1, repeated = :r WHERE id = :id",
               {{"id", id}, {"r", repeated}});
        return id;
    }

    // The card borrows the station's connection and does not own it, so the tests declare the
    // station before the card.
    sql::Connection* CardConnection() override { return &c; }

    // The lines the server got, once they have arrived.
    QStringList Sent(int count) {
        (void)QTest::qWaitFor([&] { return server->received().size() >= count; }, 3000);
        // The result of the wait is not used: after three seconds the lines are returned as they
        // are, and the caller's comparison shows what is missing. PING lines are dropped, since
        // their number depends on timing.
        QStringList lines = server->received();
        lines.removeIf([](const QString& l) { return l == QLatin1String("PING"); });
        return lines;
    }

    // Reads the event from the database anew on each call, so a test changes rows and calls this
    // again to see them on the card.
    void Show(TEventCardFra& card) {
        card.ShowEvent(PrepareEventData(c, QString::number(eventId), "nedu.dbo."));
    }

    // Must stay above the connection, which is a reference into it and is bound in the same
    // initialiser list.
    RoadDesk desk;
    sql::Connection& c;
    // Declared before the module, so the module is destroyed first and its connection ends while
    // the server still exists.
    std::unique_ptr<monitoring_server::Server> server;
    TAnsweredBoxes boxes; // the operator's message boxes
    // Must come before the module, which takes its address.
    TSession session;     // operator 7
    TConnectionsModule module{&session};
    TStationLink link; // the module once its link is up
    // Stays 0 until the constructor has inserted the event.
    qint64 eventId = 0;
    QStringList errors; // the messages shown
};

} // namespace

// The tests share one fixture and otherwise build everything themselves: a station, a card on it,
// and the link given to the card before the event is shown. They then bring a page to the front
// and read its widgets.
class TestEventCardPages : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the database is created once and copied
    // for each station.
    void initTestCase() { fixture.create(); }
    void contacts();
    void workTimeAnswer_data();
    void workTimeAnswer();
    void pictures();
    void picturePreview();
    void longNotes();
    void objectNotes();
    void history_data();
    void history();
    void blinksOnlyAfterAFurtherEvent();
    void smsPanelAndActionTemplates();
    void followingTheListsFailsQuietly();
    void readableTextColor_data();
    void readableTextColor();
    void everyReactionReadsOnTheCard();
    void screenshot();

private:
    // Used as a template: the tests change copies of it.
    StationFixture fixture;
};

void TestEventCardPages::contacts() {
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    // With the vacations counted from now, "Away" (-1 to +1 day) and "Away from today" (0 and no
    // end) drop out. "Back" (-10 to -3) is listed again, which leaves positions 1, 2, 5 and 6.
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "ContactsSht"));
    // The main subgroup's persons not on vacation today, by position.
    QCOMPARE(Column(W<QTableWidget>(card, "ContactsDbg"), 1),
             QStringList({"First", "Second", "Back", "Office hours"}));
    QVERIFY(s.errors.isEmpty());
    // Without shared persons the subgroup's own are listed.
    s.c.exec("UPDATE objects SET MainSubPersons = 'No' WHERE Id = 2");
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "ContactsSht"));
    // The list holds the subgroup's person alone, so the two objects' persons are exchanged and
    // not joined.
    QCOMPARE(Column(W<QTableWidget>(card, "ContactsDbg"), 1), QStringList({"Subgroup's own"}));
}

// An answer hides the person only when it says "No" and its object, operator and event all match.
// The last three rows each change one of these fields in an otherwise matching "No".
void TestEventCardPages::workTimeAnswer_data() {
    // The server's line: object, user, answer, event ("%1" is the open event).
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("officeHoursShown");
    QTest::newRow("no") << "IsWorkTime_1_7_No_%1" << false;
    QTest::newRow("yes") << "IsWorkTime_1_7_Yes_%1" << true;
    QTest::newRow("no, another event") << "IsWorkTime_1_7_No_999999" << true;
    // Object 2 is the event's own object, yet the card asked about object 1, whose schedule it
    // shares. An answer about object 2 is therefore not the one awaited.
    QTest::newRow("no, another object") << "IsWorkTime_2_7_No_%1" << true;
    QTest::newRow("no, another operator") << "IsWorkTime_1_8_No_%1" << true;
}

// Goes the whole way round: opening the contacts sends the question, the server records it, and
// the answer comes back through the command handler's signal to the card.
void TestEventCardPages::workTimeAnswer() {
    QFETCH(QString, line);
    QFETCH(bool, officeHoursShown);
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "ContactsSht"));
    // The main subgroup's opening schedule counts (MainSubOpenClose).
    QCOMPARE(s.Sent(1), QStringList({QStringLiteral("IsWorkTime_1_7_%1").arg(s.eventId)}));
    // Until an answer arrives the person is listed, so a silent server hides nobody.
    QVERIFY(Column(W<QTableWidget>(card, "ContactsDbg"), 1).contains("Office hours"));
    // The answer comes through the link's command table, as the desk is wired to it.
    TClientCommandHandler handler(nullptr, &s.session);
    connect(&handler, &TClientCommandHandler::WorkTimeAnswered, &card,
            &TEventCardFra::WorkTimeAnswer);
    // True tells that the line was recognised as a command, in the rows for another event, object
    // or operator too. It does not tell that the contacts changed.
    QVERIFY(handler.ProcessCommand(line.arg(s.eventId)));
    QCOMPARE(Column(W<QTableWidget>(card, "ContactsDbg"), 1).contains("Office hours"),
             officeHoursShown);
    // Persons without the working-time mark stay, whatever the server answers.
    QVERIFY(Column(W<QTableWidget>(card, "ContactsDbg"), 1).contains("First"));
}

void TestEventCardPages::pictures() {
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    card.resize(500, 700);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "PicturesSht"));
    // Two and not three: the subgroup's own picture is left out while the main subgroup's are
    // shared.
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->count(), 2);
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->currentText(),
             QString("Entrance")); // the default picture
    QVERIFY(!W<QLabel>(card, "BMPImage1")->pixmap().isNull());
    QCOMPARE(W<QLabel>(card, "BMPImage1")->pixmap().toImage().pixelColor(5, 5), QColor(Qt::blue));
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. The test emits it by hand to load the picture.
    W<QComboBox>(card, "ImagesCm1")->setCurrentIndex(0);
    emit W<QComboBox>(card, "ImagesCm1")->activated(0);
    QCOMPARE(W<QLabel>(card, "BMPImage1")->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    // No picture viewer is connected to this card, so Preview stays off although a picture is
    // shown.
    QVERIFY(!W<QPushButton>(card, "PreviewBtn")->isEnabled());
    // The subgroup's own pictures when it does not share the main subgroup's.
    s.c.exec("UPDATE objects SET MainSubSchemes = 'No' WHERE Id = 2");
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "PicturesSht"));
    // The flag swaps the set of pictures: the subgroup's single one replaces the two of the main
    // subgroup.
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->count(), 1);
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->currentText(), QString("Subgroup plan"));
}

// With the objects' picture viewer the card reads the stored JPEG streams through it and
// Preview shows the chosen picture of the object (here the main subgroup's, which the event's
// subgroup shares) large, maximised, in the picture window.
void TestEventCardPages::picturePreview() {
    CardStation s(fixture);
    // Pictures of different sizes, 64 by 32 and 48 by 48, so the size alone tells which one a
    // label holds.
    const auto jpeg = [](const QColor& color, const QSize& size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        return EncodeJpeg(image);
    };
    s.c.exec("UPDATE objectimages SET image = :i WHERE imagename = 'Entrance'",
             {{"i", jpeg(Qt::blue, QSize(64, 32))}});
    s.c.exec("UPDATE objectimages SET image = :i WHERE imagename = 'Plan'",
             {{"i", jpeg(Qt::red, QSize(48, 48))}});
    // Stands in for running the window: Play receives the window the viewer opens, and Runs counts
    // the openings.
    TScriptedDialog<TObjectImageFrm> windows;
    TObjectPictureViewer viewer(&s.boxes, &windows);
    TEventCardFra card(&s, &s.session);
    // Connected before the event is shown, so that the pictures page already reads through the
    // viewer.
    card.Pictures.Connect(&viewer);
    card.UseLink(s.link);
    card.resize(500, 700);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "PicturesSht"));
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->currentText(), QString("Entrance"));
    const QImage shown = W<QLabel>(card, "BMPImage1")->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(64, 32));
    // JPEG does not keep colours exactly, so blue may be up to 7 away from 255 and red up to 7
    // away from 0.
    QVERIFY(qAbs(shown.pixelColor(5, 5).blue() - 255) < 8 && shown.pixelColor(5, 5).red() < 8);
    QPushButton* preview = W<QPushButton>(card, "PreviewBtn");
    QVERIFY(preview->isEnabled());

    // Filled while the window is open and checked after it has closed, because the window is
    // handed over only for the time of the call.
    QString title;
    QImage previewed;
    bool maximised = false;
    bool viewerOnly = false;
    windows.Play = [&](TObjectImageFrm& window) {
        maximised = window.windowState() & Qt::WindowMaximized;
        viewerOnly = !window.EditMode() && !window.Form()->InputPanel->isVisibleTo(&window);
        title = window.windowTitle();
        previewed = window.Form()->BMPImage1->pixmap().toImage();
        // Finish closes the window, as the operator would do after looking at the picture.
        QTest::mouseClick(window.Form()->FinishBtn, Qt::LeftButton);
    };
    // The other picture is chosen first, so the preview has to follow the choice and not the
    // default.
    W<QComboBox>(card, "ImagesCm1")->setCurrentIndex(0);
    emit W<QComboBox>(card, "ImagesCm1")->activated(0);
    QTest::mouseClick(preview, Qt::LeftButton);
    QCOMPARE(windows.Runs, 1);
    QVERIFY(maximised && viewerOnly);
    QVERIFY2(title.endsWith(" - Plan"), qPrintable(title));
    QCOMPARE(previewed.size(), QSize(48, 48));
    QVERIFY(previewed.pixelColor(10, 10).red() > 247 && previewed.pixelColor(10, 10).blue() < 8);
    // An object without pictures leaves Preview off.
    s.c.exec("DELETE FROM objectimages");
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "PicturesSht"));
    QCOMPARE(W<QComboBox>(card, "ImagesCm1")->count(), 0);
    QVERIFY(!preview->isEnabled());
    // A click on a disabled button does nothing, so the number of windows opened stays at 1.
    QTest::mouseClick(preview, Qt::LeftButton);
    QCOMPARE(windows.Runs, 1);
}

// Reads the same page three times: with plain text, with formats, and after the column it needs is
// gone.
void TestEventCardPages::longNotes() {
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "LongNotesSht"));
    // simplified() joins runs of white space and trims the ends, so paragraph breaks from the RTF
    // do not matter here.
    QCOMPARE(W<QTextEdit>(card, "NotesRichEdit")->toPlainText().simplified(),
             QString("Front door code 1234"));
    // Shown with their formats.
    s.c.exec("UPDATE objects SET NotesText = :rtf WHERE Id = 1",
             {{"rtf", QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red192"
                                 "\\green0\\blue0;}\\pard Front {\\b\\cf1 door} code 1234\\par}")}});
    // Choosing the page that is already in front changes nothing in a tab widget. Leaving it and
    // coming back is what makes the card read the notes again.
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "DataSht"));
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "LongNotesSht"));
    // The editor's document is turned back into RTF runs, so the formats can be compared as
    // values. The text splits into "Front ", the bold "door" and " code 1234".
    const QList<TRtfRun> runs =
        RtfFromDocument(*W<QTextEdit>(card, "NotesRichEdit")->document()).Paragraphs.first().Runs;
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(1).Text, QString("door"));
    QVERIFY(runs.at(1).Format.Bold && !runs.at(0).Format.Bold);
    // Red 192 is 0xC0, which gives 0xC00000. Red is the high byte here, unlike the blue-green-red
    // colours stored for reactions.
    QCOMPARE(runs.at(1).Format.Color, std::optional<quint32>(0xC00000));
    // A failed reading keeps the text the editor had.
    s.c.nativeQuery("ALTER TABLE objects RENAME COLUMN NotesText TO NotesTextGone");
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "DataSht"));
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "LongNotesSht"));
    QCOMPARE(W<QTextEdit>(card, "NotesRichEdit")->toPlainText().simplified(),
             QString("Front door code 1234"));
    // One failed reading gives one message. Compare followingTheListsFailsQuietly, where a failure
    // gives none.
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors.first().startsWith("EventCardReadFailed "), qPrintable(s.errors.first()));
}

// The page lists notes of those archived events whose code the "objectnoteevent" variable names,
// and joins both archive databases.
void TestEventCardPages::objectNotes() {
    CardStation s(fixture);
    // Any earlier setting is removed first, so that E 602 is the only code counted as an object
    // note.
    s.c.exec("DELETE FROM variables WHERE title = 'objectnoteevent'");
    s.c.exec("INSERT INTO variables (title, val1, val2, val3) VALUES ('objectnoteevent', 'E', "
             "'602', '000')");
    // Adds an archived event of object 2 and its note in the database named. The name goes in as
    // text because a table name cannot be a bound value.
    const auto note = [&](const char* db, qint64 id, const char* code, const char* text,
                          const char* time) {
        s.c.exec(QStringLiteral("INSERT INTO %1.dbo.events (id, receivernr, linenr, objectnr, "
                                "groupnr, clasificator, eventcode, zonenumber, status, "
                                "receivedtime, objectdbid) VALUES (:id, 1, 1, 4001, 1, 'E', :code, "
                                "'000', 2, :t, 2)")
                     .arg(db),
                 {{"id", id}, {"code", code}, {"t", time}});
        s.c.exec(QStringLiteral("INSERT INTO %1.dbo.eventsnotes (eventid, objectid, note, "
                                "UserName, notetime) VALUES (:id, 2, :n, 'server', :t)")
                     .arg(db),
                 {{"id", id}, {"n", text}, {"t", time}});
    };
    note("nedu_archive", 900001, "602", "Keys handed over", "2026-01-02 10:00:00.000");
    // The newest of the three, so without the filter on the code it would head the list.
    note("nedu_archive", 900002, "130", "An alarm's note", "2026-01-03 10:00:00.000");
    note("nedu_archive_prev", 900003, "602", "Guard dog", "2026-01-01 10:00:00.000");
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "ObjectNotesSht"));
    // Newest first across the two databases: 2 January from one, then 1 January from the other.
    QCOMPARE(Column(W<QTableWidget>(card, "ObjectNotesDbg"), 2),
             QStringList({"Keys handed over", "Guard dog"}));
}

// The object has three events: the open one, a repeated one and an archived one. The repeated one
// counts only when the option says so, which makes 2 or 3 rows.
void TestEventCardPages::history_data() {
    QTest::addColumn<QString>("repeatedOption");
    QTest::addColumn<int>("rows");
    QTest::newRow("without repeated") << "No" << 2;
    QTest::newRow("with repeated") << "Yes" << 3;
}

// Builds the history by hand and reads it back, with its order, its bold rows and the notes of the
// selected row.
void TestEventCardPages::history() {
    QFETCH(QString, repeatedOption);
    QFETCH(int, rows);
    CardStation s(fixture);
    // Other events of the object and its relation are removed from both databases, so the rows can
    // be counted exactly.
    s.c.exec("DELETE FROM events WHERE objectdbid = 2 AND id <> :id", {{"id", s.eventId}});
    s.c.exec("DELETE FROM nedu_archive.dbo.events WHERE objectdbid = 2 OR relationid = 1");
    s.c.exec("DELETE FROM events WHERE relationid = 1 AND id <> :id", {{"id", s.eventId}});
    const qint64 repeated = s.Event(1, "Yes");
    // An old date puts it below the open event, and below the archived one, which gets the day
    // after.
    s.c.exec("UPDATE events SET receivedtime = '2020-01-01 00:00:00.000' WHERE id = :id",
             {{"id", repeated}});
    // The event starts as taken and gets its note while it is still among the current events. Only
    // then is it moved to the archive, so the note has to travel with it.
    const qint64 archived = s.Event(3);
    s.c.exec("INSERT INTO eventsnotes (eventid, note, UserName) VALUES (:id, 'patrol sent', 'op')",
             {{"id", archived}});
    s.c.exec("UPDATE events SET receivedtime = '2020-01-02 00:00:00.000' WHERE id = :id",
             {{"id", archived}});
    // Status 2 archives the event through the program's own status change, so the history reads a
    // row moved the same way as in use.
    QCOMPARE(s.desk.Changer.SetEventStatus(QString::number(archived), 2, 0), TStatusResult::Ok);
    TOptions options;
    options.SetHistoryRepeated(repeatedOption);
    options.SetHistoryViewAll(QStringLiteral("No"));
    TEventCardFra card(&s, &s.session, &options);
    card.UseLink(s.link);
    s.Show(card);
    W<QTabWidget>(card, "EventInformationPageControl")
        ->setCurrentWidget(W<QWidget>(card, "HistorySht"));
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(u' ')));
    QCOMPARE(W<QTableWidget>(card, "HistoryDbg")->rowCount(), rows);
    // Newest first: the open event, then the archived one with its notes in bold.
    QCOMPARE(W<QTableWidget>(card, "HistoryDbg")->item(0, 2)->text(), QString("Test alarm"));
    // The first row is selected as soon as the page opens, so its notes are listed without a
    // click.
    QCOMPARE(W<QTableWidget>(card, "HistoryDbg")->currentRow(), 0);
    QCOMPARE(Column(W<QTableWidget>(card, "HistoryNotesDbg"), 2), QStringList({"open note"}));
    // Row 1 is the archived event in both runs, because the repeated one is a day older and comes
    // third when it is shown.
    QVERIFY(W<QTableWidget>(card, "HistoryDbg")->item(1, 0)->font().bold());
    // Moving the current cell is enough to change the notes below.
    W<QTableWidget>(card, "HistoryDbg")->setCurrentCell(1, 0);
    QCOMPARE(Column(W<QTableWidget>(card, "HistoryNotesDbg"), 2), QStringList({"patrol sent"}));
}

void TestEventCardPages::blinksOnlyAfterAFurtherEvent() {
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    // Kept to compare with later: the line must stay as it is for foreign events and change for a
    // further one of this object.
    const QString counts = W<QLineEdit>(card, "ReminderEdt")->text();
    // Nothing was added since the event was opened, so the open event does not count as new.
    card.FollowLists();
    QVERIFY(!card.NewEventBlinking());
    // Another object's event changes nothing.
    InsertEvent(s.c, 0, 0, 4002);
    card.FollowLists();
    QVERIFY(!card.NewEventBlinking());
    QCOMPARE(W<QLineEdit>(card, "ReminderEdt")->text(), counts);
    // The reminder field's hint lists the object's current events while the mouse is there.
    QVERIFY(card.ObjectEventsHint().isEmpty());
    // No real mouse is over the field, so the event is sent by hand. sendEvent delivers it before
    // returning, which is why a local object will do.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(W<QLineEdit>(card, "ReminderEdt"), &enter);
    // The second event of object 2, and the one that starts the mark.
    s.Event(0);
    card.FollowLists();
    QVERIFY(card.NewEventBlinking());
    const QStringList hint = card.ObjectEventsHint().split("\r\n");
    // One line for the open event and one for the new one. A line break at the end would make a
    // third, empty part.
    QCOMPARE(hint.size(), 2);
    QVERIFY2(hint.at(0).startsWith("N E 130 001 Test alarm "), qPrintable(hint.at(0)));
    QVERIFY(W<QLineEdit>(card, "ReminderEdt")->text() != counts);
    // It stops when the next event is opened.
    s.Show(card);
    QVERIFY(!card.NewEventBlinking());
    QVERIFY(W<QLabel>(card, "NewEventBlinkLabel")->isHidden());
}

// Two things the card derives from other tables: whether there is somebody to text, and which
// actions the event offers.
void TestEventCardPages::smsPanelAndActionTemplates() {
    CardStation s(fixture);
    s.c.exec("INSERT INTO eventsdescription (objectnr, name, clasificator, value, zonenr, "
             "SendSMS, SMSsender) VALUES (1, 'Alarm', 'E', '130', '001', 'Yes', 1)");
    // The highest id is that of the row just inserted, as nothing else writes to this copy of the
    // database.
    const qint64 description =
        StationFixture::scalar(s.c, "SELECT MAX(Id) FROM eventsdescription").toLongLong();
    // The wish to send an SMS is on the description, so the event needs this link before the panel
    // can appear.
    s.c.exec("UPDATE events SET eventdescid = :d WHERE id = :id",
             {{"d", description}, {"id", s.eventId}});
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    QVERIFY(W<QWidget>(card, "SMSMessagePnl")->isHidden()); // nobody is marked for SMS yet
    // The main subgroup's person counts for the subgroup that shares its persons.
    s.c.exec("UPDATE corresppersons SET SendSMS = 'Yes' WHERE name = 'First'");
    // Asked directly as well, so a failure tells whether the query or the card is wrong.
    QVERIFY(EventHasSMSRecipient(QString::number(s.eventId), &s.c));
    s.Show(card);
    QVERIFY(!W<QWidget>(card, "SMSMessagePnl")->isHidden());
    QVERIFY(W<QPushButton>(card, "SendSMSBtn")->isEnabled());
    // A patrol-driver event lists the note templates as its actions.
    s.c.exec("DELETE FROM notesexamples WHERE note LIKE ':%:%'");
    s.c.exec("INSERT INTO notesexamples (note, position) VALUES (':3:Patrol came', 1)");
    s.c.exec("DELETE FROM variables WHERE title = 'driverleftzoneevent'");
    s.c.exec("INSERT INTO variables (title, text) VALUES ('driverleftzoneevent', 'E 130 001')");
    s.Show(card);
    // The card compares these two fields. Both are checked first, so a wrong action list is not
    // mistaken for wrong test data.
    QCOMPARE(card.Shown().Field("leftZoneEvent_"), QString("E 130 001"));
    QCOMPARE(card.Shown().Field("eventcode"), QString("E 130 001"));
    // One template replaces the card's three own actions, and ":3:" becomes 13 as in the other
    // action lists.
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->count(), 1);
    QCOMPARE(W<QComboBox>(card, "ActionTakenCmb")->itemData(0).toInt(), 13);
}

void TestEventCardPages::followingTheListsFailsQuietly() {
    CardStation s(fixture);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    s.Show(card);
    const QString counts = W<QLineEdit>(card, "ReminderEdt")->text();
    // Takes away a column that following the lists has to read, so the next refresh fails.
    s.c.nativeQuery("ALTER TABLE objects RENAME COLUMN objectstate TO objectstateGone");
    card.FollowLists();
    // The lists refresh often: no message for each of them, the card keeps what it showed.
    QVERIFY(s.errors.isEmpty());
    // The card neither closes nor empties its counts, and the operator goes on with what was read
    // last.
    QVERIFY(!card.isHidden());
    QCOMPARE(W<QLineEdit>(card, "ReminderEdt")->text(), counts);
}

// A text colour is kept when it stands out from its background and is otherwise replaced by black
// or white. By the weights used further down, yellow has a luminance of 0.93 against 1 for white,
// which is too close, while navy has 0.04.
void TestEventCardPages::readableTextColor_data() {
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("shown");
    QTest::newRow("white on red keeps its colours") << QColor(Qt::white) << QColor(Qt::red)
                                                    << QColor(Qt::white);
    QTest::newRow("white on white turns black") << QColor(Qt::white) << QColor(Qt::white)
                                                << QColor(Qt::black);
    QTest::newRow("black on black turns white") << QColor(Qt::black) << QColor(Qt::black)
                                                << QColor(Qt::white);
    QTest::newRow("yellow on white turns black") << QColor(Qt::yellow) << QColor(Qt::white)
                                                 << QColor(Qt::black);
    QTest::newRow("navy on white is read") << QColor(0, 0, 128) << QColor(Qt::white)
                                           << QColor(0, 0, 128);
}

// The function depends on its two colours alone, so no station or card is needed.
void TestEventCardPages::readableTextColor() {
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(QColor, shown);
    QCOMPARE(ReadableTextColor(text, background), shown);
}

// The event code and name of every reaction of the demo station read on the card: its text
// colour on its background, as the lists show the row, never white on white.
void TestEventCardPages::everyReactionReadsOnTheCard() {
    CardStation s(fixture);
    const sql::ResultSet reactions =
        s.c.query(QStringLiteral("SELECT id, name, color, backgroundcolor FROM reactions")).value(0);
    // Without this an empty table would let the loop below pass with nothing checked.
    QVERIFY(reactions.rowCount() >= 5);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    for (int r = 0; r < reactions.rowCount(); ++r) {
        const QString name = reactions.value(r, QStringLiteral("name")).toString();
        // One event is given each reaction in turn and shown again on the same card, so colours
        // left from the reaction before would be found too.
        s.c.exec("UPDATE events SET reactionid = :r WHERE id = :id",
                 {{"r", reactions.value(r, QStringLiteral("id"))}, {"id", s.eventId}});
        s.Show(card);
        // The expected background is worked out by the event list's own conversion, which ties the
        // card to the colours of the list.
        const QColor background =
            TEventListModel::ColorFromNumber(reactions.value(r, QStringLiteral("backgroundcolor")));
        for (const char* field : {"EventCodeDBEdt", "EventNameDBEdt"}) {
            const QPalette palette = W<QLineEdit>(card, field)->palette();
            QCOMPARE(palette.color(QPalette::Base), background);
            const QColor text = palette.color(QPalette::Text);
            // Luminance apart: the two never read as one.
            const auto l = [](const QColor& c) {
                return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
            };
            // White on the reaction red 0xFF0000 is 1 - 0.21 = 0.79 apart and passes, while yellow
            // on white is 0.07 apart and fails. The message names the reaction, the field and both
            // colours.
            QVERIFY2(qAbs(l(text) - l(background)) > 0.3,
                     qPrintable(name + u' ' + field + u' ' + text.name() + u'/' +
                                background.name()));
        }
    }
}

// Makes a picture for people to look at. It runs only on request and compares nothing but that the
// file was saved.
void TestEventCardPages::screenshot() {
    // ORVEX_CARD_SCREENSHOT names a file for a picture of the card with a demo event.
    const QString path = qEnvironmentVariable("ORVEX_CARD_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("no screenshot asked for");
    CardStation s(fixture);
    // A burglary: white text on the reaction's red.
    s.c.exec("UPDATE events SET eventsource = 2, Reminder = 'Yes', reactionid = (SELECT id FROM "
             "reactions WHERE name = 'Burglary'), eventname = 'Burglary - zone 2' WHERE id = :id",
             {{"id", s.eventId}});
    // In English, as the program shows it.
    TLanguage language;
    // The language file is read from the directory of the built program, so it has to be there
    // before this test can run.
    language.Setting = &EnglishSetting();
    language.ProgramDir = QStringLiteral(ORVEX_BIN_DIR);
    QVERIFY(language.LoadLanguage(QStringLiteral("Language.lng")));
    // Held in an optional so that it can be removed before the function ends. It is declared after
    // the language it uses and so could not outlive it in any case.
    std::optional<TInstalledLanguage> installed(std::in_place, language);
    TEventCardFra card(&s, &s.session);
    card.UseLink(s.link);
    // All permission bits are set before the event is shown, because the card decides on its
    // buttons while showing it.
    s.session.SetPermissions(~0u);
    card.resize(520, 820);
    s.Show(card);
    card.show();
    // The card has its texts by now, so the language and the permissions are put back before the
    // picture is taken.
    installed.reset();
    s.session.SetPermissions(0);
    // grab() paints the card into a pixmap, and save takes the format from the file name's ending.
    // An ending Qt cannot write makes it return false.
    QVERIFY(card.grab().save(path));
}

// Gives this file a main function of its own, so it builds into a test program separate from the
// other card tests.
QTEST_MAIN(TestEventCardPages)
#include "tst_EventCardPages.moc"
