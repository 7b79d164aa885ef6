/*
 * Cuts a note to plain text, dropping closing line breaks only from RTF.
 */
#include "RichText.h"

#include "Rtf.h"

QString RichTextToPlainText(const QByteArray& document) {
    if (!IsRtf(document))
        return QString::fromUtf8(document);
    QString text = ReadRtf(document).PlainText();
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
