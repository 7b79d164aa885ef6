// The object card's object-notes and history pages on the embedded station with the
// monitoring-server stand-in: a note typed by the operator goes to the server, which writes it,
// and the list shows it; the notes list takes the object-note events of every database; the
// history lists the object's own events of the main database and the archive newest first,
// widened by the two switches, bold where an event has notes, with the notes as the hint; the
// operator's rights and a read-only card decide whether notes can be added.
#include "ObjectsFixture.h"
#include "ObjectHistoryData.h"
#include "ObjectHistoryTab.h"
#include "ObjectNotesTab.h"
#include "InputBoxFrm.h"
#include "KeyTyping.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolTip>

namespace {

template <class T> T* Find(QWidget* card, const QString& name) {
    T* widget = card->findChild<T*>(name);
    if (!widget)
        qFatal("no %s on the card", qPrintable(name));
    return widget;
}

// The texts of a grid's column, top to bottom.
QStringList Column(QTableView* grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->index(r, column).data().toString();
    return texts;
}

// Runs action on the input box once it is up; a box the action leaves open is closed so that a
// failing test cannot hang. The watch ends with the box, or when the test deletes it.
QTimer* WhenInputBox(std::function<void(TInputBoxFrm*)> action) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* box = qobject_cast<TInputBoxFrm*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        action(box);
        if (QApplication::activeModalWidget() == box)
            box->reject();
    });
    poll->start();
    return poll;
}

// The name a station gives the event codes of these tests.
QString EventName(const char* code) {
    static const QHash<QByteArray, QString> names{{"E 130 001", QStringLiteral("Burglary alarm")},
                                                  {"E 401 002", QStringLiteral("Opened by user")},
                                                  {"R 401 003", QStringLiteral("Closed by user")},
                                                  {"E 999 000", QStringLiteral("Object note")}};
    return names.value(code, QStringLiteral("Event"));
}

// The history's columns.
enum { TimeCol = 0, CodeCol = 1, NameCol = 2, RetranslatorCol = 3, IdCol = 7 };

struct NotesDesk : ObjectsDesk {
    TObjectFra* card = nullptr;
    Ui::TObjectFra* ui = nullptr;
    // Shows the row with the page active.
    bool show(const QString& id, const char* page, bool readOnly = false) {
        card = this->ObjectsDesk::card();
        ui = card->Form();
        if (!card->ShowObjectFrm(id, readOnly))
            return false;
        ui->ObjectPageControl->setCurrentWidget(Find<QWidget>(card, QLatin1String(page)));
        card->ObjectPageControl()->show();
        card->ObjectCardButtonsPnl()->show();
        card->parentWidget()->show();
        card->window()->activateWindow();
        return QTest::qWaitForWindowActive(card->window());
    }
    QTableView* notes() const { return Find<QTableView>(card, QStringLiteral("ObjectNotesDbg")); }
    QTableView* history() const {
        return Find<QTableView>(card, QStringLiteral("ObjectHistoryDbg"));
    }
    TObjectHistoryTab* historyTab() const {
        return Find<TObjectHistoryTab>(card, QStringLiteral("ObjectHistoryTab"));
    }
    QCheckBox* check(const char* name) const { return Find<QCheckBox>(card, QLatin1String(name)); }

