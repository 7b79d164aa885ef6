// The object card's disabled events page on the embedded station: the codes are stored as the
// server reads them; the operator adds, changes and deletes codes, Apply writes them in the
// card's one transaction and tells the server, Cancel forgets them; the code's dialog refuses
// what the server could not take (an incomplete code, no note, an unreadable time, a code the
// object holds already, also in rows not yet applied or stored meanwhile by another operator);
// a card that may not be changed leaves the page's buttons off.
#include "DisabledEventsTab.h"
#include "EventCodeWithNoteFrm.h"
#include "KeyTyping.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_EventCodeWithNoteFrm.h"
#include "ui_ObjectFra.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>

namespace {

// Disabled codes of objects 1 and 4 on every station of these tests, and a guard-state change
// of object 1 that the page does not list.
void AddCodes(sql::Connection& db) {
    db.exec(QString::fromUtf8(
        "INSERT INTO sheduler (time, type, refId, data, note) VALUES "
        "('2027.01.10 08:00:00', 2, 1, CAST('E 130 001' AS VARBINARY(255)), 'Remontas'), "
        "('2027.02.01 18:30:00', 2, 1, CAST('R 401 ???' AS VARBINARY(255)), 'Signalizacija "
        "tikrinama'), "
        "('2027.03.01 00:00:00', 2, 4, CAST('E 130 002' AS VARBINARY(255)), 'Vaistinė uždaryta')"));
    db.exec(QStringLiteral("INSERT INTO sheduler (time, type, refId, data) VALUES "
                           "('2027.01.05 07:00:00', 3, 1, CAST(1 AS VARBINARY(4)))"));
}

// The object's disabled codes as stored, "code | note | time" by code, read without the
// client's code.
QStringList Stored(sql::Connection& db, qint64 objectId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT data, note, CONVERT(varchar, time, 120) FROM sheduler WHERE refId "
                       "= :id AND type = 2"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int row = 0; row < rs.rowCount(); ++row)
        rows << QString::fromUtf8(rs.value(row, 0).toByteArray()) + QStringLiteral(" | ") +
                    rs.value(row, 1).toString() + QStringLiteral(" | ") +
                    rs.value(row, 2).toString();
    rows.sort();
    return rows;
}

// The rows as the grid shows them, "code | note | time".
QStringList Shown(const QTableView* grid) {
    QStringList rows;
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + QStringLiteral(" | ") +
                    model->index(row, 1).data().toString() + QStringLiteral(" | ") +
                    model->index(row, 2).data().toString();
    rows.sort();
    return rows;
}

void Retype(QWidget* edit, const QString& text) {
    edit->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(edit))
        line->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(edit))
        memo->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    Type(edit, text);
}

// The operator in the code's dialog: what he types over the fields (nothing: the field as
// given), then OK. What the dialog showed is kept.
struct TCodeAnswer {
    std::optional<QString> Code;
    std::optional<QString> Note;
    std::optional<QString> Time;
    bool Accepted = false;
    bool StillOpen = false;
    bool OkEnabled = false; // before the click
    QString CodeShown;
    QString TimeShown;
    QString Focus;
    QString GivenCode; // what the dialog was opened with
    QString GivenNote;
};

void Play(TScriptedDialog<TEventCodeWithNoteFrm>& dialogs, TCodeAnswer& answer) {
    dialogs.Play = [&answer](TEventCodeWithNoteFrm& dialog) {
        Ui::TEventCodeWithNoteFrm* ui = dialog.Form();
        answer.GivenCode = ui->EventCodeMEd->text();
        answer.GivenNote = ui->NoteMem->toPlainText();
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (answer.Code)
            Retype(ui->EventCodeMEd, *answer.Code);
        if (answer.Note)
            Retype(ui->NoteMem, *answer.Note);
        if (answer.Time)
            Retype(ui->SheduleTimeTEd, *answer.Time);
        answer.CodeShown = ui->EventCodeMEd->text();
        answer.OkEnabled = ui->OkBtn->isEnabled();
        // The press gives OK the focus first, as the mouse does.
        if (ui->OkBtn->isEnabled())
            ui->OkBtn->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(ui->OkBtn, Qt::LeftButton);
        answer.Accepted = dialog.result() == QDialog::Accepted;
        answer.StillOpen = dialog.isVisible();
        answer.TimeShown = ui->SheduleTimeTEd->text();
        // Where the operator goes on typing once the message is read.
        answer.Focus = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        if (!answer.Accepted)
            dialog.reject();
    };
}

