#pragma once

#include "Rtf.h"

#include <QObject>

class QTextDocument;
class QTextEdit;

// Rich-text (RTF) documents in Qt's text documents: what the reader gives is shown with its
// formats, and a document is written back with the formats RTF keeps.

void RtfToDocument(const TRtfDocument& rtf, QTextDocument& document);
TRtfDocument RtfFromDocument(const QTextDocument& document);

// The stored bytes (RTF, or plain text from older rows) shown in the document.
void RichTextToDocument(const QByteArray& stored, QTextDocument& document);
// The document as RTF.
QByteArray RichTextFromDocument(const QTextDocument& document);

// Ctrl+B, Ctrl+I and Ctrl+U switch bold, italic and underline of the selection (or of what is
// typed next) in a rich-text editor that may be edited. Owned by the editor.
class TRichTextKeys : public QObject {
    Q_OBJECT
public:
    explicit TRichTextKeys(QTextEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* Edit;
};
