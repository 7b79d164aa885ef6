/*
 * Checks how a language table is read, how a language is chosen, and how texts reach Tr() and
 * whole trees of widgets. Before each test init() writes a table of nine entries in two languages
 * to a temporary directory, loads it with Lithuanian as the stored choice and installs it for the
 * application; cleanup() takes it out again. The directory outlives the single test, and with it
 * the log of missing keys. Many tests read that log to show that no key was looked up in vain, so
 * an unexpected line there is a failure even when the texts are right.
 */
#include "Language.h"
#include "LanguageFile.h"
#include "TestTexts.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <optional>

// Qt Test runs init() and cleanup() around each test function, and around each row of those with
// data, so a test may change the table, the stored choice or the installation freely.
class TestLanguage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectsStoredLanguage_data();
    void selectsStoredLanguage();
    void keysIgnoreCase();
    void missingKeyLoggedOnce();
    void noLangShowsKey();
    void lineBreaks();
    void reverseTranslate();
    void missingFileKeepsTable();
    void brokenFile_data();
    void brokenFile();
    void tooLongTextRefused();
    void componentWalk();
    void noLangSubtreeUntouched();
    void secondRegistrationKeepsTranslations();
    void definitionFile();
    void noLangArgument_data();
    void noLangArgument();
    void initAsksForLanguage();
    void trAsksInstalledTable_data();
    void trAsksInstalledTable();
    void otherContextsLeftToQt();
    void formWithoutTableKeepsDesign();

private:
    void WriteTable(const QList<TLanguageFileEntry>& entries);
    QStringList MissingLines() const;

    // Lives as long as the test object, so a file written by one test is still there for the next
    // unless it is removed or overwritten.
    QTemporaryDir Dir;
    TestLanguageSetting Stored; // the user's choice
    // Owned here: created in init(), deleted in cleanup(), and replaced in between by
    // initAsksForLanguage().
    TLanguage* Lang = nullptr;
    // Optional, so that a test can take the table out and put it back. It is built on *Lang and
    // has to be reset before Lang is deleted.
    std::optional<TInstalledLanguage> Installed; // Lang, as the application's table
};

void TestLanguage::init() {
    Stored.Name = QStringLiteral("Lietuvių");
    // A key already in the log is not written again, so a log left by an earlier test would change
    // what the next one finds.
    QFile::remove(Dir.filePath(QStringLiteral("Language.missing")));
    // Keys match object names without their type ending, such as Title for TitleLab. Ok and OK
    // differ only in case on purpose, for keysIgnoreCase(), and Lines holds a backslash and an n,
    // not a real line break.
    WriteTable({{QStringLiteral("Title"), {QStringLiteral("Title"), QStringLiteral("Pavadinimas")}},
                {QStringLiteral("Ok"), {QStringLiteral("OK"), QStringLiteral("Gerai")}},
                {QStringLiteral("OK"), {QStringLiteral("second"), QStringLiteral("antras")}},
                {QStringLiteral("Lines"), {QStringLiteral("a\\nb"), QStringLiteral("a\\nb")}},
                {QStringLiteral("File"), {QStringLiteral("File"), QStringLiteral("Failas")}},
                {QStringLiteral("Open"), {QStringLiteral("Open"), QStringLiteral("Atidaryti")}},
                {QStringLiteral("hintOk"), {QStringLiteral("Press"), QStringLiteral("Spauskite")}},
                {QStringLiteral("NewEvents"), {QStringLiteral("New"), QStringLiteral("Nauji")}},
                {QStringLiteral("Group"), {QStringLiteral("Group"), QStringLiteral("Grupė")}}});
    Lang = new TLanguage;
    Lang->ProgramDir = Dir.path();
    // Has to be set before loading, because LoadLanguage() picks the language by the stored name.
    Lang->Setting = &Stored;
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    Installed.emplace(*Lang);
}

void TestLanguage::cleanup() {
    // The installation goes first, so that the application is not left with a deleted table.
    Installed.reset();
    delete Lang;
}

