// One entry of a patrol driver's terminal log: each kind's text, picture and weight, the
// message states of kind 9, the filled texts and the whole-seconds time.
#include "LanguageFile.h"
#include "StationData.h"
#include "TestTexts.h"

#include <QFile>
#include <QtTest>

namespace {
// Leaves Time alone, since the tests that build their entries here do not look at it.
TLogEntry Entry(int type, const QString& text2 = {}, const QStringList& params = {}) {
    TLogEntry e;
    e.EntryType = type;
    e.Text2 = text2;
    e.Params = params;
    return e;
}
} // namespace

// The first two tests run TLogEntry over tables of rows: kinds checks which key, picture and
// weight a kind gets, texts checks how the key's placeholders are filled. The keys are then looked
// up in the built Language.lng, and the last test converts times in both directions.
class TestLogEntry : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void texts_data();
    void texts();
    void everyKeyHasItsTexts();
    void time_data();
    void time();
};

void TestLogEntry::kinds_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("state"); // the first parameter (kind 9: the message's state)
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("severity");
    // Only kind 9 has several rows, because its key depends on the state: Unread, Read and Deleted
    // have keys of their own, and any other state, here "Lost", falls back to the general one.
    // Kinds 37 and 255 lie past the last known kind and must give an empty key, picture -1 and
    // weight 0. Picture 0 is a real one, used by kinds 20 and 21, so it must not be taken for a
    // missing picture.
    const struct {
        int type;
        const char* state;
        const char* key;
        int image, severity;
    } rows[] = {
        {0, "", "None", -1, 0},
        {1, "", "Error: %s. Reason: %s", 1, 4},
        {2, "", "Sent message \"%s\"", 2, 1},
        {3, "", "Added response \"%s\" to list.", 3, 0},
        {4, "", "Deleted response \"%s\" from list.", 3, 0},
        {5, "", "Response list on the device was cleared.", 3, 0},
        {6, "", "Added quick message \"%s\".", 3, 0},
        {7, "", "Deleted quick message \"%s\".", 3, 0},
        {8, "", "Quick message list on the device was cleared.", 3, 0},
        {9, "Unread", "Driver has received the message \"%s\" but has not read yet", 5, 3},
        {9, "Read", "Driver has read the message \"%s\"", 5, 3},
        {9, "Deleted", "Driver has deleted message \"%s\"", 6, 2},
        {9, "Lost", "Message \"%s\" status is \"%s\"", -1, 1},
        {10, "", "Message received: %s", 4, 4},
        {11, "", "Received response \"%s\" to message \"%s\"", 4, 4},
        {12, "", "Driver name set to %s", 3, 1},
        {13, "", "Driver ID requested", 3, 0},
        {14, "", "Added driver state \"%s\"", 3, 0},
        {15, "", "Deleted driver state \"%s\"", 3, 0},
        {16, "", "Driver states on the device cleared", 3, 0},
        {17, "", "Driver state set to \"%s\"", 3, 1},
        {18, "", "Driver state requested", 3, 0},
        {19, "", "UI text set to \"%s\"", 3, 0},
        {20, "", "Destination \"%s\" sent", 0, 2},
        {21, "", "Destination \"%s\" activated", 0, 3},
        {22, "", "Destination \"%s\" marked as completed", 7, 4},
        {23, "", "Destination \"%s\" deleted", 6, 2},
        {24, "", "Operator has changed destinations \"%s\" position in the list", 0, 1},
        {25, "", "Destinations have been sorted", 0, 1},
        {26, "", "Driver ID received \"%s\"", 3, 1},
        {27, "", "Driver status received \"%s\"", 3, 1},
        {28, "", "Deleted all messages on the device", 6, 0},
        {29, "", "Driver is navigating to destination \"%s\"", 8, 3},
        {30, "", "Driver marked destination \"%s\" as completed", 7, 4},
        {31, "", "Driver has received destination \"%s\", but has not read yet", 0, 2},
        {32, "", "Driver has read the destination \"%s\", but is not navigating to", 0, 2},
        {33, "", "Driver has deleted the destination \"%s\"", 6, 3},
        {34, "", "Changed destination's \"%s\" position in the list", 0, 2},
        {35, "", "Driver wrote \"%s\"", 4, 4},
        {36, "", "Driver responded \"%s\" to message \"%s\"", 4, 4},
        {37, "", "", -1, 0},
        {255, "", "", -1, 0},
    };
    // The state is part of the row name so that the four rows of kind 9 can be told apart in a
    // report.
    for (const auto& r : rows)
        QTest::addRow("%d %s", r.type, r.state)
            << r.type << QString::fromLatin1(r.state) << QString::fromUtf8(r.key) << r.image
            << r.severity;
}

