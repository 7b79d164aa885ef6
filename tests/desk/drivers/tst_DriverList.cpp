// The patrol drivers' window on a copy of the demo station: the number typed as hexadecimal
// parts, the list's edits held until OK and written together (or not at all), the zones check
// list, the rights, and the history the server is asked to draw.
#include "core/session/SessionFixture.h"

#include "DialogScript.h"
#include "DriverListFrm.h"
#include "Language.h"
#include "MessageBoxFrm.h"
#include "TestTexts.h"
#include "ui_DriverListFrm.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>

// QSignalSpy keeps a signal's arguments as QVariant, so the type has to be known to the meta-type
// system for zonesEmitTypedChanges to read the changes back with value<TDriverZoneChange>().
Q_DECLARE_METATYPE(TDriverZoneChange)

namespace {
using TNumber = QList<int>; // -1: missing

// Parts go in the order receiver, line, object, subgroup. A part that is -1, or beyond the end of
// the list, is skipped and keeps what a new TPatrolDriver holds, so {1, 2, -1, 4} sets only three
// of the four.
TPatrolDriver WithNumber(const TNumber& parts) {
    TPatrolDriver d;
    for (int i = 0; i < 4; ++i)
        if (parts.value(i, -1) >= 0)
            d.Number[i] = parts.at(i);
    return d;
}

// The way back from WithNumber. An unset part becomes -1 and not 0, because 0 is a valid part and
// a comparison has to tell the two apart.
TNumber NumberOf(const TPatrolDriver& d) {
    TNumber parts;
    for (const std::optional<int>& p : d.Number)
        parts << (p ? *p : -1);
    return parts;
}

// Each code sets the bit of its own position: Codes({3}) is 8, Codes({0, 1, 2}) is 7 and Codes({})
// is 0. Codes must lie between 0 and 31, as a wider shift of a 32-bit value is undefined.
constexpr quint32 Codes(std::initializer_list<int> codes) {
    quint32 set = 0;
    for (int c : codes)
        set |= quint32(1) << c;
    return set;
}
} // namespace

// init() builds a station with three drivers and three zones before each test and cleanup() takes
// it down, so a test may change any row. A test acts on the window through a play, a function
// given the open window, and afterwards looks at the tables and at the lines the server received.
class TestDriverList : public QObject {
    Q_OBJECT

    SessionFixture f;
    ProgramEnglish texts;
    TScriptedDialog<TDriverListFrm> dialogs;
    // Filled by the answer function that init() installs, so a test can check both the text and
    // the number of messages. It is emptied before each test.
    QList<TShownMessage> shown;
    // Grows through the whole run and is not reset by init(), so that no two barriers carry the
    // same text.
    int barrier = 0;
    // The demo drivers and zones of each test.
    qint64 jonas = 0, petras = 0, ona = 0;
    // Set by init() to the ids of the zones Šiaurė, Pietūs and Centras, in that order; the check
    // list shows the names, while the tables and the typed changes carry the ids.
    qint64 north = 0, south = 0, centre = 0;

    sql::Connection& db() { return f.db(); }

