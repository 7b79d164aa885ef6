/*
 * Binds TOrvexNavManager to stub libraries and checks the result from both sides: the manager's
 * return values and signals, and call counters read back from the stub. Calls and Fire resolve
 * their symbols in the same library file the manager loads, so they act on the instance it is
 * using. Nothing here resets the counters, so tests that share the "Complete" stub depend on slot
 * order: the one expecting exact counts comes first.
 */
#include "OrvexNavManager.h"

#include <QtTest>

// The host's binding of the plug-in library: resolution order, the features that stay usable
// when an entry point is missing, and callbacks finding their binding through the sender handle.
class TestBinding : public QObject {
    Q_OBJECT

    static QString Stub(const char* variant) {
        // KASTREL_STUB_DIR must be a string literal, since it is joined to the file name at
        // compile time; "Complete" gives libKastrelStubComplete.so in that folder.
        return QStringLiteral(KASTREL_STUB_DIR "/libKastrelStub%1.so").arg(QLatin1String(variant));
    }
    static int Calls(const QString& library, const char* name) {
        auto count =
            reinterpret_cast<int (*)(const char*)>(QLibrary::resolve(library, "StubCalls"));
        // -1 means the library or its StubCalls symbol could not be resolved, so a comparison with
        // 0 also proves that the stub was loaded.
        return count ? count(name) : -1;
    }
    static void Fire(const QString& library, int which, int eventId) {
        auto fire =
            reinterpret_cast<void (*)(int, int32_t)>(QLibrary::resolve(library, "StubFire"));
        // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
        // runs on.
        QVERIFY(fire);
        fire(which, eventId);
    }
    // OpenManager has to come before ShutDown, which is passed on only after an opening. The
    // non-ASCII letter in the query gives the stub's "ShowObjectsOnMap:utf8" counter something to
    // detect.
    static void CallEverything(TOrvexNavManager& m) {
        m.AssignEvent(1, 2, 3);
        m.OpenManager(2);
        m.ShutDown();
        m.CancelAssignment();
        m.ReEnableWindow();
        m.CheckHealth();
        m.ShowObjectsOnMap(QStringLiteral("SELECT 'ž'"));
        m.ObjectStateChange(5);
    }

private slots:
    void completeLibraryIsBound() {
        const QString lib = Stub("Complete");
        TOrvexNavManager m(nullptr, lib);
        QVERIFY(m.BindLibrary());
        QVERIFY(m.Bound());
        QVERIFY(m.BindLibrary()); // once bound, stays bound
        // Still 1 after two BindLibrary calls: the second one does not hand the filter callback
        // over again.
        QCOMPARE(Calls(lib, "SetShowObjectFilter"), 1);
        CallEverything(m);
        for (const char* name :
             {"AssignEvent", "OpenManager_NotModal", "ShutDown", "CancelAssignment",
              "ReEnableWindow", "CheckHealth", "ShowObjectsOnMap", "ObjectStateChange"})
            QVERIFY2(Calls(lib, name) == 1, name);
        QCOMPARE(Calls(lib, "ShowObjectsOnMap:utf8"), 1);
    }

    void callbacksReachTheirBinding() {
        const QString lib = Stub("Complete");
        TOrvexNavManager other(nullptr, lib);
        TOrvexNavManager m(nullptr, lib);
        QVERIFY(m.BindLibrary());
        QVERIFY(other.SenderHandle() != m.SenderHandle());
        QList<int> assigned, cancelled, finished, wrong;
        connect(&m, &TOrvexNavManager::EventAssigned, this, [&](int id) { assigned << id; });
        connect(&m, &TOrvexNavManager::EventCancelled, this, [&](int id) { cancelled << id; });
        connect(&m, &TOrvexNavManager::EventFinished, this, [&](int id) { finished << id; });
        connect(&other, &TOrvexNavManager::EventCancelled, this, [&](int id) { wrong << id; });
        int filters = 0;
        connect(&m, &TOrvexNavManager::ObjectFilterRequested, this, [&] { ++filters; });
        // Fire passes no sender, so the stub can only use one it got from an earlier call such as
        // this.
        QVERIFY(m.AssignEvent(42, 7, -1));
        // The first number picks the callback: 0 assigned, 1 cancelled, 2 finished, 3 object
        // filter. Each event id differs, so a callback wired to the wrong signal shows up as a
        // wrong list.
        Fire(lib, 0, 42);
        Fire(lib, 1, 43);
        Fire(lib, 2, 44);
        Fire(lib, 3, 0);
        QCOMPARE(assigned, QList<int>{42});
        QCOMPARE(cancelled, QList<int>{43});
        QCOMPARE(finished, QList<int>{44});
        QVERIFY(wrong.isEmpty());
        QCOMPARE(filters, 1);
    }

