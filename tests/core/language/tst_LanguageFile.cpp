// Language.lng and Language.missing hold Windows-1257 text: files of the station's other
// programs read right, and files this program writes read back byte for byte.
#include "LanguageFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Position by position these pair with LetterBytes below: Ą is 0xC0, Č is 0xC8, and the small
// letters follow in the same order from ą, 0xE0. A letter added or moved here needs its byte at
// the same place there.
const QString Letters = QStringLiteral("ĄČĘĖĮŠŲŪŽąčęėįšųūž");
// The same letters as Windows-1257 bytes.
const QByteArray
    LetterBytes("\xC0\xC8\xC6\xCB\xC1\xD0\xD8\xDB\xDE\xE0\xE8\xE6\xEB\xE1\xF0\xF8\xFB\xFE");

// Shifting and masking puts the lowest byte first whatever the byte order of the machine: 300
// becomes 2C 01 00 00.
void PutInt(QByteArray& out, qint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
// The length counts encoded bytes, not characters, and no terminator follows: "Key" gives 03 00 00
// 00 4B 65 79, and an empty array gives just four zero bytes.
void PutBytes(QByteArray& out, const QByteArray& bytes) {
    PutInt(out, qint32(bytes.size()));
    out += bytes;
}
} // namespace

// The expected files are put together by hand with PutInt and PutBytes, so the reader and the
// writer are held to a layout that neither of them produced: a count of languages, their names, a
// count of entries, then for each entry its key and one text per language in the order of the
// names.
class TestLanguageFile : public QObject {
    Q_OBJECT
private slots:
    void stationFileShowsLithuanianLetters();
    void writtenFileReadsBackByteForByte_data();
    void writtenFileReadsBackByteForByte();
    void textOutsideCodePageRefused();
    void compilerRefusesTextOutsideCodePage();
    void compiledTableIsWindows1257();
    void missingFileIsWindows1257();
    void definitionFileIsWindows1257();
};

void TestLanguageFile::stationFileShowsLithuanianLetters() {
    // A file as another station program writes it: one language, one key, Baltic bytes.
    QByteArray data;
    PutInt(data, 1);
    PutBytes(data, "Lietuvi\xF8");
    PutInt(data, 1);
    PutBytes(data, "Raid\xEBs");
    // The bytes 0x84, 0x93, 0x96 and 0x80 lie where Latin-1 has control characters, so a reader
    // using Latin-1 fails here. A hex escape takes in every hex digit after it; it ends here
    // because k and s are not hex digits.
    PutBytes(data, LetterBytes + " \x84kabut\xEBs\x93 \x96 \x80");
    TLanguageFile file;
    QString error;
    QVERIFY2(ParseLanguageFile(data, file, &error), qPrintable(error));
    QCOMPARE(file.Names, QStringList{QStringLiteral("Lietuvių")});
    QCOMPARE(file.Entries.first().Key, QStringLiteral("Raidės"));
    QCOMPARE(file.Entries.first().Texts.first(), Letters + QStringLiteral(" „kabutės“ – €"));
}

void TestLanguageFile::writtenFileReadsBackByteForByte_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("letters") << LetterBytes;
    QByteArray every; // every byte but zero, which ends a string
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. Windows-1257 assigns no character to some of these bytes, yet they too must survive
    // reading and writing.
    for (int b = 1; b < 256; ++b)
        every.append(char(b));
    QTest::newRow("every byte") << every;
    QTest::newRow("empty") << QByteArray();
}

// This proves only that writing undoes reading. A letter decoded wrongly and encoded back by the
// same wrong table would pass, which is why stationFileShowsLithuanianLetters pins the letters
// themselves.
void TestLanguageFile::writtenFileReadsBackByteForByte() {
    QFETCH(QByteArray, text);
    QByteArray data;
    PutInt(data, 2);
    PutBytes(data, "English");
    PutBytes(data, "Lietuvi\xF8");
    PutInt(data, 1);
    PutBytes(data, "Key");
    PutBytes(data, "Text");
    PutBytes(data, text);
    TLanguageFile file;
    QVERIFY(ParseLanguageFile(data, file));
    QByteArray written;
    QString error;
    QVERIFY2(WriteLanguageFile(file, written, &error), qPrintable(error));
    QCOMPARE(written, data);
}

