#include "Language.h"

#include "ColumnLayout.h"
#include "LanguageChooseFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

// The translation table's work on forms: it needs the widgets, so it is built with them.

namespace {
// Texts translated by their own text (toolbar buttons, tab bars) remember their key, so a form
// or component translated a second time is not translated from an already translated text.
constexpr const char* KeyProperty = "orvexLangKey";
// Components whose text the code sets (a message box's text) carry this property in their form.
constexpr const char* NoLangProperty = "noLang";
// Set on a form once it is translated: its texts are translations from then on, not keys.
constexpr const char* TranslatedProperty = "orvexTranslated";

QString RememberedKey(QObject* holder, const QString& key, const QString& current) {
    const QVariant stored = holder->property(key.toLatin1().constData());
    if (stored.isValid())
        return stored.toString();
    holder->setProperty(key.toLatin1().constData(), current);
    return current;
}

QString KeyText(const QString& name) {
    return Tr(TLanguage::NameToKey(name));
}

void TranslateWidgetRules(QObject* component, const QString& key) {
    if (auto* label = qobject_cast<QLabel*>(component)) {
        if (component->objectName() != QLatin1String("NewEventBlinkLabel"))
            label->setText(Tr(key));
    } else if (auto* button = qobject_cast<QAbstractButton*>(component)) {
        button->setText(Tr(key));
    } else if (auto* group = qobject_cast<QGroupBox*>(component)) {
        if (key != QLatin1String("NoText"))
            group->setTitle(Tr(key));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(component)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            if (!page.isEmpty() && !page.startsWith(QLatin1String("NoLang")))
                tabs->setTabText(i, Tr(TLanguage::NameToKey(page)));
        }
    } else if (auto* bar = qobject_cast<QTabBar*>(component)) {
        // Tab texts of a bare tab bar are stored as key and suffix ("NewEventsTab").
        if (!qobject_cast<QTabWidget*>(bar->parent()))
            for (int i = 0; i < bar->count(); ++i) {
                const QString stored =
                    RememberedKey(bar, QStringLiteral("orvexTab%1").arg(i), bar->tabText(i));
                bar->setTabText(i, Tr(TLanguage::NameToKey(stored)));
            }
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(Tr(key));
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        if (!action->isSeparator() && action->text() != QLatin1String("-"))
            action->setText(Tr(key));
    } else if (auto* toolbar = qobject_cast<QToolBar*>(component)) {
        for (QAction* a : toolbar->actions())
            if (a->objectName().isEmpty() && !a->isSeparator())
                a->setText(Tr(RememberedKey(a, QLatin1String(KeyProperty), a->text())));
    } else if (auto* view = qobject_cast<QTableView*>(component)) {
        if (QAbstractItemModel* model = view->model())
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString field = ColumnFieldName(model, c);
                if (!field.isEmpty())
                    model->setHeaderData(c, Qt::Horizontal, Tr(field));
            }
    }
}

void TranslateTree(QObject* component) {
    if (!component)
        return;
    const QString name = component->objectName();
    if (name.startsWith(QLatin1String("NoLang")))
        return;
    // Containers first: frames, panels and group boxes own their children. A tab bar's
    // children are its own scroll arrows, not the form's.
    if (component->isWidgetType() && !qobject_cast<QTabBar*>(component))
        for (QObject* child : component->children())
            TranslateTree(child);
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
        component->property(NoLangProperty).toBool())
        return;
    const QString key = TLanguage::NameToKey(name);
    if (key.isEmpty())
        return; // a name without a key: nothing to look up
    if (auto* w = qobject_cast<QWidget*>(component); w && !w->toolTip().isEmpty())
        w->setToolTip(Tr(QStringLiteral("hint") + key));
    TranslateWidgetRules(component, key);
}
} // namespace

void TranslateForm(QWidget* form) {
    if (!form || form->property(TranslatedProperty).toBool() || !HasLanguage())
        return;
    form->setProperty(TranslatedProperty, true);
    if (!form->property(NoLangProperty).toBool() &&
        !TLanguage::NameToKey(form->objectName()).isEmpty())
        form->setWindowTitle(KeyText(form->objectName()));
    for (QObject* child : form->children())
        TranslateTree(child);
}

void TranslateComponent(QObject* component) {
    if (HasLanguage())
        TranslateTree(component);
}

void InitLanguage(TLanguage& language, ILanguageSetting& setting) {
    language.Setting = &setting;
    language.LoadLanguageNames(QStringLiteral("Language.lng"));
    if (setting.Read().isEmpty())
        ShowLanguageChooser(language.LanguageNames, setting);
    if (!language.LoadLanguage(QStringLiteral("Language.lng")))
        QMessageBox::warning(nullptr, QString(), language.LoadError());
}