    // An event of the object row in the database given ("nedu" or an archive); the archives
    // take the id given, the main database its own. Returns the event's id.
    qint64 event(const char* database, qint64 id, int objectDbId, const QVariant& relation,
                 const char* code, const char* time, const char* repeated = "No",
                 int retranslator = 0) {
        const bool main = QByteArray(database) == "nedu";
        const QString columns = QStringLiteral(
            "receivernr, linenr, objectnr, groupnr, clasificator, eventcode, zonenumber, status, "
            "receivedtime, reactedtime, lockedby, objectdbid, relationid, repeated, eventname, "
            "retranslator, receivedlevel, retranslatorlevel");
        const QString values = QStringLiteral(
            ":rec, 1, 26, :grp, :c, :code, :zone, 2, :t, :t, 0, :ob, :rel, :rep, :name, :rt, 12, "
            "5");
        sql::Params params{{"rec", 1},
                           {"grp", objectDbId == 2 ? 1 : 0},
                           {"c", QString::fromLatin1(code).section(u' ', 0, 0)},
                           {"code", QString::fromLatin1(code).section(u' ', 1, 1)},
                           {"zone", QString::fromLatin1(code).section(u' ', 2, 2)},
                           {"t", QString::fromLatin1(time)},
                           {"ob", objectDbId},
                           {"rel", relation},
                           {"rep", QString::fromLatin1(repeated)},
                           {"name", EventName(code)},
                           {"rt", retranslator}};
        if (main) {
            db().exec(QStringLiteral("INSERT INTO events (%1) VALUES (%2)").arg(columns, values),
                      params);
            return scalar(QStringLiteral("SELECT MAX(id) FROM events")).toLongLong();
        }
        params.insert(QStringLiteral("id"), id);
        db().exec(QStringLiteral("INSERT INTO %1.dbo.events (id, %2) VALUES (:id, %3)")
                      .arg(QLatin1String(database), columns, values),
                  params);
        return id;
    }
    void note(const char* database, qint64 eventId, int objectDbId, const QVariant& text,
              const char* time, const char* user = "operator") {
        db().exec(QStringLiteral("INSERT INTO %1.dbo.eventsnotes (eventid, objectid, note, "
                                 "UserName, notetime) VALUES (:e, :o, :n, :u, :t)")
                      .arg(QLatin1String(database)),
                  {{"e", eventId},
                   {"o", objectDbId},
                   {"n", text},
                   {"u", QString::fromLatin1(user)},
                   {"t", QString::fromLatin1(time)}});
    }
    // The history of the relation 1 used by the history tests (ids by letter):
    //   A main, row 1, 2026-03-05 10:00, retranslator 3 ("Kaunas")
    //   B archive, row 1, 2026-03-04 09:00, retranslator 26 (no name), a note in the archive
    //   C main, row 1, 2026-03-06 08:00, repeated
    //   D main, row 2 (a subgroup of the same relation), 2026-03-07 07:00, a note in the main
    //     database
    //   E archive, row 4 (another relation), 2026-03-08: never listed for row 1
    //   F main, row 5, relation id 0, 2026-03-09: never listed for row 1
    QHash<QChar, qint64> addHistory() {
        for (const char* database : {"nedu", "nedu_archive", "nedu_archive_prev"}) {
            db().exec(QStringLiteral("DELETE FROM %1.dbo.events").arg(QLatin1String(database)));
            db().exec(
                QStringLiteral("DELETE FROM %1.dbo.eventsnotes").arg(QLatin1String(database)));
        }
        db().exec(QStringLiteral("INSERT INTO retranslators (nr, name) VALUES (3, 'Kaunas')"));
        QHash<QChar, qint64> ids;
        ids[u'A'] = event("nedu", 0, 1, 1, "E 130 001", "2026-03-05 10:00:00.000", "No", 3);
        ids[u'B'] = event("nedu_archive", 800001, 1, 1, "E 401 002", "2026-03-04 09:00:00.000",
                         "No", 26);
        note("nedu_archive", ids[u'B'], 1, QStringLiteral("Patrol sent"),
             "2026-03-04 09:05:00.000");
        ids[u'C'] =
            event("nedu", 0, 1, 1, "E 130 001", "2026-03-06 08:00:00.000", "Yes");
        ids[u'D'] = event("nedu", 0, 2, 1, "R 401 003", "2026-03-07 07:00:00.000");
        note("nedu", ids[u'D'], 2, QStringLiteral("Door checked"), "2026-03-07 07:30:00.000",
             "other");
        ids[u'E'] = event("nedu_archive", 800002, 4, 4, "E 130 001", "2026-03-08 06:00:00.000");
        ids[u'F'] = event("nedu", 0, 5, 0, "E 130 001", "2026-03-09 06:00:00.000");
        return ids;
    }
};