    void callbackForAGoneBindingIsReportedNotThrown() {
        const QString lib = Stub("Complete");
        {
            // The inner scope destroys the binding before the callback is fired.
            TOrvexNavManager m(nullptr, lib);
            QVERIFY(m.BindLibrary());
            m.OpenManager(1);
        }
        // The library still calls with the sender of a binding that no longer exists.
        QTest::ignoreMessage(QtWarningMsg, "Event finsihed event is not assigned!");
        // ignoreMessage also fails the test if the warning never comes, and it matches the exact
        // text, spelling included.
        Fire(lib, 2, 5);
    }

    void shutDownOnlyAfterAnOpening() {
        const QString lib = Stub("Complete");
        // Earlier tests have already raised this counter, so the checks below are relative to it.
        const int before = Calls(lib, "ShutDown");
        TOrvexNavManager m(nullptr, lib);
        QVERIFY(m.BindLibrary());
        m.ShutDown();
        QCOMPARE(Calls(lib, "ShutDown"), before);
        m.OpenManager(1);
        QVERIFY(m.Opened());
        m.ShutDown();
        QCOMPARE(Calls(lib, "ShutDown"), before + 1);
    }

    void missingEntryPointTurnsTheBindingOff_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("resolved");
        QTest::addColumn<QStringList>("unresolved");
        QTest::newRow("last missing")
            << "ObjectStateChange"
            << QStringList{"AssignEvent",         "ShutDown",        "OpenManager_NotModal",
                           "CancelAssignment",    "ReEnableWindow",  "CheckHealth",
                           "SetShowObjectFilter", "ShowObjectsOnMap"}
            << QStringList{"ObjectStateChange"};
        // Resolution stops at the first missing name: the later ones stay off although present.
        QTest::newRow("middle missing")
            << "CheckHealth"
            << QStringList{"AssignEvent", "ShutDown", "OpenManager_NotModal", "CancelAssignment",
                           "ReEnableWindow"}
            << QStringList{"CheckHealth", "SetShowObjectFilter", "ShowObjectsOnMap",
                           "ObjectStateChange"};
    }
    void missingEntryPointTurnsTheBindingOff() {
        QFETCH(QString, variant);
        QFETCH(QStringList, resolved);
        QFETCH(QStringList, unresolved);
        const QString lib = Stub(variant.toLatin1().constData());
        TOrvexNavManager m(nullptr, lib);
        QVERIFY(!m.BindLibrary());
        QVERIFY(!m.Bound());
        for (const QString& name : resolved)
            QVERIFY2(m.HasEntryPoint(name.toLatin1().constData()), qPrintable(name));
        for (const QString& name : unresolved)
            QVERIFY2(!m.HasEntryPoint(name.toLatin1().constData()), qPrintable(name));
        // Holds even for "last missing", where SetShowObjectFilter itself was resolved: the
        // callback is registered only once every name is found.
        QCOMPARE(Calls(lib, "SetShowObjectFilter"), 0); // the filter callback is not handed over
        CallEverything(m);
        // SetShowObjectFilter is skipped because CallEverything does not reach it and its count
        // was just checked to be 0.
        for (const QString& name : resolved)
            if (name != QLatin1String("SetShowObjectFilter"))
                QVERIFY2(Calls(lib, name.toLatin1().constData()) == 1, qPrintable(name));
        for (const QString& name : unresolved)
            QCOMPARE(Calls(lib, name.toLatin1().constData()), 0);
    }

    void missingLibraryLeavesEverythingOff() {
        TOrvexNavManager m(nullptr, QStringLiteral(KASTREL_STUB_DIR "/NoSuchKastrel"));
        QVERIFY(!m.BindLibrary());
        // With no stub to count calls, the test relies on the return values and on the void calls
        // coming back harmlessly.
        QVERIFY(!m.AssignEvent(1, 1, 1));
        m.OpenManager(1);
        m.ShutDown();
        m.ShowObjectsOnMap(QStringLiteral("SELECT 1"));
        QVERIFY(!m.HasEntryPoint("AssignEvent"));
    }

    void defaultLocationIsTheProgramFolder() {
        TOrvexNavManager m;
        // The test program's folder holds no plug-in library.
        QVERIFY(!m.BindLibrary());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here as well.
QTEST_MAIN(TestBinding)
#include "tst_Binding.moc"
