// The object card's event descriptions on the embedded station: the list shows each event with
// its restore beside it ("_" as "?"), sorts by code as the server matches codes (1_3 as 013)
// and by the header clicked; deletes take a description's partner along and wait for Apply,
// which writes every pair with its partner's id (new pairs too) in the card's one transaction,
// or nothing at all when the save fails; Cancel forgets; delete-all needs "Change objects
// settings"; clearing the template box forgets the template.
#include "EventDescriptionsTab.h"
#include "ObjectsFixture.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace {

// Object 1: a pair (forwarded over TCP on its restore side, the restore waited for half an
// hour), a wildcard code without partner, two codes around it; object 4: one description.
void AddDescriptions(sql::Connection& db) {
    const char* const script[] = {
        "INSERT INTO reactions (id, name) VALUES (101, 'Gaisras'), (102, 'Apsauga')",
        "INSERT INTO smsmessages (ID, Name, Text) VALUES (201, 'Ryšys', 'Nėra ryšio')",
        "INSERT INTO tcpforwardhosts (id, name, ip, port) VALUES (1, 'Centras', '127.0.0.1', 9000)",
        "INSERT INTO eventsdescription (Id, objectnr, exampleid, name, clasificator, value, "
        "zonenr, window, sound, reaction, relationID, isRestoreEvent, seekRestore, expireAfter, "
        "SMSid, SendSMS) VALUES "
        "(1, 1, -1, 'Gaisras zonoje', 'E', '130', '001', 'Yes', 'Yes', 101, 2, 0, 'No', NULL, "
        "NULL, 'No'), "
        "(2, 1, -1, 'Gaisras atstatytas', 'R', '130', '001', 'No', 'No', 101, 1, 1, 'Yes', "
        "'1899-12-30 00:30:00', NULL, 'No'), "
        "(3, 1, -1, 'Bet kuri zona', 'E', '1_3', '___', 'Yes', 'No', 102, -1, 0, 'No', NULL, "
        "NULL, 'No'), "
        "(4, 1, -1, 'Dvylika', 'E', '012', '001', 'No', 'No', 102, NULL, 0, 'No', NULL, NULL, "
        "'No'), "
        "(5, 1, -1, 'Keturiolika', 'E', '014', '001', 'No', 'No', 102, -1, 0, 'No', NULL, 201, "
        "'Yes'), "
        "(6, 4, -1, 'Vaistinė', 'E', '130', '002', 'Yes', 'Yes', 101, -1, 0, 'No', NULL, NULL, "
        "'No')",
        "INSERT INTO tcpforwards (host_id, desc_id) VALUES (1, 2)",
    };
    for (const char* statement : script)
        db.exec(QString::fromUtf8(statement));
}

// The object's descriptions as stored, "code name -> partner's code (restore)" by code, the
// partner named by its code, so that pairs read the same whatever ids they got.
QStringList StoredPairs(sql::Connection& db, qint64 objectId) {
    const sql::ResultSet rs = db.queryFirst(
        QStringLiteral("SELECT d.clasificator + ' ' + d.value + ' ' + d.zonenr, d.name, "
                       "p.clasificator + ' ' + p.value + ' ' + p.zonenr, d.isRestoreEvent, "
                       "(SELECT COUNT(*) FROM tcpforwards f WHERE f.desc_id = d.Id), d.SendViaTCP "
                       "FROM eventsdescription d LEFT JOIN eventsdescription p ON p.Id = "
                       "d.relationID WHERE d.objectnr = :id"),
        {{QStringLiteral("id"), objectId}});
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString line = rs.value(r, 0).toString() + u' ' + rs.value(r, 1).toString();
        if (!rs.value(r, 2).isNull())
            line += QStringLiteral(" -> ") + rs.value(r, 2).toString();
        if (rs.value(r, 3).toBool())
            line += QStringLiteral(" (restore)");
        if (rs.value(r, 4).toInt() > 0)
            line += QStringLiteral(" tcp");
        rows << line;
    }
    rows.sort();
    return rows;
}