QStringList Ids(const QHash<QChar, qint64>& ids, const QString& letters) {
    QStringList list;
    for (const QChar letter : letters)
        list << QString::number(ids.value(letter));
    return list;
}

} // namespace

class TestObjectNotesHistory : public QObject {
    Q_OBJECT
private slots:
    void addedNoteIsSentAndListed();
    void noNoteSent_data();
    void noNoteSent();
    void noteRefused_data();
    void noteRefused();
    void notesOfEveryDatabase();
    void history_data();
    void history();
    void historyWithoutRelationId();
    void repeatedOverride_data();
    void repeatedOverride();
    void historySortByHeader();
    void historyHint();
    void hintLines_data();
    void hintLines();
    void rights_data();
    void rights();
    void screenshots();
};

void TestObjectNotesHistory::addedNoteIsSentAndListed() {
    NotesDesk desk;
    QVERIFY(desk.start());
    QVERIFY(desk.show(QStringLiteral("1"), "ObjectNotesSht"));
    QCOMPARE(desk.notes()->model()->rowCount(), 0);
    const int from = desk.server->received().size();
    WhenInputBox([](TInputBoxFrm* box) {
        auto* edit = Find<QLineEdit>(box, QStringLiteral("ValueEdt"));
        Type(edit, QStringLiteral("Vartai_atrakinti \"rytoj\""));
        QTest::mouseClick(Find<QPushButton>(box, QStringLiteral("OkBtn")), Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(desk.card, QStringLiteral("NewBt6")), Qt::LeftButton);
    // The note travels quoted, "_" as a blank, with the operator's user id; no edit starts.
    QVERIFY(desk.waitSent(QStringLiteral("AddObjectNote_")));
    QCOMPARE(desk.sent(from),
             QStringList{QStringLiteral("AddObjectNote_1_\"Vartai atrakinti \"\"rytoj\"\"\"_2")});
    QVERIFY(!desk.card->EditMode());
    // The server writes it as an object-note event; the list reads it again and shows it.
    QTRY_COMPARE(Column(desk.notes(), 2),
                 QStringList{QStringLiteral("Vartai atrakinti \"rytoj\"")});
    QCOMPARE(Column(desk.notes(), 1), QStringList{QStringLiteral("operator")});
    QCOMPARE(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM eventsnotes WHERE objectid = 1"))
                 .toInt(),
             1);
    // Another row's list does not show it.
    QVERIFY(desk.show(QStringLiteral("4"), "ObjectNotesSht"));
    QCOMPARE(desk.notes()->model()->rowCount(), 0);
}

void TestObjectNotesHistory::noNoteSent_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::newRow("cancelled") << "Raktai" << false;
    QTest::newRow("nothing typed") << "" << true;
    QTest::newRow("blanks only") << "   " << true;
}

void TestObjectNotesHistory::noNoteSent() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    NotesDesk desk;
    QVERIFY(desk.start());
    QVERIFY(desk.show(QStringLiteral("1"), "ObjectNotesSht"));
    const int from = desk.server->received().size();
    bool asked = false;
    WhenInputBox([&](TInputBoxFrm* box) {
        asked = true;
        Type(Find<QLineEdit>(box, QStringLiteral("ValueEdt")), typed);
        QTest::mouseClick(Find<QPushButton>(box, ok ? QStringLiteral("OkBtn")
                                                    : QStringLiteral("CancelBtn")),
                          Qt::LeftButton);
    });
    QTest::mouseClick(Find<QPushButton>(desk.card, QStringLiteral("NewBt6")), Qt::LeftButton);
    QVERIFY(asked);
    // A line the client would send is on its way before the round trip of a ping.
    desk.module->SendCommand(QStringLiteral("PING"));
    QVERIFY(QTest::qWaitFor([&] { return desk.server->received().mid(from).contains("PING"); }));
    QCOMPARE(desk.sent(from), QStringList{});
}

