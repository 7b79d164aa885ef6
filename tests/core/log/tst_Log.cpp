/*
 * Exercises the program log from both ends: the logger that writes the file, and the routing that
 * brings ProgramLog lines from whatever thread to its listeners. A line given to the logger is
 * stamped and held in memory until the buffer is full or a flush is asked for, and the flush is
 * also where rotation is decided. TGlobals joins the two halves: while it lives, its logger hears
 * ProgramLog and a timer flushes it, and its end writes what is left. The routing uses the one Qt
 * message handler of the process, so a test that installs its own has to do so before making a
 * listener and remove it after the last one is gone.
 */
#include "Globals.h"
#include "ProgramLogLines.h"
#include "SQLLogger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {
// Gives an empty list for a file that cannot be opened, so a missing file and one without lines
// look the same here; tests that care use QFile::exists.
QStringList ReadLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file is opened without text mode, so CR LF reaches the split unchanged. The ending of
    // the last line leaves one empty piece, which is removed to make the size the number of lines.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// What reached the message handler that was installed before the program's routing.
QStringList Reached;
// Qt takes a plain function pointer as its handler, so this cannot capture a list and writes to
// the global one. Entries have the form category|message, with an empty category if Qt gives none.
void Catch(QtMsgType, const QMessageLogContext& context, const QString& message) {
    Reached << QString::fromUtf8(context.category ? context.category : "") + u'|' + message;
}

// Installs Catch for as long as it lives and puts back the handler that was there.
struct CatchMessages {
    CatchMessages() {
        Reached.clear();
        Before = qInstallMessageHandler(Catch);
    }
    // Must run after the last listener has gone, as the routing puts back the handler it found.
    // Declaring this object before the listeners gives that order.
    ~CatchMessages() { qInstallMessageHandler(Before); }
    QtMessageHandler Before = nullptr;
};

// A failing QVERIFY leaves only this helper; the calling test runs on with the failure recorded.
void WriteBytes(const QString& path, qint64 size) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}
} // namespace

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void lineFormat();
    void stampIsLocalTime();
    void baseName_data();
    void baseName();
    void fullBufferIsWritten();
    void unwritableFileDropsBuffer();
    void noFileNameDropsAt1024();
    void rotation();
    void rotationAtMostOncePerMinute();
    void logAndFlush();
    void manyThreads();
    void globalsPicksFolder();
    void globalsFallsBackToProgramFolder();
    void globalsTimerFlushes();
    void programLogReachesTheFile_data();
    void programLogReachesTheFile();
    void otherMessagesPassThrough();
    void linesNobodyHearsAreDropped();
    void everyListenerHearsEveryThread();
    void listenersLeaveInAnyOrder_data();
    void listenersLeaveInAnyOrder();
};

// Each part is padded to its full width, so 42 ms become .042 and hour columns line up. An empty
// text still gets its stamp and the blank behind it.
void TestLog::lineFormat() {
    const QDateTime t(QDate(2026, 3, 1), QTime(14, 5, 9, 42));
    QCOMPARE(TInternalLogger::FormatLine(t, QStringLiteral("[Logon] hi")),
             QStringLiteral("[ 2026.03.01 14:05:09.042 ] [Logon] hi"));
    QCOMPARE(TInternalLogger::FormatLine(t, QString()),
             QStringLiteral("[ 2026.03.01 14:05:09.042 ] "));
}

void TestLog::stampIsLocalTime() {
    TInternalLogger log;
    const QDateTime before = QDateTime::currentDateTime();
    log.Log(QStringLiteral("now"));
    const QString line = log.BufferedLines().first();
    // The stamp starts after the opening bracket and blank, and yyyy.MM.dd HH:mm:ss.zzz is 23
    // characters long.
    const QDateTime stamped =
        QDateTime::fromString(line.mid(2, 23), QStringLiteral("yyyy.MM.dd HH:mm:ss.zzz"));
    QVERIFY2(stamped.isValid(), qPrintable(line));
    // Two seconds leave room for a slow machine but not for a time zone offset, which a UTC stamp
    // would show wherever local time differs from UTC.
    QVERIFY(qAbs(before.msecsTo(stamped)) < 2000);
}

