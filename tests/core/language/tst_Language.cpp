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

private:
    void WriteTable(const QList<TLanguageFileEntry>& entries);
    QStringList MissingLines() const;

    QTemporaryDir Dir;
    TestLanguageSetting Stored; // the user's choice
    TLanguage* Lang = nullptr;
};

void TestLanguage::init() {
    Stored.Name = QStringLiteral("Lietuvių");
    QFile::remove(Dir.filePath(QStringLiteral("Language.missing")));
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
    Lang->Setting = &Stored;
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    AppLanguage = Lang;
}

void TestLanguage::cleanup() {
    AppLanguage = nullptr;
    delete Lang;
}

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
    QTest::newRow("unknown takes first") << "Deutsch"
                                         << "English"
                                         << "Title";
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
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    QCOMPARE(Lang->CurrentLanguage, current);
    QCOMPARE(Lang->LanguageNames, QStringList({"English", "Lietuvių"}));
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), title);
}

void TestLanguage::keysIgnoreCase() {
    QCOMPARE(Lang->Translate(QStringLiteral("title")), QStringLiteral("Pavadinimas"));
    QCOMPARE(Lang->Translate(QStringLiteral("TITLE")), QStringLiteral("Pavadinimas"));
    // Of two keys equal but for case, the first in the file wins.
    QCOMPARE(Lang->Translate(QStringLiteral("OK")), QStringLiteral("Gerai"));
}

void TestLanguage::missingKeyLoggedOnce() {
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    QCOMPARE(MissingLines(), QStringList({"Lietuvių,Nowhere"}));
    // A later run does not write the line again.
    TLanguage next;
    next.ProgramDir = Dir.path();
    next.Setting = &Stored;
    next.LoadLanguage(QStringLiteral("Language.lng"));
    QCOMPARE(next.Translate(QStringLiteral("Nowhere")), QStringLiteral("?Nowhere?"));
    next.Translate(QStringLiteral("Elsewhere"));
    QCOMPARE(MissingLines(), QStringList({"Lietuvių,Nowhere", "Lietuvių,Elsewhere"}));
}

void TestLanguage::noLangShowsKey() {
    Lang->NoLang = true;
    QCOMPARE(Lang->Translate(QStringLiteral("Nowhere")), QStringLiteral(":Nowhere"));
    QVERIFY(MissingLines().isEmpty());
    QWidget form;
    form.setObjectName(QStringLiteral("TestFrm"));
    auto* label = new QLabel(QStringLiteral("design"), &form);
    label->setObjectName(QStringLiteral("TitleLab"));
    Lang->TranslateForm(&form);
    QCOMPARE(label->text(), QStringLiteral(":Title"));
    QCOMPARE(form.windowTitle(), QStringLiteral(":Test"));
}

void TestLanguage::lineBreaks() {
    QCOMPARE(Lang->Translate(QStringLiteral("Lines")), QStringLiteral("a\\nb"));
    QCOMPARE(Lang->Translate(QStringLiteral("Lines"), true), QStringLiteral("a\r\nb"));
}

void TestLanguage::reverseTranslate() {
    QCOMPARE(Lang->ReverseTranslate(QStringLiteral("pavadinimas")), QStringLiteral("Title"));
    QCOMPARE(Lang->ReverseTranslate(QStringLiteral("unknown")), QStringLiteral("unknown"));
}

void TestLanguage::missingFileKeepsTable() {
    QVERIFY(!Lang->LoadLanguage(QStringLiteral("Nothing.lng")));
    QCOMPARE(Lang->LoadError(), QStringLiteral("Language file not found"));
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), QStringLiteral("Pavadinimas"));
    // A later good load leaves no stale error behind.
    QVERIFY(Lang->LoadLanguage(QStringLiteral("Language.lng")));
    QCOMPARE(Lang->LoadError(), QString());
}

void TestLanguage::brokenFile_data() {
    QTest::addColumn<QByteArray>("data");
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
    hugeCount[0] = char(0xff);
    hugeCount[1] = char(0xff);
    QTest::newRow("huge count") << hugeCount;
    QByteArray negative = good;
    negative[4] = negative[5] = negative[6] = negative[7] = char(0xff);
    QTest::newRow("negative length") << negative;
}