// The disabled events page of a desk's card, its dialog played by the test.
struct DisabledCard {
    ObjectsDesk desk;
    TScriptedDialog<TEventCodeWithNoteFrm> dialogs;
    TDisabledEventsTab* tab = nullptr;
    QTableView* grid = nullptr;
    QPushButton* newBtn = nullptr;
    QPushButton* changeBtn = nullptr;
    QPushButton* deleteBtn = nullptr;

    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        // The operator's own rights decide, as after his log-in.
        desk.session.SetLoggedIn(true);
        AddCodes(desk.db());
        tab = desk.card()->findChild<TDisabledEventsTab*>();
        if (!tab)
            return false;
        tab->SetDialogs(&dialogs);
        grid = tab->findChild<QTableView*>(QStringLiteral("DisabledEventsDbg"));
        newBtn = tab->findChild<QPushButton*>(QStringLiteral("NewBt5"));
        changeBtn = tab->findChild<QPushButton*>(QStringLiteral("ChangeBt5"));
        deleteBtn = tab->findChild<QPushButton*>(QStringLiteral("DeleteBt5"));
        return grid && newBtn && changeBtn && deleteBtn;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    bool show(const QString& id, bool readOnly = false) {
        return desk.showOnPage(id, ui()->DisabledEventsSht, readOnly);
    }
    void select(const QString& code) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString() == code)
                grid->setCurrentIndex(grid->model()->index(row, 1));
    }
    bool add(const QString& code, const QString& note, const QString& time) {
        TCodeAnswer answer{code, note, time};
        Play(dialogs, answer);
        QTest::mouseClick(newBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    bool change(const QString& code, const std::optional<QString>& newCode,
                const std::optional<QString>& note, const std::optional<QString>& time = {}) {
        select(code);
        TCodeAnswer answer{newCode, note, time};
        Play(dialogs, answer);
        QTest::mouseClick(changeBtn, Qt::LeftButton);
        dialogs.Play = nullptr;
        return answer.Accepted;
    }
    void remove(const QString& code) {
        select(code);
        QTest::mouseClick(deleteBtn, Qt::LeftButton);
    }
    // Apply, and the notices it sent.
    QStringList apply() {
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
    QStringList stored(qint64 objectId = 1) { return Stored(desk.db(), objectId); }
};

const QStringList StoredOne{"E 130 001 | Remontas | 2027-01-10 08:00:00",
                            "R 401 ??? | Signalizacija tikrinama | 2027-02-01 18:30:00"};
const QStringList ShownOne{"E 130 001 | Remontas | 2027.01.10 08:00:00",
                           "R 401 ??? | Signalizacija tikrinama | 2027.02.01 18:30:00"};

} // namespace

class TestDisabledEvents : public QObject {
    Q_OBJECT
private slots:
    void storedAsTheServerReadsThem();
    void codeAsTyped_data();
    void codeAsTyped();
    void timeCheckedWhenLeft();
    void dialogChecks_data();
    void dialogChecks();
    void editsWaitForApply();
    void cancelLeavesTheDatabase();
    void deleteAsksFirst();
    void codesOfANewRow();
    void anotherOperatorsCodeMeanwhile();
    void saveNeedsTheRight();
    void buttonsFollowTheCard_data();
    void buttonsFollowTheCard();
    void pageInEditMode();
};

void TestDisabledEvents::storedAsTheServerReadsThem() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddCodes(db);
    // The list holds the object's type-2 rows only, the code without CHAR's blanks.
    QList<TDisabledEvent> rows = ReadDisabledEvents(db, 1);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].EventCode, QStringLiteral("E 130 001"));
    QCOMPARE(rows[0].Note, QStringLiteral("Remontas"));
    QCOMPARE(rows[0].Time, QDateTime(QDate(2027, 1, 10), QTime(8, 0)));
    QCOMPARE(rows[1].EventCode, QStringLiteral("R 401 ???"));

    TDisabledEvent row;
    row.EventCode = QStringLiteral("E 602 0A1");
    row.Note = QString::fromUtf8("Šildymas išjungtas");
    row.Time = QDateTime(QDate(2027, 4, 2), QTime(13, 45, 10));
    const qint64 id = InsertDisabledEvent(db, 5, row);
    QVERIFY(id > 0);
    // The code's bytes are its text, as the server reads them; the other columns as given.
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT data, note, type, refId, CONVERT(varchar, time, 120) FROM "
                       "sheduler WHERE id = :id"),
        {{QStringLiteral("id"), id}});
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.value(0, 0).toByteArray(), QByteArray("E 602 0A1"));
    QCOMPARE(rs.value(0, 1).toString(), row.Note);
    QCOMPARE(rs.value(0, 2).toInt(), 2);
    QCOMPARE(rs.value(0, 3).toLongLong(), 5);
    QCOMPARE(rs.value(0, 4).toString(), QStringLiteral("2027-04-02 13:45:10"));
    row.Id = id;
    QCOMPARE(ReadDisabledEvents(db, 5).value(0).EventCode, row.EventCode);

    row.EventCode = QStringLiteral("E 602 0A2");
    row.Note = QStringLiteral("Kita");
    UpdateDisabledEvent(db, 5, row);
    QCOMPARE(Stored(db, 5), QStringList{"E 602 0A2 | Kita | 2027-04-02 13:45:10"});
    QVERIFY(DisabledCodeStored(db, 5, QStringLiteral("e 602 0a2")));
    QVERIFY(!DisabledCodeStored(db, 5, QStringLiteral("E 602 0A2"), id));
    QVERIFY(!DisabledCodeStored(db, 1, QStringLiteral("E 602 0A2")));
    DeleteDisabledEvent(db, id);
    QVERIFY(Stored(db, 5).isEmpty());
    // The other rows are untouched.
    QCOMPARE(Stored(db, 1), StoredOne);
}

