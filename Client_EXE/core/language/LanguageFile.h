#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The binary translation table Language.lng: the language names, then every key with one text
// per language. Integers are 32-bit little-endian; strings are a length and that many bytes
// of UTF-8, at most 255 bytes, cut at a zero byte.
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