// The two names are fixed, so each entry must bring two texts, English first. The file is closed
// when the method returns, which puts its bytes on disk before a test loads it.
void TestLanguage::WriteTable(const QList<TLanguageFileEntry>& entries) {
    TLanguageFile file;
    file.Names = {QStringLiteral("English"), QStringLiteral("Lietuvių")};
    file.Entries = entries;
    QByteArray data;
    QVERIFY(WriteLanguageFile(file, data));
    QFile out(Dir.filePath(QStringLiteral("Language.lng")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(data);
}

QStringList TestLanguage::MissingLines() const {
    return ReadMissingLines(Dir.filePath(QStringLiteral("Language.missing")));
}

void TestLanguage::selectsStoredLanguage_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("title");
    QTest::newRow("second") << "Lietuvių"
                            << "Lietuvių"
                            << "Pavadinimas";
    QTest::newRow("first") << "English"
                           << "English"
                           << "Title";
    // A stored name that the file does not have falls back to the file's first language, and so
    // does an empty one.
    QTest::newRow("unknown takes first") << "Deutsch"
                                         << "English"
                                         << "Title";
    // Names of languages are compared exactly, unlike keys.
    QTest::newRow("case matters") << "english"
                                  << "English"
                                  << "Title";
    QTest::newRow("none stored") << ""
                                 << "English"
                                 << "Title";
}

void TestLanguage::selectsStoredLanguage() {
    QFETCH(QString, stored);
    QFETCH(QString, current);
    QFETCH(QString, title);
    Stored.Name = stored;
    // init() has already loaded the file with Lithuanian chosen; loading again makes the changed
    // choice count.
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    QCOMPARE(Lang->CurrentLanguage, current);
    QCOMPARE(Lang->LanguageNames, QStringList({"English", "Lietuvių"}));
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), title);
}

// The last check asks for OK in the exact spelling of the second entry and still gets Gerai from
// Ok, not antras.
void TestLanguage::keysIgnoreCase() {
    QCOMPARE(Lang->Translate(QStringLiteral("title")), QStringLiteral("Pavadinimas"));
    QCOMPARE(Lang->Translate(QStringLiteral("TITLE")), QStringLiteral("Pavadinimas"));
    // Of two keys equal but for case, the first in the file wins.
    QCOMPARE(Lang->Translate(QStringLiteral("OK")), QStringLiteral("Gerai"));
}

void TestLanguage::missingKeyLoggedOnce() {
    // A key that is not in the table comes back between question marks, the second time as well,
    // but the log gets one line: the language, a comma and the key.
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    QCOMPARE(MissingLines(), QStringList({"Lietuvių,Nowhere"}));
    // A later run does not write the line again.
    TLanguage next;
    // A second object on the same directory stands for the next run of the program. It shares no
    // memory with Lang, so it can know of the logged key only from the file.
    next.ProgramDir = Dir.path();
    next.Setting = &Stored;
    next.LoadLanguage(QStringLiteral("Language.lng"));
    QCOMPARE(next.Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    // A key that is new to the log is added after the lines already there.
    next.Translate(QStringLiteral("Elsewhere"));
    QCOMPARE(MissingLines(), QStringList({"Lietuvių,Nowhere", "Lietuvių,Elsewhere"}));
}

// With NoLang set the keys themselves are shown after a colon, and nothing is logged. That holds
// for a key the table has, as the label's :Title shows, and for one it lacks, as the window's
// :Test does.
void TestLanguage::noLangShowsKey() {
    Lang->NoLang = true;
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral(":Nowhere"));
    QVERIFY(MissingLines().isEmpty());
    QWidget form;
    form.setObjectName(QStringLiteral("TestFrm"));
    auto* label = new QLabel(QStringLiteral("design"), &form);
    label->setObjectName(QStringLiteral("TitleLab"));
    TranslateForm(&form);
    QCOMPARE(label->text(), QStringLiteral(":Title"));
    QCOMPARE(form.windowTitle(), QStringLiteral(":Test"));
}

