// The text of the rich-text long notes: paragraphs, skipped tables, code-page bytes and
// Unicode characters.
#include "RichText.h"

#include <QtTest>

// Qt Test calls text() once for each row that text_data() adds, so a new case needs only a new
// row.
class TestRichText : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
};

void TestRichText::text_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain text") << QByteArray("Kodas 1234") << "Kodas 1234";
    QTest::newRow("utf-8 text") << QByteArray("Šuo kieme") << QString::fromUtf8("Šuo kieme");
    // The final \par ends the last line and adds no empty one after it.
    QTest::newRow("paragraphs")
        << QByteArray(
               "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Tahoma;}}\\viewkind4\\uc1\\pard\\f0\\fs16 "
               "Front door code 1234\\par Dog in the yard\\par\r\n}")
        << "Front door code 1234\nDog in the yard";
    // In code page 1257 the bytes d0 and e8 are Š and č; the contents of the font and colour
    // tables must not reach the text.
    QTest::newRow("lithuanian code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1257\\deff0{\\fonttbl{\\f0\\fcharset186 Arial;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;}\\pard \\'d0uo \\'e8ia\\par}")
        << QString::fromUtf8("Šuo čia");
    QTest::newRow("unicode with stand-in")
        << QByteArray("{\\rtf1\\ansi\\uc1 Raktas \\u381?emai\\par}")
        << QString::fromUtf8("Raktas Žemai");
    QTest::newRow("ignorable destination and escapes")
        << QByteArray("{\\rtf1{\\*\\generator Riched20;}\\pard a\\{b\\}c\\\\d\\tab e}")
        << "a{b}c\\d\te";
    QTest::newRow("unbalanced braces") << QByteArray("{\\rtf1 text}}}") << "text";
    // Only one of the two hex digits arrived: the half escape gives nothing.
    QTest::newRow("cut short") << QByteArray("{\\rtf1 text \\'4") << "text ";
}

void TestRichText::text() {
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    QCOMPARE(RichTextToPlainText(document), expected);
}

QTEST_GUILESS_MAIN(TestRichText)
#include "tst_RichText.moc"