void TestLanguageFile::textOutsideCodePageRefused() {
    TLanguageFile file;
    file.Names = {QStringLiteral("Lietuvių")};
    // Ω has no byte in Windows-1257, while the name and the key do, so this one text must be
    // enough to refuse the whole file.
    file.Entries = {{QStringLiteral("Key"), {QStringLiteral("Ωmega")}}};
    QByteArray data;
    QString error;
    QVERIFY(!WriteLanguageFile(file, data, &error));
    QVERIFY2(error.contains(QStringLiteral("1257")), qPrintable(error));
    QVERIFY(data.isEmpty());
    // Starting from true shows that the call itself clears the flag. The conversion does not stop
    // at Ω but puts a question mark, so a caller has to look at the flag, not at the result.
    bool ok = true;
    QCOMPARE(ToWindows1257(QStringLiteral("aΩ"), &ok), QByteArray("a?"));
    QVERIFY(!ok);
}

void TestLanguageFile::compilerRefusesTextOutsideCodePage() {
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("Language.txt")));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("@language lt Lietuvi\xC5\xB3\nKey\n    lt: \xCE\xA9mega\n"); // UTF-8 source
    // Closing flushes the source to disk before the compiler, a separate process, opens it.
    source.close();
    QProcess lngc;
    lngc.start(QStringLiteral(ORVEX_LNGC),
               {source.fileName(), dir.filePath(QStringLiteral("Language.lng"))});
    QVERIFY(lngc.waitForFinished(30000));
    QVERIFY(lngc.exitCode() != 0);
    QVERIFY(lngc.readAllStandardError().contains("1257"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Language.lng"))));
}

void TestLanguageFile::compiledTableIsWindows1257() {
    QFile built(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"));
    QVERIFY(built.open(QIODevice::ReadOnly));
    const QByteArray data = built.readAll();
    QVERIFY(data.contains("Lietuvi\xF8"));
    // C5 B3 is ų in UTF-8, the same letter that the check above finds as the single byte F8.
    QVERIFY(!data.contains("\xC5\xB3")); // no UTF-8 left
    TLanguageFile file;
    QVERIFY(ParseLanguageFile(data, file));
    QVERIFY(file.Names.contains(QStringLiteral("Lietuvių")));
}

void TestLanguageFile::missingFileIsWindows1257() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Language.missing"));
    QVERIFY(AppendMissingLine(path, QStringLiteral("Lietuvių,Žinutė")));
    // The repeated line must succeed without being stored again: three calls leave two lines, each
    // ended by CR LF.
    QVERIFY(AppendMissingLine(path, QStringLiteral("Lietuvių,Žinutė")));
    QVERIFY(AppendMissingLine(path, QStringLiteral("Lietuvių,Kita")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("Lietuvi\xF8,\xDEinut\xEB\r\nLietuvi\xF8,Kita\r\n"));
    QCOMPARE(ReadMissingLines(path),
             QStringList({QStringLiteral("Lietuvių,Žinutė"), QStringLiteral("Lietuvių,Kita")}));
}

void TestLanguageFile::definitionFileIsWindows1257() {
    const QByteArray data =
        WriteDefinitionFile({{QStringLiteral("Key"), QStringLiteral("Ąžuolas")}});
    QByteArray expected;
    // Unlike Language.lng, this layout has no language names: a count of pairs, then each key with
    // its one text.
    PutInt(expected, 1);
    PutBytes(expected, "Key");
    PutBytes(expected, "\xC0\xFEuolas");
    QCOMPARE(data, expected);
}

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_LanguageFile.moc"