void TestLanguage::lineBreaks() {
    QCOMPARE(Lang->Translate(QStringLiteral("Lines")), QStringLiteral("a\\nb"));
    QCOMPARE(Lang->Translate(QStringLiteral("Lines"), true), QStringLiteral("a\r\nb"));
}

// Looks for a text of the current language, ignoring case, and gives back its key. A text that is
// not found is returned as it came.
void TestLanguage::reverseTranslate() {
    QCOMPARE(Lang->ReverseTranslate(QStringLiteral("pavadinimas")), QStringLiteral("Title"));
    QCOMPARE(Lang->ReverseTranslate(QStringLiteral("unknown")), QStringLiteral("unknown"));
}

void TestLanguage::missingFileKeepsTable() {
    // A failed load must leave the program with the texts it had, so the old table is still asked
    // below.
    QVERIFY(!Lang->LoadLanguage(QStringLiteral("Nothing.lng")));
    QCOMPARE(Lang->LoadError(), QStringLiteral("Language file not found"));
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), QStringLiteral("Pavadinimas"));
    // A later good load leaves no stale error behind.
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    QCOMPARE(Lang->LoadError(), QString());
}

void TestLanguage::brokenFile_data() {
    QTest::addColumn<QByteArray>("data");
    // The bytes changed below follow from the layout: bytes 0 to 3 count the languages, lowest
    // byte first, 4 to 7 give the length of the first name, and byte 8 is that name, A.
    QByteArray good;
    TLanguageFile f;
    f.Names = {QStringLiteral("A")};
    f.Entries = {{QStringLiteral("k"), {QStringLiteral("v")}}};
    QVERIFY(WriteLanguageFile(f, good));
    QTest::newRow("cut short") << good.left(good.size() - 1);
    QByteArray longString = good;
    longString[8] = char(0x00);
    longString[4] = char(0x10); // name length 16 with only a few bytes left
    QTest::newRow("length past end") << longString;
    QByteArray hugeCount = good;
    // The count becomes 65535 languages in a file of a few bytes, so it cannot be believed before
    // the data is there.
    hugeCount[0] = char(0xff);
    hugeCount[1] = char(0xff);
    QTest::newRow("huge count") << hugeCount;
    QByteArray negative = good;
    // Four ff bytes are -1 when read as a signed 32-bit length.
    negative[4] = negative[5] = negative[6] = negative[7] = char(0xff);
    QTest::newRow("negative length") << negative;
}

// The same bytes go to the parser directly and through LoadLanguage(): the parser's own message
// must appear behind the general one, and the loaded table must stay in use.
void TestLanguage::brokenFile() {
    QFETCH(QByteArray, data);
    TLanguageFile parsed;
    QString error;
    QVERIFY(!ParseLanguageFile(data, parsed, &error));
    QVERIFY(!error.isEmpty());
    QFile out(Dir.filePath(QStringLiteral("Broken.lng")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(data);
    // The file object is still in scope, so without closing it the bytes might not be on disk when
    // the file is loaded.
    out.close();
    QVERIFY(!Lang->LoadLanguage(QStringLiteral("Broken.lng")));
    QCOMPARE(Lang->LoadError(), QStringLiteral("Language file is damaged: ") + error);
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), QStringLiteral("Pavadinimas"));
}

// The limit is 255 characters: 256 are refused in writing, not cut, and 255 come back whole.
void TestLanguage::tooLongTextRefused() {
    TLanguageFile f;
    f.Names = {QStringLiteral("A")};
    f.Entries = {{QStringLiteral("k"), {QString(256, QLatin1Char('x'))}}};
    QByteArray data;
    QString error;
    QVERIFY(!WriteLanguageFile(f, data, &error));
    f.Entries = {{QStringLiteral("k"), {QString(255, QLatin1Char('x'))}}};
    QVERIFY(WriteLanguageFile(f, data, &error));
    TLanguageFile back;
    QVERIFY(ParseLanguageFile(data, back));
    QCOMPARE(back.Entries.first().Texts.first().size(), 255);
}

