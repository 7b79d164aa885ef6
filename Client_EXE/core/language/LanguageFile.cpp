/*
 * Reads and writes a binary translation table and a plain-text list of missing lines, converting
 * text between UTF-16 and Windows-1257 through HighHalf. Parsing goes through Reader, which moves
 * one position forward over the bytes and keeps the reason when a read fails. The parse functions
 * fill a local result and hand it over after the last read succeeded, so a broken file leaves the
 * caller's data as it was. Writing puts the parts down in the order in which the reads take them,
 * because the format has no tags or offsets to find them by.
 */
#include "LanguageFile.h"

#include <QFile>
#include <QtEndian>

#include <array>

namespace {
// Windows-1257 bytes 0x80..0xFF. Unassigned bytes map to the C1 control of the same number,
// as Windows itself maps them, so that every byte survives a read and a write.
constexpr std::array<char16_t, 128> HighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x0088, 0x2030, 0x008A, 0x2039, 0x008C, 0x00A8, 0x02C7, 0x00B8, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x00AF, 0x02DB, 0x009F, //
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, //
    0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6, //
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, //
    0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6, //
    0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112, //
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B, //
    0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7, //
    0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF, //
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113, //
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C, //
    0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7, //
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9, //
};

// One byte of a character, or -1 when the code page has none.
int ByteOf(char16_t c) {
    // ASCII is the same in both encodings. Above it the table index plus 0x80 is the byte: 0x0104
    // stands at index 64, so it gives 0xC0.
    if (c < 0x80)
        return c;
    for (int i = 0; i < int(HighHalf.size()); ++i)
        if (HighHalf[i] == c)
            return 0x80 + i;
    return -1;
}

// A cursor over the bytes. It keeps a reference to them, so the array must outlive the reader.
// After a failed read Error is set and the caller must stop, as the position may lie in the middle
// of an item.
class Reader {
public:
    explicit Reader(const QByteArray& data) : Data(data) {}

    bool Int(qint32& value) {
        if (Data.size() - Pos < 4)
            return Fail(QStringLiteral("file ends early"));
        value = qFromLittleEndian<qint32>(Data.constData() + Pos);
        Pos += 4;
        return true;
    }

    bool String(QString& value) {
        qint32 length = 0;
        if (!Int(length))
            return false;
        // The position already stands behind the length here, so a length of 300 at the start of
        // the data is reported at byte 4.
        if (length < 0 || length > LanguageFileMaxString)
            return Fail(QStringLiteral("string length %1 out of range").arg(length));
        if (Data.size() - Pos < length)
            return Fail(QStringLiteral("file ends early"));
        QByteArray bytes = Data.mid(Pos, length);
        // The position moves by the stored length, not by the length after the cut below. Five
        // bytes holding "ab", a zero and "cd" give "ab", and the next read still starts behind all
        // five.
        Pos += length;
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        value = FromWindows1257(bytes);
        return true;
    }

    // With 8 bytes left a count of 3 still passes, although at most two items fit. The bound only
    // keeps the loops short; the read of the third item then fails in Int.
    bool Count(qint32& value) {
        if (!Int(value))
            return false;
        // Every counted item takes at least four bytes, which bounds a corrupt count.
        if (value < 0 || value > (Data.size() - Pos) / 4 + 1)
            return Fail(QStringLiteral("count %1 out of range").arg(value));
        return true;
    }

    bool Fail(const QString& why) {
        Error = why + QStringLiteral(" at byte %1").arg(Pos);
        return false;
    }

    QString Error;

private:
    const QByteArray& Data;
    qsizetype Pos = 0;
};

// On failure the names read so far stay in the list, so callers pass a list they can throw away.
bool ReadNames(Reader& r, QStringList& names) {
    qint32 n = 0;
    if (!r.Count(n))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        QString name;
        if (!r.String(name))
            return false;
        names << name;
    }
    return true;
}

// The byte order is fixed whatever the processor: 258 is written as 02 01 00 00.
void PutInt(QByteArray& out, qint32 value) {
    char buf[4];
    qToLittleEndian<qint32>(value, buf);
    out.append(buf, 4);
}

// Appends nothing when the text is refused. A zero byte is refused too, because String would cut
// the text there on reading. The error pointer may be null.
bool PutString(QByteArray& out, const QString& text, QString* error) {
    bool ok = true;
    const QByteArray bytes = ToWindows1257(text, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("text not writable in Windows-1257: %1").arg(text.left(40));
        return false;
    }
    if (bytes.size() > LanguageFileMaxString || bytes.contains('\0')) {
        if (error)
            *error = QStringLiteral("text longer than %1 bytes: %2")
                         .arg(LanguageFileMaxString)
                         .arg(text.left(40));
        return false;
    }
    PutInt(out, qint32(bytes.size()));
    out += bytes;
    return true;
}
} // namespace