// Every stored row of the objects' descriptions and forwards, to see that nothing moved.
QStringList Everything(sql::Connection& db) {
    QStringList rows = StoredPairs(db, 1);
    rows << StoredPairs(db, 4);
    rows << ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM tcpforwards"))
                .toString();
    rows << ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM eventsdescription"))
                .toString();
    return rows;
}

const QStringList StoredOne{
    "E 012 001 Dvylika",       "E 014 001 Keturiolika",
    "E 130 001 Gaisras zonoje -> R 130 001", "E 1_3 ___ Bet kuri zona",
    "R 130 001 Gaisras atstatytas -> E 130 001 (restore) tcp"};

// The codes the list shows, in its order.
QStringList ShownCodes(const QAbstractItemModel& model) {
    QStringList codes;
    for (int row = 0; row < model.rowCount(); ++row)
        codes << model.index(row, TEventDescriptionsPart::EventCodeColumn).data().toString();
    return codes;
}

TEventDescription NewRow(const QString& c, const QString& v, const QString& z,
                         const QString& name) {
    TEventDescription row;
    row.ObjectNr = 1;
    row.Clasificator = c;
    row.Value = v;
    row.ZoneNr = z;
    row.Name = name;
    row.Reaction = 101;
    return row;
}

// A part whose write fails, after the descriptions' part has written its rows.
class TFailingPart : public IObjectEditPart {
public:
    bool HasChanges() const override { return true; }
    void Write(sql::Connection&, qint64) override {
        throw std::runtime_error("the disk is full");
    }
    void Discard() override {}
};

// The events page of a desk's card.
struct EventsCard {
    ObjectsDesk desk;
    TEventDescriptionsTab* tab = nullptr;
    QTableView* grid = nullptr;
    QPushButton* deleteBtn = nullptr;
    QAction* deleteAll = nullptr;

    bool start(quint32 permissions = Rights({3, 4, 7, 8})) {
        if (!desk.start(permissions))
            return false;
        desk.session.SetLoggedIn(true);
        AddDescriptions(desk.db());
        tab = desk.card()->findChild<TEventDescriptionsTab*>();
        if (!tab)
            return false;
        grid = tab->findChild<QTableView*>(QStringLiteral("EventsDbg"));
        deleteBtn = tab->findChild<QPushButton*>(QStringLiteral("DeleteBt1"));
        deleteAll = tab->findChild<QAction*>(QStringLiteral("deleteAllPmi"));
        return grid && deleteBtn && deleteAll;
    }
    Ui::TObjectFra* ui() const { return desk.card()->Form(); }
    bool show(const QString& id) {
        if (!desk.card()->ShowObjectFrm(id, false))
            return false;
        for (QWidget* w = ui()->ObjectPageControl; w != desk.frame.get(); w = w->parentWidget())
            w->show();
        ui()->ObjectPageControl->setCurrentWidget(ui()->EventsSht);
        return QTest::qWaitForWindowExposed(desk.frame.get());
    }
    void select(const QString& code) {
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == code)
                grid->setCurrentIndex(model->index(row, 1));
    }
    QStringList apply() {
        const int from = desk.server->received().size();
        QTest::mouseClick(ui()->ApplyBtn, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return desk.objectNotices(from).contains("ObjectEdited_"); }))
            return {};
        return desk.objectNotices(from);
    }
};

} // namespace

class TestEventDescriptions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(FTexts.Load()); }
    void cleanupTestCase() { QCOMPARE(FTexts.Missing(), QStringList()); }
    void listShowsPairs();
    void sortOrder_data();
    void sortOrder();
    void writeKeepsPairs_data();
    void writeKeepsPairs();
    void failedSaveWritesNothing();
    void deleteTakesThePartner_data();
    void deleteTakesThePartner();
    void deleteAnsweredNo();
    void cancelForgets();
    void deleteAllNeedsTheRight_data();
    void deleteAllNeedsTheRight();
    void changeNeedsRows();
    void templateBoxForgetsTheTemplate();

private:
    ProgramEnglish FTexts;
};