// Builds a form with one widget for each rule of the walk. The key is the object name without its
// type ending: TitleFrm gives Title, OkBtn gives Ok, and the button's tool tip is looked up as
// hintOk.
void TestLanguage::componentWalk() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* group = new QGroupBox(&form);
    group->setObjectName(QStringLiteral("GroupBox"));
    auto* button = new QPushButton(QStringLiteral("design"), group);
    button->setObjectName(QStringLiteral("OkBtn"));
    button->setToolTip(QStringLiteral("design hint"));
    auto* untitled = new QGroupBox(QStringLiteral("keep"), &form);
    // The table has no key NoText, yet the title stays and nothing is logged: widgets named this
    // way are passed over.
    untitled->setObjectName(QStringLiteral("NoTextGrp"));
    auto* blink = new QLabel(QStringLiteral("blink"), &form);
    // Left alone as well, although its key is not in the table; otherwise the label would show a
    // key between question marks.
    blink->setObjectName(QStringLiteral("NewEventBlinkLabel"));
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName(QStringLiteral("PagesTbc"));
    auto* page = new QWidget;
    // The caption of a tab comes from the name of its page, NewEventsTab giving NewEvents, and not
    // from the tab widget's name.
    page->setObjectName(QStringLiteral("NewEventsTab"));
    tabs->addTab(page, QStringLiteral("design"));
    auto* menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("FileMnu"));
    // The action is only a child of the form and sits in no menu, so the walk has to find actions
    // among the child objects.
    auto* open = new QAction(QStringLiteral("design"), &form);
    open->setObjectName(QStringLiteral("OpenAct"));
    auto* separator = new QAction(&form);
    separator->setObjectName(QStringLiteral("Sep1Act"));
    // Without this the action would be looked up as Sep1, and the missing key would show in the
    // log.
    separator->setSeparator(true);
    separator->setText(QStringLiteral("-"));

    TranslateForm(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Pavadinimas"));
    QCOMPARE(group->title(), QStringLiteral("Grupė"));
    QCOMPARE(button->text(), QStringLiteral("Gerai"));
    QCOMPARE(button->toolTip(), QStringLiteral("Spauskite"));
    QCOMPARE(untitled->title(), QStringLiteral("keep"));
    QCOMPARE(blink->text(), QStringLiteral("blink"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Nauji"));
    QCOMPARE(menu->title(), QStringLiteral("Failas"));
    QCOMPARE(open->text(), QStringLiteral("Atidaryti"));
    QCOMPARE(separator->text(), QStringLiteral("-"));
    // Widgets Qt makes for itself (the tab bar's scroll arrows) have no keys to look up.
    QCOMPARE(MissingLines(), QStringList());
    // A form is translated once: texts the code sets afterwards stay.
    button->setText(QStringLiteral("set by code"));
    // The form carries a mark that it has been translated, so this call does nothing.
    TranslateForm(&form);
    QCOMPARE(button->text(), QStringLiteral("set by code"));
    // Another form of the same name is a form of its own.
    QWidget second;
    second.setObjectName(QStringLiteral("TitleFrm"));
    TranslateForm(&second);
    QCOMPARE(second.windowTitle(), QStringLiteral("Pavadinimas"));
}

void TestLanguage::noLangSubtreeUntouched() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* panel = new QWidget(&form);
    // The prefix shuts off the whole subtree: TitleLab inside would find Title in the table, yet
    // it keeps its design text. On a single widget, as on the label below, it does the same for
    // that widget.
    panel->setObjectName(QStringLiteral("NoLangPnl"));
    auto* inner = new QLabel(QStringLiteral("design"), panel);
    inner->setObjectName(QStringLiteral("TitleLab"));
    auto* own = new QLabel(QStringLiteral("design"), &form);
    own->setObjectName(QStringLiteral("NoLangTitleLab"));
    TranslateForm(&form);
    QCOMPARE(inner->text(), QStringLiteral("design"));
    QCOMPARE(own->text(), QStringLiteral("design"));
    QVERIFY(MissingLines().isEmpty());
}

void TestLanguage::secondRegistrationKeepsTranslations() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* bar = new QToolBar(&form);
    bar->setObjectName(QStringLiteral("MainTbr"));
    // The action gets no object name, so its text File serves as the key.
    QAction* file = bar->addAction(QStringLiteral("File"));
    TranslateForm(&form);
    QCOMPARE(file->text(), QStringLiteral("Failas"));
    TranslateForm(&form); // already translated: nothing happens
    // Translated again on purpose, the button is looked up by the key it had, not its text.
    TranslateComponent(&form);
    QCOMPARE(file->text(), QStringLiteral("Failas"));
    QVERIFY(MissingLines().isEmpty());
}