void TestLanguage::brokenFile() {
    QFETCH(QByteArray, data);
    TLanguageFile parsed;
    QString error;
    QVERIFY(!ParseLanguageFile(data, parsed, &error));
    QVERIFY(!error.isEmpty());
    QFile out(Dir.filePath(QStringLiteral("Broken.lng")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(data);
    out.close();
    QVERIFY(!Lang->LoadLanguage(QStringLiteral("Broken.lng")));
    QCOMPARE(Lang->LoadError(), QStringLiteral("Language file is damaged: ") + error);
    QCOMPARE(Lang->Translate(QStringLiteral("Title")), QStringLiteral("Pavadinimas"));
}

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

void TestLanguage::componentWalk() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* group = new QGroupBox(&form);
    group->setObjectName(QStringLiteral("GroupBox"));
    auto* button = new QPushButton(QStringLiteral("design"), group);
    button->setObjectName(QStringLiteral("OkBtn"));
    button->setToolTip(QStringLiteral("design hint"));
    auto* untitled = new QGroupBox(QStringLiteral("keep"), &form);
    untitled->setObjectName(QStringLiteral("NoTextGrp"));
    auto* blink = new QLabel(QStringLiteral("blink"), &form);
    blink->setObjectName(QStringLiteral("NewEventBlinkLabel"));
    auto* tabs = new QTabWidget(&form);
    tabs->setObjectName(QStringLiteral("PagesTbc"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("NewEventsTab"));
    tabs->addTab(page, QStringLiteral("design"));
    auto* menu = new QMenu(&form);
    menu->setObjectName(QStringLiteral("FileMnu"));
    auto* open = new QAction(QStringLiteral("design"), &form);
    open->setObjectName(QStringLiteral("OpenAct"));
    auto* separator = new QAction(&form);
    separator->setObjectName(QStringLiteral("Sep1Act"));
    separator->setSeparator(true);
    separator->setText(QStringLiteral("-"));

    Lang->RegisterForm(&form);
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
    QVERIFY(Lang->IsRegistered(QStringLiteral("titlefrm")));
    Lang->UnregisterForm(&form);
    QVERIFY(!Lang->IsRegistered(QStringLiteral("TitleFrm")));
}

void TestLanguage::noLangSubtreeUntouched() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("NoLangPnl"));
    auto* inner = new QLabel(QStringLiteral("design"), panel);
    inner->setObjectName(QStringLiteral("TitleLab"));
    auto* own = new QLabel(QStringLiteral("design"), &form);
    own->setObjectName(QStringLiteral("NoLangTitleLab"));
    Lang->TranslateForm(&form);
    QCOMPARE(inner->text(), QStringLiteral("design"));
    QCOMPARE(own->text(), QStringLiteral("design"));
    QVERIFY(MissingLines().isEmpty());
}

void TestLanguage::secondRegistrationKeepsTranslations() {
    QWidget form;
    form.setObjectName(QStringLiteral("TitleFrm"));
    auto* bar = new QToolBar(&form);
    bar->setObjectName(QStringLiteral("MainTbr"));
    QAction* file = bar->addAction(QStringLiteral("File"));
    Lang->RegisterForm(&form);
    QCOMPARE(file->text(), QStringLiteral("Failas"));
    Lang->RegisterForm(&form); // already registered: nothing happens
    Lang->UnregisterForm(&form);
    Lang->RegisterForm(&form);
    QCOMPARE(file->text(), QStringLiteral("Failas"));
    QVERIFY(MissingLines().isEmpty());
}

void TestLanguage::definitionFile() {
    Lang->Translate(QStringLiteral("Extra"));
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
    AppLanguage = nullptr;
    delete Lang;
    Lang = new TLanguage;
    Lang->ProgramDir = Dir.path();
    AppLanguage = Lang;
    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* chooser = QApplication::activeModalWidget();
        QCOMPARE(chooser->windowTitle(), QStringLiteral("Language Choose Form"));
        const auto radios = chooser->findChildren<QRadioButton*>();
        for (QRadioButton* r : radios)
            offered << r->text();
        QVERIFY(radios.first()->isChecked());
        radios.last()->setChecked(true);
        chooser->findChild<QPushButton*>(QStringLiteral("SelectBtn"))->click();
    });
    InitLanguage(Stored);
    QCOMPARE(offered, QStringList({"English", "Lietuvių"}));
    QCOMPARE(Stored.Name, QStringLiteral("Lietuvių"));
    QCOMPARE(AppLanguage->CurrentLanguage, QStringLiteral("Lietuvių"));
    QCOMPARE(Tr(QStringLiteral("Ok")), QStringLiteral("Gerai"));

    // With a stored language no question is asked.
    InitLanguage(Stored);
    QCOMPARE(AppLanguage->CurrentLanguage, QStringLiteral("Lietuvių"));
}

QTEST_MAIN(TestLanguage)
#include "tst_Language.moc"
