#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The binary translation table Language.lng: the language names, then every key with one text
// per language. Integers are 32-bit little-endian; strings are a length and that many bytes
// of Windows-1257 (Baltic) text, at most 255 bytes, cut at a zero byte. The station's other
// programs read and write the same file, so the code page is part of the format.
struct TLanguageFileEntry {
    QString Key;
    QStringList Texts; // one per language, in the order of the names
};

struct TLanguageFile {
    QStringList Names;
    QList<TLanguageFileEntry> Entries;
};

constexpr int LanguageFileMaxString = 255;

// Reads a whole file; false with a reason for a short, over-long or otherwise broken file.
bool ParseLanguageFile(const QByteArray& data, TLanguageFile& out, QString* error = nullptr);
// Reads only the names at the head of the file.
bool ParseLanguageNames(const QByteArray& data, QStringList& names, QString* error = nullptr);
// False with a reason when a string does not fit the format.
bool WriteLanguageFile(const TLanguageFile& file, QByteArray& out, QString* error = nullptr);
// A definition file: the count, then each key with its one text.
QByteArray WriteDefinitionFile(const QList<QPair<QString, QString>>& items);

// Windows-1257, by a table of our own: Qt does not offer this code page on every platform.
// A byte the code page leaves unassigned reads as the control character of the same number,
// so any file reads back byte for byte. `ok` is false when a character has no byte; it is
// then written as '?'.
QString FromWindows1257(const QByteArray& bytes);
QByteArray ToWindows1257(const QString& text, bool* ok = nullptr);

// Language.missing: appends the line (Windows-1257, CR LF) unless the file already holds it.
// False when the file cannot be read or written.
bool AppendMissingLine(const QString& path, const QString& line);
// The lines of Language.missing.
QStringList ReadMissingLines(const QString& path);