void TestDisabledEvents::codeAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("ok"); // OK enabled
    QTest::newRow("the example") << "E 123 ???"
                                 << "E 123 ???" << true;
    QTest::newRow("blanks put in") << "e130001"
                                   << "E 130 001" << true;
    QTest::newRow("eight characters") << "E 130 00"
                                      << "E 130 00" << false;
    QTest::newRow("no more than nine") << "R4010011"
                                       << "R 401 001" << true;
    QTest::newRow("only letters, digits and ?") << "E-1.3*0 0!0_1"
                                                << "E 130 001" << true;
    QTest::newRow("Lithuanian letters are no code") << "ĄE130001"
                                                    << "E 130 001" << true;
    QTest::newRow("nothing") << ""
                             << "" << false;
}

void TestDisabledEvents::codeAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, ok);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    TDisabledEventsPart part;
    part.Load(db, 5);
    struct TNoKeeper : IDisabledEventKeeper {
        bool CodeTaken(const QString&) override { return false; }
        void Post(const TDisabledEvent&) override {}
    } keeper;
    TAnsweredBoxes boxes;
    TScriptedDialog<TEventCodeWithNoteFrm> dialogs;
    TCodeAnswer answer{typed, QStringLiteral("Remontas")};
    Play(dialogs, answer);
    TDisabledEvent row;
    row.Time = QDateTime(QDate(2027, 1, 1), QTime(12, 0));
    QCOMPARE(ShowEventCodeWithNote(dialogs, row, keeper, &boxes), ok);
    QCOMPARE(answer.CodeShown, shown);
    QCOMPARE(answer.OkEnabled, ok);
    QVERIFY(boxes.Shown.isEmpty());
    if (ok)
        QCOMPARE(row.EventCode, shown);
}

void TestDisabledEvents::timeCheckedWhenLeft() {
    struct TNoKeeper : IDisabledEventKeeper {
        bool CodeTaken(const QString&) override { return false; }
        void Post(const TDisabledEvent&) override {}
    } keeper;
    TAnsweredBoxes boxes;
    TScriptedDialog<TEventCodeWithNoteFrm> dialogs;
    QStringList shown;
    QString focus;
    dialogs.Play = [&](TEventCodeWithNoteFrm& dialog) {
        Ui::TEventCodeWithNoteFrm* ui = dialog.Form();
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        for (const char* typed : {"2027.02.30 10:00:00", "2027.03.01 10:00:00"}) {
            Retype(ui->SheduleTimeTEd, QLatin1String(typed));
            QTest::keyClick(ui->SheduleTimeTEd, Qt::Key_Tab);
            shown << ui->SheduleTimeTEd->text();
            focus = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        }
        // Cancel drops an unreadable time without a word.
        Retype(ui->SheduleTimeTEd, QStringLiteral("rytoj"));
        ui->CancelBtn->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(ui->CancelBtn, Qt::LeftButton);
    };
    TDisabledEvent row;
    row.EventCode = QStringLiteral("E 130 001");
    row.Note = QStringLiteral("Remontas");
    row.Time = QDateTime(QDate(2027, 1, 1), QTime(12, 0));
    QVERIFY(!ShowEventCodeWithNote(dialogs, row, keeper, &boxes));
    // The 30th of February is said once and replaced by the current time; a good time stays.
    QCOMPARE(boxes.Texts(), QStringList{"InvalidDate"});
    QCOMPARE(shown.size(), 2);
    QVERIFY(qAbs(ParseDisabledEventTime(shown[0]).secsTo(QDateTime::currentDateTime())) < 60);
    QCOMPARE(shown[1], QStringLiteral("2027.03.01 10:00:00"));
    QCOMPARE(focus, QStringLiteral("OkBtn"));
    QCOMPARE(row.Time, QDateTime(QDate(2027, 1, 1), QTime(12, 0)));
}

