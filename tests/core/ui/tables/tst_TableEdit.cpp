// The table editor on an embedded station, set up as the dictionaries set it up: cities with
// their streets as a detail editor, and installers with a lookup of their companies. The
// operator's changes reach the database only with OK, in one transaction; Cancel leaves it as it
// was; empty cells, duplicates and rows in use are refused as the description says.
#include "DialogScript.h"
#include "OperatorBoxes.h"
#include "TableEditFrm.h"

#include "Runtime.h"
#include "Station.h"
#include "sql/Connection.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString Bell(QChar(7));

TTableEditDescription Cities() {
    TTableEditDescription how;
    how.Name = QStringLiteral("EditCitiesFrm");
    how.SelectSQL = QStringLiteral("SELECT id, name FROM cities ORDER BY id");
    how.InUseCountSQL = QStringLiteral("SELECT COUNT(*) AS count FROM objects WHERE city = %s");
    how.DeleteSQL = QStringLiteral("UPDATE objects SET city = NULL WHERE city = %s\n"
                                   "DELETE FROM streets WHERE cityid = %s");
    how.DuplicateCheckSQL = QStringLiteral("SELECT id FROM cities WHERE name = %1 AND id <> %2") +
                            Bell + QStringLiteral("name;id");
    how.RequireAllFields = true;
    return how;
}

TTableEditDescription Streets() {
    TTableEditDescription how;
    how.Name = QStringLiteral("EditStreetsFrm");
    how.SelectSQL = QStringLiteral("SELECT id, cityid, name FROM streets WHERE cityid = :cityid "
                                   "ORDER BY id");
    how.MasterKeyField = QStringLiteral("cityid");
    how.DuplicateCheckSQL =
        QStringLiteral("SELECT id FROM streets WHERE name = %1 AND cityid = %2 AND id <> %3") +
        Bell + QStringLiteral("name;cityid;id");
    how.RequireAllFields = true;
    return how;
}

TTableEditDescription Installers() {
    TTableEditDescription how;
    how.Name = QStringLiteral("EditInstallersFrm");
    how.SelectSQL =
        QStringLiteral("SELECT id, installer, installedby, phone FROM installers ORDER BY id");
    how.DuplicateCheckSQL = QStringLiteral("SELECT id FROM installers WHERE installedby = %1 AND "
                                           "phone = %2 AND id <> %3") +
                            Bell + QStringLiteral("installedby;phone;id");
    how.SetHiddenFields(QStringLiteral("phone"));
    how.Lookups << TTableEditLookup{QStringLiteral("installer"),
                                    QStringLiteral("SELECT id, name FROM installerCompany")};
    how.Masks.insert(QStringLiteral("installedby"), QStringLiteral("[A-Za-zĄČĘĖĮŠŲŪŽąčęėįšųūž ]*"));
    return how;
}

// The rows of a table as one text, for comparing before and after.
QString Dump(sql::Connection& db, const QString& table) {
    const sql::ResultSet rs =
        db.queryFirst(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
    QStringList lines;
    for (const QVariantList& row : rs.rowLists()) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        lines << cells.join(u'|');
    }
    return lines.join(u'\n');
}

int RowNamed(const TTableEditFrm& e, const QString& field, const QString& value) {
    for (int r = 0; r < e.Rows().RowCount(); ++r)
        if (e.Rows().Value(r, field).toString() == value)
            return r;
    return -1;
}

} // namespace

class TestTableEdit : public QObject {
    Q_OBJECT

    QTemporaryDir FMaster;
    std::unique_ptr<QTemporaryDir> FDir;
    sql::Connection FDb;
    TAnsweredBoxes FBoxes;
    TScriptedDialog<TTableEditFrm> FRunner;
    TScriptedDialog<TTableEditFrm> FDetailRunner;
    int FAnswer = mrYes;

