#pragma once

#include <QByteArray>
#include <QString>

// The text of a rich-text (RTF) document as the object's long notes store it: paragraphs
// become line breaks, font, colour, style and picture tables are left out, and "\'hh" bytes
// are read in the document's code page ("\ansicpg", Windows-1252 when none is given).
// Anything that is not RTF is taken as UTF-8 text.
QString RichTextToPlainText(const QByteArray& document);
