#pragma once
// What the plug-in's map and dialog tests share: the delivered English texts, the tooltip
// settings, the plug-in's log lines, and a settings record of the test's own, each on the
// test's own manager.

#include "KastrelManager.h"
#include "KastrelTranslator.h"
#include "ManagerContext.h"
#include "Questions.h"
#include "SettingsManager.h"
#include "kastrel/map/MapTestServices.h"

#include <QStringList>

#include <functional>

namespace kastrel_test {

inline void UseEnglish(KastrelManager& manager) {
    Translator& t = manager.Translation();
    t.SetFile(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel"), QStringLiteral("Language"),
              QStringLiteral("Kastrel.csv"));
    t.LoadLanguage(QStringLiteral("English"));
}

// The settings record every marker and dialog reads, kept in `folder` (never the library's).
inline ManagerConfig& Settings(KastrelManager& manager, const QString& folder) {
    return manager.CreateSettings(folder)->Settings;
}

// Answers a dialog's questions in the operator's place: as `Ask` says (no, unless told), and
// hears its error messages through `Error`.
struct AnsweringQuestions : Questions {
    std::function<bool(const QString&, const QString&)> Ask = [](const QString&, const QString&) {
        return false;
    };
    std::function<void(const QString&, const QString&)> Error = [](const QString&, const QString&) {
    };
    bool AskYesNo(const QString& text, const QString& caption) override {
        return Ask(text, caption);
    }
    void ShowError(const QString& text, const QString& caption) override { Error(text, caption); }
};

// Collects a manager's log lines while it lives.
struct LogLines {
    QStringList Lines;
    explicit LogLines(KastrelManager& manager) : FManager(manager) {
        FManager.SetLogger([this](const QString& line) { Lines << line; });
    }
    ~LogLines() { FManager.SetLogger({}); }
    bool Has(const QString& text) const {
        for (const QString& line : Lines)
            if (line.contains(text))
                return true;
        return false;
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

private:
    KastrelManager& FManager;
};

// The map's services with the delivered English texts.
class EnglishMapServices : public MapTestServices {
public:
    EnglishMapServices() {
        FTexts.SetFile(QStringLiteral(ORVEX_SOURCE_DIR "/Kastrel"), QStringLiteral("Language"),
                       QStringLiteral("Kastrel.csv"));
        FTexts.LoadLanguage(QStringLiteral("English"));
    }
    QString Text(const QString& key) const override { return FTexts.Translate(key); }
    QString Hint(const QString& key) const override {
        return FTexts.Translate(key, Translator::Hint);
    }

private:
    Translator FTexts;
};

} // namespace kastrel_test
