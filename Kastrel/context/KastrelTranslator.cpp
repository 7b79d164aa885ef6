/*
 * Reads a semicolon-separated UTF-8 table with one column per language and puts its texts and
 * hints on windows. SetFile only stores where the table lies; AvailableLanguages and LoadLanguage
 * read it afresh through ReadFile and ParseCsv. LoadLanguage fills the text and hint tables that
 * the translating methods look up, so until a language is loaded keys come back unchanged and
 * windows keep their own texts. A failed load leaves the previous language in place.
 */
#include "KastrelTranslator.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QWidget>

void Translator::SetFile(const QString& baseFolder, const QString& folder,
                         const QString& fileName) {
    FBaseFolder = baseFolder;
    FFolder = folder;
    FFileName = fileName;
}

QString Translator::FilePath() const {
    return QDir(QDir(FBaseFolder).filePath(FFolder)).filePath(FFileName);
}

// Works through the text one character at a time. Inside quotes, semicolons and line breaks belong
// to the field and a doubled quote stands for one: a;"b;""c""" gives the fields a and b;"c".
// Invalid UTF-8 or an open quote at the end rejects the whole content.
std::optional<QList<QStringList>> Translator::ParseCsv(const QByteArray& content) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(content);
    if (decoder.hasError())
        return std::nullopt;
    // A byte order mark left in the text would become part of the first cell, and ReadFile would
    // not recognise the "Key" header.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> records;
    QStringList record;
    QString field;
    // fieldStarted tells an empty field from an empty line: "a;" gives two fields, while a blank
    // line gives no record.
    bool quoted = false, fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quote opens a quoted field only while the field is empty; later in an unquoted
            // field it is an ordinary character.
            quoted = fieldStarted = true;
        } else if (c == QLatin1Char(';')) {
            record << field;
            field.clear();
            fieldStarted = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            if (fieldStarted || !field.isEmpty())
                records << (record << field);
            record.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        return std::nullopt; // an unterminated quote
    // The last record may end without a line break.
    if (fieldStarted || !field.isEmpty())
        records << (record << field);
    return records;
}

std::optional<QList<QStringList>> Translator::ReadFile() const {
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto records = ParseCsv(file.readAll());
    // The first record must start with Key and Kind; anything else is not taken as a translation
    // table.
    if (!records || records->isEmpty() || records->first().size() < 2 ||
        records->first().at(0).trimmed() != QLatin1String("Key") ||
        records->first().at(1).trimmed() != QLatin1String("Kind"))
        return std::nullopt;
    return records;
}

std::optional<QStringList> Translator::AvailableLanguages() const {
    const auto records = ReadFile();
    if (!records)
        return std::nullopt;
    QStringList languages;
    // Columns 0 and 1 are Key and Kind, so the languages start at 2.
    for (qsizetype i = 2; i < records->first().size(); ++i)
        languages << records->first().at(i).trimmed();
    return languages;
}

bool Translator::LoadLanguage(const QString& language) {
    const auto records = ReadFile();
    if (!records)
        return false;
    const qsizetype column = records->first().indexOf(language);
    // The test covers both an unknown language, where indexOf gives -1, and the names of the two
    // leading columns.
    if (language.isEmpty() || column < 2)
        return false;
    QHash<QString, QString> texts, hints;
    for (qsizetype r = 1; r < records->size(); ++r) {
        const QStringList& row = records->at(r);
        // Short rows and empty cells are left out, so an untranslated key falls back to the key
        // itself in Translate.
        if (row.size() <= column || row.at(0).isEmpty() || row.at(column).isEmpty())
            continue;
        // Every kind other than "hint" counts as text. If a key is repeated within a kind, the
        // later row wins.
        const QString kind = row.at(1).trimmed();
        (kind == QLatin1String("hint") ? hints : texts).insert(row.at(0), row.at(column));
    }
    // The members change only after all rows are read, so no failure can leave two languages
    // mixed.
    FTexts = std::move(texts);
    FHints = std::move(hints);
    FLanguage = language;
    return true;
}

QString Translator::Translate(const QString& key, Kind kind) const {
    const auto& table = kind == Hint ? FHints : FTexts;
    return table.value(key, key);
}

QString Translator::TranslateLines(const QString& key) const {
    QString text = Translate(key);
    // The table writes a line break as a backslash followed by n; here the pair becomes a real
    // one.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

void Translator::TranslateWindow(QWidget* window) const {
    if (!window)
        return;
    // The window's object name is the key of its title and the prefix for its children: in a
    // window named main, the child okBtn is looked up as main.okBtn.
    const QString prefix = window->objectName();
    if (const auto title = FTexts.constFind(prefix); title != FTexts.constEnd())
        window->setWindowTitle(*title);
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->objectName().isEmpty())
            continue;
        const QString key = prefix + QLatin1Char('.') + child->objectName();
        if (const auto text = FTexts.constFind(key); text != FTexts.constEnd()) {
            if (auto* label = qobject_cast<QLabel*>(child))
                label->setText(*text);
            else if (auto* button = qobject_cast<QAbstractButton*>(child))
                button->setText(*text);
            else if (auto* box = qobject_cast<QGroupBox*>(child))
                box->setTitle(*text);
            else if (auto* menu = qobject_cast<QMenu*>(child))
                menu->setTitle(*text);
        }
        // Hints apply to every named child widget, also to kinds that take no text above.
        if (const auto hint = FHints.constFind(key); hint != FHints.constEnd())
            child->setToolTip(*hint);
    }
    // Menu items are not widgets.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->objectName().isEmpty())
            continue;
        const QString key = prefix + QLatin1Char('.') + action->objectName();
        if (const auto text = FTexts.constFind(key); text != FTexts.constEnd())
            action->setText(*text);
    }
}
