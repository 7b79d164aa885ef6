#pragma once
// The program's translator with a fixed table for one test. Keys outside the table show as
// "?key?" and are noted in a Language.missing of the test's own.

#include "Language.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A choice of language held by the test: a chooser's answer lands here.
struct TestLanguageSetting : ILanguageSetting {
    QString Name;
    explicit TestLanguageSetting(const QString& name = QString()) : Name(name) {}
    QString Read() const override { return Name; }
    void Save(const QString& name) override { Name = name; }
};

// English chosen, whatever the language setting of the machine says.
inline const ILanguageSetting& EnglishSetting() {
    static const TestLanguageSetting english(QStringLiteral("English"));
    return english;
}

struct TestTexts {
    TLanguage Language;
    QTemporaryDir Dir;
    std::optional<TInstalledLanguage> Installed;

    explicit TestTexts(const QList<QPair<QString, QString>>& texts) {
        Language.ProgramDir = Dir.path();
        Language.SetTexts(texts);
        Installed.emplace(Language);
    }
    TestTexts(const TestTexts&) = delete;
    TestTexts& operator=(const TestTexts&) = delete;
};

// The program's own table, Language.lng of the built program, as the program's translator
// while this lives (screenshots and checks of the texts the operator really reads).
struct ProgramLanguage : TLanguage {
    std::optional<TInstalledLanguage> Installed;

    ProgramLanguage() = default;
    ~ProgramLanguage() override { Installed.reset(); }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;

    bool Load() {
        ProgramDir = QStringLiteral(ORVEX_BIN_DIR);
        if (!LoadLanguage(QStringLiteral("Language.lng")))
            return false;
        Installed.emplace(*this);
        return true;
    }
    // The same in English, whatever the language setting of the machine says.
    bool LoadEnglish() {
        Setting = &EnglishSetting();
        return Load();
    }
};

// The program's own texts in English, read from a copy of the built table: the keys shown
// without a text are noted in the copy's Language.missing, not beside the program.
struct ProgramEnglish {
    QTemporaryDir Dir;
    TLanguage Language;
    std::optional<TInstalledLanguage> Installed;
    bool Load() {
        if (!QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"),
                         Dir.filePath(QStringLiteral("Language.lng"))))
            return false;
        Language.ProgramDir = Dir.path();
        Language.Setting = &EnglishSetting();
        if (!Language.LoadLanguage(QStringLiteral("Language.lng")))
            return false;
        Installed.emplace(Language);
        return true;
    }
    // The keys shown without a text so far.
    QStringList Missing() const {
        QFile f(Dir.filePath(QStringLiteral("Language.missing")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};
