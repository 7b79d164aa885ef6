#pragma once
// The plug-in's translation service over its own translation file, "Language/Kastrel.csv"
// beside the library.
//
// File format (ours): UTF-8 text (a byte-order mark is skipped), one record per line, fields
// separated by ";", a field that holds ";", '"' or a line break enclosed in double quotes with
// inner quotes doubled (as in RFC 4180).
//   - The first record is the header: "Key;Kind;" followed by one column per language; the
//     column titles are the language names (the values of the "Language" setting).
//   - Every further record: the key, its kind ("" or "text" for ordinary texts, "hint" for
//     hints), and the text in each language. An empty cell has no translation.
//   - Keys of a window's controls are "<window objectName>.<control objectName>"; the window's
//     own title is the key "<window objectName>". Other keys stand alone.
//   - "\n" inside a text is a line break for TranslateLines (message texts that may hold
//     several lines); the other calls leave it as written.
// A key without a translation yields the key itself (a control keeps its designer text).

#include "MapServices.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class Translator {
public:
    enum Kind { Text = 0, Hint = 1 };
    // Where failures to read the file are written (none: not written).
    void SetLogger(MapLog* log) { FLog = log; }
    // The file name and the folder it is looked up in (relative to `baseFolder`).
    void SetFile(const QString& baseFolder, const QString& folder, const QString& fileName);

    // The languages of the file's header; nothing when the file cannot be read.
    std::optional<QStringList> AvailableLanguages() const;
    // Loads the texts of one language; false (and the previous texts kept) when it fails.
    bool LoadLanguage(const QString& language);
    QString CurrentLanguage() const { return FLanguage; }

    QString Translate(const QString& key, Kind kind = Text) const;
    QString TranslatePlain(const QString& key) const { return Translate(key, Text); }
    QString TranslateLines(const QString& key) const;
    // Window title, and the text and hint of every named child control that has a translation.
    void TranslateWindow(QWidget* window) const;

    QString FilePath() const;

    // Splits the file into records of fields (exposed for the tests).
    static std::optional<QList<QStringList>> ParseCsv(const QByteArray& content);

private:
    std::optional<QList<QStringList>> ReadFile() const;
    void Log(const QString& text) const {
        if (FLog)
            FLog->Log(text);
    }

    MapLog* FLog = nullptr;
    QString FBaseFolder, FFolder, FFileName;
    QString FLanguage;
    QHash<QString, QString> FTexts, FHints;
};