void TestObjectNotesHistory::noteRefused_data() {
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("key");
    QTest::newRow("a new object") << true << "ObjectNoteNeedsSavedObject";
    QTest::newRow("no server to tell") << false << "ObjectNoteNoServerLink";
}

void TestObjectNotesHistory::noteRefused() {
    QFETCH(bool, newRow);
    QFETCH(QString, key);
    NotesDesk desk;
    QVERIFY(desk.start());
    if (newRow) {
        desk.card = desk.ObjectsDesk::card();
        QVERIFY(desk.card->ShowObjectFrm(QString(), false, QStringLiteral("09"),
                                         QStringLiteral("9"), QStringLiteral("153"),
                                         QStringLiteral("0")));
        desk.ui = desk.card->Form();
        desk.ui->ObjectPageControl->setCurrentWidget(desk.ui->ObjectNotesSht);
    } else {
        QVERIFY(desk.show(QStringLiteral("1"), "ObjectNotesSht"));
        desk.card->SetServer(nullptr);
    }
    const int from = desk.server->received().size();
    const auto asked = std::make_shared<bool>(false);
    const QPointer<QTimer> watch = WhenInputBox([asked](TInputBoxFrm*) { *asked = true; });
    desk.messages.clear();
    QTest::mouseClick(Find<QPushButton>(desk.card, QStringLiteral("NewBt6")), Qt::LeftButton);
    // Told why, before anything is typed, and nothing goes out.
    QCOMPARE(desk.messages, QStringList{Tr(key)});
    QVERIFY(!*asked);
    desk.module->SendCommand(QStringLiteral("PING"));
    QVERIFY(QTest::qWaitFor([&] { return desk.server->received().mid(from).contains("PING"); }));
    QCOMPARE(desk.sent(from), QStringList{});
    delete watch.data();
}

void TestObjectNotesHistory::notesOfEveryDatabase() {
    NotesDesk desk;
    QVERIFY(desk.start());
    // The station's object-note events are E 999 000.
    desk.event("nedu_archive", 910001, 1, 1, "E 999 000", "2026-02-01 10:00:00.000");
    desk.note("nedu_archive", 910001, 1, QStringLiteral("Raktai pas kaimyną"),
              "2026-02-01 10:00:00.000");
    desk.event("nedu_archive_prev", 910002, 1, 1, "E 999 000", "2026-01-01 10:00:00.000");
    desk.note("nedu_archive_prev", 910002, 1, QStringLiteral("Šuo kieme"),
              "2026-01-01 10:00:00.000", "other");
    // An alarm's note, another object's note and a note without text are no object notes.
    desk.event("nedu_archive", 910003, 1, 1, "E 130 001", "2026-02-02 10:00:00.000");
    desk.note("nedu_archive", 910003, 1, QStringLiteral("Aliarmo pastaba"),
              "2026-02-02 10:00:00.000");
    desk.event("nedu_archive", 910004, 4, 4, "E 999 000", "2026-02-03 10:00:00.000");
    desk.note("nedu_archive", 910004, 4, QStringLiteral("Kitas objektas"),
              "2026-02-03 10:00:00.000");
    desk.event("nedu_archive", 910005, 1, 1, "E 999 000", "2026-02-04 10:00:00.000");
    desk.note("nedu_archive", 910005, 1, QVariant(), "2026-02-04 10:00:00.000");
    // A note the server has just written waits in the main database: it is listed too.
    const qint64 fresh = desk.event("nedu", 0, 1, 1, "E 999 000", "2026-03-01 08:15:00.000");
    desk.note("nedu", fresh, 1, QStringLiteral("Naujausia"), "2026-03-01 08:15:00.000");
    QVERIFY(desk.show(QStringLiteral("1"), "ObjectNotesSht"));
    QCOMPARE(Column(desk.notes(), 2),
             (QStringList{"Naujausia", "Raktai pas kaimyną", "Šuo kieme"}));
    QCOMPARE(Column(desk.notes(), 0),
             (QStringList{"2026.03.01 08:15:00", "2026.02.01 10:00:00", "2026.01.01 10:00:00"}));
    QCOMPARE(Column(desk.notes(), 1), (QStringList{"operator", "operator", "other"}));
}

