#include "RichText.h"

#include <QSet>
#include <QStringDecoder>
#include <QVector>

#include <cctype>

namespace {

// Destinations whose text is not part of the document's text.
const QSet<QByteArray> SkippedDestinations = {"fonttbl",   "colortbl",  "stylesheet",
                                              "info",      "pict",      "object",
                                              "header",    "footer",    "headerl",
                                              "headerr",   "footerl",   "footerr",
                                              "listtable", "rsidtbl",   "listoverridetable",
                                              "generator", "themedata", "latentstyles",
                                              "datastore", "xmlnstbl",  "colorschememapping",
                                              "filetbl",   "revtbl",    "pgdsctbl"};

struct TGroup {
    bool Skip = false;
    int UnicodeSkip = 1; // characters that stand in for a "\u" character
};

class TReader {
public:
    explicit TReader(const QByteArray& text) : Text(text) { Groups.push_back(TGroup()); }

    QString Read() {
        while (At < Text.size()) {
            const char c = Text.at(At++);
            if (c == '{') {
                FlushBytes();
                Groups.push_back(Groups.back());
            } else if (c == '}') {
                FlushBytes();
                if (Groups.size() > 1)
                    Groups.pop_back();
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                continue;
            } else {
                Byte(c);
            }
        }
        FlushBytes();
        return Out;
    }

private:
    TGroup& Group() { return Groups.back(); }

    void Byte(char c) {
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        if (!Group().Skip)
            Bytes.append(c);
    }

    void Append(const QString& text) {
        FlushBytes();
        if (PendingSkip > 0) {
            --PendingSkip;
            return;
        }
        if (!Group().Skip)
            Out += text;
    }

    void FlushBytes() {
        if (Bytes.isEmpty())
            return;
        QStringDecoder decoder(CodePage.constData());
        Out += decoder.isValid() ? decoder(Bytes) : QString::fromLatin1(Bytes);
        Bytes.clear();
    }

    void ControlWord() {
        if (At >= Text.size())
            return;
        const char c = Text.at(At);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++At;
            ControlSymbol(c);
            return;
        }
        QByteArray word;
        while (At < Text.size() && std::isalpha(static_cast<unsigned char>(Text.at(At))))
            word += Text.at(At++);
        QByteArray digits;
        if (At < Text.size() && Text.at(At) == '-')
            digits += Text.at(At++);
        while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text.at(At))))
            digits += Text.at(At++);
        if (At < Text.size() && Text.at(At) == ' ')
            ++At; // the delimiter belongs to the word
        bool hasNumber = false;
        const int number = digits.toInt(&hasNumber);
        Word(word, hasNumber ? number : 0, hasNumber);
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\'': {
            const QByteArray hex = Text.mid(At, 2);
            At += hex.size();
            bool ok = false;
            const int value = hex.toInt(&ok, 16);
            if (ok && hex.size() == 2)
                Byte(char(value));
            break;
        }
        case '*':
            Group().Skip = true;
            break;
        case '~':
            Append(QString(QChar(0x00A0)));
            break;
        case '_':
            Append(QStringLiteral("-"));
            break;
        case '-':
            break;
        case '\r':
        case '\n':
            Append(QStringLiteral("\n"));
            break;
        default:
            Byte(c); // "\\", "\{" and "\}"
        }
    }

    void Word(const QByteArray& word, int number, bool hasNumber) {
        if (SkippedDestinations.contains(word)) {
            Group().Skip = true;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            Append(QStringLiteral("\n"));
        } else if (word == "tab") {
            Append(QStringLiteral("\t"));
        } else if (word == "emdash") {
            Append(QString(QChar(0x2014)));
        } else if (word == "endash") {
            Append(QString(QChar(0x2013)));
        } else if (word == "bullet") {
            Append(QString(QChar(0x2022)));
        } else if (word == "uc" && hasNumber) {
            Group().UnicodeSkip = qMax(0, number);
        } else if (word == "u" && hasNumber) {
            Append(QString(QChar(char16_t(number < 0 ? number + 65536 : number))));
            PendingSkip = Group().UnicodeSkip;
        } else if (word == "ansicpg" && hasNumber) {
            CodePage = "windows-" + QByteArray::number(number);
        }
    }

    const QByteArray& Text;
    qsizetype At = 0;
    QVector<TGroup> Groups;
    QByteArray Bytes; // text bytes waiting for their code page
    QByteArray CodePage = "windows-1252";
    int PendingSkip = 0;
    QString Out;
};

} // namespace

QString RichTextToPlainText(const QByteArray& document) {
    if (!document.trimmed().startsWith("{\\rtf"))
        return QString::fromUtf8(document);
    QString text = TReader(document).Read();
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}
