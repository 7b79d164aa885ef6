// Compiles the readable translation source into the binary Language.lng.
//
// The source is UTF-8; Language.lng holds Windows-1257 text, so a text that code page cannot
// hold is refused here rather than shipped broken.
//
// Source format (UTF-8):
//   # a comment
//   @language en English          one line per language, in file order
//   SomeKey                       a key starts at the beginning of a line
//       en: The English text      then one indented line per language code
//       lt: Lietuviškas tekstas
#include "LanguageFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {
int Fail(const QString& where, int line, const QString& why) {
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(where), line, qPrintable(why));
    return 1;
}
} // namespace

// Reads the source in one pass, keeping the languages seen so far and the entry of the last key,
// and writes the output only when the whole source was accepted. The exit code is 2 for a wrong
// argument count, 1 for any refused source or failed write, 0 on success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvex-lngc SOURCE OUTPUT\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return Fail(source, 0, QStringLiteral("cannot open: ") + in.errorString());

    TLanguageFile file;
    QStringList codes;
    QHash<QString, int> entryOfKey; // lower-case key to entry
    int current = -1, currentLine = 0;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));

    // Checks that the entry just left has a text in every language. A null text means none was
    // given, while an empty one counts as given. It runs when the next key starts and once more
    // after the loop, since no key follows the last entry. With no entry yet it passes.
    auto finishEntry = [&]() -> int {
        if (current < 0)
            return 0;
        const TLanguageFileEntry& e = file.Entries.at(current);
        for (int i = 0; i < codes.size(); ++i)
            if (e.Texts.at(i).isNull())
                return Fail(source, currentLine,
                            QStringLiteral("key %1 has no %2 text").arg(e.Key, codes.at(i)));
        return 0;
    };

    for (int n = 0; n < lines.size(); ++n) {
        const QString raw = lines.at(n);
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("@language "))) {
            // Each entry gets its slots from the languages known when its key is read, so a
            // language added later would leave earlier entries one slot short.
            if (!file.Entries.isEmpty())
                return Fail(source, n + 1, QStringLiteral("languages must come first"));
            // The prefix with its blank is 10 characters: "@language en English" leaves "en
            // English", which gives the code "en" and the name "English". A name of several words
            // is joined again.
            const QStringList parts = line.mid(10).trimmed().split(QLatin1Char(' '));
            if (parts.size() < 2)
                return Fail(source, n + 1, QStringLiteral("@language needs a code and a name"));
            codes << parts.first();
            file.Names << QStringList(parts.mid(1)).join(QLatin1Char(' '));
        } else if (!raw.at(0).isSpace()) {
            if (finishEntry())
                return 1;
            if (codes.isEmpty())
                return Fail(source, n + 1, QStringLiteral("no @language lines before the keys"));
            // Keys are compared in lower case, so "SomeKey" and "somekey" count as the same key.
            if (entryOfKey.contains(line.toLower()))
                return Fail(source, n + 1, QStringLiteral("key %1 given twice").arg(line));
            TLanguageFileEntry entry;
            entry.Key = line;
            for (int i = 0; i < codes.size(); ++i)
                entry.Texts << QString();
            file.Entries << entry;
            current = int(file.Entries.size()) - 1;
            currentLine = n + 1;
            entryOfKey.insert(line.toLower(), current);
        } else {
            // Only the first colon separates, so "en: Time: now" gives the code "en" and the text
            // "Time: now". A missing colon, one in first place or an undeclared code all give -1.
            const int colon = line.indexOf(QLatin1Char(':'));
            const int language = colon > 0 ? int(codes.indexOf(line.left(colon))) : -1;
            if (current < 0 || language < 0)
                return Fail(source, n + 1, QStringLiteral("expected 'code: text'"));
            QString text = line.mid(colon + 1).trimmed();
            if (!file.Entries[current].Texts[language].isNull())
                return Fail(source, n + 1, QStringLiteral("second %1 text").arg(codes[language]));
            // An empty text must not stay null, or finishEntry would report it as missing and a
            // second text for the same language would go unnoticed.
            if (text.isNull())
                text = QStringLiteral("");
            file.Entries[current].Texts[language] = text;
        }
    }
    if (finishEntry())
        return 1;

    QByteArray data;
    QString error;
    if (!WriteLanguageFile(file, data, &error))
        return Fail(source, 0, error);
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves an earlier output file as it was.
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return Fail(QString::fromLocal8Bit(argv[2]), 0, QStringLiteral("cannot write"));
    return 0;
}
