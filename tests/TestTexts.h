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