void TestEventDescriptions::listShowsPairs() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    // One line per main row; the restore row sits beside its event.
    QCOMPARE(ShownCodes(part),
             (QStringList{"E 012 001", "E 1?3 ???", "E 014 001", "E 130 001"}));
    const auto cell = [&](int line, int column) {
        return part.index(line, column).data().toString();
    };
    const auto check = [&](int line, int column) {
        return part.index(line, column).data(Qt::CheckStateRole);
    };
    QCOMPARE(cell(3, TEventDescriptionsPart::NameColumn), QStringLiteral("Gaisras zonoje"));
    QCOMPARE(cell(3, TEventDescriptionsPart::ReactionColumn), QStringLiteral("Gaisras"));
    QCOMPARE(check(3, TEventDescriptionsPart::WindowColumn).toInt(), int(Qt::Checked));
    QCOMPARE(cell(3, TEventDescriptionsPart::SmsNameColumn), QStringLiteral("-"));
    QCOMPARE(cell(3, TEventDescriptionsPart::SendViaTCPColumn), QStringLiteral("No"));
    QCOMPARE(cell(3, TEventDescriptionsPart::REventCodeColumn), QStringLiteral("R 130 001"));
    QCOMPARE(cell(3, TEventDescriptionsPart::RNameColumn), QStringLiteral("Gaisras atstatytas"));
    QCOMPARE(check(3, TEventDescriptionsPart::RWindowColumn).toInt(), int(Qt::Unchecked));
    QCOMPARE(cell(3, TEventDescriptionsPart::RSendViaTCPColumn), QStringLiteral("Yes"));
    QCOMPARE(cell(3, TEventDescriptionsPart::SeekRestoreColumn), QStringLiteral("00:30:00"));
    QCOMPARE(cell(2, TEventDescriptionsPart::SmsNameColumn), QString::fromUtf8("Ryšys"));
    QVERIFY(check(2, TEventDescriptionsPart::SendSMSColumn).toInt() == Qt::Checked);
    // No restore row: its cells stay empty, check boxes too.
    QCOMPARE(cell(1, TEventDescriptionsPart::REventCodeColumn), QString());
    QVERIFY(!check(1, TEventDescriptionsPart::RWindowColumn).isValid());
    QCOMPARE(part.headerData(TEventDescriptionsPart::REventCodeColumn, Qt::Horizontal)
                 .toString(),
             QStringLiteral("Restore code"));
    // Another object's rows are not read.
    QCOMPARE(part.Rows().size(), 5);
}

void TestEventDescriptions::sortOrder_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("codes");
    const int code = TEventDescriptionsPart::EventCodeColumn;
    const int name = TEventDescriptionsPart::NameColumn;
    const QStringList up{"E 012 001", "E 1?3 ???", "E 014 001", "E 130 001"};
    const QStringList down{"E 130 001", "E 014 001", "E 1?3 ???", "E 012 001"};
    QTest::newRow("by code, 1_3 as 013") << QList<int>{} << up;
    QTest::newRow("code clicked: descending") << QList<int>{code} << down;
    QTest::newRow("code clicked twice: ascending") << QList<int>{code, code} << up;
    // Keturiolika, Gaisras zonoje, Dvylika, Bet kuri zona.
    QTest::newRow("name: descending first")
        << QList<int>{name} << QStringList{"E 014 001", "E 130 001", "E 012 001", "E 1?3 ???"};
    QTest::newRow("name twice: ascending")
        << QList<int>{name, name}
        << QStringList{"E 1?3 ???", "E 012 001", "E 130 001", "E 014 001"};
    QTest::newRow("code after name: ascending") << QList<int>{name, name, code} << up;
    QTest::newRow("code after descending name: ascending") << QList<int>{name, code} << up;
}

void TestEventDescriptions::sortOrder() {
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, codes);
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    for (int column : clicks)
        part.HeaderClick(column);
    QCOMPARE(ShownCodes(part), codes);
    // A row added keeps to the order: 013 001 after 1_3 ___ (013 000), before 014.
    part.Add(NewRow(QStringLiteral("E"), QStringLiteral("013"), QStringLiteral("001"),
                    QStringLiteral("Trylika")));
    const QStringList shown = ShownCodes(part);
    QCOMPARE(shown.size(), 5);
    if (clicks.isEmpty())
        QCOMPARE(shown.indexOf(QStringLiteral("E 013 001")), 2);
}