void TestLogEntry::kinds() {
    QFETCH(int, type);
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(int, image);
    QFETCH(int, severity);
    // Every kind gets the same second text, and the state as its only parameter.
    const TLogEntry e = Entry(type, QStringLiteral("x"), {state});
    QCOMPARE(e.TextKey(), key);
    QCOMPARE(e.GetImageIndex(), image);
    QCOMPARE(e.GetSeverity(), severity);
    // An unknown kind shows nothing at all; the "x" given as its second text must not come
    // through.
    if (key.isEmpty())
        QCOMPARE(e.GetText(), QString());
}

void TestLogEntry::texts_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("text");
    // Here the second text fills the first placeholder and the first parameter the second one.
    QTest::newRow("error with its reason")
        << 1 << "GPS" << QStringList{"no fix"} << "Error: GPS. Reason: no fix";
    // The message is the second text, or the second parameter when that is empty.
    QTest::newRow("read, second text")
        << 9 << "Come" << QStringList{"Read", "other"} << "Driver has read the message \"Come\"";
    // The first parameter of kind 9 is taken by the state, so the message can only come from the
    // second one, "Come now".
    QTest::newRow("read, message from P1")
        << 9 << "" << QStringList{"Read", "Come now"} << "Driver has read the message \"Come now\"";
    // A state without a key of its own fills the second placeholder, and is itself looked up as a
    // key: "Pending" becomes "waiting".
    QTest::newRow("another state, translated")
        << 9 << "Come" << QStringList{"Pending"} << "Message \"Come\" status is \"waiting\"";
    // Both placeholders come from the parameters here, as the second text is empty. Kind 36 below
    // has a similar sentence but takes the response from the second text and the message from the
    // first parameter.
    QTest::newRow("response to a message") << 11 << "" << QStringList{"Yes", "Come"}
                                           << "Received response \"Yes\" to message \"Come\"";
    // Its key differs from that of kind 24; what they share is the one placeholder, filled from
    // the second text.
    QTest::newRow("kind 34 like 24") << 34 << "Office" << QStringList{}
                                     << "Changed destination's \"Office\" position in the list";
    QTest::newRow("driver responded")
        << 36 << "Ok" << QStringList{"Come"} << "Driver responded \"Ok\" to message \"Come\"";
    // A text's own "%s" is shown as it is, and a missing argument is empty.
    QTest::newRow("text with %s") << 2 << "50%s off" << QStringList{}
                                  << "Sent message \"50%s off\"";
    // The placeholder goes away but the text around it stays, so the result ends in a space.
    QTest::newRow("missing reason") << 1 << "GPS" << QStringList{} << "Error: GPS. Reason: ";
}

void TestLogEntry::texts() {
    QFETCH(int, type);
    QFETCH(QString, text2);
    QFETCH(QStringList, params);
    QFETCH(QString, text);
    // The keys are their own English texts; only the state needs a table of its own.
    TestTexts texts(
        {{"Error: %s. Reason: %s", "Error: %s. Reason: %s"},
         {"Driver has read the message \"%s\"", "Driver has read the message \"%s\""},
         {"Message \"%s\" status is \"%s\"", "Message \"%s\" status is \"%s\""},
         {"Pending", "waiting"},
         {"Received response \"%s\" to message \"%s\"",
          "Received response \"%s\" to message \"%s\""},
         {"Changed destination's \"%s\" position in the list",
          "Changed destination's \"%s\" position in the list"},
         {"Driver responded \"%s\" to message \"%s\"", "Driver responded \"%s\" to message \"%s\""},
         {"Sent message \"%s\"", "Sent message \"%s\""}});
    QCOMPARE(Entry(type, text2, params).GetText(), text);
}

