// The object card's long notes as rich text: formats typed with the keys are stored as RTF that
// reads back with them, another program's document is stored as it was while its notes are not
// changed, Cancel leaves the stored notes, too long notes are refused, and an operator who may
// not change them cannot format them either.
#include "KeyTyping.h"
#include "Language.h"
#include "ObjectsFixture.h"
#include "RichTextDocument.h"
#include "TestTexts.h"
#include "ui_ObjectFra.h"

#include <QFile>
#include <QTextEdit>

namespace {

QByteArray Document(const char* name) {
    QFile file(QStringLiteral(RTF_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no test document %s", name);
    return file.readAll();
}

// The runs of the last paragraph with their bold and underline.
QStringList LastParagraph(const TRtfDocument& doc) {
    QStringList runs;
    for (const TRtfRun& run : doc.Paragraphs.last().Runs)
        runs << run.Text + (run.Format.Bold ? "|b" : "|") + (run.Format.Underline ? "u" : "");
    return runs;
}

// Selects the last `count` characters of the editor.
void SelectLast(QTextEdit* edit, int count) {
    QTextCursor c = edit->textCursor();
    c.movePosition(QTextCursor::End);
    c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, count);
    edit->setTextCursor(c);
}

void ShowAlone(TObjectFra* card, const QString& file) {
    QWidget* holder = card->parentWidget();
    card->setParent(nullptr);
    card->resize(1000, 640);
    TranslateForm(card);
    card->show();
    QList<QWidget*> hidden;
    for (QWidget* w = card->Form()->NotesRichEdit; w && w != card; w = w->parentWidget())
        if (w->isHidden())
            hidden << w;
    for (QWidget* w : hidden)
        w->show();
    QTest::qWait(200);
    card->grab().save(file);
    for (QWidget* w : hidden)
        w->hide();
    card->hide();
    card->setParent(holder);
}

} // namespace

class TestLongNotes : public QObject {
    Q_OBJECT

    std::unique_ptr<ObjectsDesk> F;
    QByteArray FStored;

    bool Start(quint32 permissions = Rights({3, 4, 7, 8})) {
        F = std::make_unique<ObjectsDesk>();
        if (!F->start(permissions))
            return false;
        // Another program's notes, with groups this one does not read.
        FStored = Document("wordpad.rtf");
        F->db().exec(QStringLiteral("UPDATE objects SET NotesText = :t WHERE Id IN (1, 2)"),
                     {{QStringLiteral("t"), FStored}});
        return true;
    }
    QByteArray Stored(int id = 1) {
        return F
            ->scalar(QStringLiteral("SELECT NotesText FROM objects WHERE Id = :id"),
                     {{QStringLiteral("id"), id}})
            .toByteArray();
    }
    QTextEdit* Notes() { return F->card()->Form()->NotesRichEdit; }
    void OpenNotes() {
        F->card()->Form()->ObjectPageControl->setCurrentWidget(F->card()->Form()->MoreNotesSht);
    }

private slots:
    void cleanup() { F.reset(); }

