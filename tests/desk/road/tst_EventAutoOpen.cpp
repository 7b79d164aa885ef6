// The automatic opening of the top new event: the idle count, the free row it picks, and the
// object card's edit session that arms the alarm instead. Ticks stand in for the 500 ms timer.
#include "EventAutoOpen.h"

#include <QtTest>

namespace {

TEventRow Row(const QString& id, bool locked, bool playSound = true) {
    TEventRow r;
    r.Id = id;
    r.Locked = locked;
    r.PlaySound = playSound;
    r.Sound = "alarm" + id;
    return r;
}

// The desk, the session and the new list, recorded.
struct FakeWindow : IEventDesk, IDeskSession, IEventLists {
    bool ready = true;
    bool enabled = true;
    int idleSeconds = 0;
    int userType = 0;
    TFormState state = TFormState::Empty;
    bool editing = false;
    std::vector<TEventRow> rows;
    int selected = -1;
    QStringList opened;
    QStringList armed;

    TEventRoadServices services() {
        TEventRoadServices s;
        s.Session = this;
        s.Lists = this;
        return s;
    }

    TFormState FormState() const override { return state; }
    void SetFormState(TFormState s) override { state = s; }
    QString ShownEventId() const override { return QString(); }
    bool CloseOpenEvent() override { return true; }
    bool ShowEvent(const QString&, const QString&) override { return true; }
    void StartLateTest(const QString&) override {}
    bool ObjectCardEditing() const override { return editing; }
    void OpenNewEvent(const TEventRow& r) override {
        opened << r.Id;
        state = TFormState::ActiveEvent;
    }

    bool MayOpenEvents() const override { return ready; }
    int UserType() const override { return userType; }
    QString UserId() const override { return QStringLiteral("1"); }
    bool LockSingleEvent() const override { return false; }
    bool AutoOpenEnabled() const override { return enabled; }
    int AutoOpenIdleSeconds() const override { return idleSeconds; }

    sql::Connection* MainConnection() override { return nullptr; }
    bool DatabaseOpen() override { return true; }
    std::vector<TEventRow> NewRows() const override { return rows; }
    void SelectNewRow(int index) override { selected = index; }
    void RefreshOpenLists() override {}
    void StopSound() override {}
    void ArmSound(const QString& sound) override { armed << sound; }
};

} // namespace

class TstEventAutoOpen : public QObject {
    Q_OBJECT
private slots:
    void opensAfterIdleTime_data();
    void opensAfterIdleTime();
    void countRestartsAfterCard();
    void nothingWithoutOptionOrReadiness();
    void editingArmsSoundInstead();
};

void TstEventAutoOpen::opensAfterIdleTime_data() {
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<int>("ticksBeforeOpen"); // ticks that open nothing
    QTest::newRow("no wait: first tick") << 0 << 0;
    QTest::newRow("one second: after two intervals") << 1 << 2;
    QTest::newRow("three seconds") << 3 << 6;
    QTest::newRow("negative counts as none") << -5 << 0;
}

void TstEventAutoOpen::opensAfterIdleTime() {
    QFETCH(int, idleSeconds);
    QFETCH(int, ticksBeforeOpen);
    FakeWindow w;
    w.idleSeconds = idleSeconds;
    // Held events sort first here on purpose: the pick is the first free row, not row 0.
    w.rows = {Row("7", true), Row("8", false), Row("9", false)};
    TEventAutoOpen auto_(&w, w.services());
    for (int i = 0; i < ticksBeforeOpen; ++i) {
        auto_.Tick();
        QVERIFY2(w.opened.isEmpty(), qPrintable(QString("opened early at tick %1").arg(i)));
    }
    auto_.Tick();
    QCOMPARE(w.opened, QStringList{"8"});
    QCOMPARE(w.selected, 1);
    QVERIFY(w.armed.isEmpty());
    // The card is busy now: further ticks open nothing.
    auto_.Tick();
    auto_.Tick();
    QCOMPARE(w.opened.size(), 1);
}