    // Reads the table and not the window's model, so edits that are only held do not show here.
    // Ordering by id puts the drivers in the order they were inserted.
    QList<QVariantList> drivers() {
        return db()
            .queryFirst(QStringLiteral("SELECT id, imei, name, receivernr, linenr, objectid, "
                                       "subgroup, phone FROM TelvanoDrivers ORDER BY id"))
            .rowLists();
    }
    // The fixed order by driver and then zone lets a test compare the whole table with a literal
    // list.
    QList<QVariantList> driverZones() {
        return db()
            .queryFirst(QStringLiteral("SELECT driverid, zoneid FROM TelvanoDriverZones "
                                       "ORDER BY driverid, zoneid"))
            .rowLists();
    }
    // SCOPE_IDENTITY() has to run in the same batch as the insert to give that insert's id. It is
    // handed back through the output parameter id, which is read before another statement can
    // replace the outputs.
    qint64 insert(const QString& statement, const sql::Params& params) {
        db().exec(statement + QStringLiteral(" SET :id = SCOPE_IDENTITY()"), params);
        return db().outputs().value(QStringLiteral("id")).toLongLong();
    }
    // The phone is the same for every driver and has no column in these tests, so it serves to
    // check that saving other fields leaves it alone.
    qint64 addDriver(const QString& imei, const QString& name, int r, int l, int o, int s) {
        return insert(QStringLiteral("INSERT INTO TelvanoDrivers (imei, name, receivernr, linenr, "
                                     "objectid, subgroup, phone) VALUES (:i, :n, :r, :l, :o, :s, "
                                     "'+37060000000')"),
                      {{"i", imei}, {"n", name}, {"r", r}, {"l", l}, {"o", o}, {"s", s}});
    }
    qint64 addZone(const QString& name) {
        return insert(QStringLiteral("INSERT INTO TelvanoZones (name) VALUES (:n)"), {{"n", name}});
    }
    void assign(qint64 driver, qint64 zone) {
        db().exec(QStringLiteral("INSERT INTO TelvanoDriverZones (zoneid, driverid) VALUES (:z, "
                                 ":d)"),
                  {{"z", zone}, {"d", driver}});
    }
    // The lines the server got that start so; every line sent before a barrier has arrived once
    // the barrier has.
    QStringList received(const QString& prefix) {
        // The running number keeps serverGot() from being satisfied by the barrier of an earlier
        // call.
        const QString mark = QStringLiteral("DriverListTestBarrier%1").arg(++barrier);
        f.module->SendCommand(mark);
        // A barrier that did not arrive must not look like silence from the client: with this one
        // line in the list, a test that expects isEmpty() fails.
        if (!f.serverGot(mark))
            return {QStringLiteral("no barrier")};
        QStringList lines;
        for (const QString& line : f.server->received())
            if (line.startsWith(prefix))
                lines << line;
        return lines;
    }
    // Looks a row up by the imei the model displays, so a test does not depend on where the row
    // stands after others were added or deleted. Gives -1 when no row shows the imei.
    int rowOf(TDriverListFrm& d, const QString& imei) {
        for (int r = 0; r < d.Model()->rowCount(); ++r)
            if (d.Model()->index(r, TDriverListFrm::dcImei).data().toString() == imei)
                return r;
        return -1;
    }
    // The operator types into a cell (what the grid's editor hands the model).
    void type(TDriverListFrm& d, int row, int column, const QString& text) {
        // setText() makes the model report the change at once, so the window has already taken the
        // text or put the old one back when this returns. The cell must exist, since item() gives
        // null outside the model.
        d.Model()->item(row, column)->setText(text);
    }
    // Gives null unless exactly one zone has the name. The tests use the result directly, so the
    // zone names made in init() have to stay distinct.
    QListWidgetItem* zoneItem(TDriverListFrm& d, const QString& name) {
        const QList<QListWidgetItem*> items =
            d.ui->NoLangDriverZonesLst->findItems(name, Qt::MatchExactly);
        return items.size() == 1 ? items.first() : nullptr;
    }
    // The list from the menu's runner with the play, then the button the play leaves to press.
    void runList(const std::function<void(TDriverListFrm&)>& play) {
        dialogs.Play = play;
        TDriverListRunner(*f.session, f.module.get(), &dialogs).ShowDriverList();
        // A play may hold references to the test's local variables, as in
        // aFailedSaveWritesNothing, so it must not stay set after the test has returned.
        dialogs.Play = nullptr;
    }

private slots:
    // The English texts are loaded once for all tests; cleanup() then checks after each one that
    // none was missing.
    void initTestCase() {
        qRegisterMetaType<TDriverZoneChange>();
        QVERIFY(texts.Load());
    }
    void init() {
        f.setUp();
        shown.clear();
        // Every message is noted and answered with OK on the spot, so a test never waits for
        // someone to press a button.
        f.boxes.Answer = [this](const TShownMessage& m) {
            shown << m;
            return int(mrOk);
        };
        f.session->SetLoggedIn(true);
        // This id comes back in the history commands, such as ClearDriverHistory_7.
        f.session->SetUserId(QStringLiteral("7"));
        f.session->SetUserName(f.operatorName());
        // Code 3 alone allows editing, so each test starts with full editing; rightsDecideEditing
        // replaces the codes before it opens the window.
        f.session->SetPermissions(Codes({3}));
        // The three numbers cover the small and the large: Jonas is 1 - 1 - 1A - 0, Petras 2 - 3 -
        // FFF - 1, and Ona 1A - F - FFFF - FF, with the last three parts at their upper limits.
        jonas = addDriver(QStringLiteral("356000000000001"), QStringLiteral("Jonas"), 1, 1, 0x1A, 0);
        petras = addDriver(QStringLiteral("356000000000002"), QStringLiteral("Petras"), 2, 3, 0xFFF, 1);
        ona = addDriver(QStringLiteral("356000000000003"), QStringLiteral("Ona"), 0x1A, 0xF, 0xFFFF, 0xFF);
        north = addZone(QStringLiteral("Šiaurė"));
        south = addZone(QStringLiteral("Pietūs"));
        centre = addZone(QStringLiteral("Centras"));
        // Jonas gets one zone, Petras two and Ona none, which makes the three rows that the tests
        // count before saving.
        assign(jonas, north);
        assign(petras, south);
        assign(petras, centre);
    }
    void cleanup() {
        // The history tests set the play themselves and do not clear it, and it refers to
        // variables that are gone by now.
        dialogs.Play = nullptr;
        f.tearDown();
        QVERIFY2(texts.Missing().isEmpty(), qPrintable(texts.Missing().join(u',')));
    }

