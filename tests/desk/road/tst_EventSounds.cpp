// The top new event's repeating alarm: its schedule, silencing, when it is armed, and the
// sound files it finds.
#include "EventsControlDM.h"
#include "MainFrm.h"
#include "Options.h"
#include "ProgramLogLines.h"
#include "Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

namespace {

// Records what would have been played; "playing" for as long as a test says.
struct FakePlayer : sound::Player {
    // The lists and flags belong to the test and the player holds only pointers. A test can
    // therefore flip Busy or Output between calls, and still read the log after dm has taken
    // ownership of the player.
    QStringList* Log;
    bool* Busy;
    bool* Output = nullptr; // a sound output exists (always, when not given)
    FakePlayer(QStringList* log, bool* busy, bool* output = nullptr)
        : Log(log), Busy(busy), Output(output) {}
    bool isPlaying() const override { return *Busy; }
    bool canPlay() const override { return !Output || *Output; }
    // Only the file name is logged, which keeps the expected values free of the temporary folder's
    // path. The spelling is that of the path dm passed in, so a name found in another case shows
    // up as it is stored on disk.
    void play(const QString& path) override { *Log << QFileInfo(path).fileName(); }
    void beep() override { *Log << QStringLiteral("beep"); }
};

// Stands in for the clock and the logged-in session around a real TEventsControlDM. Time moves
// only when a test changes `now`, directly or through Run and RunPending, so schedules spanning
// many seconds are checked at once and give exact numbers.
struct SoundDesk : IDeskClock, IEventListSession {
    // Being the first member, dm is built before the clock and session fields below it have their
    // values. The session is connected later, in the constructor body, when those fields are
    // ready.
    TEventsControlDM dm{TEventListsContext{nullptr, nullptr, this}};
    QStringList played;
    QStringList simple; // the pending and archive sounds
    bool busy = false;
    qint64 now = 1000;
    QTemporaryDir dir;
    bool loggedIn = true;
    int userType = -1; // 0 operator, 1 technician, -1 none

    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    // The sound schedules are measured on this tick, not on Now(), which returns the real time and
    // cannot be stepped.
    qint64 TickMs() const override { return now; }
    bool LoggedIn() const override { return loggedIn; }
    QString CurrentUserId() const override { return QStringLiteral("0"); }
    QString UserName() const override { return QString(); }
    int UserType() const override { return userType; }
    QDateTime ArchiveStart() const override { return QDateTime(); }

