#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A rich-text (RTF) document as the object's long notes hold it: paragraphs of runs, each run
// in one character format. ReadRtf reads what Windows rich edits and word processors write
// (text, paragraphs and line breaks, bold, italic, underline, fonts, sizes, colours, code-page
// and Unicode escapes) and skips the rest; WriteRtf writes the same back in a form they read.

struct TRtfFormat {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    QString Font;                 // family; empty: the document's default font
    int HalfPoints = 0;           // size in half points; 0: the default size
    std::optional<quint32> Color; // 0xRRGGBB; none: the automatic colour
    bool operator==(const TRtfFormat&) const = default;
};

struct TRtfRun {
    QString Text; // "\t" a tab, U+2028 a line break inside the paragraph
    TRtfFormat Format;
    bool operator==(const TRtfRun&) const = default;
};

struct TRtfParagraph {
    QList<TRtfRun> Runs;
    QString Text() const;
    bool operator==(const TRtfParagraph&) const = default;
};

struct TRtfDocument {
    QList<TRtfParagraph> Paragraphs;
    QString DefaultFont;       // the family of the default font; empty: none named
    int DefaultHalfPoints = 0; // 0: none given
    // The text, paragraphs and line breaks as "\n".
    QString PlainText() const;
    bool operator==(const TRtfDocument&) const = default;
};

// Whether the bytes are an RTF document rather than plain text.
bool IsRtf(const QByteArray& data);

// Reads any bytes without failing: what is not RTF is read as UTF-8 text, damaged RTF as far as
// it can be read. Groups nest at most RtfMaxDepth deep for the reader; deeper ones are read as
// part of the group around them.
constexpr int RtfMaxDepth = 64;
TRtfDocument ReadRtf(const QByteArray& data);

// Windows-1257 (Baltic) for the text, "\u" escapes for characters outside it.
QByteArray WriteRtf(const TRtfDocument& document);