void TestDisabledEvents::dialogChecks_data() {
    QTest::addColumn<QString>("edited"); // the row edited (empty: a new one)
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("refused");  // the message key (empty: accepted)
    QTest::addColumn<QString>("caption");  // of the refusal's box
    QTest::addColumn<QString>("focus");    // the field with the focus after a refusal
    // Object 1 stored: E 130 001 (changed to E 130 009, not applied), R 401 ??? (deleted, not
    // applied); added, not applied: E 570 001. Object 4 stored: E 130 002.
    const QString t = QStringLiteral("2027.05.01 10:00:00");
    QTest::newRow("a new code") << "" << "E 130 005" << "Remontas" << t << "" << "" << "";
    QTest::newRow("no note") << "" << "E 130 005" << "" << t << "EnterNote" << "Warning"
                             << "NoteMem";
    QTest::newRow("blanks are no note") << "" << "E 130 005" << "  \n " << t << "EnterNote"
                                        << "Warning" << "NoteMem";
    QTest::newRow("an unreadable time") << "" << "E 130 005" << "Remontas"
                                        << "2027.13.45 25:00:00" << "InvalidDate" << "error"
                                        << "SheduleTimeTEd";
    QTest::newRow("no time") << "" << "E 130 005" << "Remontas" << "" << "InvalidDate"
                             << "error" << "SheduleTimeTEd";
    QTest::newRow("a time without seconds") << "" << "E 130 005" << "Remontas"
                                            << "2027.05.01 10:00" << "" << "" << "";
    QTest::newRow("the code of a row added, not applied")
        << "" << "e 570 001" << "Remontas" << t << "Duplicate" << "Warning" << "EventCodeMEd";
    QTest::newRow("the code a stored row was changed to, not applied")
        << "" << "E 130 009" << "Remontas" << t << "Duplicate" << "Warning" << "EventCodeMEd";
    QTest::newRow("the code a stored row gave up, not applied")
        << "" << "E 130 001" << "Remontas" << t << "" << "" << "";
    QTest::newRow("the code of a row deleted, not applied")
        << "" << "R 401 ???" << "Remontas" << t << "" << "" << "";
    QTest::newRow("another object's code") << "" << "E 130 002" << "Remontas" << t << "" << ""
                                           << "";
    QTest::newRow("a row keeps its own code") << "E 130 009" << "E 130 009" << "Kita pastaba"
                                              << t << "" << "" << "";
    QTest::newRow("a row takes another row's code")
        << "E 130 009" << "E 570 001" << "Remontas" << t << "Duplicate" << "Warning"
        << "EventCodeMEd";
    QTest::newRow("a row added takes the code a stored row gave up")
        << "E 570 001" << "E 130 001" << "Remontas" << t << "" << "" << "";
}

void TestDisabledEvents::dialogChecks() {
    QFETCH(QString, edited);
    QFETCH(QString, code);
    QFETCH(QString, note);
    QFETCH(QString, time);
    QFETCH(QString, refused);
    QFETCH(QString, caption);
    QFETCH(QString, focus);
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    QCOMPARE(Shown(d.grid), ShownOne);
    QVERIFY(d.change(QStringLiteral("E 130 001"), QStringLiteral("E 130 009"), std::nullopt));
    d.remove(QStringLiteral("R 401 ???"));
    QVERIFY(d.add(QStringLiteral("E 570 001"), QStringLiteral("Naujas"),
                  QStringLiteral("2027.06.01 12:00:00")));
    const QStringList before = Shown(d.grid);
    QCOMPARE(before.size(), 2);
    d.desk.boxes.Shown.clear();

    TCodeAnswer answer{code, note, time};
    Play(d.dialogs, answer);
    if (edited.isEmpty()) {
        QTest::mouseClick(d.newBtn, Qt::LeftButton);
    } else {
        d.select(edited);
        QTest::mouseClick(d.changeBtn, Qt::LeftButton);
        QCOMPARE(answer.GivenCode, edited);
    }
    d.dialogs.Play = nullptr;
    QVERIFY(answer.OkEnabled);
    if (refused.isEmpty()) {
        QVERIFY2(d.desk.boxes.Shown.isEmpty(), qPrintable(d.desk.boxes.Texts().join(u'\n')));
        QVERIFY(answer.Accepted);
        QVERIFY(Shown(d.grid).filter(code.toUpper()).size() == 1);
        QCOMPARE(Shown(d.grid).size(), edited.isEmpty() ? 3 : 2);
        // Nothing is written before Apply.
        QCOMPARE(d.stored(), StoredOne);
        return;
    }
    QVERIFY(!answer.Accepted);
    QVERIFY2(answer.StillOpen, "a refused row leaves the dialog open");
    QCOMPARE(d.desk.boxes.Shown.size(), 1);
    QCOMPARE(d.desk.boxes.Shown[0].Text, refused);
    QCOMPARE(d.desk.boxes.Shown[0].Caption, caption);
    QCOMPARE(d.desk.boxes.Shown[0].Buttons, int(mbOk));
    QCOMPARE(answer.Focus, focus);
    // An unreadable time is replaced by the current one, for the operator to correct.
    if (refused == QLatin1String("InvalidDate"))
        QVERIFY(qAbs(ParseDisabledEventTime(answer.TimeShown).secsTo(
                    QDateTime::currentDateTime())) < 60);
    // The list is as it was.
    QCOMPARE(Shown(d.grid), before);
}