void TestEventDescriptions::writeKeepsPairs_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("a new pair")
        << "new pair"
        << (QStringList(StoredOne)
            << "E 300 001 Atidarymas -> R 300 001" << "R 300 001 Uždarymas -> E 300 001 (restore) tcp");
    QTest::newRow("a new restore of a stored event")
        << "restore of stored"
        << QStringList{"E 012 001 Dvylika -> R 012 001", "E 014 001 Keturiolika",
                       "E 130 001 Gaisras zonoje -> R 130 001", "E 1_3 ___ Bet kuri zona",
                       "R 012 001 Dvylika atstatyta -> E 012 001 (restore)",
                       "R 130 001 Gaisras atstatytas -> E 130 001 (restore) tcp"};
    QTest::newRow("a pair deleted, its forward too")
        << "delete pair"
        << QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika", "E 1_3 ___ Bet kuri zona"};
    QTest::newRow("a row without partner deleted alone")
        << "delete single" << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[4]};
    QTest::newRow("all deleted") << "delete all" << QStringList{};
    QTest::newRow("a restore changed keeps its forward")
        << "change restore"
        << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[3],
                       "R 130 001 Gaisras baigėsi -> E 130 001 (restore) tcp"};
}

void TestEventDescriptions::writeKeepsPairs() {
    QFETCH(QString, change);
    QFETCH(QStringList, stored);
    stored.sort();
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    const auto pair = [&](qint64 mainKey, TEventDescription restore) {
        restore.IsRestoreEvent = true;
        restore.RelationKey = mainKey;
        const qint64 restoreKey = part.Add(restore);
        TEventDescription main = *part.Find(mainKey);
        main.RelationKey = restoreKey;
        part.Change(mainKey, main);
    };
    if (change == QLatin1String("new pair")) {
        const qint64 main = part.Add(NewRow(QStringLiteral("E"), QStringLiteral("300"),
                                            QStringLiteral("001"), QStringLiteral("Atidarymas")));
        TEventDescription restore = NewRow(QStringLiteral("R"), QStringLiteral("300"),
                                           QStringLiteral("001"), QString::fromUtf8("Uždarymas"));
        restore.TcpHosts = {1};
        pair(main, restore);
    } else if (change == QLatin1String("restore of stored")) {
        pair(4, NewRow(QStringLiteral("R"), QStringLiteral("012"), QStringLiteral("001"),
                       QStringLiteral("Dvylika atstatyta")));
    } else if (change == QLatin1String("delete pair")) {
        part.RemoveWithPartners({1});
    } else if (change == QLatin1String("delete single")) {
        part.RemoveWithPartners({3});
    } else if (change == QLatin1String("delete all")) {
        part.RemoveAll();
    } else {
        TEventDescription restore = *part.Find(2);
        restore.Name = QString::fromUtf8("Gaisras baigėsi");
        part.Change(2, restore);
    }
    QVERIFY(part.HasChanges());
    const QStringList other = StoredPairs(db, 4);
    db.exec(QStringLiteral("BEGIN TRANSACTION"));
    part.Write(db, 1);
    db.exec(QStringLiteral("COMMIT TRANSACTION"));
    part.Written();
    QCOMPARE(StoredPairs(db, 1), stored);
    QCOMPARE(StoredPairs(db, 4), other);
    // No forward is left for a row that is gone.
    QCOMPARE(ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM tcpforwards f "
                                                       "LEFT JOIN eventsdescription d ON d.Id = "
                                                       "f.desc_id WHERE d.Id IS NULL"))
                 .toInt(),
             0);
    // The rows as they stand are the rows as stored, partners by their ids.
    QVERIFY(!part.HasChanges());
    for (const TEventDescription& row : part.Rows()) {
        QVERIFY(row.Id > 0);
        if (row.RelationKey) {
            const TEventDescription* partner = part.Find(row.RelationKey);
            QVERIFY(partner);
            QCOMPARE(partner->RelationKey, row.Key);
        }
    }
    TEventDescriptionsPart again;
    again.Load(db, 1);
    QCOMPARE(again.Rows(), part.Rows());
}

