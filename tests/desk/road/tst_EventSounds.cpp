// The top new event's repeating alarm: its schedule, silencing, when it is armed, and the
// sound files it finds.
#include "ProgramLog.h"
#include "Session.h"
#include "EventsControlDM.h"
#include "MainFrm.h"
#include "Options.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what would have been played; "playing" for as long as a test says.
struct FakePlayer : sound::Player {
    QStringList* Log;
    bool* Busy;
    bool* Output = nullptr; // a sound output exists (always, when not given)
    FakePlayer(QStringList* log, bool* busy, bool* output = nullptr)
        : Log(log), Busy(busy), Output(output) {}
    bool isPlaying() const override { return *Busy; }
    bool canPlay() const override { return !Output || *Output; }
    void play(const QString& path) override { *Log << QFileInfo(path).fileName(); }
    void beep() override { *Log << QStringLiteral("beep"); }
};

struct SoundDesk {
    TEventsControlDM dm;
    QStringList played;
    bool busy = false;
    qint64 now = 1000;
    QTemporaryDir dir;
    bool loggedIn = true;

    SoundDesk() {
        dm.SoundTimer->stop(); // the test steps the sound itself
        dm.SetSoundPlayer(std::make_unique<FakePlayer>(&played, &busy));
        dm.TickMs = [this] { return now; };
        dm.LoggedIn = [this] { return loggedIn; };
        dm.SoundsDir = [this] { return dir.path(); };
        QFile file(dir.filePath(QStringLiteral("Alarm.wav")));
        file.open(QIODevice::WriteOnly);
    }
    // The new list: one row per (playsound, sound).
    void SetNewRows(const QList<QPair<QString, QString>>& rows) {
        sql::ResultSet r;
        r.columns = {QStringLiteral("id_"), QStringLiteral("playsound_"), QStringLiteral("sound_"),
                     QStringLiteral("priority_")};
        int id = 1;
        for (const auto& row : rows)
            r.rows << QVariantList{id, row.first, row.second, 10 - id++};
        dm.NewEvents->ReplaceRows(r);
    }
    // Steps the 100 ms sound timer until `until` ms have passed; returns the play times.
    QList<qint64> Run(qint64 until) {
        QList<qint64> times;
        const qint64 start = now;
        while (now - start < until) {
            now += 100;
            const int before = int(played.size());
            if (dm.SoundArmed)
                dm.PlayArmedSound();
            if (played.size() > before)
                times << now - start;
        }
        return times;
    }
};

} // namespace

class TestEventSounds : public QObject {
    Q_OBJECT
private slots:
    void init() {
        SoundStartAfter = 0;
        SoundDelayInterval = 0;
        ShowEventAfter = false;
        FormState = TMainFormState::Empty;
    }
    void schedule();
    void waitsForThePlayToEnd();
    void stopAndSilence();
    void startEventSound_data();
    void startEventSound();
    void afterNewListRefresh_data();
    void afterNewListRefresh();
    void soundFiles_data();
    void soundFiles();
    void noSoundOutputIsSaidOnce();
};

void TestEventSounds::schedule() {
    SoundDesk d;
    SoundStartAfter = 5;
    SoundDelayInterval = 3;
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    // 5 s, then 3 s, then one second less each time, then back to back.
    QCOMPARE(d.Run(11600), (QList<qint64>{5100, 8200, 10300, 11400, 11500, 11600}));
    QCOMPARE(d.played.first(), QStringLiteral("Alarm.wav"));
}

void TestEventSounds::waitsForThePlayToEnd() {
    SoundDesk d;
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    QCOMPARE(d.Run(100).size(), 1);
    d.busy = true;
    QCOMPARE(d.Run(1000).size(), 0);
    d.busy = false;
    QCOMPARE(d.Run(100).size(), 1);
}

void TestEventSounds::stopAndSilence() {
    SoundDesk d;
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    d.dm.StopSound(true);
    QVERIFY(!d.dm.SoundArmed);
    QVERIFY(d.dm.SoundSilenced);
    QCOMPARE(d.Run(1000).size(), 0);
    // Arming again plays again; a later stop without silencing clears the mark.
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    QCOMPARE(d.Run(100).size(), 1);
    d.dm.StopSound(false);
    QVERIFY(!d.dm.SoundSilenced);
}

void TestEventSounds::startEventSound_data() {
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("autoOpen"); // ShowEventAfter
    QTest::addColumn<QString>("playsound");
    QTest::addColumn<int>("state"); // TMainFormState
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("armed");
    const int empty = int(TMainFormState::Empty), active = int(TMainFormState::ActiveEvent),
              archive = int(TMainFormState::ArchiveEvent);
    QTest::newRow("top event sounds") << false << false << "Yes " << empty << true << true;
    QTest::newRow("no sound for it") << false << false << "No" << empty << true << false;
    QTest::newRow("events open by themselves") << false << true << "Yes" << empty << true << false;
    QTest::newRow("forced though they open by themselves")
        << true << true << "Yes" << empty << true << true;
    QTest::newRow("card open") << false << false << "Yes" << active << true << false;
    QTest::newRow("archive card open") << false << false << "Yes" << archive << true << false;
    QTest::newRow("card open, forced") << true << false << "Yes" << active << true << true;
    QTest::newRow("logged out") << true << false << "Yes" << empty << false << false;
    QTest::newRow("empty list") << true << false << "" << empty << true << false;
}