// The keys live in a table, out of sight of the check of the code's literal keys.
void TestLogEntry::everyKeyHasItsTexts() {
    QFile lng(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"));
    QVERIFY2(lng.open(QIODevice::ReadOnly), "Language.lng is not built");
    TLanguageFile table;
    QVERIFY(ParseLanguageFile(lng.readAll(), table));
    // Keys are stored in lower case and looked up the same way below, so the spelling in the table
    // may differ in case.
    QHash<QString, QStringList> texts;
    for (const TLanguageFileEntry& e : std::as_const(table.Entries))
        texts.insert(e.Key.toLower(), e.Texts);
    QStringList missing;
    // The bound is the last known kind of kinds_data. A new kind has to raise it, or its key goes
    // unchecked; going past the last kind would report an empty key as missing.
    for (int type = 0; type <= 36; ++type)
        for (const char* state : {"Unread", "Read", "Deleted", "other"}) {
            // The state matters to kind 9 alone; "other" stands for any state without a key of its
            // own and brings in the general key.
            const QString key = Entry(type, {}, {QLatin1String(state)}).TextKey();
            const QStringList t = texts.value(key.toLower());
            // A key that is not in the table has no texts and fails on the count. A language left
            // blank fails on the second test, since a null QString equals an empty one.
            if (t.size() < table.Names.size() || t.contains(QString()))
                missing << key;
        }
    // A kind that ignores the state adds the same key four times when its text is missing.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u'\n')));
}

// Time counts seconds from midnight of 30 December 1899, in local time. Each day counts as 86400
// seconds, so changes of the clock between the two dates do not shift the result.
void TestLogEntry::time_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QDateTime>("local");
    QTest::newRow("the first day") << qint64(0) << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // Before the first day the count has to round down. Plain integer division of -1 by 86400
    // gives day 0, while the right answer is the day before at 23:59:59.
    QTest::newRow("a second before")
        << qint64(-1) << QDateTime(QDate(1899, 12, 29), QTime(23, 59, 59));
    const QDate day(2024, 3, 30);
    // There are 45381 days to this date, about 3.9 thousand million seconds, which no longer fits
    // a signed 32-bit number; daysTo returns 64 bits and so keeps the products below from
    // overflowing.
    const qint64 days = QDate(1899, 12, 30).daysTo(day);
    QTest::newRow("a day of this century")
        << days * 86400 + 3 * 3600 + 30 * 60 + 15 << QDateTime(day, QTime(3, 30, 15));
    // 86399 is the last second of the day; one more would belong to the next date.
    QTest::newRow("late evening") << days * 86400 + 86399 << QDateTime(day, QTime(23, 59, 59));
}

void TestLogEntry::time() {
    QFETCH(qint64, seconds);
    QFETCH(QDateTime, local);
    TLogEntry e;
    e.Time = seconds;
    QCOMPARE(e.DateTime(), local);
    // The way back must give the same number, and dropping the fraction below has to round down as
    // well: 23:59:59.999 on 29 December 1899 is still -1, not 0.
    QCOMPARE(TLogEntry::TimeOf(local), seconds);
    // Whole seconds: a fraction is dropped.
    QCOMPARE(TLogEntry::TimeOf(local.addMSecs(999)), seconds);
    // The server's wire form.
    QVERIFY(TLogEntry::FromFields({QString::number(seconds), "20", "", "Office"}, e));
    QCOMPARE(e.DateTime(), local);
}

QTEST_GUILESS_MAIN(TestLogEntry)
#include "tst_LogEntry.moc"