void TestLanguage::definitionFile() {
    // A missing key joins the table with its marked text, which is why it is exported as the last
    // entry.
    Lang->Translate(QStringLiteral("Extra"));
    // Only the file name counts: the file is written to ProgramDir, whatever directory the path
    // names.
    Lang->ExportDefinitionFile(QStringLiteral("/elsewhere/Definition.def"));
    QFile f(Dir.filePath(QStringLiteral("Definition.def")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Same layout as a one-language table without the name list.
    QByteArray data = QByteArray("\x01\x00\x00\x00\x01\x00\x00\x00x", 9) + f.readAll();
    TLanguageFile parsed;
    QVERIFY(ParseLanguageFile(data, parsed));
    QCOMPARE(parsed.Entries.size(), Lang->ItemCount());
    QCOMPARE(parsed.Entries.first().Key, QStringLiteral("Title"));
    QCOMPARE(parsed.Entries.first().Texts.first(), QStringLiteral("Pavadinimas"));
    QCOMPARE(parsed.Entries.last().Texts.first(), QStringLiteral("?Extra?"));
}

void TestLanguage::noLangArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("noLang");
    // The first entry is the program's own name. The word counts only directly after it and in
    // this exact spelling.
    QTest::newRow("first") << QStringList{"prog", "nolang"} << true;
    QTest::newRow("case matters") << QStringList{"prog", "NoLang"} << false;
    QTest::newRow("second place") << QStringList{"prog", "x", "nolang"} << false;
    QTest::newRow("none") << QStringList{"prog"} << false;
}

void TestLanguage::noLangArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, noLang);
    QCOMPARE(IsNoLangArgument(arguments), noLang);
}

void TestLanguage::initAsksForLanguage() {
    // No stored language: the chooser offers the file's languages and stores the pick.
    Stored.Name.clear();
    // The same order as in cleanup(). The new table is not loaded here, so that InitLanguage() has
    // to do it.
    Installed.reset();
    delete Lang;
    Lang = new TLanguage;
    Lang->ProgramDir = Dir.path();
    Installed.emplace(*Lang);
    QStringList offered;
    // InitLanguage() does not return while the chooser is open, so the answer is queued before the
    // call and runs from the dialog's own event loop.
    QTimer::singleShot(0, [&offered] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* chooser = QApplication::activeModalWidget();
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Language Choose Form"));
        const auto radios = chooser->findChildren<QRadioButton*>();
        for (QRadioButton* r : radios)
            offered << r->text();
        QVERIFY(radios.first()->isChecked());
        // The first language is preselected; picking the last one shows that the choice is taken
        // over and not the default.
        radios.last()->setChecked(true);
        chooser->findChild<QPushButton*>(QStringLiteral("SelectBtn"))->click();
    });
    InitLanguage(*Lang, Stored);
    QCOMPARE(offered, QStringList({"English", "Lietuvių"}));
    QCOMPARE(Stored.Name, QStringLiteral("Lietuvių"));
    QCOMPARE(Lang->CurrentLanguage, QStringLiteral("Lietuvių"));
    // Tr() asks the installed table, so this also shows that InitLanguage() filled that very
    // object.
    QCOMPARE(Tr(QStringLiteral("Ok")), QStringLiteral("Gerai"));

    // With a stored language no question is asked.
    InitLanguage(*Lang, Stored);
    QCOMPARE(Lang->CurrentLanguage, QStringLiteral("Lietuvių"));
}