    std::unique_ptr<TTableEditFrm> Editor(const TTableEditDescription& how) {
        auto e = std::make_unique<TTableEditFrm>(FDb, &FBoxes);
        e->SetDescription(how);
        return e;
    }
    QStringList Dumps() {
        return {Dump(FDb, QStringLiteral("cities")), Dump(FDb, QStringLiteral("streets")),
                Dump(FDb, QStringLiteral("objects")), Dump(FDb, QStringLiteral("installers"))};
    }

private slots:
    void initTestCase() {
        stationdb::CreateOptions options;
        options.adminPassword = QStringLiteral("admin-secret");
        stationdb::createStation(FMaster.path(), options);
        stationdb::registerExtensions();
    }

    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        const QDir from(FMaster.path());
        for (const QString& file : from.entryList({QStringLiteral("*.db")}, QDir::Files))
            QFile::copy(from.filePath(file), QDir(FDir->path()).filePath(file));
        sql::ConnectionSettings settings;
        settings.host = QStringLiteral("file:") + FDir->path();
        settings.name = QStringLiteral("tableedit");
        FDb.open(settings);
        for (const char* statement :
             {"INSERT INTO cities (id, name) VALUES (1, 'Vilnius'), (2, 'Kaunas')",
              "INSERT INTO streets (id, cityid, name) VALUES (1, 1, 'Gedimino pr.'), "
              "(2, 2, 'Laisvės al.')",
              "INSERT INTO objects (receivernr, linenr, objectid, city) VALUES ('01', '1', '1A', "
              "2)",
              "INSERT INTO installerCompany (id, name) VALUES (1, 'Apsauga'), (2, 'Signalas')",
              "INSERT INTO installers (id, installer, installedby, phone) VALUES "
              "(1, 1, 'Jonas', NULL), (2, 2, 'Petras', '+370611')"})
            FDb.exec(QString::fromUtf8(statement));
        FBoxes.Shown.clear();
        FAnswer = mrYes;
        FBoxes.Answer = [this](const TShownMessage&) { return FAnswer; };
        FRunner.Play = nullptr;
        FDetailRunner.Play = nullptr;
    }

    void cleanup() {
        FDb.close();
        FDir.reset();
    }

    // Added, changed and deleted rows wait in the editor; OK writes them all, with the
    // delete statements; Cancel leaves every table as it was.
    void changesWrittenByOkOnly_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void changesWrittenByOkOnly() {
        QFETCH(bool, ok);
        const QStringList before = Dumps();
        auto e = Editor(Cities());
        FRunner.Play = [&](TTableEditFrm& d) {
            d.AddBtnClick();
            QVERIFY(d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Klaipėda")));
            d.SetCurrent(RowNamed(d, QStringLiteral("name"), QStringLiteral("Vilnius")));
            QVERIFY(d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Vilnius m.")));
            d.SetCurrent(RowNamed(d, QStringLiteral("name"), QStringLiteral("Kaunas")));
            d.DeleteBtnClick(); // in use: the operator answers Yes
            QCOMPARE(d.Rows().RowCount(), 2);
            // Nothing is in the database while the dialog is open.
            QCOMPARE(Dumps(), before);
            if (ok)
                d.OkBtnClick();
            else
                d.reject();
        };
        QCOMPARE(e->Execute(FRunner), ok);
        QCOMPARE(FBoxes.Texts(), QStringList{QStringLiteral("QuestionDeleteRecordInUse")});
        QCOMPARE(FDb.transactionCount(), 0);
        if (!ok) {
            QCOMPARE(Dumps(), before);
            return;
        }
        QCOMPARE(Dump(FDb, QStringLiteral("cities")), QStringLiteral("1|Vilnius m.\n3|Klaipėda"));
        QCOMPARE(Dump(FDb, QStringLiteral("streets")), QStringLiteral("1|1|Gedimino pr."));
        QVERIFY(FDb.queryFirst(QStringLiteral("SELECT city FROM objects")).value(0, 0).isNull());
        // The new row knows its id now.
        QCOMPARE(e->Rows().Value(1, QStringLiteral("id")).toLongLong(), 3);
        QVERIFY(!e->Rows().HasChanges());
    }

    // A row with an empty visible cell is not stored: the operator is told which, and the row
    // stays as typed for him to finish.
    void emptyCellRefused() {
        auto e = Editor(Streets());
        e->SetMasterId(1);
        FRunner.Play = [&](TTableEditFrm& d) {
            d.AddBtnClick();
            d.OkBtnClick();
            QCOMPARE(d.result(), int(QDialog::Rejected));
            QCOMPARE(FBoxes.Texts(), QStringList{QStringLiteral("TableEditFieldEmpty")});
            QCOMPARE(d.Rows().RowCount(), 2);
            // Moving to another row is refused as well; the grid stays on the new row.
            d.SetCurrent(0);
            QCOMPARE(d.CurrentRow(), 1);
            QVERIFY(d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Pylimo g.")));
            d.OkBtnClick();
        };
        QVERIFY(e->Execute(FRunner));
        // The hidden master key took the master's id.
        QCOMPARE(Dump(FDb, QStringLiteral("streets")),
                 QStringLiteral("1|1|Gedimino pr.\n2|2|Laisvės al.\n3|1|Pylimo g."));
    }

    // The duplicate check: bound values (a quote is a character like any other), the row's own
    // id excluded, pending rows seen, deleted and renamed rows' old names free.
    void duplicates_data() {
        QTest::addColumn<QStringList>("steps"); // "add:X", "rename:X=Y", "delete:X"
        QTest::addColumn<bool>("duplicate");    // the last step is refused
        QTest::newRow("stored, other case") << QStringList{"add:vilnius"} << true;
        QTest::newRow("new name") << QStringList{"add:Alytus"} << false;
        QTest::newRow("quote") << QStringList{"add:O'Brien"} << false;
        QTest::newRow("quote spliced would match")
            << QStringList{"add:x' OR name = 'Vilnius"} << false;
        QTest::newRow("own row") << QStringList{"rename:Vilnius=VILNIUS"} << false;
        QTest::newRow("pending row") << QStringList{"add:Alytus", "add:ALYTUS"} << true;
        QTest::newRow("pending quote") << QStringList{"add:O'Brien", "add:o'brien"} << true;
        QTest::newRow("renamed to pending")
            << QStringList{"add:Alytus", "rename:Kaunas=Alytus"} << true;
        QTest::newRow("deleted name free") << QStringList{"delete:Kaunas", "add:Kaunas"} << false;
        QTest::newRow("renamed name free")
            << QStringList{"rename:Kaunas=Kaunas 2", "add:Kaunas"} << false;
    }
    void duplicates() {
        QFETCH(QStringList, steps);
        QFETCH(bool, duplicate);
        auto e = Editor(Cities());
        QString last;
        FRunner.Play = [&](TTableEditFrm& d) {
            for (const QString& step : steps) {
                FBoxes.Shown.clear();
                const QString op = step.section(u':', 0, 0);
                const QString arg = step.section(u':', 1);
                if (op == QLatin1String("add")) {
                    d.AddBtnClick();
                    d.SetCurrentValue(QStringLiteral("name"), arg);
                    last = arg;
                } else if (op == QLatin1String("rename")) {
                    d.SetCurrent(RowNamed(d, QStringLiteral("name"), arg.section(u'=', 0, 0)));
                    d.SetCurrentValue(QStringLiteral("name"), arg.section(u'=', 1));
                    last = arg.section(u'=', 1);
                } else {
                    d.SetCurrent(RowNamed(d, QStringLiteral("name"), arg));
                    d.DeleteBtnClick();
                    continue;
                }
                if (step != steps.last())
                    QVERIFY(d.PostRow());
            }
            QCOMPARE(d.PostRow(), !duplicate);
            QCOMPARE(FBoxes.Texts(),
                     duplicate ? QStringList{QStringLiteral("Duplicate")} : QStringList{});
            if (duplicate)
                d.reject();
            else
                d.OkBtnClick();
        };
        QCOMPARE(e->Execute(FRunner), !duplicate);
        if (!duplicate) // stored as typed
            QCOMPARE(FDb.queryFirst(QStringLiteral("SELECT COUNT(*) FROM cities WHERE name = :n"),
                                    {{QStringLiteral("n"), last}})
                         .value(0, 0)
                         .toInt(),
                     1);
    }

    // A field without a value is compared as the empty text or no value at all: the hidden
    // phone of a new installer matches Jonas' missing one, not Petras' number.
    void nullFieldInDuplicateCheck() {
        TTableEditRows rows;
        rows.Load(FDb, Installers().SelectSQL);
        const int row = rows.Append();
        rows.SetValue(row, rows.Column(QStringLiteral("installedby")), QStringLiteral("Jonas"));
        sql::Params params;
        const QString statement = TableEditDuplicateStatement(Installers(), rows, row, params);
        QVERIFY2(statement.contains(QLatin1String("(phone = :d2 OR phone IS NULL)")),
                 qPrintable(statement));
        QVERIFY(!statement.contains(QLatin1String("Jonas")));
        QCOMPARE(params.value(QStringLiteral("d1")).toString(), QStringLiteral("Jonas"));
        QVERIFY(TableEditIsDuplicate(FDb, Installers(), rows, row));
        rows.SetValue(row, rows.Column(QStringLiteral("installedby")), QStringLiteral("Petras"));
        QVERIFY(!TableEditIsDuplicate(FDb, Installers(), rows, row));
        rows.SetValue(row, rows.Column(QStringLiteral("phone")), QStringLiteral("+370611"));
        QVERIFY(TableEditIsDuplicate(FDb, Installers(), rows, row));
    }

    // A row in use is deleted only when the operator agrees.
    void inUseDelete_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("cities");
        QTest::newRow("No keeps the row") << int(mrNo) << QStringLiteral("1|Vilnius\n2|Kaunas");
        QTest::newRow("Yes deletes it") << int(mrYes) << QStringLiteral("1|Vilnius");
    }
    void inUseDelete() {
        QFETCH(int, answer);
        QFETCH(QString, cities);
        FAnswer = answer;
        auto e = Editor(Cities());
        FRunner.Play = [&](TTableEditFrm& d) {
            // A row nobody uses goes without a question.
            d.AddBtnClick();
            d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Alytus"));
            QVERIFY(d.PostRow());
            d.DeleteBtnClick();
            QVERIFY(FBoxes.Shown.isEmpty());
            d.SetCurrent(RowNamed(d, QStringLiteral("name"), QStringLiteral("Kaunas")));
            d.DeleteBtnClick();
            d.OkBtnClick();
        };
        QVERIFY(e->Execute(FRunner));
        QCOMPARE(FBoxes.Texts(), QStringList{QStringLiteral("QuestionDeleteRecordInUse")});
        QCOMPARE(Dump(FDb, QStringLiteral("cities")), cities);
    }

    // Columns whose names end in "id" and the listed ones are hidden, the list with or without
    // its outer ";".
    void hiddenColumns_data() {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none listed")
            << QString() << QStringList{"installer", "installedby", "phone"};
        QTest::newRow("bare") << QStringLiteral("phone") << QStringList{"installer", "installedby"};
        QTest::newRow("with ;") << QStringLiteral(";phone;installer;")
                                << QStringList{"installedby"};
        QTest::newRow("trailing ;")
            << QStringLiteral("Phone;") << QStringList{"installer", "installedby"};
    }
    void hiddenColumns() {
        QFETCH(QString, hidden);
        QFETCH(QStringList, shown);
        TTableEditDescription how = Installers();
        how.SetHiddenFields(hidden);
        auto e = Editor(how);
        QStringList visible;
        FRunner.Play = [&](TTableEditFrm& d) {
            for (const QString& field : d.Rows().Columns())
                if (!d.IsColumnHidden(field))
                    visible << field;
            d.reject();
        };
        e->Execute(FRunner);
        QCOMPARE(visible, shown);
    }

    // The lookup column shows the company's name and is edited as a list of them; a masked
    // column takes only what its mask allows.
    void lookupsAndMasks() {
        auto e = Editor(Installers());
        FRunner.Play = [&](TTableEditFrm& d) {
            QTableView* grid = d.Grid();
            const int installer = d.Rows().Column(QStringLiteral("installer"));
            QCOMPARE(grid->model()->index(1, installer).data().toString(),
                     QStringLiteral("Signalas"));
            d.SetCurrent(0, QStringLiteral("installer"));
            grid->edit(grid->currentIndex());
            auto* combo = grid->findChild<QComboBox*>();
            QVERIFY(combo);
            QCOMPARE(combo->currentText(), QStringLiteral("Apsauga"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("Signalas")));
            d.SetCurrent(0, QStringLiteral("installedby")); // leaves the cell: stored
            QCOMPARE(d.CurrentValue(QStringLiteral("installer")).toInt(), 2);
            grid->edit(grid->currentIndex());
            auto* line = grid->findChild<QLineEdit*>();
            QVERIFY(line && line->validator());
            QString digits = QStringLiteral("123");
            int pos = 0;
            QCOMPARE(line->validator()->validate(digits, pos), QValidator::Invalid);
            QString name = QStringLiteral("Jonas Žukas");
            QCOMPARE(line->validator()->validate(name, pos), QValidator::Acceptable);
            d.OkBtnClick();
        };
        QVERIFY(e->Execute(FRunner));
        QCOMPARE(FDb.queryFirst(QStringLiteral("SELECT installer FROM installers WHERE id = 1"))
                     .value(0, 0)
                     .toInt(),
                 2);
    }

    // Without the editing right the grid cannot be changed and Add and Delete are off.
    void readOnly() {
        const QStringList before = Dumps();
        auto e = Editor(Cities());
        e->SetReadOnly(true);
        FRunner.Play = [&](TTableEditFrm& d) {
            QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("AddBtn"))->isEnabled());
            QVERIFY(!d.findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isEnabled());
            QCOMPARE(d.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
            d.SetCurrent(0);
            QVERIFY(!d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("X")));
            d.AddBtnClick();
            d.DeleteBtnClick();
            QCOMPARE(d.Rows().RowCount(), 2);
            d.OkBtnClick();
        };
        QVERIFY(e->Execute(FRunner));
        QCOMPARE(Dumps(), before);
    }

    // The streets of a city are edited in the detail editor inside the cities' edit: its OK
    // keeps them for the cities' OK, whose Cancel drops them too.
    void detailEditor_data() {
        QTest::addColumn<bool>("masterOk");
        QTest::newRow("master OK writes the streets") << true;
        QTest::newRow("master Cancel drops them") << false;
    }
    void detailEditor() {
        QFETCH(bool, masterOk);
        const QString streets = Dump(FDb, QStringLiteral("streets"));
        auto e = Editor(Cities());
        auto* detail = new TTableEditFrm(FDb, &FBoxes);
        detail->SetDescription(Streets());
        e->SetDetailForm(detail, &FDetailRunner);
        int detailRuns = 0;
        FDetailRunner.Play = [&](TTableEditFrm& d) {
            ++detailRuns;
            QCOMPARE(d.MasterId().toLongLong(), 1);
            if (detailRuns == 1) {
                QCOMPARE(d.Rows().RowCount(), 1); // Vilnius' streets only
                d.AddBtnClick();
                d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Pylimo g."));
            } else {
                // Opened again: the street added before is still there.
                QCOMPARE(d.Rows().RowCount(), 2);
                d.AddBtnClick();
                d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("pylimo G."));
                QVERIFY(!d.PostRow());
                QCOMPARE(FBoxes.Texts(), QStringList{QStringLiteral("Duplicate")});
                d.DeleteBtnClick();
            }
            d.OkBtnClick();
            QCOMPARE(Dump(FDb, QStringLiteral("streets")), streets);
        };
        FRunner.Play = [&](TTableEditFrm& d) {
            auto* sub = d.findChild<QPushButton*>(QStringLiteral("SubTableBtn"));
            QVERIFY(sub && sub->isVisibleTo(&d));
            QCOMPARE(sub->text(), QStringLiteral("EditStreets"));
            // A city not stored yet has no streets to edit.
            d.AddBtnClick();
            QVERIFY(!sub->isEnabled());
            d.DeleteBtnClick();
            d.SetCurrent(RowNamed(d, QStringLiteral("name"), QStringLiteral("Vilnius")));
            QVERIFY(sub->isEnabled());
            d.SubTableBtnClick();
            d.SubTableBtnClick();
            if (masterOk)
                d.OkBtnClick();
            else
                d.reject();
        };
        QCOMPARE(e->Execute(FRunner), masterOk);
        QCOMPARE(detailRuns, 2);
        QCOMPARE(Dump(FDb, QStringLiteral("streets")),
                 masterOk ? streets + QStringLiteral("\n3|1|Pylimo g.") : streets);
    }

    // A description's names cannot carry SQL: a table that is no name is refused before
    // anything is written.
    void namesAreChecked() {
        TTableEditDescription how = Cities();
        how.Table = QStringLiteral("cities; DROP TABLE streets");
        auto e = Editor(how);
        FRunner.Play = [&](TTableEditFrm& d) {
            d.AddBtnClick();
            d.SetCurrentValue(QStringLiteral("name"), QStringLiteral("Alytus"));
            d.OkBtnClick();
            QCOMPARE(d.result(), int(QDialog::Rejected));
            d.reject();
        };
        QVERIFY(!e->Execute(FRunner));
        QCOMPARE(FBoxes.Shown.size(), 1);
        QCOMPARE(Dump(FDb, QStringLiteral("streets")),
                 QStringLiteral("1|1|Gedimino pr.\n2|2|Laisvės al."));
        QCOMPARE(FDb.transactionCount(), 0);
    }
};

QTEST_MAIN(TestTableEdit)
#include "tst_TableEdit.moc"
