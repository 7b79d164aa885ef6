#include "LanguageFile.h"

#include <QtEndian>

namespace {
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
        if (length < 0 || length > LanguageFileMaxString)
            return Fail(QStringLiteral("string length %1 out of range").arg(length));
        if (Data.size() - Pos < length)
            return Fail(QStringLiteral("file ends early"));
        QByteArray bytes = Data.mid(Pos, length);
        Pos += length;
        const int zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        value = QString::fromUtf8(bytes);
        return true;
    }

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

void PutInt(QByteArray& out, qint32 value) {
    char buf[4];
    qToLittleEndian<qint32>(value, buf);
    out.append(buf, 4);
}

bool PutString(QByteArray& out, const QString& text, QString* error) {
    const QByteArray bytes = text.toUtf8();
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
    out = data;
    return true;
}

QByteArray WriteDefinitionFile(const QList<QPair<QString, QString>>& items) {
    QByteArray data;
    PutInt(data, qint32(items.size()));
    for (const auto& item : items) {
        // Texts added for missing keys may be longer than a stored text; cut them to fit.
        for (const QString& s : {item.first, item.second}) {
            QByteArray bytes = s.toUtf8().left(LanguageFileMaxString);
            while (!bytes.isEmpty() && QString::fromUtf8(bytes).toUtf8() != bytes)
                bytes.chop(1);
            PutInt(data, qint32(bytes.size()));
            data += bytes;
        }
    }
    return data;
}