void TestObjectNotesHistory::history_data() {
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<bool>("viewAll");
    QTest::addColumn<QString>("listed");   // event letters, top to bottom
    QTest::addColumn<QString>("macros");   // the log line of the list's choices
    QTest::newRow("own events") << false << false << "AB"
                                << "\"objectdbid\":1; \"repeated\":No; \"relationid\":0";
    QTest::newRow("repeated too") << true << false << "CAB"
                                  << "\"objectdbid\":1; \"repeated\":Yes; \"relationid\":0";
    QTest::newRow("every subgroup") << false << true << "DAB"
                                    << "\"objectdbid\":1; \"repeated\":No; \"relationid\":1";
    QTest::newRow("both") << true << true << "DCAB"
                          << "\"objectdbid\":1; \"repeated\":Yes; \"relationid\":1";
}

void TestObjectNotesHistory::history() {
    QFETCH(bool, repeated);
    QFETCH(bool, viewAll);
    QFETCH(QString, listed);
    QFETCH(QString, macros);
    NotesDesk desk;
    QVERIFY(desk.start());
    const QHash<QChar, qint64> ids = desk.addHistory();
    QVERIFY(desk.show(QStringLiteral("1"), "MainDataSht"));
    desk.log.clear();
    desk.ui->ObjectPageControl->setCurrentWidget(desk.ui->HistorySht);
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, "AB"));
    QCOMPARE(desk.log.filter(QStringLiteral("istorij")).first(),
             QStringLiteral("Aktyvus istorijos langas. Atnaujinama istorija..."));
    // The operator ticks the switches.
    if (repeated)
        QTest::mouseClick(desk.check("ShowRepeatedChk"), Qt::LeftButton);
    if (viewAll)
        QTest::mouseClick(desk.check("viewAllChk"), Qt::LeftButton);
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, listed));
    QCOMPARE(desk.log.filter(QStringLiteral("History query macros")).last(),
             QStringLiteral("History query macros: ") + macros);
    if (repeated)
        QVERIFY(desk.log.contains(
            QStringLiteral("Pazymeta \"Rodyti kartojimus\", todel atnaujinama istorija.")));
    // What a row shows: the time, the code, the retranslator by name or number.
    const int a = Ids(ids, listed).indexOf(QString::number(ids[u'A']));
    const int b = Ids(ids, listed).indexOf(QString::number(ids[u'B']));
    QAbstractItemModel* model = desk.history()->model();
    QCOMPARE(model->index(a, TimeCol).data().toString(), QStringLiteral("2026.03.05     10:00:00"));
    QCOMPARE(model->index(a, CodeCol).data().toString(), QStringLiteral("E 130 001"));
    QCOMPARE(model->index(a, RetranslatorCol).data().toString(), QStringLiteral("Kaunas"));
    QCOMPARE(model->index(b, RetranslatorCol).data().toString(), QStringLiteral("1A"));
    QCOMPARE(model->index(a, 5).data().toString(), QStringLiteral("C"));
    QCOMPARE(model->index(a, 8).data().toString(), QStringLiteral("2026.03.05 10:00:00"));
    // Events with notes (in the archive, in the main database) are bold.
    for (int r = 0; r < model->rowCount(); ++r) {
        const QString id = model->index(r, IdCol).data().toString();
        const bool noted = id == QString::number(ids[u'B']) || id == QString::number(ids[u'D']);
        QCOMPARE(model->index(r, NameCol).data(Qt::FontRole).value<QFont>().bold(), noted);
    }
    QVERIFY(desk.history()->isColumnHidden(IdCol));
}

