// Every key that a form or the code asks for must have a text in every language of the
// Language.lng built beside the program.
#include "LanguageFile.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
// Widget classes translated by their component name.
const QSet<QString> NamedClasses = {
    QStringLiteral("QLabel"),    QStringLiteral("QPushButton"),       QStringLiteral("QToolButton"),
    QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton"),      QStringLiteral("QGroupBox"),
    QStringLiteral("QMenu"),     QStringLiteral("QCommandLinkButton")};

// The last three characters of a component name are taken as a suffix: "SaveBtn" gives "Save".
// Without the lower bound of zero a two-letter name would ask left() for -1 characters, and Qt
// answers a negative count with the whole string.
QString NameToKey(const QString& name) {
    return name.left(qMax<qsizetype>(0, name.size() - 3));
}

// One request for a text. Where serves the failure message only: a form gives its path and
// component name, code its path and line, a template its path.
struct Use {
    QString Key;
    QString Where;
};

// Keys of one form, following the translator's rules.
void ScanForm(const QString& path, QList<Use>& uses) {
    QFile file(path);
    // QVERIFY returns from this helper alone. The failure is recorded, but everyKeyHasTexts goes
    // on with the next file.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // One widget or action whose end tag has not come yet. It is pushed at the start tag and
    // popped at the end tag, so a property read in between belongs to the last node on the stack.
    struct Node {
        QString Class, Name;
        bool Skipped; // inside a "NoLang" component
        bool NoLang;  // text set by code
        bool HasToolTip;
    };
    QList<Node> stack;
    bool top = true;
    // The value of a property stands in a child element, so the name is kept here until the
    // property's end tag; it tells which property a "bool" element belongs to.
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("widget") || tag == QLatin1String("action")) {
                const QString name = xml.attributes().value(QLatin1String("name")).toString();
                // The flag is inherited from the parent, so everything below a "NoLang" component
                // is left out, however deep. The noLang property is not inherited and silences its
                // own component only.
                const bool skipped = (!stack.isEmpty() && stack.last().Skipped) ||
                                     name.startsWith(QLatin1String("NoLang"));
                Node node{xml.attributes().value(QLatin1String("class")).toString(), name, skipped,
                          false, false};
                // The order of these three cases matters, as a later one overrides an earlier one.
                // The new node is not on the stack yet, so stack.last() is its parent, and the
                // first widget of the file ends up as "@form" whatever its class.
                if (tag == QLatin1String("action"))
                    node.Class = QStringLiteral("QAction");
                // Pages of a tab widget take their tab text from their name.
                if (!stack.isEmpty() && stack.last().Class == QLatin1String("QTabWidget"))
                    node.Class = QStringLiteral("@tab");
                if (top)
                    node.Class = QStringLiteral("@form");
                top = false;
                stack << node;
            } else if (tag == QLatin1String("property") && !stack.isEmpty()) {
                property = xml.attributes().value(QLatin1String("name")).toString();
                if (property == QLatin1String("toolTip"))
                    stack.last().HasToolTip = true;
            } else if (tag == QLatin1String("bool") && property == QLatin1String("noLang") &&
                       !stack.isEmpty()) {
                // readElementText also consumes the end tag of "bool", so the loop does not see
                // it; the property's own end tag still arrives and clears the name.
                stack.last().NoLang = xml.readElementText() == QLatin1String("true");
            } else if (tag == QLatin1String("bool") && property == QLatin1String("separator") &&
                       !stack.isEmpty()) {
                // A separator shows no text and is treated like noLang. A false value changes
                // nothing here, so it cannot undo a noLang read before it.
                if (xml.readElementText() == QLatin1String("true"))
                    stack.last().NoLang = true;
            }
        } else if (xml.isEndElement()) {
            const QString tag = xml.name().toString();
            if (tag == QLatin1String("property"))
                property.clear();
            if ((tag == QLatin1String("widget") || tag == QLatin1String("action")) &&
                !stack.isEmpty()) {
                // The node is taken off before any of the tests that skip it; leaving it there
                // would make later properties and children count as its own.
                const Node node = stack.takeLast();
                if (node.Skipped || node.NoLang || node.Name.isEmpty())
                    continue;
                const QString key = NameToKey(node.Name);
                const QString where = path + QStringLiteral(": ") + node.Name;
                // Hints are collected before the class is looked at, so a component of any class
                // needs a hint text once it has a toolTip property: "NameEdt" asks for "hintName"
                // even when its class has no text of its own.
                if (node.HasToolTip)
                    uses << Use{QStringLiteral("hint") + key, where};
                if (node.Class == QLatin1String("QGroupBox") && key == QLatin1String("NoText"))
                    continue;
                if (node.Name == QLatin1String("NewEventBlinkLabel"))
                    continue;
                // The "@" marks stand for forms and tab pages and cannot clash with a real class
                // name. A class outside these groups, such as QLineEdit, asks for no text.
                if (NamedClasses.contains(node.Class) || node.Class == QLatin1String("QAction") ||
                    node.Class.startsWith(QLatin1Char('@')))
                    uses << Use{key, where};
            }
        }
    }
    // atEnd() is also true after a parse error, so a broken form leaves the loop early; without
    // this check its remaining keys would go missing unnoticed.
    QVERIFY2(!xml.hasError(), qPrintable(path + QStringLiteral(": ") + xml.errorString()));
}

