#pragma once
// The program's translator with a fixed table for one test. Keys outside the table show as
// "?key?" and are noted in a Language.missing of the test's own.

#include "Language.h"

#include <QTemporaryDir>

struct TestTexts {
    TLanguage Language;
    QTemporaryDir Dir;
    TLanguage* Previous = AppLanguage;

    explicit TestTexts(const QList<QPair<QString, QString>>& texts) {
        Language.ProgramDir = Dir.path();
        Language.SetTexts(texts);
        AppLanguage = &Language;
    }
    ~TestTexts() { AppLanguage = Previous; }
    TestTexts(const TestTexts&) = delete;
    TestTexts& operator=(const TestTexts&) = delete;
};

// The program's own table, Language.lng of the built program, as the program's translator
// while this lives (screenshots and checks of the texts the operator really reads).
struct ProgramLanguage : TLanguage {
    TLanguage* Previous = AppLanguage;

    ProgramLanguage() = default;
    ~ProgramLanguage() { AppLanguage = Previous; }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;

    bool Load() {
        ProgramDir = QStringLiteral(ORVEX_BIN_DIR);
        if (!LoadLanguage(QStringLiteral("Language.lng")))
            return false;
        AppLanguage = this;
        return true;
    }
    // The same in English, whatever the language setting of the machine says.
    bool LoadEnglish() {
        SetLanguageSettingStore({[] { return QStringLiteral("English"); }, [](const QString&) {}});
        return Load();
    }
};
