#pragma once

#include <QByteArray>
#include <QString>

// The Windows code pages RTF names: "\ansicpg", and a font's "\fcharset" or "\cpg".

// The code page of a font character set (0 for the document's own code page).
int CodePageOfCharset(int charset);

// The bytes in the code page; a code page this build does not know is read as Windows-1252.
QString DecodeCodePage(const QByteArray& bytes, int codePage);

// The Windows-1257 byte of a character, or -1 when it has none.
int Cp1257Byte(char16_t c);