bool ParseLanguageNames(const QByteArray& data, QStringList& names, QString* error) {
    Reader r(data);
    QStringList read;
    if (!ReadNames(r, read)) {
        if (error)
            *error = r.Error;
        return false;
    }
    names = read;
    return true;
}

// Each entry is a key followed by as many texts as there are names, so the names must be read
// first. Two names and three keys make nine strings after the key count. Once ok turns false both
// loops end, and the error of the first failed read is kept.
bool ParseLanguageFile(const QByteArray& data, TLanguageFile& out, QString* error) {
    Reader r(data);
    TLanguageFile file;
    qint32 keys = 0;
    bool ok = ReadNames(r, file.Names) && r.Count(keys);
    for (qint32 k = 0; ok && k < keys; ++k) {
        TLanguageFileEntry entry;
        ok = r.String(entry.Key);
        for (int i = 0; ok && i < file.Names.size(); ++i) {
            QString text;
            ok = r.String(text);
            entry.Texts << text;
        }
        if (ok)
            file.Entries << entry;
    }
    if (!ok) {
        if (error)
            *error = r.Error;
        return false;
    }
    out = file;
    return true;
}

bool WriteLanguageFile(const TLanguageFile& file, QByteArray& out, QString* error) {
    QByteArray data;
    PutInt(data, qint32(file.Names.size()));
    for (const QString& name : file.Names)
        if (!PutString(data, name, error))
            return false;
    PutInt(data, qint32(file.Entries.size()));
    for (const TLanguageFileEntry& entry : file.Entries) {
        // The number of texts is not stored per entry; the reader takes it from the names. One
        // text too many or too few would shift every string after it.
        if (entry.Texts.size() != file.Names.size()) {
            if (error)
                *error = QStringLiteral("key %1 has %2 texts for %3 languages")
                             .arg(entry.Key)
                             .arg(entry.Texts.size())
                             .arg(file.Names.size());
            return false;
        }
        if (!PutString(data, entry.Key, error))
            return false;
        for (const QString& text : entry.Texts)
            if (!PutString(data, text, error))
                return false;
    }
    // Assigned last, so a refused string leaves the caller's buffer untouched.
    out = data;
    return true;
}

// Unlike WriteLanguageFile this cannot fail: characters without a byte become '?' and long texts
// are cut. One character unit makes one byte, so cutting 300 bytes to 255 never splits a
// character.
QByteArray WriteDefinitionFile(const QList<QPair<QString, QString>>& items) {
    QByteArray data;
    PutInt(data, qint32(items.size()));
    for (const auto& item : items) {
        // Texts added for missing keys may be longer than a stored text; cut them to fit.
        for (const QString& s : {item.first, item.second}) {
            QByteArray bytes = ToWindows1257(s).left(LanguageFileMaxString);
            const int zero = bytes.indexOf('\0');
            if (zero >= 0)
                bytes.truncate(zero);
            PutInt(data, qint32(bytes.size()));
            data += bytes;
        }
    }
    return data;
}

QString FromWindows1257(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed, and a byte such as 0xC0 would then give a negative index. As
        // unsigned it leads to HighHalf[64], which is 0x0104.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b < 0x80 ? char16_t(b) : HighHalf[b - 0x80];
    }
    return text;
}

QByteArray ToWindows1257(const QString& text, bool* ok) {
    QByteArray bytes;
    bytes.reserve(text.size());
    bool all = true;
    for (const QChar c : text) {
        const int b = ByteOf(c.unicode());
        all = all && b >= 0;
        bytes.append(char(b >= 0 ? b : '?'));
    }
    if (ok)
        *ok = all;
    return bytes;
}

// Gives an empty list both for an empty file and for one that cannot be opened; a caller that must
// tell them apart has to test the file itself.
QStringList ReadMissingLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    const QList<QByteArray> raw = file.readAll().split('\n');
    for (QByteArray line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(FromWindows1257(line));
    }
    // The line break at the end of the file leaves one empty piece after the split: "a", "b" and
    // their breaks give three pieces, of which two are lines. Blank lines further up are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool AppendMissingLine(const QString& path, const QString& line) {
    // Compared as the bytes the file holds: a character 1257 lacks is written as '?'.
    const QString stored = FromWindows1257(ToWindows1257(line));
    // An existing file that cannot be read must end here. ReadMissingLines would give an empty
    // list for it, and the line could be added a second time.
    if (QFile::exists(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            return false;
        probe.close();
        if (ReadMissingLines(path).contains(stored))
            return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = ToWindows1257(line) + "\r\n";
    return file.write(bytes) == bytes.size();
}