    SoundDesk() {
        dm.SoundTimer->stop(); // the test steps the sound itself
        // The repeating alarm and the simple sounds log to separate lists, so a test can tell
        // which channel sounded. Both players read the same `busy` flag, so setting it makes both
        // look occupied.
        dm.SetSoundPlayer(std::make_unique<FakePlayer>(&played, &busy));
        dm.SetSimpleSoundPlayer(std::make_unique<FakePlayer>(&simple, &busy));
        dm.Operator.Connect(this);
        dm.SoundsDir = dir.path();
        // The files are created empty. That is enough because dm only has to find them by name and
        // FakePlayer never reads their content.
        for (const char* name : {"Alarm.wav", "Fire.wav", "Pending.wav"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            file.open(QIODevice::WriteOnly);
        }
    }
    // The archive list: one row per (id, playsound, straight to the archive, sound).
    void SetArchiveRows(const QList<QVariantList>& rows) {
        // Replaces the whole list, as a new read would, so a caller that wants older rows to stay
        // must pass them again. The values in each row must follow the column order set here.
        sql::ResultSet r;
        r.columns = {QStringLiteral("id_"), QStringLiteral("playsound_"),
                     QStringLiteral("straightToArchive_"), QStringLiteral("sound_")};
        r.setRows(rows);
        dm.ArchiveEvents->ReplaceRows(r);
    }
    // Steps the 1 s pending-sound timer for `seconds`; returns the seconds it sounded at.
    QList<int> RunPending(int seconds) {
        QList<int> at;
        for (int s = 1; s <= seconds; ++s) {
            // The clock moves before the handler runs, so the first call already sees a full
            // second gone and a sound recorded at s = 15 means 15000 ms after the start.
            now += 1000;
            const int before = int(simple.size());
            dm.NewEventSoundTimerTimer();
            // A sound is noticed by the growth of the `simple` log. This counts seconds in which
            // something sounded, not the number of plays within one second.
            if (simple.size() > before)
                at << s;
        }
        return at;
    }
    // The new list: one row per (playsound, sound).
    void SetNewRows(const QList<QPair<QString, QString>>& rows) {
        sql::ResultSet r;
        r.columns = {QStringLiteral("id_"), QStringLiteral("playsound_"), QStringLiteral("sound_"),
                     QStringLiteral("priority_")};
        int id = 1;
        // A braced list is evaluated from left to right, so `id` is stored before `id++` changes
        // it: the first row gets id 1 and priority 9, the second id 2 and priority 8. The first
        // row is thus the top event, and afterNewListRefresh relies on its priority being 9.
        for (const auto& row : rows)
            r << QVariantList{id, row.first, row.second, 10 - id++};
        dm.NewEvents->ReplaceRows(r);
    }
    // Steps the 100 ms sound timer until `until` ms have passed; returns the play times.
    QList<qint64> Run(qint64 until) {
        // Times are counted from the start of this call, not from arming. They agree in schedule()
        // because nothing moves the clock between ArmSound and Run.
        QList<qint64> times;
        const qint64 start = now;
        // The check comes before the step, so `until` itself is still reached: Run(100) makes
        // exactly one step and Run(500) makes five.
        while (now - start < until) {
            now += 100;
            const int before = int(played.size());
            // PlayArmedSound is called directly in place of the stopped timer, and only while a
            // sound is armed. After StopSound the clock still advances but no times are collected.
            if (dm.SoundArmed)
                dm.PlayArmedSound();
            if (played.size() > before)
                times << now - start;
        }
        return times;
    }
};

} // namespace

// Qt Test runs each private slot and feeds a test from the slot of the same name ending in _data,
// once per row. Each run builds its own SoundDesk, so armed sounds, queues and marks do not carry
// over between rows.
class TestEventSounds : public QObject {
    Q_OBJECT
private slots:
    void schedule_data();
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
    void pendingSound_data();
    void pendingSound();
    void pendingSoundTimerFollowsTheSession();
    void archiveQueue_data();
    void archiveQueue();
    void archiveSoundsPlayOldestFirst();
    void missingFileIsLoggedOnce();
};

// The expected times lie one 100 ms step past the set wait. With a 5 s start, nothing sounds yet
// at 5000 and the first play comes at 5100. The gaps that follow are 3100, 2100, 1100 and then 100
// ms, each again the wait plus one step.
void TestEventSounds::schedule_data() {
    QTest::addColumn<int>("startAfter");
    QTest::addColumn<int>("interval");
    QTest::addColumn<qint64>("until");
    QTest::addColumn<QList<qint64>>("plays"); // ms after arming, on the 100 ms timer
    // 5 s, then 3 s, then one second less each time, then back to back.
    QTest::newRow("5 then 3") << 5 << 3 << qint64(11600)
                              << QList<qint64>{5100, 8200, 10300, 11400, 11500, 11600};
    // With both waits at zero a play falls on each timer step, so 100 ms is the shortest gap this
    // schedule can show.
    QTest::newRow("no delays: back to back") << 0 << 0 << qint64(300)
                                             << QList<qint64>{100, 200, 300};
    // The gaps are 4100, 3100 and 2100 ms. The next one, 1100 ms, would end at 10500, past the
    // 10000 ms that are run.
    QTest::newRow("at once, then 4") << 0 << 4 << qint64(10000)
                                     << QList<qint64>{100, 4200, 7300, 9400};
    // The start wait applies only to the first play. With no interval there is nothing to count
    // down, so from 10100 on the sound repeats at each step.
    QTest::newRow("a long first wait, no second gap")
        << 10 << 0 << qint64(10500) << QList<qint64>{10100, 10200, 10300, 10400, 10500};
}

void TestEventSounds::schedule() {
    QFETCH(int, startAfter);
    QFETCH(int, interval);
    QFETCH(qint64, until);
    QFETCH(QList<qint64>, plays);
    SoundDesk d;
    d.dm.Options().SetSoundStartAfter(startAfter);
    d.dm.Options().SetSoundDelayInterval(interval);
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    QCOMPARE(d.Run(until), plays);
    // first() needs a non-empty list. This holds because each row expects at least one play and a
    // failed QCOMPARE above would already have left the function.
    QCOMPARE(d.played.first(), QStringLiteral("Alarm.wav"));
}

// No delays are set here, so the test depends on the option defaults letting a sound play on the
// first step.
void TestEventSounds::waitsForThePlayToEnd() {
    SoundDesk d;
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    QCOMPARE(d.Run(100).size(), 1);
    d.busy = true;
    // Ten steps pass while the player reports that it is still playing, and none may start the
    // sound again. The sound stays armed throughout, so the first step after `busy` clears plays
    // it.
    QCOMPARE(d.Run(1000).size(), 0);
    d.busy = false;
    QCOMPARE(d.Run(100).size(), 1);
}

void TestEventSounds::stopAndSilence() {
    SoundDesk d;
    d.dm.ArmSound(QStringLiteral("Alarm.wav"));
    d.dm.StopSound(true);
    QVERIFY(!d.dm.SoundArmed);
    // Silencing is remembered separately from being disarmed. NewListSoundDecision depends on the
    // difference, as the silenced row of afterNewListRefresh shows.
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
    // The form states travel through the table as int and are cast back to TMainFormState in the
    // test.
    const int empty = int(TMainFormState::Empty), active = int(TMainFormState::ActiveEvent),
              archive = int(TMainFormState::ArchiveEvent);
    // The trailing space is deliberate: a padded "Yes " must count the same as "Yes".
    QTest::newRow("top event sounds") << false << false << "Yes " << empty << true << true;
    QTest::newRow("no sound for it") << false << false << "No" << empty << true << false;
    // When events open by themselves the waiting event is not announced, unless the call is forced
    // as in the next row.
    QTest::newRow("events open by themselves") << false << true << "Yes" << empty << true << false;
    QTest::newRow("forced though they open by themselves")
        << true << true << "Yes" << empty << true << true;
    // An open card, active or archived, holds back the top event's sound. Forcing overrides this
    // for the active card, two rows further down.
    QTest::newRow("card open") << false << false << "Yes" << active << true << false;
    QTest::newRow("archive card open") << false << false << "Yes" << archive << true << false;
    QTest::newRow("card open, forced") << true << false << "Yes" << active << true << true;
    // Force lifts the automatic-opening and open-card conditions only. With nobody logged in, or
    // with no event in the list, there is still nothing to arm.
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
    // An empty `playsound` means that no rows are loaded at all, not a row with an empty value.
    // Otherwise a second sounding event is added below the top one, so arming the wrong row would
    // show up as Second.wav.
    if (!playsound.isEmpty())
        d.SetNewRows({{playsound, QStringLiteral("Top.wav")}, {"Yes", "Second.wav"}});
    d.dm.Options().SetShowEventAfter(autoOpen);
    d.dm.Form().Set(TMainFormState(state));
    d.dm.StartEventSound(force);
    QCOMPARE(d.dm.SoundArmed, armed);
    // The armed name is compared only when something was armed, since a disarmed dm makes no
    // promise here about what ArmedSound holds.
    if (armed)
        QCOMPARE(d.dm.ArmedSound, QStringLiteral("Top.wav"));
}

void TestEventSounds::soundFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("played");
    QTest::newRow("as stored") << "Alarm.wav"
                               << "Alarm.wav";
    // The expected name has the spelling on disk, so the lookup has to return the stored file and
    // not merely echo the requested name.
    QTest::newRow("other case") << "ALARM.WAV"
                                << "Alarm.wav";
    QTest::newRow("missing: beep") << "Nothing.wav"
                                   << "beep";
    QTest::newRow("no name: beep") << ""
                                   << "beep";
    // Alarm.wav does exist inside the folder, so a lookup that cut the name down to its last part
    // would play it. The expected beep shows that this does not happen.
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
    // Nothing is open, so the decision arms the current top event and replaces Previous.wav, even
    // though the top priority is 9 both before and after.
    QTest::newRow("operator, events wait")
        << 2 << 0 << empty << 9 << false << false << "Top.wav" << 9 << false;
    QTest::newRow("technician: silence") << 2 << 1 << empty << 9 << false << false << "" << 9 << false;
    // With no rows left the top priority goes back to -1, below the priorities used in these rows,
    // instead of keeping the old 9.
    QTest::newRow("no events: silence, no top")
        << 0 << 0 << empty << 9 << false << false << "" << -1 << false;
    QTest::newRow("card open, same top: the card's sound goes on")
        << 2 << 0 << active << 9 << false << false << "Card.wav" << 9 << false;
    // The remembered top is 5 and the new one 9, so a more urgent event has arrived. It takes over
    // from the open card's sound and 9 becomes the new mark.
    QTest::newRow("card open, higher top sounds")
        << 2 << 0 << active << 5 << false << false << "Top.wav" << 9 << false;
    // The card's sound stays because the new event will open by itself, yet the mark still moves
    // from 5 to 9.
    QTest::newRow("card open, higher top, events open by themselves")
        << 2 << 0 << active << 5 << true << false << "Card.wav" << 9 << false;
    // Same input as the row above except that the sound had been silenced first. Now the higher
    // event does sound, although events open by themselves.
    QTest::newRow("card open, higher top, opening by itself but silenced")
        << 2 << 0 << active << 5 << true << true << "Top.wav" << 9 << false;
    // While an event is being opened, both the sound and the mark are left alone. Keeping 5 means
    // that a later refresh can still see 9 as a rise.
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
    // Set before the decision runs, because EventOpening() is how dm learns that an opening is in
    // progress.
    openers.Busy = opening;
    d.dm.Opening.Connect(&openers);
    d.userType = userType;
    QList<QPair<QString, QString>> list;
    if (rows > 0)
        list = {{"Yes", "Top.wav"}, {"Yes", "Second.wav"}};
    d.SetNewRows(list);
    d.dm.Options().SetShowEventAfter(autoOpen);
    d.dm.Form().Set(TMainFormState(state));
    // What sounded before: the open card's event, or the previous top event.
    d.dm.ArmSound(state == int(TMainFormState::Empty) ? QStringLiteral("Previous.wav")
                                                      : QStringLiteral("Card.wav"));
    // This has to follow ArmSound, since arming makes the sound play again. The silenced row
    // therefore enters the decision with nothing armed and SoundSilenced set.
    if (silenced)
        d.dm.StopSound(true);
    // Assigned after the rows are loaded and directly before the decision, so the comparison
    // starts from the table's value whatever loading the list did to it.
    d.dm.TopNewPriority = previousTop;
    d.dm.NewListSoundDecision();
    // A disarmed sound is reported as empty, whatever name ArmedSound may still hold, which
    // matches how the table marks "not armed".
    QCOMPARE(d.dm.SoundArmed ? d.dm.ArmedSound : QString(), sound);
    QCOMPARE(d.dm.TopNewPriority, topAfter);
}