// The pattern wants a comma or a closing bracket right after the literal, so the literal must be
// the whole argument: Tr("Save") is taken, Tr("hint" + name) is not.
void ScanCode(const QString& path, QList<Use>& uses) {
    // Tr("key"), Translate(QStringLiteral("key")) and the like; keys built at run time
    // ("hint" + a name) come from the forms.
    static const QRegularExpression call(
        QStringLiteral("\\b(?:Tr|Translate|TranslateFilterText)\\(\\s*"
                       "(?:(?:QStringLiteral|QLatin1String)\\(\\s*\"((?:[^\"\\\\]|\\\\.)+)\"\\s*\\)"
                       "|\"((?:[^\"\\\\]|\\\\.)+)\")\\s*[,)]"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is searched as one text, not line by line, so a call whose argument stands on the
    // next line is found too.
    const QString text = QString::fromUtf8(file.readAll());
    auto it = call.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int line = int(text.left(m.capturedStart()).count(QLatin1Char('\n'))) + 1;
        // Only one of the two groups takes part in a match, the wrapped literal or the plain one;
        // the other is empty, so joining them gives the key.
        uses << Use{m.captured(1) + m.captured(2), path + QStringLiteral(":%1").arg(line)};
    }
}
// Texts a report template prints from the dictionary: fields of a dictionary pipeline, an
// element's "key" and "{tr:Key}" inside a text.
void ScanTemplate(const QString& path, QList<Use>& uses) {
    static const QSet<QString> dictionaries = {QStringLiteral("DictionaryJITPipeline"),
                                               QStringLiteral("ObjectListReportJITPipeline")};
    static const QRegularExpression inText(QStringLiteral("\\{tr:([^}]+)\\}"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that is not valid JSON gives a null document, which is not an object and fails here
    // too.
    QVERIFY2(document.isObject(), qPrintable(path));
    // A std::function, because the lambda has to call itself by name; it captures itself by
    // reference and is used only while this function runs.
    std::function<void(const QJsonValue&)> walk = [&](const QJsonValue& value) {
        if (value.isArray()) {
            for (const QJsonValue& item : value.toArray())
                walk(item);
            return;
        }
        if (!value.isObject())
            return;
        const QJsonObject o = value.toObject();
        if (dictionaries.contains(o.value(QLatin1String("source")).toString()))
            uses << Use{o.value(QLatin1String("field")).toString(), path};
        if (o.contains(QLatin1String("key")))
            uses << Use{o.value(QLatin1String("key")).toString(), path};
        // One text can hold several keys: "{tr:Date}: {tr:Driver}" gives Date and Driver. An
        // object without "text" yields an empty string and no match.
        for (auto it = inText.globalMatch(o.value(QLatin1String("text")).toString()); it.hasNext();)
            uses << Use{it.next().captured(1), path};
        // Goes into every member whatever its name, so an element is found at any depth.
        for (const QJsonValue& child : o)
            walk(child);
    };
    walk(document.object());
}
} // namespace

// The one test loads the table, gathers what the forms, the code and the report templates ask for
// into one list, and then looks up each key for each language.
class TestLanguageKeys : public QObject {
    Q_OBJECT
private slots:
    void everyKeyHasTexts();
};

void TestLanguageKeys::everyKeyHasTexts() {
    QFile lng(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"));
    QVERIFY2(lng.open(QIODevice::ReadOnly), "Language.lng is not built");
    TLanguageFile table;
    QString error;
    QVERIFY2(ParseLanguageFile(lng.readAll(), table, &error), qPrintable(error));
    QVERIFY(table.Names.size() >= 2);
    // Keys are compared in lower case. Where two entries differ only in case, or repeat, the first
    // one in the file counts.
    QHash<QString, QStringList> texts;
    for (const auto& e : std::as_const(table.Entries))
        if (!texts.contains(e.Key.toLower()))
            texts.insert(e.Key.toLower(), e.Texts);

    QList<Use> uses;
    // Kastrel keeps its own translation file; only the client's forms and code use this table.
    for (const char* folder : {"Client_EXE"}) {
        QDirIterator it(QStringLiteral(ORVEX_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.ui"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".ui")))
                ScanForm(path, uses);
            else
                ScanCode(path, uses);
        }
    }
    // The report templates delivered beside the program.
    QDirIterator templates(QStringLiteral(ORVEX_SOURCE_DIR "/Client_EXE/Reports"),
                           {QStringLiteral("*.rtm")}, QDir::Files);
    while (templates.hasNext())
        ScanTemplate(templates.next(), uses);
    // A wrong source folder would find nothing and so report nothing missing; this keeps such a
    // run from passing.
    QVERIFY(uses.size() > 5);
    QStringList missing;
    for (const Use& use : std::as_const(uses)) {
        // An unknown key gives an empty list, and value(i) beyond its end gives an empty string,
        // so a missing key and an empty text take the same path. With two languages an unknown key
        // is reported twice.
        const QStringList t = texts.value(use.Key.toLower());
        for (int i = 0; i < table.Names.size(); ++i)
            if (t.value(i).isEmpty()) {
                missing << QStringLiteral("%1 (%2) has no %3 text")
                               .arg(use.Key, use.Where, table.Names.at(i));
            }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLanguageKeys)
#include "tst_LanguageKeys.moc"