    // Bold and underline typed with the keys: Apply stores them and the card shows them again;
    // Cancel leaves the notes as stored.
    void formattedNote_data() {
        QTest::addColumn<bool>("apply");
        QTest::newRow("Apply") << true;
        QTest::newRow("Cancel") << false;
    }
    void formattedNote() {
        QFETCH(bool, apply);
        const QString shots = apply ? qEnvironmentVariable("ORVEX_SCREENSHOT_DIR") : QString();
        ProgramLanguage language;
        if (!shots.isEmpty())
            QVERIFY(language.LoadEnglish());
        QVERIFY(Start());
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
        OpenNotes();
        const TRtfDocument before = ReadRtf(FStored);
        QCOMPARE(Notes()->toPlainText(), before.PlainText());
        // Shown with their formats.
        QCOMPARE(RtfFromDocument(*Notes()->document()).Paragraphs, before.Paragraphs);

        Notes()->moveCursor(QTextCursor::End);
        Type(Notes(), QStringLiteral(" – raktai"));
        QVERIFY(card->EditMode());
        SelectLast(Notes(), 6);
        QTest::keyClick(Notes(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(Notes(), Qt::Key_U, Qt::ControlModifier);
        const QStringList edited{"1.\tPunktas – |", "raktai|bu"};
        QCOMPARE(LastParagraph(RtfFromDocument(*Notes()->document())), edited);
        if (!shots.isEmpty()) {
            Notes()->moveCursor(QTextCursor::End);
            ShowAlone(card, QDir(shots).filePath(QStringLiteral("object-card-long-notes.png")));
        }

        const int sentFrom = F->server->received().size();
        F->messages.clear();
        if (apply) {
            QVERIFY(card->ApplyBtnClick());
            QVERIFY2(F->messages.isEmpty(), qPrintable(F->messages.join(u'\n')));
            const QByteArray now = Stored();
            QVERIFY(now.startsWith("{\\rtf1"));
            const TRtfDocument read = ReadRtf(now);
            QCOMPARE(LastParagraph(read), edited);
            // The formats it had are still there.
            QCOMPARE(read.Paragraphs.mid(0, 3), before.Paragraphs.mid(0, 3));
            QVERIFY(F->waitSent(QStringLiteral("ObjectEdited")));
            QVERIFY(F->sentNames(sentFrom).contains(QStringLiteral("ObjectEdited_")));
            // Shown again from the database, formatted.
            QVERIFY(card->ShowObjectFrm(QStringLiteral("2"), false));
            QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
            QCOMPARE(RtfFromDocument(*Notes()->document()).Paragraphs, read.Paragraphs);
        } else {
            card->CancelBtnClick();
            QVERIFY(!card->EditMode());
            QCOMPARE(Stored(), FStored);
            QCOMPARE(RtfFromDocument(*Notes()->document()).Paragraphs, before.Paragraphs);
            QVERIFY(!F->sentNames(sentFrom).contains(QStringLiteral("ObjectEdited_")));
        }
    }

    // Notes that say what they said (text and formats) are stored as they were, with what this
    // program does not read.
    void unchangedNoteKeptAsStored_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("another field") << "phone";
        QTest::newRow("typed and erased") << "typed";
        QTest::newRow("bold on and off") << "bold";
    }
    void unchangedNoteKeptAsStored() {
        QFETCH(QString, change);
        QVERIFY(Start());
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
        OpenNotes();
        if (change == QLatin1String("phone")) {
            Type(card->Form()->PhoneEdt, QStringLiteral("0"));
        } else if (change == QLatin1String("typed")) {
            Notes()->moveCursor(QTextCursor::End);
            Type(Notes(), QStringLiteral("x"));
            QTest::keyClick(Notes(), Qt::Key_Backspace);
        } else {
            SelectLast(Notes(), 7);
            QTest::keyClick(Notes(), Qt::Key_B, Qt::ControlModifier);
            QTest::keyClick(Notes(), Qt::Key_B, Qt::ControlModifier);
        }
        QVERIFY(card->EditMode());
        QVERIFY(card->ApplyBtnClick());
        QCOMPARE(Stored(), FStored);
    }

    // Notes too long to be stored are refused on their page and stay in the editor.
    void tooLongNote() {
        QVERIFY(Start());
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(QStringLiteral("1"), false));
        OpenNotes();
        Notes()->moveCursor(QTextCursor::End);
        // Each of these letters is written as a "\u" escape of seven bytes.
        const QString longText = QStringLiteral("Дж").repeated(600);
        Notes()->insertPlainText(longText);
        card->Form()->ObjectPageControl->setCurrentWidget(card->Form()->MainDataSht);
        F->messages.clear();
        QVERIFY(!card->ApplyBtnClick());
        QCOMPARE(F->messages, QStringList{QStringLiteral("NotesTextTooLong")});
        QCOMPARE(card->ObjectPageControl()->currentWidget(), card->Form()->MoreNotesSht);
        QVERIFY(card->EditMode());
        QVERIFY(Notes()->toPlainText().endsWith(longText));
        QCOMPARE(Stored(), FStored);
    }

    // Where the notes may not be changed they cannot be formatted either.
    void notesLocked_data() {
        QTest::addColumn<quint32>("rights");
        QTest::addColumn<bool>("readOnlyCard");
        QTest::addColumn<QString>("object");
        QTest::newRow("read-only card") << Rights({3, 4, 7, 8}) << true << "1";
        QTest::newRow("no right to change the notes") << Rights({4, 7, 8}) << false << "1";
        QTest::newRow("subgroup using the main subgroup's notes")
            << Rights({3, 4, 7, 8}) << false << "2";
    }
    void notesLocked() {
        QFETCH(quint32, rights);
        QFETCH(bool, readOnlyCard);
        QFETCH(QString, object);
        QVERIFY(Start(rights));
        F->db().exec(QStringLiteral("UPDATE objects SET MainSubMoreNotes = 'Yes' WHERE Id = 2"));
        TObjectFra* card = F->card();
        QVERIFY(card->ShowObjectFrm(object, readOnlyCard));
        OpenNotes();
        QVERIFY(Notes()->isReadOnly());
        Notes()->selectAll();
        QTest::keyClick(Notes(), Qt::Key_B, Qt::ControlModifier);
        Type(Notes(), QStringLiteral("x"));
        QVERIFY(!card->EditMode());
        QCOMPARE(RtfFromDocument(*Notes()->document()).Paragraphs, ReadRtf(FStored).Paragraphs);
    }
};

QTEST_MAIN(TestLongNotes)
#include "tst_LongNotes.moc"