void TestEventSounds::startEventSound() {
    QFETCH(bool, force);
    QFETCH(bool, autoOpen);
    QFETCH(QString, playsound);
    QFETCH(int, state);
    QFETCH(bool, loggedIn);
    QFETCH(bool, armed);
    SoundDesk d;
    d.loggedIn = loggedIn;
    if (!playsound.isEmpty())
        d.SetNewRows({{playsound, QStringLiteral("Top.wav")}, {"Yes", "Second.wav"}});
    ShowEventAfter = autoOpen;
    FormState = TMainFormState(state);
    d.dm.StartEventSound(force);
    QCOMPARE(d.dm.SoundArmed, armed);
    if (armed)
        QCOMPARE(d.dm.ArmedSound, QStringLiteral("Top.wav"));
}

void TestEventSounds::soundFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("played");
    QTest::newRow("as stored") << "Alarm.wav"
                               << "Alarm.wav";
    QTest::newRow("other case") << "ALARM.WAV"
                                << "Alarm.wav";
    QTest::newRow("missing: beep") << "Nothing.wav"
                                   << "beep";
    QTest::newRow("no name: beep") << ""
                                   << "beep";
    QTest::newRow("path out of the folder: beep") << "../Alarm.wav"
                                                  << "beep";
}

void TestEventSounds::soundFiles() {
    QFETCH(QString, name);
    QFETCH(QString, played);
    SoundDesk d;
    d.dm.PlaySoundFile(name);
    QCOMPARE(d.played, QStringList{played});
}

void TestEventSounds::afterNewListRefresh_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("userType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("previousTop"); // TopNewPriority before; the new top's is 9
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<QString>("sound"); // armed afterwards, empty: not armed
    QTest::addColumn<int>("topAfter");
    QTest::addColumn<bool>("opening"); // an event is being opened meanwhile
    const int empty = int(TMainFormState::Empty), active = int(TMainFormState::ActiveEvent);
    QTest::newRow("operator, events wait")
        << 2 << 0 << empty << 9 << false << false << "Top.wav" << 9 << false;
    QTest::newRow("technician: silence") << 2 << 1 << empty << 9 << false << false << "" << 9 << false;
    QTest::newRow("no events: silence, no top")
        << 0 << 0 << empty << 9 << false << false << "" << -1 << false;
    QTest::newRow("card open, same top: the card's sound goes on")
        << 2 << 0 << active << 9 << false << false << "Card.wav" << 9 << false;
    QTest::newRow("card open, higher top sounds")
        << 2 << 0 << active << 5 << false << false << "Top.wav" << 9 << false;
    QTest::newRow("card open, higher top, events open by themselves")
        << 2 << 0 << active << 5 << true << false << "Card.wav" << 9 << false;
    QTest::newRow("card open, higher top, opening by itself but silenced")
        << 2 << 0 << active << 5 << true << true << "Top.wav" << 9 << false;
    QTest::newRow("card open, higher top, while an event is being opened")
        << 2 << 0 << active << 5 << false << false << "Card.wav" << 5 << true;
    QTest::newRow("card open, technician")
        << 2 << 1 << active << 5 << false << false << "Card.wav" << 5 << false;
}

void TestEventSounds::afterNewListRefresh() {
    QFETCH(int, rows);
    QFETCH(int, userType);
    QFETCH(int, state);
    QFETCH(int, previousTop);
    QFETCH(bool, autoOpen);
    QFETCH(bool, silenced);
    QFETCH(QString, sound);
    QFETCH(int, topAfter);
    QFETCH(bool, opening);
    SoundDesk d;
    struct : IEventOpening {
        bool Busy = false;
        bool EventOpening() const override { return Busy; }
    } openers;
    openers.Busy = opening;
    d.dm.Opening.Connect(&openers);
    CurrentUserType = qint8(userType);
    QList<QPair<QString, QString>> list;
    if (rows > 0)
        list = {{"Yes", "Top.wav"}, {"Yes", "Second.wav"}};
    d.SetNewRows(list);
    ShowEventAfter = autoOpen;
    FormState = TMainFormState(state);
    // What sounded before: the open card's event, or the previous top event.
    d.dm.ArmSound(state == int(TMainFormState::Empty) ? QStringLiteral("Previous.wav")
                                                      : QStringLiteral("Card.wav"));
    if (silenced)
        d.dm.StopSound(true);
    d.dm.TopNewPriority = previousTop;
    d.dm.NewListSoundDecision();
    QCOMPARE(d.dm.SoundArmed ? d.dm.ArmedSound : QString(), sound);
    QCOMPARE(d.dm.TopNewPriority, topAfter);
    CurrentUserType = -1;
}

void TestEventSounds::noSoundOutputIsSaidOnce() {
    SoundDesk d;
    bool output = false;
    d.dm.SetSoundPlayer(std::make_unique<FakePlayer>(&d.played, &d.busy, &output));
    QStringList log;
    SetProgramLogSink([&log](const QString& line) { log << line; });
    QList<bool> shown;
    connect(&d.dm, &TEventsControlDM::SoundOutputChanged, this,
            [&shown](bool available) { shown << available; });
    d.dm.PlaySoundFile(QStringLiteral("Alarm.wav"));
    d.dm.PlaySoundFile(QStringLiteral("Alarm.wav"));
    d.dm.PlaySoundFile(QStringLiteral("Missing.wav")); // not even a beep can be heard
    QVERIFY(d.played.isEmpty());
    QCOMPARE(log.filter(QStringLiteral("no working sound output")).size(), 1);
    QCOMPARE(shown, QList<bool>{false});
    // A sound device comes back (plugged in): the next alarm sounds and the mark goes.
    output = true;
    d.dm.PlaySoundFile(QStringLiteral("Alarm.wav"));
    QCOMPARE(d.played, QStringList{QStringLiteral("Alarm.wav")});
    QCOMPARE(shown, (QList<bool>{false, true}));
    SetProgramLogSink(nullptr);
}

QTEST_MAIN(TestEventSounds)
#include "tst_EventSounds.moc"
