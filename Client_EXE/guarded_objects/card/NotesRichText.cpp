#include "NotesRichText.h"

#include "RichTextDocument.h"

#include <QTextDocument>

QByteArray NotesTextToStore(const QByteArray& stored, const QTextDocument& edited) {
    // The stored notes go through the same steps as the editor's: read into a document of the
    // same default font and taken out of it again.
    QTextDocument read;
    read.setDefaultFont(edited.defaultFont());
    RichTextToDocument(stored, read);
    const TRtfDocument now = RtfFromDocument(edited);
    if (RtfFromDocument(read) == now)
        return stored;
    return WriteRtf(now);
}
