/*
 * Converts between the parsed RTF records and Qt text documents, and adds formatting keys to an
 * editor. Stored bytes go through ReadRtf and RtfToDocument into the document; the way back is
 * RtfFromDocument and then WriteRtf. CharFormat and RtfFormat are the two directions for a single
 * run and have to cover the same attributes, or a format is lost when a text is loaded and saved
 * again.
 */
#include "RichTextDocument.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>

namespace {

// Font, size and colour are set only when the run names them; otherwise the property stays absent
// and the document's default shows through. RTF counts sizes in half points: 23 becomes 11.5 pt.
QTextCharFormat CharFormat(const TRtfFormat& f) {
    QTextCharFormat format;
    format.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.Italic);
    format.setFontUnderline(f.Underline);
    if (!f.Font.isEmpty())
        format.setFontFamilies(QStringList{f.Font});
    if (f.HalfPoints > 0)
        format.setFontPointSize(f.HalfPoints / 2.0);
    if (f.Color)
        format.setForeground(QColor(QRgb(*f.Color)));
    return format;
}

// Asks hasProperty first so that an inherited default is not written out as if the run had chosen
// it. Weights from DemiBold up count as bold, and the mask drops the alpha byte, leaving 0xRRGGBB.
TRtfFormat RtfFormat(const QTextCharFormat& format) {
    TRtfFormat f;
    f.Bold = format.fontWeight() >= QFont::DemiBold;
    f.Italic = format.fontItalic();
    f.Underline = format.fontUnderline();
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
        if (!families.isEmpty())
            f.Font = families.first();
    }
    if (format.hasProperty(QTextFormat::FontPointSize))
        f.HalfPoints = qRound(format.fontPointSize() * 2);
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        f.Color = format.foreground().color().rgb() & 0xFFFFFF;
    return f;
}

} // namespace

void RtfToDocument(const TRtfDocument& rtf, QTextDocument& document) {
    // Showing the notes is not a step the operator can undo.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // A cleared document already holds one empty block, which takes the first paragraph. A new
    // block is inserted only from the second one on, or the text would start with an empty line.
    bool first = true;
    for (const TRtfParagraph& paragraph : rtf.Paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        // An empty paragraph keeps the format of the text typed into it.
        if (paragraph.Runs.isEmpty())
            cursor.setCharFormat(QTextCharFormat());
        for (const TRtfRun& run : paragraph.Runs)
            cursor.insertText(run.Text, CharFormat(run.Format));
    }
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undo);
}

TRtfDocument RtfFromDocument(const QTextDocument& document) {
    TRtfDocument rtf;
    const QFont font = document.defaultFont();
    rtf.DefaultFont = font.family();
    // pointSize() is -1 for a font sized in pixels; the record then keeps its own default size.
    if (font.pointSize() > 0)
        rtf.DefaultHalfPoints = font.pointSize() * 2;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        TRtfParagraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            // This character stands for an embedded object such as a picture. A fragment made of
            // nothing else gives no run.
            text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            TRtfRun run{text, RtfFormat(fragment.charFormat())};
            // Qt may split text over properties that TRtfFormat does not hold. Neighbours that
            // look alike after the conversion are joined into one run.
            if (!paragraph.Runs.isEmpty() && paragraph.Runs.back().Format == run.Format)
                paragraph.Runs.back().Text += run.Text;
            else
                paragraph.Runs.push_back(run);
        }
        // Pushed even without runs, so that blank lines survive.
        rtf.Paragraphs.push_back(paragraph);
    }
    return rtf;
}

void RichTextToDocument(const QByteArray& stored, QTextDocument& document) {
    RtfToDocument(ReadRtf(stored), document);
}

QByteArray RichTextFromDocument(const QTextDocument& document) {
    return WriteRtf(RtfFromDocument(document));
}

// ---------------------------------------------------------------- keys

TRichTextKeys::TRichTextKeys(QTextEdit* edit) : QObject(edit), Edit(edit) {
    edit->installEventFilter(this);
}

// Each key can arrive twice: first as ShortcutOverride, which is only claimed here, then as the
// KeyPress that changes the format. Returning true on the press keeps the editor from handling it
// as well.
bool TRichTextKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit || Edit->isReadOnly() ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must match exactly, so Ctrl+Shift+B passes through.
    if (key->modifiers() != Qt::ControlModifier ||
        (key->key() != Qt::Key_B && key->key() != Qt::Key_I && key->key() != Qt::Key_U))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the editor's keys before any window shortcut
        return true;
    }
    // A selection takes the format of its first character, whichever end the cursor is at.
    QTextCharFormat now = Edit->currentCharFormat();
    const QTextCursor cursor = Edit->textCursor();
    if (cursor.hasSelection()) {
        QTextCursor first(Edit->document());
        // A cursor reports the format of the character before it, hence the + 1: for a selection
        // from 3 to 7, position 4 gives the format of character 3.
        first.setPosition(cursor.selectionStart() + 1);
        now = first.charFormat();
    }
    // Holds just the one property being switched, so the merge leaves the font, colour and other
    // attributes of a mixed selection alone.
    QTextCharFormat change;
    if (key->key() == Qt::Key_B)
        change.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    else if (key->key() == Qt::Key_I)
        change.setFontItalic(!now.fontItalic());
    else
        change.setFontUnderline(!now.fontUnderline());
    Edit->mergeCurrentCharFormat(change);
    return true;
}
