/*
 * Looks up the program's texts by key and answers them through Qt's translators. LoadLanguage() or
 * SetTexts() fills a table, TInstalledLanguage installs it, and Tr() then reaches it by way of Qt,
 * translate() and Translate(). Items holds the pairs and Index the position for each lower-case
 * key, so both must change together under FLock. A lookup can change the table too, since an
 * unknown key is added and logged.
 */
#include "Language.h"
#include "LanguageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSettings>
#include <QTextStream>

namespace {
// The language the setting (or, without one, the user's Qt settings) holds.
QString ChosenLanguage(const ILanguageSetting* setting) {
    return setting ? setting->Read() : TUserLanguageSetting().Read();
}

// Asked with this, an installed table answers "1": whether there is one at all.
constexpr const char* InstalledQuestion = "installed";
} // namespace

// Gives an empty name when nothing was saved yet.
QString TUserLanguageSetting::Read() const {
    QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
    return s.value(QStringLiteral("Language")).toString();
}

void TUserLanguageSetting::Save(const QString& name) {
    QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
    s.setValue(QStringLiteral("Language"), name);
}

// The application object must exist by now, since Qt takes the program's folder from it.
TLanguage::TLanguage() : ProgramDir(QCoreApplication::applicationDirPath()) {}

// Only the file name is used; a folder given with it is ignored in favour of ProgramDir.
QString TLanguage::FilePath(const QString& fileName) const {
    return QDir(ProgramDir).filePath(QFileInfo(fileName).fileName());
}

// "CloseBtn" gives "Close". Names of three characters or fewer give an empty key; a negative
// length would make left() return the whole name.
QString TLanguage::NameToKey(const QString& name) {
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

QString TLanguage::Translate(const QString& key, bool replaceLineBreaks) const {
    // Shows ":key" without touching the table or the log.
    if (NoLang)
        return QLatin1Char(':') + key;
    QMutexLocker lock(&FLock);
    const QString lower = key.toLower();
    auto it = Index.constFind(lower);
    if (it == Index.constEnd()) {
        // Adding the key makes the next lookup find it, so it is logged once. The item goes in
        // first because its index comes from the new size.
        Items.append({key, QLatin1Char('?') + key + QLatin1Char('?')});
        it = Index.insert(lower, int(Items.size()) - 1);
        // Runs with FLock held, which is not recursive: nothing called from here may lock the
        // table again.
        LogMissingKey(key);
    }
    QString text = Items.at(*it).second;
    // The table holds a backslash and an "n" as two characters, not a real line break.
    if (replaceLineBreaks)
        text.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    return text;
}

QString TLanguage::translate(const char* context, const char* sourceText,
                             const char* disambiguation, int) const {
    // A null answer sends Qt on to the next translator, so texts of other contexts do not end up
    // in the table as missing keys.
    if (!context || qstrcmp(context, TextContext) != 0 || !sourceText)
        return QString();
    if (disambiguation && qstrcmp(disambiguation, InstalledQuestion) == 0)
        return QStringLiteral("1");
    QString text = Translate(QString::fromUtf8(sourceText));
    // Qt takes a null answer for "no translation here" and asks the next table; an empty text
    // of the table is the text to show.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

int TLanguage::ItemCount() const {
    QMutexLocker lock(&FLock);
    return int(Items.size());
}

// Also true for a key that Translate() added because it was missing.
bool TLanguage::HasKey(const QString& key) const {
    QMutexLocker lock(&FLock);
    return Index.contains(key.toLower());
}

void TLanguage::SetTexts(const QList<QPair<QString, QString>>& items) {
    QMutexLocker lock(&FLock);
    Items.clear();
    Index.clear();
    for (const auto& item : items) {
        Items.append(item);
        Index.insert(item.first.toLower(), int(Items.size()) - 1);
    }
}

// Searches the items in order, ignoring case; the first match wins, and an unknown text comes back
// as it is.
QString TLanguage::ReverseTranslate(const QString& text) const {
    QMutexLocker lock(&FLock);
    for (const auto& item : Items)
        if (item.second.compare(text, Qt::CaseInsensitive) == 0)
            return item.first;
    return text;
}

void TLanguage::LogMissingKey(const QString& key) const {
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
    // Parsed into a separate object first, so a damaged file leaves the current table in use.
    if (!ParseLanguageFile(file.readAll(), data, &error)) {
        FLoadError = QStringLiteral("Language file is damaged: ") + error;
        return false;
    }
    FLoadError.clear();
    QMutexLocker lock(&FLock);
    Items.clear();
    Index.clear();
    LanguageNames = data.Names;
    const QString stored = ChosenLanguage(Setting);
    // A name not in the file gives -1, which becomes 0, the first language. The same number picks
    // the column of each entry below.
    const int selected = qMax(0, int(data.Names.lastIndexOf(stored)));
    if (!data.Names.isEmpty())
        CurrentLanguage = data.Names.at(selected);
    for (const TLanguageFileEntry& entry : std::as_const(data.Entries)) {
        // An entry without this column gets an empty text.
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
    // Reads at most 64 KB and adds to the names already listed, where LoadLanguage() replaces
    // them.
    if (ParseLanguageNames(file.read(64 * 1024), names))
        LanguageNames += names;
}

// Writes the table as it stands, with the "?key?" items that lookups have added.
void TLanguage::ExportDefinitionFile(const QString& fileName) const {
    QFile file(FilePath(fileName));
    QMutexLocker lock(&FLock);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(WriteDefinitionFile(Items));
}

// Qt keeps a pointer to the table, so it must outlive this object.
TInstalledLanguage::TInstalledLanguage(TLanguage& language) : FLanguage(language) {
    QCoreApplication::installTranslator(&FLanguage);
}

TInstalledLanguage::~TInstalledLanguage() {
    QCoreApplication::removeTranslator(&FLanguage);
}

bool IsNoLangArgument(const QStringList& arguments) {
    // Argument 0 is the program itself.
    return arguments.size() > 1 && arguments.at(1) == QLatin1String("nolang");
}

QString Tr(const QString& key) {
    return QCoreApplication::translate(TLanguage::TextContext, key.toUtf8().constData());
}

bool HasLanguage() {
    // Without a table Qt returns the source text "0", so the comparison fails.
    return QCoreApplication::translate(TLanguage::TextContext, "0", InstalledQuestion) ==
           QLatin1String("1");
}

QString TranslateFilterText(const QString& englishText) {
    return Tr(englishText);
}
