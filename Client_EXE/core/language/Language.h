#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QWidget;

// Where the operator's choice of language is kept (the user's registry value "Language" under
// "Software\OrvexNetServer"). The program hands its own to InitLanguage.
class ILanguageSetting {
public:
    virtual ~ILanguageSetting() = default;
    // The chosen language's name; empty when none was chosen yet.
    virtual QString Read() const = 0;
    virtual void Save(const QString& name) = 0;
};

// The choice kept in the user's Qt settings under the same names: where it is kept until the
// registry's is handed in.
class TUserLanguageSetting : public ILanguageSetting {
public:
    QString Read() const override;
    void Save(const QString& name) override;
};

// The translation table: every text the operator sees is looked up by a key. Forms are
// translated by the names of their components (the name less its three-letter suffix).
// Installed on the application (TInstalledLanguage) it answers Tr() for the whole program: Qt's
// list of translators is the one place a process keeps its translation, and the table answers
// only the program's own texts (TextContext), leaving every other context (Qt's own, the forms'
// design texts) to Qt.
class TLanguage : public QTranslator {
public:
    TLanguage();

    QStringList LanguageNames;
    QString CurrentLanguage;
    bool NoLang = false;
    // Folder of Language.lng and Language.missing; the program's folder by default.
    QString ProgramDir;
    // Where the chosen language is read (it picks the table's column and marks the missing
    // keys); nullptr: the user's Qt settings. It must outlive the table.
    const ILanguageSetting* Setting = nullptr;

    // A key not in the table is added as "?key?" and noted in Language.missing once.
    QString Translate(const QString& key, bool replaceLineBreaks = false) const;
    QString ReverseTranslate(const QString& text) const;
    static QString NameToKey(const QString& name);

    // Replaces the table by these keys and texts (a table made in code rather than read).
    void SetTexts(const QList<QPair<QString, QString>>& items);
    // False (table unchanged) when the file is missing or broken; LoadError() then says why,
    // for whoever shows it.
    bool LoadLanguage(const QString& fileName);
    QString LoadError() const { return FLoadError; }
    void LoadLanguageNames(const QString& fileName);
    void ExportDefinitionFile(const QString& fileName) const;

    int ItemCount() const;
    bool HasKey(const QString& key) const;

    // What Tr() asks of the installed translators.
    static constexpr const char* TextContext = "Orvex";
    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;

private:
    QString FilePath(const QString& fileName) const;
    void LogMissingKey(const QString& key) const;

    // Translate() adds the keys it misses; Qt may ask from any thread.
    mutable QMutex FLock;
    mutable QList<QPair<QString, QString>> Items; // key and text, in file order
    mutable QHash<QString, int> Index;            // lower-case key to its first item
    QString FLoadError;
};

// Makes a table the one Tr() and the forms read while this lives. Tables installed later
// answer first, so a nested one stands in for the outer until it goes.
class TInstalledLanguage {
public:
    explicit TInstalledLanguage(TLanguage& language);
    ~TInstalledLanguage();
    TInstalledLanguage(const TInstalledLanguage&) = delete;
    TInstalledLanguage& operator=(const TInstalledLanguage&) = delete;

private:
    TLanguage& FLanguage;
};

// Reads the choice from `setting` into `language`, asks for a language when none is stored
// there (and stores the answer) and loads its texts, telling the operator when the file cannot
// be read (the UI library: it asks with a form). The setting must outlive the table.
void InitLanguage(TLanguage& language, ILanguageSetting& setting);
// Whether the program was started with "nolang" as its first argument (every text then shows
// its key).
bool IsNoLangArgument(const QStringList& arguments);

// The translation of a key through the installed table (the key itself when there is none).
QString Tr(const QString& key);
QString TranslateFilterText(const QString& englishText);
// Whether a table is installed.
bool HasLanguage();

// The forms' translation through the installed table; nothing happens without one (the UI
// library: it walks the widgets).
// Translates a form's title and components the first time it is asked; a form already
// translated is left alone (its texts are translations now, not keys).
void TranslateForm(QWidget* form);
// Translates one component and what it holds, again each time it is asked.
void TranslateComponent(QObject* component);