    void numberIsParsed_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<TNumber>("number"); // from 1 - 2 - 3 - 4
        // A refused text must leave the driver as it was, so every refused row expects the
        // starting number back.
        const TNumber unchanged{1, 2, 3, 4};
        QTest::newRow("four parts") << "1A - 2 - 00FF - 3" << true << TNumber{26, 2, 255, 3};
        // Typed parts fill the number from the left and the rest keep their values: "7" turns 1,
        // 2, 3, 4 into 7, 2, 3, 4.
        QTest::newRow("one part changes the receiver only") << "7" << true << TNumber{7, 2, 3, 4};
        QTest::newRow("two parts") << "b-c" << true << TNumber{11, 12, 3, 4};
        QTest::newRow("lower case, no blanks") << "1a-f-ffff-ff" << true
                                               << TNumber{26, 15, 65535, 255};
        QTest::newRow("blanks around") << "  0 -  0  " << true << TNumber{0, 0, 3, 4};
        QTest::newRow("not hexadecimal") << "1G" << false << unchanged;
        // 5 and 6 are valid, but the bad third part must keep them from being stored too. A parser
        // that wrote each part as it read it would leave 5, 6, 3, 4 here.
        QTest::newRow("a bad part after good ones") << "5 - 6 - Z" << false << unchanged;
        // The limits are tried one step above: hexadecimal 10 is 16 where the line ends at 15, 100
        // is 256 where receiver and subgroup end at 255, and 10000 is 65536 where the object ends
        // at 65535.
        QTest::newRow("line above F") << "1 - 10" << false << unchanged;
        QTest::newRow("receiver above FF") << "100" << false << unchanged;
        QTest::newRow("object above FFFF") << "1 - 1 - 10000" << false << unchanged;
        QTest::newRow("subgroup above FF") << "1 - 1 - 1 - 100" << false << unchanged;
        QTest::newRow("five parts") << "1 - 2 - 3 - 4 - 5" << false << unchanged;
        QTest::newRow("empty") << "" << false << unchanged;
        QTest::newRow("empty part") << "1 - - 3" << false << unchanged;
        QTest::newRow("sign") << "-1" << false << unchanged;
        // QString's own conversion in base 16 takes a leading plus and an 0x prefix, so this row
        // and the next hold the parser to bare digits.
        QTest::newRow("plus") << "+1" << false << unchanged;
        QTest::newRow("prefix") << "0x1A" << false << unchanged;
    }
    // Both the answer and the driver are compared, because a refusal that had already changed the
    // driver would pass on the answer alone.
    void numberIsParsed() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(TNumber, number);
        TPatrolDriver d = WithNumber({1, 2, 3, 4});
        QCOMPARE(ParseDriverNumber(typed, d), accepted);
        QCOMPARE(NumberOf(d), number);
    }

    void numberIsShown_data() {
        QTest::addColumn<TNumber>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("upper case, no leading zeros") << TNumber{26, 3, 4095, 0}
                                                      << "1A - 3 - FFF - 0";
        QTest::newRow("largest") << TNumber{255, 15, 65535, 255} << "FF - F - FFFF - FF";
        // One missing part empties the whole text; the other three are not shown with a gap or a
        // zero in its place.
        QTest::newRow("a part missing") << TNumber{1, 2, -1, 4} << "";
    }
    void numberIsShown() {
        QFETCH(TNumber, number);
        QFETCH(QString, text);
        QCOMPARE(DriverNumberText(WithNumber(number)), text);
    }

    // The list by terminal with the number as hexadecimal parts; the first driver's zones.
    void listShowsTheDrivers() {
        runList([this](TDriverListFrm& d) {
            QCOMPARE(d.Model()->rowCount(), 3);
            QCOMPARE(d.Model()->index(2, TDriverListFrm::dcName).data().toString(),
                     QStringLiteral("Ona"));
            QCOMPARE(d.Model()->index(2, TDriverListFrm::dcNumber).data().toString(),
                     QStringLiteral("1A - F - FFFF - FF"));
            QCOMPARE(d.Model()->index(1, TDriverListFrm::dcNumber).data().toString(),
                     QStringLiteral("2 - 3 - FFF - 1"));
            QCOMPARE(d.Model()->headerData(TDriverListFrm::dcNumber, Qt::Horizontal).toString(),
                     Tr(QStringLiteral("ObjID")));
            QCOMPARE(d.ui->DriverPagesPgc->currentWidget(), d.ui->DriverListSht);
            // All the zones are listed whoever is current, and the checks tell which are the
            // driver's. The test has selected no row, so the window itself has to start on Jonas,
            // whose only zone is Šiaurė.
            QCOMPARE(d.ui->NoLangDriverZonesLst->count(), 3);
            QCOMPARE(zoneItem(d, QStringLiteral("Šiaurė"))->checkState(), Qt::Checked);
            QCOMPARE(zoneItem(d, QStringLiteral("Pietūs"))->checkState(), Qt::Unchecked);
            d.reject();
        });
    }

    // Every kind of edit is held until OK and then written together; the server is told.
    void okWritesEveryEditTogether() {
        runList([this](TDriverListFrm& d) {
            type(d, rowOf(d, QStringLiteral("356000000000001")), TDriverListFrm::dcName,
                 QStringLiteral("Jonas Jonaitis"));
            type(d, rowOf(d, QStringLiteral("356000000000001")), TDriverListFrm::dcNumber,
                 QStringLiteral("1A - 2 - 00FF - 3"));
            // Ona is deleted before Petras is selected, so the zone changes that follow are made
            // with a deletion already held and must still go to Petras.
            d.SelectRow(rowOf(d, QStringLiteral("356000000000003")));
            d.ui->DeleteBtn->click();
            d.SelectRow(rowOf(d, QStringLiteral("356000000000002")));
            zoneItem(d, QStringLiteral("Centras"))->setCheckState(Qt::Unchecked);
            zoneItem(d, QStringLiteral("Šiaurė"))->setCheckState(Qt::Checked);
            d.ui->NewBtn->click();
            // The new driver is the last row and also the current one: Pietūs is checked for it
            // further down without a call to SelectRow.
            const int added = d.Model()->rowCount() - 1;
            QCOMPARE(d.Model()->index(added, TDriverListFrm::dcImei).data().toString(),
                     QStringLiteral("0000000000"));
            QCOMPARE(d.Model()->index(added, TDriverListFrm::dcName).data().toString(),
                     Tr(QStringLiteral("Driver")));
            type(d, added, TDriverListFrm::dcNumber, QStringLiteral("3 - 1 - 2B - 0"));
            // This driver has no row in the table yet, so the zone can only be written after the
            // insert has given the driver its id.
            zoneItem(d, QStringLiteral("Pietūs"))->setCheckState(Qt::Checked);
            // Nothing is written before OK.
            QCOMPARE(drivers().size(), 3);
            QCOMPARE(driverZones().size(), 3);
            d.ui->OkBt1->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        const QList<QVariantList> rows = drivers();
        // Still three, because one driver was deleted and one added.
        QCOMPARE(rows.size(), 3);
        // The typed 1A - 2 - 00FF - 3 is stored as the plain numbers 26, 2, 255 and 3.
        QCOMPARE(rows[0], (QVariantList{jonas, "356000000000001", "Jonas Jonaitis", 26, 2, 255, 3,
                                        "+37060000000"}));
        QCOMPARE(rows[1][0].toLongLong(), petras);
        const qint64 added = rows[2][0].toLongLong();
        QVERIFY(added != ona);
        // mid(1, 6) leaves out the id, which is not known beforehand, and the phone, which the
        // test never typed.
        QCOMPARE(rows[2].mid(1, 6),
                 (QVariantList{"0000000000", Tr(QStringLiteral("Driver")), 3, 1, 0x2B, 0}));
        // Petras started with Pietūs and Centras; with Centras unchecked and Šiaurė checked he
        // ends with Šiaurė and Pietūs. Ona had no zones, so her deletion takes nothing from this
        // table.
        QCOMPARE(driverZones(), (QList<QVariantList>{{jonas, north},
                                                     {petras, north},
                                                     {petras, south},
                                                     {added, south}}));
        // One save sends one reload line, however many drivers and zones it changed.
        QCOMPARE(received(QStringLiteral("SendReloadDriversSettings")).size(), 1);
        QVERIFY(shown.isEmpty());
    }

    // Cancel writes nothing, the zone changes included, and the server is not told.
    void cancelLeavesTheTables() {
        const QList<QVariantList> before = drivers();
        const QList<QVariantList> zonesBefore = driverZones();
        runList([this](TDriverListFrm& d) {
            type(d, 0, TDriverListFrm::dcName, QStringLiteral("Kitas"));
            d.ui->NewBtn->click();
            // The new row became the current one, so the first driver has to be selected again
            // before his zone is unchecked.
            d.SelectRow(0);
            zoneItem(d, QStringLiteral("Šiaurė"))->setCheckState(Qt::Unchecked);
            d.SelectRow(1);
            d.ui->DeleteBtn->click();
            d.ui->CancelBtn->click();
        });
        QCOMPARE(drivers(), before);
        QCOMPARE(driverZones(), zonesBefore);
        QVERIFY(received(QStringLiteral("SendReloadDriversSettings")).isEmpty());
    }

    // A statement refused while writing leaves every table as it was; the window stays open
    // with the edits, and the operator is told.
    void aFailedSaveWritesNothing() {
        // The trigger goes in through nativeQuery because it is written in the embedded engine's
        // own dialect. It is made after init() has assigned its zones, so only the window's save
        // runs into it.
        db().nativeQuery(QStringLiteral(
            "CREATE TRIGGER refuse_zone BEFORE INSERT ON TelvanoDriverZones "
            "BEGIN SELECT RAISE(ABORT, 'zone refused'); END"));
        const QList<QVariantList> before = drivers();
        const QList<QVariantList> zonesBefore = driverZones();
        bool stayedOpen = false;
        runList([&](TDriverListFrm& d) {
            // The new name and the new driver would be accepted by themselves. Only the zone row
            // of the new driver is refused, and it has to take the other two back with it.
            type(d, 0, TDriverListFrm::dcName, QStringLiteral("Pakeistas"));
            d.ui->NewBtn->click();
            zoneItem(d, QStringLiteral("Centras"))->setCheckState(Qt::Checked);
            d.ui->OkBt1->click();
            // Read inside the play, while the window is still open; the Cancel below ends it and
            // would hide what OK did.
            stayedOpen = d.result() != QDialog::Accepted && !d.Applied();
            QCOMPARE(d.PendingEdits().Added.size(), 1);
            d.ui->CancelBtn->click();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(drivers(), before);
        QCOMPARE(driverZones(), zonesBefore);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().Text.startsWith(Tr(QStringLiteral("DriverListNotSaved"))));
        QVERIFY(received(QStringLiteral("SendReloadDriversSettings")).isEmpty());
    }

    // A number that is not one is refused with a message naming it; the cell and the row keep
    // the number they had.
    void aBadNumberIsRefused() {
        runList([this](TDriverListFrm& d) {
            const int row = rowOf(d, QStringLiteral("356000000000002"));
            type(d, row, TDriverListFrm::dcNumber, QStringLiteral("2 - 3 - XYZ"));
            QCOMPARE(d.Model()->index(row, TDriverListFrm::dcNumber).data().toString(),
                     QStringLiteral("2 - 3 - FFF - 1"));
            QVERIFY(d.PendingEdits().IsEmpty());
            // Putting the old number back changes the cell once more, and that must not bring a
            // second message.
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().Text,
                     Tr(QStringLiteral("DriverNumberInvalid")).arg(QStringLiteral("2 - 3 - XYZ")));
            // Typed with leading zeros, the cell shows the number as it is held.
            type(d, row, TDriverListFrm::dcNumber, QStringLiteral("02 - 03 - 0ABC"));
            // Only three parts were typed, so the subgroup keeps its 1.
            QCOMPARE(d.Model()->index(row, TDriverListFrm::dcNumber).data().toString(),
                     QStringLiteral("2 - 3 - ABC - 1"));
            d.ui->OkBt1->click();
        });
        QCOMPARE(f.scalar(QStringLiteral("SELECT objectid FROM TelvanoDrivers WHERE id = :id"),
                          {{"id", petras}})
                     .toInt(),
                 0xABC);
    }

    // A checked or unchecked zone is one typed change of the current driver; checked back, it
    // leaves nothing to write. The same driver clicked again does not read its zones again.
    void zonesEmitTypedChanges() {
        runList([this](TDriverListFrm& d) {
            QSignalSpy spy(&d, &TDriverListFrm::ZoneChanged);
            // Opening the window has already read the first driver's zones, so the reads are
            // counted from here.
            const int reads = d.ZoneReads();
            d.SelectRow(rowOf(d, QStringLiteral("356000000000002")));
            d.SelectRow(rowOf(d, QStringLiteral("356000000000002")));
            QCOMPARE(d.ZoneReads(), reads + 1);
            zoneItem(d, QStringLiteral("Šiaurė"))->setCheckState(Qt::Checked);
            zoneItem(d, QStringLiteral("Pietūs"))->setCheckState(Qt::Unchecked);
            // Selecting Petras also filled the check list and set its checks, but only the two
            // changes made by hand may be signalled.
            QCOMPARE(spy.size(), 2);
            QCOMPARE(spy.at(0).at(0).value<TDriverZoneChange>(),
                     (TDriverZoneChange{petras, north, true}));
            QCOMPARE(spy.at(1).at(0).value<TDriverZoneChange>(),
                     (TDriverZoneChange{petras, south, false}));
            QCOMPARE(d.PendingEdits().Zones,
                     (QList<TDriverZoneChange>{{petras, north, true}, {petras, south, false}}));
            // Another driver and back: the check list shows the held changes.
            d.SelectRow(rowOf(d, QStringLiteral("356000000000001")));
            d.SelectRow(rowOf(d, QStringLiteral("356000000000002")));
            QCOMPARE(zoneItem(d, QStringLiteral("Šiaurė"))->checkState(), Qt::Checked);
            QCOMPARE(zoneItem(d, QStringLiteral("Pietūs"))->checkState(), Qt::Unchecked);
            // Šiaurė is back to what the table holds, so its change is dropped and not turned into
            // a removal; the change for Pietūs stays.
            zoneItem(d, QStringLiteral("Šiaurė"))->setCheckState(Qt::Unchecked);
            QCOMPARE(d.PendingEdits().Zones,
                     (QList<TDriverZoneChange>{{petras, south, false}}));
            d.reject();
        });
    }

    void rightsDecideEditing_data() {
        QTest::addColumn<quint32>("codes");
        QTest::addColumn<bool>("editing");
        QTest::newRow("code 3") << Codes({3}) << true;
        // All these codes are given at once, and together they still do not allow editing.
        QTest::newRow("every other code") << Codes({0, 1, 2, 4, 5, 6, 21, 22}) << false;
        QTest::newRow("none") << Codes({}) << false;
    }
    void rightsDecideEditing() {
        QFETCH(quint32, codes);
        QFETCH(bool, editing);
        f.session->SetPermissions(codes);
        runList([&](TDriverListFrm& d) {
            QCOMPARE(d.ui->NewBtn->isEnabled(), editing);
            QCOMPARE(d.ui->DeleteBtn->isEnabled(), editing);
            QCOMPARE(d.ui->DriverListDbg->editTriggers() != QAbstractItemView::NoEditTriggers,
                     editing);
            // Each of the four columns is checked, as editability is set on the single items and
            // not only on the grid.
            for (int c = 0; c < 4; ++c)
                QCOMPARE(d.Model()->item(0, c)->isEditable(), editing);
            QListWidgetItem* zone = zoneItem(d, QStringLiteral("Pietūs"));
            QCOMPARE(bool(zone->flags() & Qt::ItemIsUserCheckable), editing);
            if (!editing) {
                // Pressed anyway (a shortcut, a script): nothing is held.
                d.NewBtnClick();
                d.DeleteBtnClick();
                // setCheckState() works from code even on an item the user cannot check, so the
                // window has to turn the change away by itself.
                zone->setCheckState(Qt::Checked);
                QCOMPARE(d.Model()->rowCount(), 3);
                QVERIFY(d.PendingEdits().IsEmpty());
            }
            d.reject();
        });
    }

    // History: the server clears the map, then draws each picked driver in row order between
    // the two times; the window ends with OK and nothing is cancelled.
    void historyAsksForThePickedDrivers() {
        const QDateTime from(QDate(2026, 3, 5), QTime(14, 7, 10));
        const QDateTime to(QDate(2026, 3, 6), QTime(8, 0, 0));
        // The play is set here and not through runList(), which opens the list and not the history
        // page.
        dialogs.Play = [&](TDriverListFrm& d) {
            QCOMPARE(d.ui->DriverPagesPgc->currentWidget(), d.ui->DriverReportSht);
            QCOMPARE(d.ui->DriverListDbg->editTriggers(), QAbstractItemView::NoEditTriggers);
            // isHidden() tells whether the panel itself was hidden; isVisible() would also be
            // false merely because the window is not on the screen.
            QVERIFY(d.ui->NoLangPanel6->isHidden());
            d.ui->DateFrom->setDate(from.date());
            d.ui->TimeFrom->setTime(from.time());
            d.ui->DateTo->setDate(to.date());
            d.ui->TimeTo->setTime(to.time());
            auto* selection = d.ui->DriverListDbg->selectionModel();
            // A row that was selected when the window opened would otherwise be asked for as well.
            selection->clearSelection();
            // The third row is picked before the first, so the order of the commands below can
            // only come from the rows and not from the picking.
            selection->select(d.Model()->index(2, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selection->select(d.Model()->index(0, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
            d.ui->ShowOnMapBtn->click();
        };
        TDriverListRunner(*f.session, f.module.get(), &dialogs).ShowDriverHistory();
        // The times are encoded with the module's own function, so the test checks that the right
        // two reach the command and not how they are encoded.
        const QString times = QStringLiteral("_%1_%2")
                                  .arg(TConnectionsModule::DosDateTime(from))
                                  .arg(TConnectionsModule::DosDateTime(to));
        QCOMPARE(received(QStringLiteral("ClearDriverHistory_")),
                 QStringList{QStringLiteral("ClearDriverHistory_7")});
        QCOMPARE(received(QStringLiteral("ShowDriverHistory_")),
                 (QStringList{QStringLiteral("ShowDriverHistory_7_356000000000001") + times,
                              QStringLiteral("ShowDriverHistory_7_356000000000003") + times}));
        QVERIFY(received(QStringLiteral("CancelDriverHistory_")).isEmpty());
        QVERIFY(received(QStringLiteral("SendReloadDriversSettings")).isEmpty());
    }

    void historyNotGoneOnIsCancelled_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("closed") << false;
        QTest::newRow("OK without showing") << true;
    }
    void historyNotGoneOnIsCancelled() {
        QFETCH(bool, ok);
        dialogs.Play = [&](TDriverListFrm& d) {
            if (ok)
                d.ui->OkBt2->click();
            else
                d.reject();
        };
        TDriverListRunner(*f.session, f.module.get(), &dialogs).ShowDriverHistory();
        // Closing the window sends one cancel. OK without Show on map sends none, and neither way
        // asks for a driver's history.
        QCOMPARE(received(QStringLiteral("CancelDriverHistory_")).size(), ok ? 0 : 1);
        QVERIFY(received(QStringLiteral("ShowDriverHistory_")).isEmpty());
    }

    // The window as the operator sees it (with ORVEX_SCREENSHOT_DIR set).
    void screenshot() {
        const QString shots = qEnvironmentVariable("ORVEX_SCREENSHOT_DIR");
        if (shots.isEmpty())
            QSKIP("ORVEX_SCREENSHOT_DIR is not set");
        runList([&](TDriverListFrm& d) {
            d.SelectRow(1);
            d.resize(820, 520);
            d.show();
            // The picture is taken only after the window is exposed, when its layout and size are
            // settled.
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(d.grab().save(QDir(shots).filePath(QStringLiteral("driver-list.png"))));
            d.reject();
        });
    }
};

QTEST_MAIN(TestDriverList)
#include "tst_DriverList.moc"