void TestObjectNotesHistory::historyWithoutRelationId() {
    NotesDesk desk;
    QVERIFY(desk.start());
    const QHash<QChar, qint64> ids = desk.addHistory();
    desk.db().exec(QStringLiteral("UPDATE objects SET relationid = NULL WHERE Id = 1"));
    QVERIFY(desk.show(QStringLiteral("1"), "HistorySht"));
    desk.log.clear();
    QTest::mouseClick(desk.check("viewAllChk"), Qt::LeftButton);
    QVERIFY(desk.log.contains(
        QStringLiteral("** \"relationid\" value for History query is empty.")));
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, "AB"));
}

void TestObjectNotesHistory::repeatedOverride_data() {
    QTest::addColumn<QString>("overrides");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("checked");
    QTest::newRow("no override") << "No" << "1" << false;
    QTest::newRow("override, shown") << "Yes" << "1" << true;
    QTest::newRow("override, not shown") << "Yes" << "0" << false;
}

void TestObjectNotesHistory::repeatedOverride() {
    QFETCH(QString, overrides);
    QFETCH(QString, value);
    QFETCH(bool, checked);
    NotesDesk desk;
    QVERIFY(desk.start());
    const QHash<QChar, qint64> ids = desk.addHistory();
    desk.db().exec(QStringLiteral("UPDATE variables SET [text] = :t, val1 = :v WHERE title = "
                                  "'showRepeatedCheckBoxOverride'"),
                   {{"t", overrides}, {"v", value}});
    // Ticked on the last row shown, the box follows the station for the next one.
    QVERIFY(desk.show(QStringLiteral("4"), "HistorySht"));
    QTest::mouseClick(desk.check("ShowRepeatedChk"), Qt::LeftButton);
    QVERIFY(desk.show(QStringLiteral("1"), "HistorySht"));
    QCOMPARE(desk.check("ShowRepeatedChk")->isChecked(), checked);
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, checked ? "CAB" : "AB"));
}

void TestObjectNotesHistory::historySortByHeader() {
    NotesDesk desk;
    QVERIFY(desk.start());
    const QHash<QChar, qint64> ids = desk.addHistory();
    QVERIFY(desk.show(QStringLiteral("1"), "HistorySht"));
    QTest::mouseClick(desk.check("viewAllChk"), Qt::LeftButton);
    QCOMPARE(desk.historyTab()->Sort(), QStringLiteral("receivedtime desc"));
    QHeaderView* header = desk.history()->horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 8, 6));
    };
    // Codes: A and the others E 130 001 / E 401 002 / R 401 003.
    clickHeader(CodeCol);
    QCOMPARE(desk.historyTab()->Sort(), QStringLiteral("eventcode"));
    QCOMPARE(Column(desk.history(), CodeCol),
             (QStringList{"E 130 001", "E 401 002", "R 401 003"}));
    clickHeader(CodeCol);
    QCOMPARE(desk.historyTab()->Sort(), QStringLiteral("eventcode desc"));
    QCOMPARE(Column(desk.history(), CodeCol),
             (QStringList{"R 401 003", "E 401 002", "E 130 001"}));
    // Another column starts ascending; the sort stays when the list is read again.
    clickHeader(TimeCol);
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, "BAD"));
    QTest::mouseClick(desk.check("ShowRepeatedChk"), Qt::LeftButton);
    QCOMPARE(Column(desk.history(), IdCol), Ids(ids, "BACD"));
}