void TestEventSounds::noSoundOutputIsSaidOnce() {
    SoundDesk d;
    bool output = false;
    // Replaces the player set by SoundDesk, whose output always exists, with one that looks at the
    // local `output` flag.
    d.dm.SetSoundPlayer(std::make_unique<FakePlayer>(&d.played, &d.busy, &output));
    QStringList log;
    TProgramLogLines logLines(log);
    QList<bool> shown;
    connect(&d.dm, &TEventsControlDM::SoundOutputChanged, this,
            [&shown](bool available) { shown << available; });
    // Three attempts fail in a row, but the log gets one line and the signal fires once: the
    // missing output is reported when the state changes, not per sound.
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
    // The successful play adds a single `true`, so whoever shows the mark gets one signal for each
    // change.
    QCOMPARE(shown, (QList<bool>{false, true}));
}

void TestEventSounds::pendingSound_data() {
    QTest::addColumn<bool>("on");        // "NewEventsSounds" val2 is not "No"
    QTest::addColumn<int>("period");     // seconds
    QTest::addColumn<QString>("file");   // "NewEventsSounds" text
    QTest::addColumn<int>("pending");    // PendingCount
    QTest::addColumn<int>("userType");
    QTest::addColumn<QList<int>>("at");  // seconds after log-in it sounds, in 40 s

    // Forty seconds hold two full periods of 15, ending at 15 and 30; the third would end at 45.
    QTest::newRow("every period while events wait")
        << true << 15 << "Pending.wav" << 3 << 0 << QList<int>{15, 30};
    // The 40th second is included in the run, so the fourth period of 10 still counts.
    QTest::newRow("a shorter period") << true << 10 << "Pending.wav" << 1 << 0
                                      << QList<int>{10, 20, 30, 40};
    QTest::newRow("no events waiting") << true << 15 << "Pending.wav" << 0 << 0 << QList<int>{};
    QTest::newRow("switched off") << false << 15 << "Pending.wav" << 3 << 0 << QList<int>{};
    QTest::newRow("no file set") << true << 15 << "" << 3 << 0 << QList<int>{};
    QTest::newRow("a technician hears nothing")
        << true << 15 << "Pending.wav" << 3 << 1 << QList<int>{};
    // Here the absence of a user is expressed only by user type -1; LoggedIn() of the desk still
    // returns true. The pending sound must therefore depend on the operator type.
    QTest::newRow("nobody logged in") << true << 15 << "Pending.wav" << 3 << -1 << QList<int>{};
}