// The base is what rotation puts its numbers behind. Both the extension and a trailing number such
// as _1 are taken off.
void TestLog::baseName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("base");
    QTest::newRow("numbered") << "/a/program_log_1.txt"
                              << "/a/program_log";
    QTest::newRow("plain") << "/a/log.txt"
                           << "/a/log";
}

void TestLog::baseName() {
    QFETCH(QString, file);
    QFETCH(QString, base);
    TInternalLogger log;
    log.SetFileName(file);
    QCOMPARE(log.BaseName(), base);
}

// One line short of BufferLines nothing is on disk yet; the next one makes the logger write the
// lot and empty its buffer.
void TestLog::fullBufferIsWritten() {
    QTemporaryDir dir;
    TInternalLogger log;
    const QString file = dir.filePath(QStringLiteral("program_log_1.txt"));
    log.SetFileName(file);
    for (int i = 0; i < TInternalLogger::BufferLines - 1; ++i)
        log.Log(QString::number(i));
    QVERIFY(!QFile::exists(file));
    log.Log(QStringLiteral("last"));
    const QStringList lines = ReadLines(file);
    QCOMPARE(lines.size(), TInternalLogger::BufferLines);
    QVERIFY(lines.first().endsWith(QStringLiteral(" ] 0")));
    QVERIFY(lines.at(500).endsWith(QStringLiteral(" ] 500")));
    QVERIFY(lines.last().endsWith(QStringLiteral(" ] last")));
    QVERIFY(log.BufferedLines().isEmpty());
}

// A flush that was asked for keeps its lines when it fails, so a later one can try again. Once the
// buffer is full they are given up, which keeps memory bounded while the file stays unwritable,
// and logging goes on with an empty buffer.
void TestLog::unwritableFileDropsBuffer() {
    QTemporaryDir dir;
    TInternalLogger log;
    // A folder in place of the file cannot be opened for writing.
    const QString file = dir.filePath(QStringLiteral("blocked_1.txt"));
    QVERIFY(QDir().mkpath(file));
    log.SetFileName(file);
    for (int i = 0; i < TInternalLogger::BufferLines - 1; ++i)
        log.Log(QString::number(i));
    log.Flush();
    QVERIFY(!log.LastError().isEmpty());
    QCOMPARE(log.BufferedLines().size(), TInternalLogger::BufferLines - 1);
    log.Log(QStringLiteral("the 1024th"));
    QVERIFY(log.BufferedLines().isEmpty());
    log.Log(QStringLiteral("goes on"));
    QCOMPARE(log.BufferedLines().size(), 1);
}

void TestLog::noFileNameDropsAt1024() {
    TInternalLogger log;
    for (int i = 0; i < TInternalLogger::BufferLines + 5; ++i)
        log.Log(QStringLiteral("x"));
    QCOMPARE(log.BufferedLines().size(), 5);
}

void TestLog::rotation() {
    QTemporaryDir dir;
    TInternalLogger log;
    QDateTime now(QDate(2026, 1, 1), QTime(10, 0));
    // A clock that stands still lets the test decide when the logger may look at the file size.
    log.SetClock([&now] { return now; });
    const QString base = dir.filePath(QStringLiteral("program_log"));
    log.SetFileName(base + QStringLiteral("_1.txt"));
    log.SetMaxFiles(40);
    // Each older file holds the number it had at first, so its content shows later where it was
    // moved to: 2 is found in file 3, and 39 in file 40.
    for (int i = 2; i <= 40; ++i) {
        QFile f(base + QStringLiteral("_%1.txt").arg(i));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(i));
    }
    // Brings the current file up to the size limit set on the next line, which gives the flush a
    // reason to rotate.
    WriteBytes(base + QStringLiteral("_1.txt"), 5242880);
    log.SetMaxFileSize(5242880);
    log.Flush();
    // The oldest is dropped, every other one moves up by one, the current file becomes 2.
    QVERIFY(!QFile::exists(base + QStringLiteral("_1.txt")));
    QVERIFY(QFileInfo(base + QStringLiteral("_2.txt")).size() >= 5242880);
    QFile f3(base + QStringLiteral("_3.txt"));
    QVERIFY(f3.open(QIODevice::ReadOnly));
    QCOMPARE(f3.readAll(), QByteArray("2"));
    QFile f40(base + QStringLiteral("_40.txt"));
    QVERIFY(f40.open(QIODevice::ReadOnly));
    QCOMPARE(f40.readAll(), QByteArray("39"));
    // With 40 files allowed, the old file 40 must be removed and not moved on to 41.
    QVERIFY(!QFile::exists(base + QStringLiteral("_41.txt")));
    log.Log(QStringLiteral("fresh"));
    log.Flush();
    // The new current file holds just the fresh line, so nothing was carried over from the old
    // one.
    QCOMPARE(ReadLines(base + QStringLiteral("_1.txt")).size(), 1);
}