void TestEventDescriptions::failedSaveWritesNothing() {
    sql::Connection db = ObjectsStation::Open(ObjectsStation::Master().Copy());
    AddDescriptions(db);
    const QStringList before = Everything(db);
    TObjectEditSession session(&db);
    session.Load(1);
    TEventDescriptionsPart part;
    part.Load(db, 1);
    TFailingPart failing;
    session.AddPart(&part);
    session.AddPart(&failing);
    session.Begin();
    // A new pair and a deleted one: inserts, updates and deletes all come before the failure.
    const qint64 main = part.Add(NewRow(QStringLiteral("E"), QStringLiteral("300"),
                                        QStringLiteral("001"), QStringLiteral("Atidarymas")));
    TEventDescription restore = NewRow(QStringLiteral("R"), QStringLiteral("300"),
                                       QStringLiteral("001"), QString::fromUtf8("Uždarymas"));
    restore.IsRestoreEvent = true;
    restore.RelationKey = main;
    restore.TcpHosts = {1};
    const qint64 restoreKey = part.Add(restore);
    TEventDescription paired = *part.Find(main);
    paired.RelationKey = restoreKey;
    part.Change(main, paired);
    part.RemoveWithPartners({1});
    const auto pending = part.Rows();

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, session.Write(QStringLiteral("2")));
    QCOMPARE(Everything(db), before);
    // The operator's rows wait as he left them; the next save writes them whole.
    QCOMPARE(part.Rows(), pending);
    session.RemovePart(&failing);
    session.Write(QStringLiteral("2"));
    QCOMPARE(StoredPairs(db, 1),
             (QStringList{"E 012 001 Dvylika", "E 014 001 Keturiolika",
                          "E 1_3 ___ Bet kuri zona", "E 300 001 Atidarymas -> R 300 001",
                          "R 300 001 Uždarymas -> E 300 001 (restore) tcp"}));
    QCOMPARE(ObjectsStation::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM eventsdescription"))
                 .toInt(),
             6);
}

void TestEventDescriptions::deleteTakesThePartner_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("a pair") << "E 130 001"
                            << QStringList{StoredOne[0], StoredOne[1], StoredOne[3]};
    QTest::newRow("no partner (-1)")
        << "E 1?3 ???" << QStringList{StoredOne[0], StoredOne[1], StoredOne[2], StoredOne[4]};
    QTest::newRow("no partner (NULL)")
        << "E 012 001" << QStringList{StoredOne[1], StoredOne[2], StoredOne[3], StoredOne[4]};
}

void TestEventDescriptions::deleteTakesThePartner() {
    QFETCH(QString, code);
    QFETCH(QStringList, stored);
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    e.select(code);
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(e.desk.boxes.Shown.last().Text,
             Tr(QString::fromUtf8("Ar tikrai norite ištrinti šį ivyki?")));
    QCOMPARE(e.desk.boxes.Shown.last().Buttons, int(mbYes | mbNo));
    QVERIFY(e.desk.card()->EditMode());
    QVERIFY(!ShownCodes(*e.grid->model()).contains(code));
    // Nothing is written before Apply.
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    e.desk.messages.clear();
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QVERIFY2(e.desk.messages.isEmpty(), qPrintable(e.desk.messages.join(u'\n')));
    QCOMPARE(StoredPairs(e.desk.db(), 1), stored);
    QCOMPARE(StoredPairs(e.desk.db(), 4), QStringList{"E 130 002 Vaistinė"});
}

void TestEventDescriptions::deleteAnsweredNo() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    e.desk.answer = mrNo;
    e.select(QStringLiteral("E 130 001"));
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(e.desk.boxes.Shown.size(), 1);
    // The edit began before the question.
    QVERIFY(e.desk.card()->EditMode());
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    QVERIFY(!e.tab->Part().HasChanges());
}

void TestEventDescriptions::cancelForgets() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("1")));
    e.select(QStringLiteral("E 130 001"));
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 3);
    const int from = e.desk.server->received().size();
    QTest::mouseClick(e.ui()->CancelBtn, Qt::LeftButton);
    QVERIFY(!e.desk.card()->EditMode());
    QCOMPARE(ShownCodes(*e.grid->model()).size(), 4);
    QCOMPARE(StoredPairs(e.desk.db(), 1), StoredOne);
    QVERIFY(e.desk.objectNotices(from).isEmpty());
}