void TestEventSounds::pendingSound() {
    QFETCH(bool, on);
    QFETCH(int, period);
    QFETCH(QString, file);
    QFETCH(int, pending);
    QFETCH(int, userType);
    QFETCH(QList<int>, at);
    SoundDesk d;
    d.dm.Options().SetPlaySoundForNewEvents(on);
    d.dm.Options().SetSoundPlayingInterval(period);
    d.dm.Options().SetSoundForNewEvents(file);
    d.userType = userType;
    d.dm.StartNewEventSoundTimer(); // log-in: the first sound one full period later
    // Only the QTimer is halted. The tick recorded by the start call stays in place, and the
    // periods stepped by RunPending are counted from it.
    d.dm.NewEventSoundTimer->stop(); // the test steps it
    // The count is set directly, without loading a list, so this test covers the timer's decision
    // and not how the count is obtained.
    d.dm.PendingCount = pending;
    QCOMPARE(d.RunPending(40), at);
    for (const QString& played : std::as_const(d.simple))
        QCOMPARE(played, QStringLiteral("Pending.wav"));
    QVERIFY(d.played.isEmpty()); // the repeating sound's channel is left alone
}

void TestEventSounds::pendingSoundTimerFollowsTheSession() {
    SoundDesk d;
    QVERIFY(!d.dm.NewEventSoundTimer->isActive());
    QCOMPARE(d.dm.NewEventSoundTimer->interval(), 1000);
    // Differs from the desk's initial 1000, so the tick check below proves that the value is read
    // when the timer starts and not earlier.
    d.now = 5000;
    d.dm.StartNewEventSoundTimer();
    QVERIFY(d.dm.NewEventSoundTimer->isActive());
    QCOMPARE(d.dm.PendingSoundTick, qint64(5000));
    d.dm.StopNewEventSoundTimer();
    QVERIFY(!d.dm.NewEventSoundTimer->isActive());
}