void TestDisabledEvents::editsWaitForApply() {
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    QCOMPARE(Shown(d.grid), ShownOne);
    QVERIFY(d.newBtn->isEnabled() && d.changeBtn->isEnabled() && d.deleteBtn->isEnabled());
    QVERIFY(!d.desk.card()->EditMode());

    // A new row starts at the station's current time.
    TCodeAnswer fresh{QStringLiteral("E 570 001"), QStringLiteral("Naujas")};
    Play(d.dialogs, fresh);
    QTest::mouseClick(d.newBtn, Qt::LeftButton);
    QVERIFY(fresh.Accepted);
    QVERIFY(qAbs(ParseDisabledEventTime(fresh.TimeShown).secsTo(QDateTime::currentDateTime())) <
            60);
    QVERIFY(d.desk.card()->EditMode());
    QVERIFY(d.change(QStringLiteral("R 401 ???"), QStringLiteral("R 401 002"),
                     QStringLiteral("Tik antra zona"), QStringLiteral("2027.02.03 06:00:00")));
    d.remove(QStringLiteral("E 130 001"));
    QCOMPARE(d.desk.boxes.Shown.last().Text,
             QString::fromUtf8("Ar tikrai norite ištrinti šį ivyki?"));
    QCOMPARE(d.desk.boxes.Shown.last().Caption, QStringLiteral("Confirm"));
    QCOMPARE(d.desk.boxes.Shown.last().Buttons, int(mbYes | mbNo));
    // The page shows the rows as the operator left them; nothing is written yet.
    QCOMPARE(Shown(d.grid).size(), 2);
    QVERIFY(Shown(d.grid).contains("R 401 002 | Tik antra zona | 2027.02.03 06:00:00"));
    QCOMPARE(d.stored(), StoredOne);
    // The code of a row deleted is free again for a new one.
    QVERIFY(d.add(QStringLiteral("E 130 001"), QStringLiteral("Vėl"),
                  QStringLiteral("2027.08.01 00:00:00")));

    d.desk.messages.clear();
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectData_", "ReloadObjectDisabledEvents_", "ObjectEdited_"}));
    QVERIFY2(d.desk.messages.isEmpty(), qPrintable(d.desk.messages.join(u'\n')));
    QVERIFY(!d.desk.card()->EditMode());
    QStringList stored = d.stored();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored[0], QString::fromUtf8("E 130 001 | Vėl | 2027-08-01 00:00:00"));
    QVERIFY(stored[1].startsWith(QLatin1String("E 570 001 | Naujas | ")));
    QCOMPARE(stored[2], QStringLiteral("R 401 002 | Tik antra zona | 2027-02-03 06:00:00"));
    // The other object's row and the guard-state change are untouched.
    QCOMPARE(d.stored(4),
             QStringList{QString::fromUtf8("E 130 002 | Vaistinė uždaryta | 2027-03-01 00:00:00")});
    QCOMPARE(d.desk.scalar(QStringLiteral("SELECT COUNT(*) FROM sheduler WHERE type = 3")).toInt(),
             1);
    // The rows have their ids now: a row added is changed by the next edit, not added twice.
    QVERIFY(d.change(QStringLiteral("E 570 001"), std::nullopt, QStringLiteral("Pakeistas")));
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectData_", "ReloadObjectDisabledEvents_", "ObjectEdited_"}));
    stored = d.stored();
    QCOMPARE(stored.size(), 3);
    QVERIFY(stored[1].startsWith(QLatin1String("E 570 001 | Pakeistas | ")));
    QVERIFY(d.desk.allConfirmed());
}

