#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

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
class TLanguage {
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

    QString Translate(const QString& key, bool replaceLineBreaks = false);
    QString ReverseTranslate(const QString& text) const;

    // The forms' translation is built with the widgets (the UI library); the table itself
    // needs none.
    void RegisterForm(QWidget* form);
    void UnregisterForm(QWidget* form);
    bool IsRegistered(const QString& name) const;
    void TranslateForm(QWidget* form);
    void TranslateComponent(QObject* component);
    static QString NameToKey(const QString& name);

    // Replaces the table by these keys and texts (a table made in code rather than read).
    void SetTexts(const QList<QPair<QString, QString>>& items);
    // False (table unchanged) when the file is missing or broken; LoadError() then says why,
    // for whoever shows it.
    bool LoadLanguage(const QString& fileName);
    QString LoadError() const { return FLoadError; }
    void LoadLanguageNames(const QString& fileName);
    void ExportDefinitionFile(const QString& fileName) const;

    int ItemCount() const { return int(Items.size()); }
    bool HasKey(const QString& key) const { return Index.contains(key.toLower()); }

private:
    QString FilePath(const QString& fileName) const;
    void LogMissingKey(const QString& key);
    QString KeyText(const QString& name);
    void TranslateWidgetRules(QObject* component, const QString& key);

    QList<QPair<QString, QString>> Items; // key and text, in file order
    QHash<QString, int> Index;            // lower-case key to its first item
    QMap<QString, QPointer<QObject>> RegisteredForms;
    QString FLoadError;
};

// The one translator, created by InitLanguage before any data module.
extern TLanguage* AppLanguage;

// Creates AppLanguage reading its choice from `setting`, asks for a language when none is
// stored there (and stores the answer) and loads its texts, telling the operator when the file
// cannot be read (the UI library: it asks with a form). The setting must outlive AppLanguage.
void InitLanguage(ILanguageSetting& setting);
// Whether the program was started with "nolang" as its first argument (every text then shows
// its key).
bool IsNoLangArgument(const QStringList& arguments);

// The translation of a key through AppLanguage (the key itself when there is none yet).
QString Tr(const QString& key);
QString TranslateFilterText(const QString& englishText);