void TestEventSounds::archiveQueue_data() {
    // Each step is one read of the archive list: its rows as "id:playsound:straight:sound".
    QTest::addColumn<QList<QStringList>>("reads");
    QTest::addColumn<bool>("on"); // "PlaySoundForNewArchiveEvent"
    QTest::addColumn<QStringList>("queue"); // newest first
    QTest::addColumn<qint64>("lastId");

    const QStringList before = {"1:Yes:Yes:Fire.wav", "2:Yes:Yes:Alarm.wav"};
    // Events 1 and 2 were there before the session's first read, so they are not played. Only the
    // highest id, 2, is kept, and later reads compare against it.
    QTest::newRow("the session's first list only marks where it starts")
        << QList<QStringList>{before} << true << QStringList{} << qint64(2);
    // The outer list holds one read without rows, so QueueArchiveSounds still runs once. A mark of
    // 0 lets an event with id 1 count as new afterwards.
    QTest::newRow("an empty first list starts at zero")
        << QList<QStringList>{{}} << true << QStringList{} << qint64(0);
    // The second read repeats ids 1 and 2, which are not above the mark and are skipped. Ids 3 and
    // 4 are added, with the sound of 4 in front.
    QTest::newRow("new events queue newest first")
        << QList<QStringList>{before,
                              before + QStringList{"3:Yes:Yes:Fire.wav", "4:Yes:Yes:Alarm.wav"}}
        << true << QStringList{"Alarm.wav", "Fire.wav"} << qint64(4);
    QTest::newRow("a later read goes in front of what waits")
        << QList<QStringList>{before, before + QStringList{"3:Yes:Yes:Fire.wav"},
                              before + QStringList{"3:Yes:Yes:Fire.wav", "5:Yes:Yes:Alarm.wav"}}
        << true << QStringList{"Alarm.wav", "Fire.wav"} << qint64(5);
    // Event 3 has no sound and event 4 did not go straight to the archive, so only 5 is queued,
    // its padded "Yes " values being accepted. The mark still moves past all three.
    QTest::newRow("only events that sound and went straight to the archive")
        << QList<QStringList>{before, before + QStringList{"3:No:Yes:Fire.wav",
                                                           "4:Yes:No:Fire.wav",
                                                           "5:Yes :Yes :Alarm.wav"}}
        << true << QStringList{"Alarm.wav"} << qint64(5);
    // Because the mark moves to 3 even while the option is off, turning it on later does not play
    // the events that arrived in between.
    QTest::newRow("switched off: nothing queued, the mark moves on")
        << QList<QStringList>{before, before + QStringList{"3:Yes:Yes:Fire.wav"}} << false
        << QStringList{} << qint64(3);
    QStringList sameFile = before, otherFiles = before;
    QStringList eleven, elevenDifferent;
    // Ids run from 10 to 20, all above the mark of 2. The different names are prepended to the
    // expected list because the queue keeps the newest in front. F0.wav to F10.wav do not exist in
    // the folder, so queuing does not depend on the file being there.
    for (int i = 0; i < 11; ++i) {
        sameFile << QStringLiteral("%1:Yes:Yes:Fire.wav").arg(10 + i);
        otherFiles << QStringLiteral("%1:Yes:Yes:F%2.wav").arg(10 + i).arg(i);
        eleven << QStringLiteral("Fire.wav");
        elevenDifferent.prepend(QStringLiteral("F%1.wav").arg(i));
    }
    eleven.removeLast();
    // The skipped eleventh event still moves the mark to 20, so it is not picked up again by the
    // next read.
    QTest::newRow("eleven of one sound: ten wait, the eleventh is skipped")
        << QList<QStringList>{before, sameFile} << true << eleven << qint64(20);
    // The limit of ten counts waiting entries of the same sound, not the length of the queue, so
    // all eleven names are kept.
    QTest::newRow("eleven different sounds: all wait")
        << QList<QStringList>{before, otherFiles} << true << elevenDifferent << qint64(20);
}