void TestDisabledEvents::cancelLeavesTheDatabase() {
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    QVERIFY(d.add(QStringLiteral("E 570 001"), QStringLiteral("Naujas"),
                  QStringLiteral("2027.06.01 12:00:00")));
    QVERIFY(d.change(QStringLiteral("E 130 001"), std::nullopt, QStringLiteral("Kita")));
    d.remove(QStringLiteral("R 401 ???"));
    QCOMPARE(Shown(d.grid).size(), 2);
    const int from = d.desk.server->received().size();
    QTest::mouseClick(d.ui()->CancelBtn, Qt::LeftButton);
    QVERIFY(!d.desk.card()->EditMode());
    QCOMPARE(d.stored(), StoredOne);
    QCOMPARE(Shown(d.grid), ShownOne);
    QVERIFY(d.desk.objectNotices(from).isEmpty());
    // The next edit starts from the stored rows: nothing of the cancelled one comes back.
    QVERIFY(d.add(QStringLiteral("E 570 001"), QStringLiteral("Naujas"),
                  QStringLiteral("2027.06.01 12:00:00")));
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectData_", "ReloadObjectDisabledEvents_", "ObjectEdited_"}));
    QCOMPARE(d.stored(), (QStringList{StoredOne[0], "E 570 001 | Naujas | 2027-06-01 12:00:00",
                                      StoredOne[1]}));
}