void TstEventAutoOpen::countRestartsAfterCard() {
    FakeWindow w;
    w.idleSeconds = 1;
    w.rows = {Row("1", false)};
    TEventAutoOpen auto_(&w, w.services());
    auto_.Tick();
    auto_.Tick();                      // 500 ms idle
    w.state = TFormState::ActiveEvent; // an event opened by hand
    auto_.Tick();
    w.state = TFormState::Empty; // and closed: the count starts again from 0
    auto_.Tick();
    QCOMPARE(auto_.IdleMs(), 0);
    auto_.Tick();
    QVERIFY(w.opened.isEmpty());
    auto_.Tick();
    QCOMPARE(w.opened, QStringList{"1"});

    // Nothing free (every new event held by someone else) or no rows: nothing opens.
    FakeWindow held;
    held.rows = {Row("2", true), Row("3", true)};
    TEventAutoOpen heldAuto(&held, held.services());
    heldAuto.Tick();
    heldAuto.Tick();
    QVERIFY(held.opened.isEmpty());
    QCOMPARE(held.selected, -1);
    held.rows.clear();
    heldAuto.Tick();
    QVERIFY(held.opened.isEmpty());
}

void TstEventAutoOpen::nothingWithoutOptionOrReadiness() {
    FakeWindow w;
    w.rows = {Row("1", false)};
    w.enabled = false;
    TEventAutoOpen auto_(&w, w.services());
    auto_.Tick();
    auto_.Tick();
    QVERIFY(w.opened.isEmpty());
    w.enabled = true;
    w.ready = false; // no permission, no database ...
    auto_.Tick();
    QVERIFY(w.opened.isEmpty());
    w.ready = true;
    auto_.Tick();
    QCOMPARE(w.opened, QStringList{"1"});
}

void TstEventAutoOpen::editingArmsSoundInstead() {
    FakeWindow w;
    w.idleSeconds = 1;
    w.editing = true;
    w.rows = {Row("4", true), Row("5", false), Row("6", false)};
    TEventAutoOpen auto_(&w, w.services());
    for (int i = 0; i < 3; ++i)
        auto_.Tick();
    // The sound is armed once the idle time is reached, and the count starts over.
    QCOMPARE(w.armed, QStringList{"alarm5"});
    QCOMPARE(w.selected, 1);
    QCOMPARE(auto_.IdleMs(), 0);
    QVERIFY(w.opened.isEmpty());
    auto_.Tick(); // 500 ms again
    QCOMPARE(w.armed.size(), 1);
    auto_.Tick(); // 1000 ms: the alarm is armed again, still nothing opens
    QCOMPARE(w.armed.size(), 2);
    QVERIFY(w.opened.isEmpty());

    // A silent top event is neither opened nor armed, and the count keeps running.
    FakeWindow quiet;
    quiet.editing = true;
    quiet.rows = {Row("7", false, false)};
    TEventAutoOpen quietAuto(&quiet, quiet.services());
    quietAuto.Tick();
    quietAuto.Tick();
    QVERIFY(quiet.armed.isEmpty());
    QVERIFY(quiet.opened.isEmpty());
    QCOMPARE(quietAuto.IdleMs(), 500);
    // The edit session ends: the top event opens on the next tick.
    quiet.editing = false;
    quietAuto.Tick();
    QCOMPARE(quiet.opened, QStringList{"7"});

    // A technician's desk does not call: the idle count restarts all the same.
    FakeWindow technician;
    technician.userType = 1;
    technician.editing = true;
    technician.rows = {Row("8", false)};
    TEventAutoOpen technicianAuto(&technician, technician.services());
    technicianAuto.Tick();
    QVERIFY(technician.armed.isEmpty());
    QCOMPARE(technician.selected, 0);
    QCOMPARE(technicianAuto.IdleMs(), 0);
}

QTEST_GUILESS_MAIN(TstEventAutoOpen)
#include "tst_EventAutoOpen.moc"