// Tr() asks the table installed last and no other. With none installed it gives back the bare key,
// without question marks.
void TestLanguage::trAsksInstalledTable_data() {
    QTest::addColumn<QString>("tables"); // which are installed when Tr() asks
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("none: the key") << "none"
                                   << "Title"
                                   << "Title";
    QTest::newRow("the program's") << "program"
                                   << "title"
                                   << "Pavadinimas";
    QTest::newRow("missing key") << "program"
                                 << "Nowhere"
                                 << "?Nowhere?";
    QTest::newRow("nested first") << "nested"
                                  << "Title"
                                  << "Inner";
    // The outer table has Ok, but a miss in the nested one is final and is not passed on.
    QTest::newRow("nested misses on its own") << "nested"
                                              << "Ok"
                                              << "?Ok?";
    // An entry with an empty text is found, not missing, so no question marks appear.
    QTest::newRow("empty text stays empty") << "nested"
                                            << "Blank"
                                            << "";
    QTest::newRow("nested gone") << "nested gone"
                                 << "Title"
                                 << "Pavadinimas";
}

void TestLanguage::trAsksInstalledTable() {
    QFETCH(QString, tables);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // The nested table gets a directory of its own, which keeps its missing keys out of the outer
    // table's log.
    QTemporaryDir innerDir;
    TLanguage inner;
    inner.ProgramDir = innerDir.path();
    inner.SetTexts(
        {{QStringLiteral("Title"), QStringLiteral("Inner")}, {QStringLiteral("Blank"), QString()}});
    // Declared after the table it installs, so it is destroyed before it, and the outer table is
    // back in place when cleanup() runs.
    std::optional<TInstalledLanguage> nested;
    if (tables == QLatin1String("none"))
        Installed.reset();
    // Covers both "nested" and "nested gone"; the latter is taken out again below, to show that
    // the outer table answers once more.
    if (tables.startsWith(QLatin1String("nested")))
        nested.emplace(inner);
    if (tables == QLatin1String("nested gone"))
        nested.reset();
    QCOMPARE(HasLanguage(), tables != QLatin1String("none"));
    QCOMPARE(Tr(key), text);
}

void TestLanguage::otherContextsLeftToQt() {
    // The forms' design texts and Qt's own texts are asked in contexts of their own.
    QCOMPARE(QCoreApplication::translate("TitleFrm", "Title"), QStringLiteral("Title"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Nowhere"), QStringLiteral("Nowhere"));
    QVERIFY(MissingLines().isEmpty());
    // The nine entries from init(), with Ok and OK counted separately. A key missed through
    // Translate() would have been added, so the count shows that the table was not asked.
    QCOMPARE(Lang->ItemCount(), 9);
}

void TestLanguage::formWithoutTableKeepsDesign() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    form.setWindowTitle(QStringLiteral("design"));
    auto* label = new QLabel(QStringLiteral("design"), &form);
    label->setObjectName(QStringLiteral("TitleLab"));
    // Taken out before the first call, so that neither function has a table to ask; the design
    // texts must stay rather than turn into keys.
    Installed.reset();
    TranslateForm(&form);
    TranslateComponent(label);
    QCOMPARE(form.windowTitle(), QStringLiteral("design"));
    QCOMPARE(label->text(), QStringLiteral("design"));
    // Once a table is there the form is translated: the earlier call left no mark.
    Installed.emplace(*Lang);
    TranslateForm(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Pavadinimas"));
    QCOMPARE(label->text(), QStringLiteral("Pavadinimas"));
}

// The tests build widgets and open a dialog, so they need a full QApplication.
QTEST_MAIN(TestLanguage)
#include "tst_Language.moc"