void TestObjectNotesHistory::historyHint() {
    NotesDesk desk;
    QVERIFY(desk.start());
    const QHash<QChar, qint64> ids = desk.addHistory();
    QVERIFY(desk.show(QStringLiteral("1"), "HistorySht"));
    QTest::mouseClick(desk.check("viewAllChk"), Qt::LeftButton);
    const QStringList listed = Column(desk.history(), IdCol);
    const int a = listed.indexOf(QString::number(ids[u'A']));
    const int b = listed.indexOf(QString::number(ids[u'B']));
    TObjectHistoryTab* tab = desk.historyTab();
    // An event without notes keeps the cell's own hint, Shift or not.
    QCOMPARE(tab->CellHint(a, NameCol, false), QString());
    QCOMPARE(tab->CellHint(a, NameCol, true), QString());
    // The row's notes under the cell's text and a dashed line.
    QStringList lines = tab->CellHint(b, NameCol, false).split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Opened by user"));
    QVERIFY(lines[1].startsWith(QStringLiteral("---")));
    QCOMPARE(lines[1], QString(lines[1].size(), u'-'));
    QCOMPARE(lines[2], QStringLiteral("2026.03.04 09:05:00 Patrol sent (operator)"));
    // With Shift: the notes of every listed event, oldest first.
    lines = tab->CellHint(b, NameCol, true).split(u'\n');
    QCOMPARE(lines.mid(2), (QStringList{"2026.03.04 09:05:00 Patrol sent (operator)",
                                        "2026.03.07 07:30:00 Door checked (other)"}));
    // The hint shows where the mouse rests.
    const QRect cell = desk.history()->visualRect(desk.history()->model()->index(b, NameCol));
    QHelpEvent help(QEvent::ToolTip, cell.center(),
                    desk.history()->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(desk.history()->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), tab->CellHint(b, NameCol, false));
}

void TestObjectNotesHistory::hintLines_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<qint64>("eventId");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QStringList>("lines"); // "-" stands for the dashed line
    QTest::newRow("no event") << "x" << qint64(0) << false << QStringList{};
    QTest::newRow("event without notes") << "x" << qint64(9) << true << QStringList{};
    QTest::newRow("own notes") << "E 130 001" << qint64(1) << false
                               << QStringList{"E 130 001", "-", "t1 first (ana)", "t3 third (ana)"};
    QTest::newRow("empty cell") << "" << qint64(1) << false
                                << QStringList{"-", "t1 first (ana)", "t3 third (ana)"};
    QTest::newRow("every event")
        << "x" << qint64(1) << true
        << QStringList{"x", "-", "t1 first (ana)", "t2 second (jonas)", "t3 third (ana)"};
    QTest::newRow("only a note without text") << "x" << qint64(3) << false << QStringList{"x", "-"};
}

void TestObjectNotesHistory::hintLines() {
    QFETCH(QString, cell);
    QFETCH(qint64, eventId);
    QFETCH(bool, all);
    QFETCH(QStringList, lines);
    const QList<TObjectHistoryNote> notes = {{1, "t1", QStringLiteral("first"), "ana"},
                                       {2, "t2", QStringLiteral("second"), "jonas"},
                                       {3, "t2", QVariant(), "jonas"},
                                       {1, "t3", QStringLiteral("third"), "ana"}};
    const QFontMetrics metrics(QToolTip::font());
    const QString hint = HistoryHint(cell, eventId, all, notes, metrics);
    if (lines.isEmpty()) {
        QCOMPARE(hint, QString());
        return;
    }
    QStringList got = hint.split(u'\n');
    const int dashed = lines.indexOf(QStringLiteral("-"));
    // The dashed line is as wide as the widest line and one "-" more.
    int widest = 0;
    for (const QString& line : lines)
        if (line != QLatin1String("-"))
            widest = qMax(widest, metrics.horizontalAdvance(line));
    QCOMPARE(got.value(dashed), QString(widest / metrics.horizontalAdvance(u'-') + 1, u'-'));
    got[dashed] = QStringLiteral("-");
    QCOMPARE(got, lines);
}

void TestObjectNotesHistory::rights_data() {
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("newNote");
    QTest::newRow("settings") << QList<int>{3, 4} << false << "1" << true;
    QTest::newRow("object notes only") << QList<int>{18} << false << "1" << true;
    QTest::newRow("neither") << QList<int>{4, 13} << false << "1" << false;
    QTest::newRow("read-only card") << QList<int>{3, 18} << true << "1" << false;
    // The notes and history are the subgroup's own, whatever it takes from its main subgroup.
    QTest::newRow("subgroup sharing everything") << QList<int>{3} << false << "2" << true;
}