// The size is looked at by the first flush at 10:00:00, not 30 seconds later, and again after 61
// seconds. The file is over the limit of 100 bytes for both later flushes, so the clock alone
// makes the difference.
void TestLog::rotationAtMostOncePerMinute() {
    QTemporaryDir dir;
    TInternalLogger log;
    QDateTime now(QDate(2026, 1, 1), QTime(10, 0));
    log.SetClock([&now] { return now; });
    const QString base = dir.filePath(QStringLiteral("program_log"));
    log.SetFileName(base + QStringLiteral("_1.txt"));
    log.SetMaxFileSize(100);
    log.Log(QStringLiteral("first")); // the very first flush checks
    log.Flush();
    // The first line takes 35 bytes with its stamp and CR LF, so that check finds no reason to
    // rotate.
    QVERIFY(QFile::exists(base + QStringLiteral("_1.txt")));
    WriteBytes(base + QStringLiteral("_1.txt"), 200);
    now = now.addSecs(30);
    log.Flush();
    QVERIFY(QFile::exists(base + QStringLiteral("_1.txt")));
    QVERIFY(!QFile::exists(base + QStringLiteral("_2.txt")));
    now = now.addSecs(31);
    log.Flush();
    QVERIFY(!QFile::exists(base + QStringLiteral("_1.txt")));
    QCOMPARE(QFileInfo(base + QStringLiteral("_2.txt")).size(), 200);
}

void TestLog::logAndFlush() {
    QTemporaryDir dir;
    TSQLLogger log;
    const QString file = dir.filePath(QStringLiteral("program_log_1.txt"));
    log.SetFileName(file);
    log.LogAndFlush(QStringLiteral("*** Server TCP Connection Loss Detected"));
    // No Flush is called, so the line can be in the file only because LogAndFlush wrote it. In the
    // same way StopLog has to write its own lines below.
    QCOMPARE(ReadLines(file).size(), 1);
    log.StartLog();
    log.StopLog();
    const QStringList lines = ReadLines(file);
    // One line from before, and six from StartLog and StopLog together.
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines.at(2).endsWith(QStringLiteral(" ] STARTING TO LOG")));
    QVERIFY(lines.at(6).endsWith(QStringLiteral(" ] EXITING...")));
}

// The 4000 lines are more than the buffer holds, so full buffers are written out while other
// threads are still logging. No line may be lost, doubled or torn by that.
void TestLog::manyThreads() {
    QTemporaryDir dir;
    TSQLLogger log;
    const QString file = dir.filePath(QStringLiteral("program_log_1.txt"));
    log.SetFileName(file);
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&log, t] {
            for (int i = 0; i < 1000; ++i)
                log.Log(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        // The threads use the local logger by reference, so they must be finished before the final
        // flush and before log goes out of scope.
        t->wait();
        delete t;
    }
    log.Flush();
    const QStringList lines = ReadLines(file);
    QCOMPARE(lines.size(), 4000);
    // Each thread's lines stay in its own order.
    for (int t = 0; t < 4; ++t) {
        int expected = 0;
        // Includes the end of the stamp, so the tag matches at the start of a line's text only.
        const QString tag = QStringLiteral(" ] t%1 ").arg(t);
        for (const QString& line : lines) {
            const int at = line.indexOf(tag);
            if (at < 0)
                continue;
            QCOMPARE(line.mid(at + tag.size()).toInt(), expected++);
        }
        // Together with the check in the loop this means that the numbers 0 to 999 were all there,
        // in order.
        QCOMPARE(expected, 1000);
    }
}

