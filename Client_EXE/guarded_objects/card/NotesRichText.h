#pragma once

#include <QByteArray>

class QTextDocument;

// The object's long notes as they are stored (NotesText): a rich-text (RTF) document that
// other installations read as well. Paragraphs, bold, italic, underline, colours, font and size
// are written; characters outside ASCII as "\u" escapes with a "?" for older readers.
QByteArray RichTextFromDocument(const QTextDocument& document);
