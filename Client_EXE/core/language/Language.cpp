#include "Language.h"
#include "LanguageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

TLanguage* AppLanguage = nullptr;

namespace {
// The language the setting (or, without one, the user's Qt settings) holds.
QString ChosenLanguage(const ILanguageSetting* setting) {
    return setting ? setting->Read() : TUserLanguageSetting().Read();
}
} // namespace

QString TUserLanguageSetting::Read() const {
    QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
    return s.value(QStringLiteral("Language")).toString();
}

void TUserLanguageSetting::Save(const QString& name) {
    QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
    s.setValue(QStringLiteral("Language"), name);
}

TLanguage::TLanguage() : ProgramDir(QCoreApplication::applicationDirPath()) {}

QString TLanguage::FilePath(const QString& fileName) const {
    return QDir(ProgramDir).filePath(QFileInfo(fileName).fileName());
}

QString TLanguage::NameToKey(const QString& name) {
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

QString TLanguage::Translate(const QString& key, bool replaceLineBreaks) {
    if (NoLang)
        return QLatin1Char(':') + key;
    const QString lower = key.toLower();
    auto it = Index.constFind(lower);
    if (it == Index.constEnd()) {
        Items.append({key, QLatin1Char('?') + key + QLatin1Char('?')});
        it = Index.insert(lower, int(Items.size()) - 1);
        LogMissingKey(key);
    }
    QString text = Items.at(*it).second;
    if (replaceLineBreaks)
        text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return text;
}

void TLanguage::SetTexts(const QList<QPair<QString, QString>>& items) {
    Items.clear();
    Index.clear();
    for (const auto& item : items) {
        Items.append(item);
        Index.insert(item.first.toLower(), int(Items.size()) - 1);
    }
}

QString TLanguage::ReverseTranslate(const QString& text) const {
    for (const auto& item : Items)
        if (item.second.compare(text, Qt::CaseInsensitive) == 0)
            return item.first;
    return text;
}

void TLanguage::LogMissingKey(const QString& key) {
    if (key.isEmpty())
        return;
    AppendMissingLine(FilePath(QStringLiteral("Language.missing")),
                      ChosenLanguage(Setting) + QLatin1Char(',') + key);
}

bool TLanguage::LoadLanguage(const QString& fileName) {
    QFile file(FilePath(fileName));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        FLoadError = QStringLiteral("Language file not found");
        return false;
    }
    TLanguageFile data;
    QString error;
    if (!ParseLanguageFile(file.readAll(), data, &error)) {
        FLoadError = QStringLiteral("Language file is damaged: ") + error;
        return false;
    }
    FLoadError.clear();
    Items.clear();
    Index.clear();
    LanguageNames = data.Names;
    const QString stored = ChosenLanguage(Setting);
    const int selected = qMax(0, int(data.Names.lastIndexOf(stored)));
    if (!data.Names.isEmpty())
        CurrentLanguage = data.Names.at(selected);
    for (const TLanguageFileEntry& entry : std::as_const(data.Entries)) {
        Items.append({entry.Key, entry.Texts.value(selected)});
        // The first of several equal keys wins.
        Index.insert(entry.Key.toLower(), Index.value(entry.Key.toLower(), int(Items.size()) - 1));
    }
    return true;
}

void TLanguage::LoadLanguageNames(const QString& fileName) {
    QFile file(FilePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringList names;
    if (ParseLanguageNames(file.read(64 * 1024), names))
        LanguageNames += names;
}

void TLanguage::ExportDefinitionFile(const QString& fileName) const {
    QFile file(FilePath(fileName));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(WriteDefinitionFile(Items));
}

QString TLanguage::KeyText(const QString& name) {
    return Translate(NameToKey(name));
}

bool IsNoLangArgument(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("nolang");
}

QString Tr(const QString& key) {
    return AppLanguage ? AppLanguage->Translate(key) : key;
}

QString TranslateFilterText(const QString& englishText) {
    return Tr(englishText);
}