void TestDisabledEvents::deleteAsksFirst() {
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    // No: the card stays as it was, not even in edit mode.
    d.desk.answer = mrNo;
    d.remove(QStringLiteral("E 130 001"));
    QCOMPARE(d.desk.boxes.Shown.size(), 1);
    QVERIFY(!d.desk.card()->EditMode());
    QVERIFY(!d.ui()->ApplyBtn->isEnabled());
    QCOMPARE(Shown(d.grid), ShownOne);
    // A dialog cancelled leaves no edit either.
    d.select(QStringLiteral("E 130 001"));
    QTest::mouseClick(d.changeBtn, Qt::LeftButton);
    QCOMPARE(d.dialogs.Unplayed, 1);
    QVERIFY(!d.desk.card()->EditMode());
    // Ctrl+A takes every row, and Delete deletes them all.
    d.desk.answer = mrYes;
    d.grid->setFocus();
    QTest::keyClick(d.grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(d.grid->selectionModel()->selectedRows().size(), 2);
    QTest::mouseClick(d.deleteBtn, Qt::LeftButton);
    QVERIFY(Shown(d.grid).isEmpty());
    QVERIFY(!d.changeBtn->isEnabled() && !d.deleteBtn->isEnabled());
    QVERIFY(d.newBtn->isEnabled());
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectData_", "ReloadObjectDisabledEvents_", "ObjectEdited_"}));
    QVERIFY(d.stored().isEmpty());
    QCOMPARE(d.stored(4).size(), 1);
}

void TestDisabledEvents::codesOfANewRow() {
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    // A new main subgroup 07-7-77: its codes wait for the row's id.
    QVERIFY(d.desk.card()->ShowObjectFrm(QString(), false, QStringLiteral("07"),
                                         QStringLiteral("7"), QStringLiteral("119")));
    d.ui()->ObjectPageControl->setCurrentWidget(d.ui()->DisabledEventsSht);
    QVERIFY(Shown(d.grid).isEmpty());
    QVERIFY(!d.changeBtn->isEnabled() && !d.deleteBtn->isEnabled());
    // The codes of the object shown before belong to it alone.
    QVERIFY(d.add(QStringLiteral("E 130 001"), QStringLiteral("Montuojama"),
                  QStringLiteral("2027.01.20 09:00:00")));
    QVERIFY(d.changeBtn->isEnabled() && d.deleteBtn->isEnabled());
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectInformation_", "ReloadObject_", "ObjectEdited_"}));
    const qint64 id = d.desk.card()->Session().Row().Id();
    QVERIFY(id > 5);
    QCOMPARE(d.stored(id), QStringList{"E 130 001 | Montuojama | 2027-01-20 09:00:00"});
    QCOMPARE(d.stored(), StoredOne);
}

void TestDisabledEvents::anotherOperatorsCodeMeanwhile() {
    DisabledCard d;
    QVERIFY(d.start());
    QVERIFY(d.show(QStringLiteral("1")));
    QVERIFY(d.add(QStringLiteral("E 570 001"), QStringLiteral("Naujas"),
                  QStringLiteral("2027.06.01 12:00:00")));
    // Another desk stores a code of the same object while this edit waits: the dialog knows it.
    sql::Connection other = ObjectsStation::Open(d.desk.dir, QStringLiteral("other"));
    TDisabledEvent theirs;
    theirs.EventCode = QStringLiteral("E 130 007");
    theirs.Note = QStringLiteral("Kitas operatorius");
    theirs.Time = QDateTime(QDate(2027, 7, 1), QTime(0, 0));
    InsertDisabledEvent(other, 1, theirs);
    d.desk.boxes.Shown.clear();
    QVERIFY(!d.add(QStringLiteral("E 130 007"), QStringLiteral("Mano"),
                   QStringLiteral("2027.06.01 12:00:00")));
    QCOMPARE(d.desk.boxes.Texts(), QStringList{"Duplicate"});
    // He stores the code this edit added, after the dialog took it: Apply refuses the whole
    // save inside its transaction and the edit waits for the operator.
    theirs.EventCode = QStringLiteral("E 570 001");
    InsertDisabledEvent(other, 1, theirs);
    const QStringList before = Stored(other, 1);
    d.desk.messages.clear();
    const int from = d.desk.server->received().size();
    d.ui()->ObjectPageControl->setCurrentWidget(d.ui()->MainDataSht);
    QTest::mouseClick(d.ui()->ApplyBtn, Qt::LeftButton);
    QCOMPARE(d.desk.messages, QStringList{"Duplicate"});
    QCOMPARE(d.ui()->ObjectPageControl->currentWidget(), d.ui()->DisabledEventsSht);
    QCOMPARE(d.stored(), before);
    QVERIFY(d.desk.card()->EditMode());
    QVERIFY(d.desk.objectNotices(from).isEmpty());
    // He gives the row another code, and it is written.
    QVERIFY(d.change(QStringLiteral("E 570 001"), QStringLiteral("E 570 002"), std::nullopt));
    QCOMPARE(d.apply(),
             (QStringList{"ReloadObjectData_", "ReloadObjectDisabledEvents_", "ObjectEdited_"}));
    QCOMPARE(d.stored().size(), 5);
    QCOMPARE(d.stored().filter(QStringLiteral("E 570 00")).size(), 2);
}

void TestDisabledEvents::saveNeedsTheRight() {
    // Without "Change objects settings" and "Change objects disabled events" a change of the
    // list (made by any way) is refused and undone; the operator is told which change it was.
    DisabledCard d;
    QVERIFY(d.start(Rights({4, 9, 12})));
    QVERIFY(d.show(QStringLiteral("1")));
    QVERIFY(!d.newBtn->isEnabled());
    QVERIFY(d.desk.card()->BeginEdit());
    TDisabledEvent row;
    row.EventCode = QStringLiteral("E 570 001");
    row.Note = QStringLiteral("Naujas");
    row.Time = QDateTime(QDate(2027, 6, 1), QTime(12, 0));
    d.tab->Part().Add(row);
    d.desk.messages.clear();
    const int from = d.desk.server->received().size();
    QTest::mouseClick(d.ui()->ApplyBtn, Qt::LeftButton);
    QCOMPARE(d.desk.messages, QStringList{"ObjectChangeRefused"});
    QVERIFY(d.desk.log.filter(QStringLiteral("neveiksniu ivykiu")).size() == 1);
    QCOMPARE(Shown(d.grid), ShownOne);
    QVERIFY(!d.desk.card()->EditMode());
    QCOMPARE(d.stored(), StoredOne);
    QVERIFY(d.desk.objectNotices(from).isEmpty());
}

void TestDisabledEvents::buttonsFollowTheCard_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("shared"); // MainSubDisabled of the row
    QTest::addColumn<bool>("usable");
    QTest::newRow("main subgroup") << "1" << false << QList<int>{3} << "No" << true;
    QTest::newRow("read-only card") << "1" << true << QList<int>{3} << "No" << false;
    QTest::newRow("without right 3, with 14") << "1" << false << QList<int>{4, 14} << "No"
                                              << true;
    QTest::newRow("without rights 3 and 14") << "1" << false << QList<int>{4, 9, 12, 13} << "No"
                                             << false;
    QTest::newRow("subgroup with its own codes") << "2" << false << QList<int>{3} << "No" << true;
    QTest::newRow("subgroup using the main subgroup's codes")
        << "2" << false << QList<int>{3} << "Yes" << false;
    QTest::newRow("subgroup using the main subgroup's codes, with 14")
        << "2" << false << QList<int>{4, 14} << "Yes" << false;
    QTest::newRow("read-only subgroup using its own codes, with 14")
        << "2" << true << QList<int>{14} << "No" << false;
}