void TestObjectNotesHistory::rights() {
    QFETCH(QList<int>, rights);
    QFETCH(bool, readOnly);
    QFETCH(QString, id);
    QFETCH(bool, newNote);
    NotesDesk desk;
    QVERIFY(desk.start(Rights(rights)));
    // A logged-in operator: the card gives him what his rights allow.
    desk.session.SetLoggedIn(true);
    desk.db().exec(QStringLiteral(
        "UPDATE objects SET MainSubInfo = 'Yes', MainSubTest = 'Yes', MainSubPersons = 'Yes', "
        "MainSubEvents = 'Yes', MainSubZones = 'Yes', MainSubSchemes = 'Yes', MainSubOpenClose "
        "= 'Yes', MainSubMoreNotes = 'Yes', MainSubDisabled = 'Yes', MainSubGenerated = 'Yes', "
        "MainSubDriverReactionTimes = 'Yes' WHERE Id = 2"));
    QVERIFY(desk.show(id, "ObjectNotesSht", readOnly));
    auto* newBtn = Find<QPushButton>(desk.card, QStringLiteral("NewBt6"));
    QCOMPARE(newBtn->isEnabled(), newNote);
    QVERIFY(desk.notes()->isEnabled());
    // The history's switches work for everyone.
    desk.ui->ObjectPageControl->setCurrentWidget(desk.ui->HistorySht);
    QVERIFY(desk.check("ShowRepeatedChk")->isEnabled());
    QVERIFY(desk.check("viewAllChk")->isEnabled());
    QVERIFY(desk.history()->isEnabled());
}

void TestObjectNotesHistory::screenshots() {
    ProgramLanguage language;
    QVERIFY(language.LoadEnglish());
    NotesDesk desk;
    QVERIFY(desk.start());
    desk.addHistory();
    for (int i = 0; i < 3; ++i) {
        const qint64 id = desk.event("nedu_archive", 920001 + i, 1, 1, "E 999 000",
                                     qPrintable(QStringLiteral("2026-02-0%1 10:00:00.000").arg(i + 1)));
        desk.note("nedu_archive", id, 1,
                  QStringList{"Raktai pas kaimyną, tel. 861234567", "Šuo kieme: skambinti prieš",
                              "Signalizacija sutvarkyta"}[i],
                  qPrintable(QStringLiteral("2026-02-0%1 10:00:00.000").arg(i + 1)),
                  i == 1 ? "other" : "operator");
    }
    QVERIFY(desk.show(QStringLiteral("1"), "ObjectNotesSht"));
    QCOMPARE(desk.notes()->model()->rowCount(), 3);
    desk.ui->ObjectPageControl->setCurrentWidget(desk.ui->HistorySht);
    QTest::mouseClick(desk.check("viewAllChk"), Qt::LeftButton);
    QCOMPARE(desk.history()->model()->rowCount(), 6); // the notes are events of the object too
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    // The card in an edit, at the size an operator gives it beside the object list.
    QVERIFY(desk.card->BeginEdit());
    QWidget* holder = desk.card->parentWidget();
    desk.card->setParent(nullptr);
    desk.card->resize(860, 640);
    desk.card->show();
    TranslateComponent(desk.card);
    for (const auto& [page, file] :
         {std::pair{desk.ui->HistorySht, "object-card-history.png"},
          std::pair{desk.ui->ObjectNotesSht, "object-card-object-notes.png"}}) {
        desk.ui->ObjectPageControl->setCurrentWidget(page);
        QTest::qWait(100);
        QVERIFY(desk.card->grab().save(QDir(shots).filePath(QLatin1String(file))));
    }
    desk.card->setParent(holder);
    qobject_cast<QBoxLayout*>(holder->layout())->insertWidget(0, desk.card, 1);
    desk.card->show();
    QTest::mouseClick(desk.ui->CancelBtn, Qt::LeftButton);
    QVERIFY(!desk.card->EditMode());
}

QTEST_MAIN(TestObjectNotesHistory)
#include "tst_ObjectNotesHistory.moc"
