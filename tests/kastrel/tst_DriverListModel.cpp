/*
 * Checks the driver grid's model alone, without a window, server or database. A one-row table goes
 * in through SetTable, and the texts, picture names and hints are read back through the model's
 * indexes and PictureName. Each test builds its own context and fills it before the model is made,
 * so no state passes between them.
 */
#include "DriverTable.h"
#include "kastrel/TestContext.h"

#include <QtTest>

// The driver grid's model built on a context of the test's own: the state texts and hints come
// from the context it was handed, and the GSM and GPS pictures follow the link it is told of.
class TestDriverListModel : public QObject {
    Q_OBJECT

    static sql::ResultSet Drivers(const QVariant& stateId, const QString& state) {
        // GSM is ON and GPS is OFF, so a picture taken from the wrong column would show.
        sql::ResultSet t;
        t.columns = {"ID", "DriverName", "StateID", "State", "GSM", "GPS", "StatePriority"};
        t << QVariantList{7, "Alpha", stateId, state, "ON", "OFF", 1};
        return t;
    }

private slots:
    void stateTextFromTheContext_data() {
        QTest::addColumn<QVariant>("stateId");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("built-in state, translated") << QVariant(3) << "Busy"
                                                    << "Užimtas";
        // The stored text is "Busy" here too, and the context could translate it; only the state
        // id, 12 instead of 3, keeps it as it is.
        QTest::newRow("station's own state, as stored") << QVariant(12) << "Busy"
                                                        << "Busy";
        // An empty QVariant stands for a missing state id; the model then shows the context's text
        // for "unknown".
        QTest::newRow("no state") << QVariant() << ""
                                  << "Nežinoma";
    }
    void stateTextFromTheContext() {
        QFETCH(QVariant, stateId);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        kastrel_test::TestContext context;
        context.Texts = {{"Busy", "Užimtas"}, {"unknown", "Nežinoma"}};
        DriverListModel model(context);
        model.SetTable(Drivers(stateId, state), {0});
        QCOMPARE(model.index(0, DriverListModel::DriverState).data().toString(), shown);
    }

    // While the link is down every picture says so; its hint is the context's.
    void linkPicturesFollowTheLink() {
        kastrel_test::TestContext context;
        context.Hints = {{"gsm_none", "No link"}, {"gsm_on", "Online"}};
        DriverListModel model(context);
        model.SetTable(Drivers(1, "Free"), {0});
        // A new model counts as disconnected, so the row's ON and OFF are not shown yet.
        QCOMPARE(model.PictureName(0, DriverListModel::DriverGSMImage), QStringLiteral("gsm_none"));
        QCOMPARE(model.PictureName(0, DriverListModel::DriverGPSImage), QStringLiteral("gps_none"));
        QCOMPARE(model.index(0, DriverListModel::DriverGSMImage).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("No link"));
        // The table is not set again: the pictures must change from the link's state alone, with
        // the row's values kept underneath.
        model.SetLinkConnected(true);
        QCOMPARE(model.PictureName(0, DriverListModel::DriverGSMImage), QStringLiteral("gsm_on"));
        QCOMPARE(model.PictureName(0, DriverListModel::DriverGPSImage), QStringLiteral("gps_off"));
        QCOMPARE(model.index(0, DriverListModel::DriverGSMImage).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Online"));
        model.SetLinkConnected(false);
        QCOMPARE(model.PictureName(0, DriverListModel::DriverGPSImage), QStringLiteral("gps_none"));
    }
};

QTEST_MAIN(TestDriverListModel)
#include "tst_DriverListModel.moc"