void TestDisabledEvents::buttonsFollowTheCard() {
    QFETCH(QString, id);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, rights);
    QFETCH(QString, shared);
    QFETCH(bool, usable);
    DisabledCard d;
    QVERIFY(d.start(Rights(rights)));
    d.desk.db().exec(QStringLiteral("UPDATE objects SET MainSubDisabled = :shared"),
                     {{QStringLiteral("shared"), shared}});
    d.desk.db().exec(QStringLiteral(
        "INSERT INTO sheduler (time, type, refId, data, note) VALUES ('2027.01.10 08:00:00', 2, "
        "2, CAST('E 130 003' AS VARBINARY(255)), 'Sandėlis')"));
    QVERIFY(d.show(id, readOnly));
    QCOMPARE(Shown(d.grid).size(), id == QLatin1String("1") ? 2 : 1);
    QCOMPARE(d.newBtn->isEnabled(), usable);
    QCOMPARE(d.changeBtn->isEnabled(), usable);
    QCOMPARE(d.deleteBtn->isEnabled(), usable);
    // The list can be read in any case; a double click changes nothing on a card that may not
    // be changed.
    QVERIFY(d.grid->isEnabled());
    // (Without right 3 the list stays live for his other rights; its buttons decide.)
    if (rights.contains(3))
        QCOMPARE(TControlStateGroup::IsInert(d.grid), !usable);
    TCodeAnswer answer{QStringLiteral("E 999 001"), QStringLiteral("Kita")};
    Play(d.dialogs, answer);
    d.grid->setCurrentIndex(d.grid->model()->index(0, 1));
    QApplication::processEvents();
    const QPoint cell = d.grid->visualRect(d.grid->model()->index(0, 1)).center();
    QTest::mouseClick(d.grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(d.grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(d.dialogs.Runs, usable ? 1 : 0);
    QCOMPARE(d.desk.card()->EditMode(), usable);
    if (usable)
        QCOMPARE(Shown(d.grid).filter(QStringLiteral("E 999 001 | Kita")).size(), 1);
    // The page's sharing box on a subgroup that may be changed switches the buttons.
    if (usable && id == QLatin1String("2")) {
        d.ui()->UseMainSubgroupCh9->click();
        QVERIFY(!d.newBtn->isEnabled() && !d.changeBtn->isEnabled() && !d.deleteBtn->isEnabled());
    }
}

void TestDisabledEvents::pageInEditMode() {
    ProgramEnglish texts;
    QVERIFY(texts.Load());
    DisabledCard d;
    QVERIFY(d.start());
    TranslateForm(d.desk.frame.get());
    QVERIFY(d.show(QStringLiteral("1")));
    if (auto* splitter = d.desk.frame->findChild<QSplitter*>(QStringLiteral("Splitter1")))
        splitter->setSizes({400, 700});
    QVERIFY(d.add(QStringLiteral("E 602 ???"), QString::fromUtf8("Šildymo remontas, skambinti "
                                                                  "administratoriui"),
                  QStringLiteral("2027.01.15 17:00:00")));
    QVERIFY(d.add(QStringLiteral("R 130 001"), QStringLiteral("Testas"),
                  QStringLiteral("2027.01.12 08:30:00")));
    d.select(QStringLiteral("E 130 001"));
    QVERIFY(d.desk.card()->EditMode());
    for (QPushButton* b : {d.newBtn, d.changeBtn, d.deleteBtn})
        QVERIFY2(!b->text().contains(u'?') && !b->text().isEmpty(), qPrintable(b->objectName()));
    for (int column = 0; column < 3; ++column) {
        const QString caption = d.grid->model()->headerData(column, Qt::Horizontal).toString();
        QVERIFY2(!caption.contains(u'?') && caption != QLatin1String("expires on"),
                 qPrintable(caption));
    }
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    QTest::qWait(100);
    if (!shots.isEmpty())
        d.desk.card()->grab().save(
            QDir(shots).filePath(QStringLiteral("object-card-disabled-events.png")));

    QStringList dialogTexts;
    d.dialogs.Play = [&](TEventCodeWithNoteFrm& dialog) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                dialogTexts << label->text();
            if (auto* button = qobject_cast<QPushButton*>(w))
                dialogTexts << button->text();
        }
        dialogTexts << dialog.windowTitle();
        QCOMPARE(dialog.Form()->EventCodeMEd->text(), QStringLiteral("E 130 001"));
        QCOMPARE(dialog.Form()->ExampleLab->text(), QStringLiteral("( E 123 ??? )"));
        QTest::qWait(50);
        if (!shots.isEmpty())
            dialog.grab().save(QDir(shots).filePath(QStringLiteral("disabled-event-dialog.png")));
        dialog.reject();
    };
    QTest::mouseClick(d.changeBtn, Qt::LeftButton);
    QVERIFY(!dialogTexts.isEmpty());
    for (const QString& text : std::as_const(dialogTexts))
        QVERIFY2(!text.startsWith(u'?') && !text.isEmpty(), qPrintable(text));
    const QStringList missing = texts.Missing();
    for (const char* key : {"EventCode", "Note", "SheduleTime", "expires on", "DisabledEvents",
                            "New", "Change", "Delete", "Ok", "Cancel"})
        QVERIFY2(!missing.contains(QLatin1String(key), Qt::CaseInsensitive),
                 qPrintable(missing.join(u' ')));
}

QTEST_MAIN(TestDisabledEvents)
#include "tst_DisabledEvents.moc"