// TGlobals prefers a folder below the documents folder. The inner block ends its life before the
// file is read, because the closing lines are written at that point.
void TestLog::globalsPicksFolder() {
    QTemporaryDir docs, program;
    {
        TGlobals g(docs.path(), program.path());
        QCOMPARE(g.MyDocumentsDir, docs.path());
        QCOMPARE(g.Logger->FileName(),
                 docs.path() + QStringLiteral("/OrvexMS/Client/program_log_1.txt"));
        QCOMPARE(g.Logger->MaxFiles(), 40);
        QCOMPARE(g.Logger->MaxFileSize(), qint64(5242880));
        QCOMPARE(g.AlarmStatePriority, 5);
        QCOMPARE(g.AlarmStateCount, 3);
        QCOMPARE(g.AlarmStateTime, 20);
        QVERIFY(g.ObjectListInitialState);
    }
    const QStringList lines =
        ReadLines(docs.path() + QStringLiteral("/OrvexMS/Client/program_log_1.txt"));
    QVERIFY(lines.size() >= 7);
    QVERIFY(lines.at(1).endsWith(QStringLiteral("STARTING TO LOG")));
    QVERIFY(lines.at(4).endsWith(QStringLiteral("New max file size set: 5242880 bytes")));
    QVERIFY(lines.last().endsWith(QStringLiteral("EXITING...")));
}

void TestLog::globalsFallsBackToProgramFolder() {
    QTemporaryDir docs, program;
    // A file where the folder should go blocks the log folder.
    WriteBytes(docs.filePath(QStringLiteral("OrvexMS")), 1);
    TGlobals g(docs.path(), program.path());
    // An empty MyDocumentsDir tells that the documents folder could not be used.
    QVERIFY(g.MyDocumentsDir.isEmpty());
    QCOMPARE(g.Logger->FileName(), program.path() + QStringLiteral("/program_log_1.txt"));

    // Without any documents folder the log goes to the program folder as well.
    TGlobals none(QString(), program.path());
    QCOMPARE(none.Logger->FileName(), program.path() + QStringLiteral("/program_log_1.txt"));
}

void TestLog::globalsTimerFlushes() {
    QTemporaryDir docs, program;
    TGlobals g(QString(), program.path());
    const QString file = program.path() + QStringLiteral("/program_log_1.txt");
    g.Logger->Log(QStringLiteral("soon on disk"));
    // Nothing flushes by hand here. The wait runs the event loop, which the timer needs, and
    // allows two seconds beyond one interval.
    QTRY_VERIFY_WITH_TIMEOUT(
        ReadLines(file).join(QLatin1Char('\n')).contains(QStringLiteral("soon on disk")),
        TGlobals::LogFlushIntervalMs + 2000);
}

void TestLog::programLogReachesTheFile_data() {
    QTest::addColumn<bool>("flush");
    QTest::newRow("plain line waits for the flush") << false;
    QTest::newRow("flushed line is on disk at once") << true;
}

// Follows one line from ProgramLog to the file. While TGlobals lives the line is either in the
// file or in the buffer, depending on flush; afterwards it has to be in the file exactly once.
void TestLog::programLogReachesTheFile() {
    QFETCH(bool, flush);
    QTemporaryDir program;
    const QString file = program.path() + QStringLiteral("/program_log_1.txt");
    // The blank at the end shows that the text is passed on without being trimmed.
    const QString text = QStringLiteral("[Test] a line with a trailing space ");
    {
        TGlobals g(QString(), program.path());
        QVERIFY(ProgramLogListened());
        if (flush)
            ProgramLogAndFlush(text);
        else
            ProgramLog(text);
        // Read while g is still alive, since its end would write the line in both cases and hide
        // the difference.
        const QStringList now = ReadLines(file);
        QCOMPARE(std::any_of(now.begin(), now.end(),
                             [&text](const QString& line) { return line.endsWith(text); }),
                 flush);
        QCOMPARE(g.Logger->BufferedLines().filter(text).isEmpty(), flush);
    }
    QVERIFY(!ProgramLogListened());
    // The module's end writes what was left, once.
    const QStringList lines = ReadLines(file);
    QCOMPARE(lines.filter(text).size(), 1);
    QVERIFY(lines.filter(text).first().endsWith(text));
}

