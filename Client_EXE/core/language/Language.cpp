#include "Language.h"
#include "ColumnLayout.h"
#include "LanguageChooseFrm.h"
#include "LanguageFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextStream>
#include <QToolBar>

TLanguage* AppLanguage = nullptr;

namespace {
// Texts translated by their own text (toolbar buttons, tab bars) remember their key, so a form
// registered a second time is not translated from an already translated text.
constexpr const char* KeyProperty = "orvexLangKey";
// Components whose text the code sets (a message box's text) carry this property in their form.
constexpr const char* NoLangProperty = "noLang";

TLanguageSettingStore& SettingStore() {
    static TLanguageSettingStore store{
        [] {
            QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
            return s.value(QStringLiteral("Language")).toString();
        },
        [](const QString& name) {
            QSettings s(QStringLiteral("OrvexNetServer"), QStringLiteral("Client"));
            s.setValue(QStringLiteral("Language"), name);
        }};
    return store;
}

QString RememberedKey(QObject* holder, const QString& key, const QString& current) {
    const QVariant stored = holder->property(key.toLatin1().constData());
    if (stored.isValid())
        return stored.toString();
    holder->setProperty(key.toLatin1().constData(), current);
    return current;
}
} // namespace

void SetLanguageSettingStore(TLanguageSettingStore store) {
    SettingStore() = std::move(store);
}

QString ReadLanguageSetting() {
    return SettingStore().Read ? SettingStore().Read() : QString();
}

void SaveLanguageSetting(const QString& name) {
    if (SettingStore().Save)
        SettingStore().Save(name);
}

TLanguage::TLanguage() : ProgramDir(QCoreApplication::applicationDirPath()) {
    ShowPlainMessage = [](const QString& text) { QMessageBox::warning(nullptr, QString(), text); };
}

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
                      ReadLanguageSetting() + QLatin1Char(',') + key);
}

bool TLanguage::LoadLanguage(const QString& fileName) {
    QFile file(FilePath(fileName));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        if (ShowPlainMessage)
            ShowPlainMessage(QStringLiteral("Language file not found"));
        return false;
    }
    TLanguageFile data;
    QString error;
    if (!ParseLanguageFile(file.readAll(), data, &error)) {
        if (ShowPlainMessage)
            ShowPlainMessage(QStringLiteral("Language file is damaged: ") + error);
        return false;
    }
    Items.clear();
    Index.clear();
    LanguageNames = data.Names;
    const QString stored = ReadLanguageSetting();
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

void TLanguage::RegisterForm(QWidget* form) {
    if (!form)
        return;
    const QString name = form->objectName().toLower();
    if (RegisteredForms.contains(name) && RegisteredForms.value(name))
        return;
    RegisteredForms.insert(name, form);
    TranslateForm(form);
}

void TLanguage::UnregisterForm(QWidget* form) {
    if (form)
        RegisteredForms.remove(form->objectName().toLower());
}

bool TLanguage::IsRegistered(const QString& name) const {
    return RegisteredForms.contains(name.toLower());
}

void TLanguage::TranslateForm(QWidget* form) {
    if (!form)
        return;
    if (!form->property(NoLangProperty).toBool() && !NameToKey(form->objectName()).isEmpty())
        form->setWindowTitle(KeyText(form->objectName()));
    for (QObject* child : form->children())
        TranslateComponent(child);
}

QString TLanguage::KeyText(const QString& name) {
    return Translate(NameToKey(name));
}

void TLanguage::TranslateComponent(QObject* component) {
    if (!component)
        return;
    const QString name = component->objectName();
    if (name.startsWith(QLatin1String("NoLang")))
        return;
    // Containers first: frames, panels and group boxes own their children. A tab bar's
    // children are its own scroll arrows, not the form's.
    if (component->isWidgetType() && !qobject_cast<QTabBar*>(component))
        for (QObject* child : component->children())
            TranslateComponent(child);
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
        component->property(NoLangProperty).toBool())
        return;
    const QString key = NameToKey(name);
    if (key.isEmpty())
        return; // a name without a key: nothing to look up
    if (auto* w = qobject_cast<QWidget*>(component); w && !w->toolTip().isEmpty())
        w->setToolTip(Translate(QStringLiteral("hint") + key));
    TranslateWidgetRules(component, key);
}

void TLanguage::TranslateWidgetRules(QObject* component, const QString& key) {
    if (auto* label = qobject_cast<QLabel*>(component)) {
        if (component->objectName() != QLatin1String("NewEventBlinkLabel"))
            label->setText(Translate(key));
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        button->setText(Translate(key));
    } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
        if (key != QLatin1String("NoText"))
            group->setTitle(Translate(key));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(component)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            if (!page.isEmpty() && !page.startsWith(QLatin1String("NoLang")))
                tabs->setTabText(i, Translate(NameToKey(page)));
        }
    } else if (auto* bar = qobject_cast<QTabBar*>(component)) {
        // Tab texts of a bare tab bar are stored as key and suffix ("NewEventsTab").
        if (!qobject_cast<QTabWidget*>(bar->parent()))
            for (int i = 0; i < bar->count(); ++i) {
                const QString stored =
                    RememberedKey(bar, QStringLiteral("orvexTab%1").arg(i), bar->tabText(i));
                bar->setTabText(i, Translate(NameToKey(stored)));
            }
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(Translate(key));
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        if (!action->isSeparator() && action->text() != QLatin1String("-"))
            action->setText(Translate(key));
    } else if (auto* toolbar = qobject_cast<QToolBar*>(component)) {
        for (QAction* a : toolbar->actions())
            if (a->objectName().isEmpty() && !a->isSeparator())
                a->setText(Translate(RememberedKey(a, QLatin1String(KeyProperty), a->text())));
    } else if (auto* view = qobject_cast<QTableView*>(component)) {
        if (QAbstractItemModel* model = view->model())
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString field = ColumnFieldName(model, c);
                if (!field.isEmpty())
                    model->setHeaderData(c, Qt::Horizontal, Translate(field));
            }
    }
}

void InitLanguage() {
    if (!AppLanguage)
        AppLanguage = new TLanguage;
    AppLanguage->LoadLanguageNames(QStringLiteral("Language.lng"));
    if (ReadLanguageSetting().isEmpty())
        ShowLanguageChooser(AppLanguage->LanguageNames);
    AppLanguage->LoadLanguage(QStringLiteral("Language.lng"));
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
