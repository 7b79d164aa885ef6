#pragma once
// What the report tests share: the program's own texts in English and the messages and log
// lines the program shows while a report is made.
#include "Language.h"
#include "MessageBoxFrm.h"
#include "OperatorBoxes.h"
#include "ProgramLogLines.h"
#include "TestTexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

// Loads a copy of the built language file, kept in `dir` so that the texts it misses are
// written there; false when it does not load.
inline bool LoadEnglish(TLanguage& language, const QTemporaryDir& dir) {
    if (!QFile::copy(QStringLiteral(ORVEX_BIN_DIR "/Language.lng"),
                     dir.filePath(QStringLiteral("Language.lng"))))
        return false;
    language.ProgramDir = dir.path();
    language.Setting = &EnglishSetting();
    return language.LoadLanguage(QStringLiteral("Language.lng"));
}

// The message boxes are answered OK and kept, with the log lines, instead of being shown.
inline void CatchMessages(TAnsweredBoxes& boxes, QList<TShownMessage>& messages, QStringList& log,
                          std::optional<TProgramLogLines>& logLines) {
    boxes.Answer = [&messages](const TShownMessage& m) {
        messages << m;
        return int(mrOk);
    };
    logLines.emplace(log);
}
