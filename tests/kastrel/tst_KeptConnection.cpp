#include "ManagerDatabase.h"
#include "kastrel/StationSupport.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "sql/ResultSet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The dispatch window's kept session: statements share one open session; a session that broke
// is opened once more and the statement runs again; a statement the database refuses is not
// repeated and keeps the session; a station that cannot be reached is tried once, not in a loop.
class TestKeptConnection : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString station;

    DatabaseSettings SettingsOf(const QString& folder) const {
        DatabaseSettings s;
        s.Server = QStringLiteral("file:") + folder;
        return s;
    }

    static int Drivers(ManagerDatabase::KeptConnection& kept) {
        return kept.queryFirst(QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers"))
            .value(0, 0)
            .toInt();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        station = dir.filePath(QStringLiteral("station"));
        kastrel_test::CreateDemoStation(station);
    }

    void manyStatementsOneOpen() {
        ManagerDatabase::KeptConnection kept;
        kept.Ensure(SettingsOf(station));
        const int drivers = Drivers(kept);
        QVERIFY(drivers > 0);
        for (int i = 0; i < 50; ++i) {
            kept.Ensure(SettingsOf(station));
            QCOMPARE(Drivers(kept), drivers);
            kept.exec(QStringLiteral("UPDATE NavigatorDrivers SET GSM = GSM WHERE id = :id"),
                      {{QStringLiteral("id"), i}});
        }
        QCOMPARE(kept.Opens(), 1);
    }

    void failures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("opens");
        QTest::addColumn<bool>("openAfter");
        // The session closed underneath (a dropped link): reopened once, the statement answered.
        QTest::newRow("session broke") << "broke" << true << 2 << true;
        // The database refuses the statement: no new session, the kept one still serves.
        QTest::newRow("statement refused") << "refused" << false << 1 << true;
        // The session broke and the station is gone: one try to reopen, then the error.
        QTest::newRow("station gone") << "gone" << false << 2 << false;
        // Other settings (the settings dialog): a session with the new ones.
        QTest::newRow("settings changed") << "settings" << true << 2 << true;
    }
    void failures() {
        QFETCH(QString, failure);
        QFETCH(bool, answered);
        QFETCH(int, opens);
        QFETCH(bool, openAfter);
        // A station of the row's own, so that taking it away leaves the others.
        QTemporaryDir own;
        const QString folder = own.filePath(QStringLiteral("station"));
        QVERIFY(QDir().mkpath(folder));
        for (const QString& file : QDir(station).entryList({QStringLiteral("*.db")}, QDir::Files))
            QVERIFY(QFile::copy(QDir(station).filePath(file), QDir(folder).filePath(file)));

        ManagerDatabase::KeptConnection kept;
        kept.Ensure(SettingsOf(folder));
        const int drivers = Drivers(kept);
        QString statement = QStringLiteral("SELECT COUNT(*) FROM NavigatorDrivers");
        if (failure == QLatin1String("broke")) {
            kept.Current()->close();
        } else if (failure == QLatin1String("refused")) {
            statement = QStringLiteral("SELECT COUNT(*) FROM NoSuchTable");
        } else if (failure == QLatin1String("gone")) {
            kept.Current()->close();
            QVERIFY(QDir(folder).removeRecursively());
        } else if (failure == QLatin1String("settings")) {
            DatabaseSettings other = SettingsOf(folder);
            other.TimeoutSeconds = 5;
            kept.Ensure(other);
        }

        bool gotAnswer = false;
        try {
            QCOMPARE(kept.queryFirst(statement).value(0, 0).toInt(), drivers);
            gotAnswer = true;
        } catch (const std::exception&) {
        }
        QCOMPARE(gotAnswer, answered);
        QCOMPARE(kept.Opens(), opens);
        QCOMPARE(kept.Current() != nullptr && kept.Current()->isOpen(), openAfter);
        if (openAfter) {
            QCOMPARE(Drivers(kept), drivers);
            QCOMPARE(kept.Opens(), opens);
        }
    }
};

QTEST_GUILESS_MAIN(TestKeptConnection)
#include "tst_KeptConnection.moc"