void TestEventDescriptions::deleteAllNeedsTheRight_data() {
    QTest::addColumn<quint32>("rights");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Change objects settings") << Rights({3, 4, 7, 8}) << true;
    QTest::newRow("without it") << Rights({4, 7, 8, 12, 14}) << false;
}

void TestEventDescriptions::deleteAllNeedsTheRight() {
    QFETCH(quint32, rights);
    QFETCH(bool, asked);
    EventsCard e;
    QVERIFY(e.start(rights));
    QVERIFY(e.show(QStringLiteral("1")));
    e.deleteAll->trigger();
    QCOMPARE(e.desk.boxes.Shown.size(), asked ? 1 : 0);
    QCOMPARE(e.desk.card()->EditMode(), asked);
    QCOMPARE(ShownCodes(*e.grid->model()).size(), asked ? 0 : 4);
    if (!asked)
        return;
    QCOMPARE(e.desk.boxes.Shown.last().Text, Tr(QStringLiteral("areYouSureDeleteAllDesc")));
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QVERIFY(StoredPairs(e.desk.db(), 1).isEmpty());
    QCOMPARE(StoredPairs(e.desk.db(), 4), QStringList{"E 130 002 Vaistinė"});
}

void TestEventDescriptions::changeNeedsRows() {
    EventsCard e;
    QVERIFY(e.start());
    QVERIFY(e.show(QStringLiteral("5")));
    // No descriptions: nothing to delete.
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QVERIFY(!e.deleteBtn->isEnabled());
    QVERIFY(e.show(QStringLiteral("1")));
    QVERIFY(e.deleteBtn->isEnabled());
    // Ctrl+A takes every row for Delete.
    e.grid->setFocus();
    QTest::keyClick(e.grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(e.grid->selectionModel()->selectedRows().size(), 4);
    QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QVERIFY(!e.deleteBtn->isEnabled());
    const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::mouseClick(e.ui()->CancelBtn, Qt::LeftButton);
        e.select(QStringLiteral("E 130 001"));
        e.select(QStringLiteral("E 1?3 ???"));
        QTest::mouseClick(e.deleteBtn, Qt::LeftButton);
        QTest::qWait(100);
        e.desk.card()->grab().save(QDir(shots).filePath(QStringLiteral("object-card-events.png")));
    }
}

void TestEventDescriptions::templateBoxForgetsTheTemplate() {
    EventsCard e;
    QVERIFY(e.start());
    e.desk.db().exec(QStringLiteral("INSERT INTO eventsexamples (id, name) VALUES (1, 'Parduotuvės'), "
                                    "(2, 'Vaistinės')"));
    e.desk.db().exec(QStringLiteral("UPDATE objects SET useeventexample = 'Yes', "
                                    "assignedeventexampleid = 2 WHERE Id = 1"));
    QVERIFY(e.show(QStringLiteral("1")));
    auto* box = e.ui()->UseDataChk;
    auto* combo = e.ui()->EventExamplesCmb;
    QVERIFY(box->isChecked());
    QCOMPARE(combo->currentText(), QString::fromUtf8("Vaistinės"));
    QVERIFY(!e.desk.card()->EditMode());
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(e.desk.card()->EditMode());
    QCOMPARE(combo->currentText(), QString());
    QVERIFY(!combo->isEnabled());
    // Checked again: no template until one is chosen.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->currentText(), QString());
    combo->setCurrentIndex(combo->findText(QStringLiteral("Parduotuvės")));
    emit combo->activated(combo->currentIndex());
    QCOMPARE(e.apply(), (QStringList{"ReloadObjectData_", "ReloadObjectDesc_", "ObjectEdited_"}));
    QCOMPARE(e.desk.scalar(QStringLiteral("SELECT assignedeventexampleid FROM objects WHERE Id "
                                          "= 1"))
                 .toInt(),
             1);
    QCOMPARE(e.desk.scalar(QStringLiteral("SELECT useeventexample FROM objects WHERE Id = 1"))
                 .toString()
                 .trimmed(),
             QStringLiteral("Yes"));
}

QTEST_MAIN(TestEventDescriptions)
#include "tst_EventDescriptions.moc"