void TestEventSounds::archiveQueue() {
    QFETCH(QList<QStringList>, reads);
    QFETCH(bool, on);
    QFETCH(QStringList, queue);
    QFETCH(qint64, lastId);
    SoundDesk d;
    d.dm.Options().SetPlaySoundForNewArchiveEvents(on);
    for (const QStringList& read : reads) {
        QList<QVariantList> rows;
        for (const QString& row : read) {
            // Each row text needs exactly these four parts, and a sound name must not contain a
            // colon, because the parts are taken by position.
            const QStringList f = row.split(u':');
            rows << QVariantList{f[0].toLongLong(), f[1], f[2], f[3]};
        }
        d.SetArchiveRows(rows);
        d.dm.QueueArchiveSounds();
    }
    QCOMPARE(d.dm.SoundQueue, queue);
    QCOMPARE(d.dm.LastArchiveSoundId, lastId);
    // The playing object is created only once something has been queued; reads that add nothing
    // leave it null.
    QCOMPARE(d.dm.SoundThread != nullptr, !queue.isEmpty());
}

void TestEventSounds::archiveSoundsPlayOldestFirst() {
    SoundDesk d;
    d.dm.Options().SetPlaySoundForNewArchiveEvents(true);
    // This empty first read sets the mark to 0. Without it the list with ids 1 to 3 would be the
    // session's first, and would only set the mark and queue nothing.
    d.SetArchiveRows({});
    d.dm.QueueArchiveSounds();
    d.SetArchiveRows({{1, "Yes", "Yes", "Fire.wav"},
                      {2, "Yes", "Yes", "Missing.wav"},
                      {3, "Yes", "Yes", "Alarm.wav"}});
    d.dm.QueueArchiveSounds();
    QVERIFY(d.dm.SoundThread);
    QCOMPARE(d.dm.SoundThread->Period, 250);
    // The player takes one name a period, from the back; a missing file stays silent.
    for (int i = 0; i < 4; ++i)
        d.dm.SoundThread->Step();
    QCOMPARE(d.simple, (QStringList{"Fire.wav", "Alarm.wav"}));
    QVERIFY(d.dm.SoundQueue.isEmpty());
    QVERIFY(d.played.isEmpty()); // never a beep for an archive sound
    // Stopping is final and may be repeated.
    d.dm.SoundThread->Stop();
    d.dm.SoundThread->Stop();
    QVERIFY(d.dm.SoundThread->Terminated());
    d.dm.SoundQueue << QStringLiteral("Fire.wav");
    // A name is waiting again, but after Stop a step must not play it, so the log stays at two
    // entries.
    d.dm.SoundThread->Step();
    QCOMPARE(d.simple.size(), 2);
}

void TestEventSounds::missingFileIsLoggedOnce() {
    SoundDesk d;
    QStringList log;
    // Held in an optional so that the test can end the log capture before it checks the lines,
    // while `log` itself lives on.
    std::optional<TProgramLogLines> logLines(std::in_place, log);
    d.dm.ArmSound(QStringLiteral("Gone.wav"));
    // Five steps of 100 ms give five attempts, again relying on the default delays being zero.
    d.Run(500);
    // The same missing name is now asked for on the other channel. The single log line expected
    // below therefore covers both channels together, not one line for each.
    d.dm.PlaySimpleSound(QStringLiteral("Gone.wav"));
    logLines.reset();
    // Five beeps of the repeating sound, one line in the log.
    QCOMPARE(d.played, QStringList(5, QStringLiteral("beep")));
    QCOMPARE(log.filter(QStringLiteral("\"Gone.wav\" not found")).size(), 1);
}

QTEST_MAIN(TestEventSounds)
#include "tst_EventSounds.moc"
