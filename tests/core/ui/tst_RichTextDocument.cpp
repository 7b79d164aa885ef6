// The long notes in Qt's rich-text editor: every format the RTF keeps survives the editor, and
// the formatting keys work on an editor that may be edited only.
#include "RichTextDocument.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

// The conversions are tested from RTF to the editor's document and back, and the keys by sending
// real key events to a QTextEdit that has a TRichTextKeys on it. Results are read from the
// document or from its RTF form, not from the key handler. A slot with a _data partner runs once
// for each of its rows.
class TestRichTextDocument : public QObject {
    Q_OBJECT
private slots:
    void formatsThroughTheEditor_data();
    void formatsThroughTheEditor();
    void keys_data();
    void keys();
    void keysOnWhatIsTypedNext();
    void keysOffWhenReadOnly();
};

void TestRichTextDocument::formatsThroughTheEditor_data() {
    QTest::addColumn<QString>("file");
    // The name serves both as the row's label and as the file opened under RTF_DATA, so a name
    // added here needs its file there or the open check fails.
    for (const char* file : {"lithuanian-cp1257.rtf", "unicode-escapes.rtf", "formatting.rtf",
                             "fonts-colours.rtf", "wordpad.rtf", "richedit1.rtf"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

void TestRichTextDocument::formatsThroughTheEditor() {
    QFETCH(QString, file);
    QFile in(QStringLiteral(RTF_DATA "/") + file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const TRtfDocument rtf = ReadRtf(in.readAll());
    QTextEdit edit;
    // Text is already there so that a conversion which appends instead of replacing fails the
    // plain text comparison below.
    edit.setPlainText(QStringLiteral("before"));
    RtfToDocument(rtf, *edit.document());
    QCOMPARE(edit.toPlainText(), rtf.PlainText());
    // Undo does not take the shown notes away again.
    QVERIFY(!edit.document()->isUndoAvailable());
    // The way back is compared as parsed paragraphs, not as RTF bytes.
    QCOMPARE(RtfFromDocument(*edit.document()).Paragraphs, rtf.Paragraphs);
}

void TestRichTextDocument::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("property");
    // The property only tells keys() which flag to expect; it is not looked up in a format.
    QTest::newRow("bold") << int(Qt::Key_B) << int(QTextFormat::FontWeight);
    QTest::newRow("italic") << int(Qt::Key_I) << int(QTextFormat::FontItalic);
    QTest::newRow("underline") << int(Qt::Key_U) << int(QTextFormat::TextUnderlineStyle);
}

void TestRichTextDocument::keys() {
    QFETCH(int, key);
    QFETCH(int, property);
    QTextEdit edit;
    new TRichTextKeys(&edit);
    edit.setPlainText(QStringLiteral("Raktai pas budėtoją"));
    // A cursor's charFormat() describes the character before its position, hence the + 1:
    // formatOf(7) puts the cursor at 8 and reads the "p".
    const auto formatOf = [&](int at) {
        QTextCursor c(edit.document());
        c.setPosition(at + 1);
        const QTextCharFormat f = c.charFormat();
        return TRtfFormat{f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline()};
    };
    const TRtfFormat plain;
    TRtfFormat on;
    // A row matches one property, so one flag is set. Comparing whole formats also catches a key
    // that changes one of the other two.
    on.Bold = property == QTextFormat::FontWeight;
    on.Italic = property == QTextFormat::FontItalic;
    on.Underline = property == QTextFormat::TextUnderlineStyle;
    QTextCursor words(edit.document());
    // With the cursor at the left end, charFormat() there gives the space at 6, which stays plain
    // even while "pas" is bold. That format cannot tell the second press that it has to switch
    // off.
    words.setPosition(10);
    words.setPosition(7, QTextCursor::KeepAnchor); // "pas", selected leftwards
    edit.setTextCursor(words);
    QTest::keyClick(&edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(formatOf(7), on);
    // The spaces on both sides, at 6 and 10, must stay plain: the selection covers 7 to 9.
    QCOMPARE(formatOf(6), plain);
    QCOMPARE(formatOf(10), plain);
    QCOMPARE(edit.toPlainText(), QStringLiteral("Raktai pas budėtoją"));
    // Again: off.
    QTest::keyClick(&edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(formatOf(7), plain);
    // The stored form keeps it.
    QTest::keyClick(&edit, Qt::Key(key), Qt::ControlModifier);
    const TRtfDocument stored = ReadRtf(RichTextFromDocument(*edit.document()));
    // The runs are "Raktai ", "pas" and " budėtoją". A failed QCOMPARE leaves the function, so
    // at(1) below is not reached with a shorter list.
    QCOMPARE(stored.Paragraphs.first().Runs.size(), 3);
    QCOMPARE(stored.Paragraphs.first().Runs.at(1).Text, QStringLiteral("pas"));
    QCOMPARE(stored.Paragraphs.first().Runs.at(1).Format.Bold, on.Bold);
    QCOMPARE(stored.Paragraphs.first().Runs.at(1).Format.Italic, on.Italic);
    QCOMPARE(stored.Paragraphs.first().Runs.at(1).Format.Underline, on.Underline);
}

void TestRichTextDocument::keysOnWhatIsTypedNext() {
    QTextEdit edit;
    new TRichTextKeys(&edit);
    edit.setPlainText(QStringLiteral("a"));
    // setPlainText leaves the cursor at the start, where the typed text would land before the "a".
    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(edit.toPlainText(), QStringLiteral("a")); // no "b" typed
    QTest::keyClicks(&edit, QStringLiteral("bc"));
    QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(&edit, QStringLiteral("d"));
    const TRtfDocument doc = RtfFromDocument(*edit.document());
    // Plain "a", bold "bc" and plain "d": the second press ends the bold without any selection.
    QCOMPARE(doc.Paragraphs.first().Runs.size(), 3);
    QCOMPARE(doc.Paragraphs.first().Runs.at(1).Text, QStringLiteral("bc"));
    QVERIFY(doc.Paragraphs.first().Runs.at(1).Format.Bold);
    QVERIFY(!doc.Paragraphs.first().Runs.at(2).Format.Bold);
}

void TestRichTextDocument::keysOffWhenReadOnly() {
    QTextEdit edit;
    new TRichTextKeys(&edit);
    edit.setPlainText(QStringLiteral("Raktai"));
    edit.selectAll();
    edit.setReadOnly(true);
    // Cleared after the text is set, so a modified flag seen below can come only from the key
    // press.
    edit.document()->setModified(false);
    QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!edit.document()->isModified());
    QVERIFY(!RtfFromDocument(*edit.document()).Paragraphs.first().Runs.first().Format.Bold);
}

QTEST_MAIN(TestRichTextDocument)
#include "tst_RichTextDocument.moc"