// Only the program's own lines go to the listeners. Messages of other categories must reach the
// handler that was installed before, with category and text unchanged.
void TestLog::otherMessagesPassThrough() {
    CatchMessages caught;
    QStringList heard;
    {
        TProgramLogLines lines(heard);
        qWarning("not the program's");
        ProgramLog(QStringLiteral("the program's"));
        QLoggingCategory other("orvex.other");
        qCInfo(other, "another category");
    }
    QCOMPARE(heard, QStringList{QStringLiteral("the program's")});
    QCOMPARE(Reached, (QStringList{QStringLiteral("default|not the program's"),
                                   QStringLiteral("orvex.other|another category")}));
    // The handler that was there before is back once the last listener is gone.
    qWarning("after");
    QCOMPARE(Reached.last(), QStringLiteral("default|after"));
}

// Without a listener a line is neither kept for a later one nor passed to the earlier handler, so
// program lines do not turn up in Qt's ordinary output.
void TestLog::linesNobodyHearsAreDropped() {
    CatchMessages caught;
    QVERIFY(!ProgramLogListened());
    ProgramLog(QStringLiteral("nobody"));
    ProgramLogAndFlush(QStringLiteral("nobody either"));
    QStringList heard;
    {
        TProgramLogLines lines(heard);
        ProgramLog(QStringLiteral("somebody"));
    }
    ProgramLog(QStringLiteral("nobody again"));
    QCOMPARE(heard, QStringList{QStringLiteral("somebody")});
    QVERIFY(Reached.isEmpty());
}

// The main thread sits in wait() and runs no event loop, yet the lists are complete right
// afterwards. Lines must therefore be delivered on the thread that writes them, and not queued.
void TestLog::everyListenerHearsEveryThread() {
    QStringList first, second;
    TProgramLogLines a(first);
    TProgramLogLines b(second);
    constexpr int Threads = 4, Lines = 500;
    QList<QThread*> threads;
    for (int t = 0; t < Threads; ++t) {
        threads << QThread::create([t] {
            for (int i = 0; i < Lines; ++i)
                ProgramLog(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
        threads.last()->start();
    }
    for (QThread* thread : threads) {
        QVERIFY(thread->wait(20000));
        delete thread;
    }
    QCOMPARE(first.size(), Threads * Lines);
    // Both heard the same lines in the same order; each thread's lines in its own order.
    QCOMPARE(second, first);
    for (int t = 0; t < Threads; ++t) {
        const QStringList own = first.filter(QRegularExpression(QStringLiteral("^t%1 ").arg(t)));
        QCOMPARE(own.size(), Lines);
        for (int i = 0; i < Lines; ++i)
            QCOMPARE(own.at(i), QStringLiteral("t%1 %2").arg(t).arg(i));
    }
}

void TestLog::listenersLeaveInAnyOrder_data() {
    QTest::addColumn<bool>("firstLeavesFirst");
    QTest::newRow("first made leaves first") << true;
    QTest::newRow("last made leaves first") << false;
}

// The message handler is shared by the listeners, so it may be put back only when the last one
// goes, whichever that is. Putting it back earlier would cut off the one that remains.
void TestLog::listenersLeaveInAnyOrder() {
    QFETCH(bool, firstLeavesFirst);
    CatchMessages caught;
    QStringList first, second;
    // Held by pointer, as locals could be destroyed only in the reverse of the order they were
    // made in.
    auto a = std::make_unique<TProgramLogLines>(first);
    auto b = std::make_unique<TProgramLogLines>(second);
    ProgramLog(QStringLiteral("both"));
    (firstLeavesFirst ? a : b).reset();
    ProgramLog(QStringLiteral("one"));
    // One listener is left, so the routing is still in place and has to pass this on.
    qWarning("passed on");
    (firstLeavesFirst ? b : a).reset();
    ProgramLog(QStringLiteral("none"));
    const QStringList both{QStringLiteral("both")};
    const QStringList more{QStringLiteral("both"), QStringLiteral("one")};
    // The listener that left first has only the line from before it went; the other one has both.
    QCOMPARE(first, firstLeavesFirst ? both : more);
    QCOMPARE(second, firstLeavesFirst ? more : both);
    // The line written after both had gone is missing here too, so it was dropped and not passed
    // on.
    QCOMPARE(Reached, QStringList{QStringLiteral("default|passed on")});
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_Log.moc"
