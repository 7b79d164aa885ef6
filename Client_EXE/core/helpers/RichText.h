#pragma once

#include <QByteArray>
#include <QString>

// The text of a rich-text (RTF) document as the object's long notes store it: paragraphs and
// line breaks become line breaks, formatting and tables are left out, and "\'hh" bytes are read
// in the code page of their font or of the document ("\ansicpg", Windows-1252 when none is
// given). Anything that is not RTF is taken as UTF-8 text.
QString RichTextToPlainText(const QByteArray& document);
