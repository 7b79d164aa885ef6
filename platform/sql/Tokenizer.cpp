/*
 * Turns T-SQL text into a flat list of tokens, and separately cuts a script into batches at its GO
 * lines. tokenize() makes one left-to-right pass: at each position the first branch that fits
 * consumes the characters, pushes at most one token and moves the index past them. Whitespace and
 * comments yield no token and survive only as a flag on the token that follows. Input it cannot
 * read ends the pass with a syntax Error, so a caller gets the whole list or none. splitScript()
 * works on lines alone and does not use the tokenizer.
 */
#include "sql/Tokenizer.h"

#include "sql/Error.h"

#include <QRegularExpression>

namespace sql {

// Quoted names have another type, so [select] does not match the keyword SELECT.
bool Token::isWord(const char* upperName) const {
    return type == TokenType::Word &&
           value.compare(QLatin1String(upperName), Qt::CaseInsensitive) == 0;
}

namespace {

// '#' may open a name, so #tmp is one word. '@' and '$' may only continue one.
bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}
bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

// Starts up to 20 characters before the position, so the message shows what led up to the error;
// for position 100 it takes characters 80 to 139.
QString excerpt(const QString& text, int pos) {
    return text.mid(qMax(0, pos - 20), 60).simplified();
}

} // namespace

QList<Token> tokenize(const QString& text) {
    QList<Token> tokens;
    const int n = int(text.size());
    int i = 0;
    bool space = false;
    // pos, length and text describe the raw source, while value holds the decoded content. The
    // space flag is cleared here, so it applies to one token only.
    auto push = [&](TokenType type, int start, int end, QString value) {
        Token t;
        t.type = type;
        t.pos = start;
        t.length = end - start;
        t.text = text.mid(start, end - start);
        t.value = std::move(value);
        t.spaceBefore = space;
        tokens.append(std::move(t));
        space = false;
    };
    auto fail = [&](const char* what, int at) {
        throw Error(QStringLiteral("%1 near \"%2\"").arg(QLatin1String(what), excerpt(text, at)),
                    text, Error::Kind::Syntax);
    };
    // Returns the index just past the closing character, or -1 if the text ends first. For 'it''s'
    // the value becomes it's; for [a]]b] it becomes a]b.
    auto closing = [&](int start, QChar close, QString& value) {
        // 'x''y' style doubling of the closing character.
        int j = start + 1;
        for (;;) {
            if (j >= n)
                return -1;
            if (text[j] == close) {
                if (j + 1 < n && text[j + 1] == close) {
                    value += close;
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            value += text[j++];
        }
    };
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            space = true;
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
            space = true;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int start = i;
            int depth = 0; // T-SQL block comments nest
            while (i < n) {
                if (text[i] == u'/' && i + 1 < n && text[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (text[i] == u'*' && i + 1 < n && text[i + 1] == u'/') {
                    i += 2;
                    if (--depth == 0)
                        break;
                } else {
                    ++i;
                }
            }
            if (depth != 0)
                fail("unterminated comment", start);
            // A comment separates tokens just as a blank does.
            space = true;
        } else if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && text[i + 1] == u'\'')) {
            // This branch must come before the name branch, or the N of N'abc' would become a word
            // of its own.
            const int start = i;
            const int quote = c == u'\'' ? i : i + 1;
            QString value;
            const int end = closing(quote, u'\'', value);
            if (end < 0)
                fail("unterminated string", start);
            push(TokenType::String, start, end, value);
            i = end;
        } else if (c == u'[' || c == u'"') {
            QString value;
            const int end = closing(i, c == u'[' ? u']' : u'"', value);
            if (end < 0)
                fail("unterminated quoted name", i);
            push(TokenType::Quoted, i, end, value);
            i = end;
        } else if (c == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            // Tested before plain numbers, which would otherwise stop after the 0. The value drops
            // the 0x prefix and may be empty.
            int j = i + 2;
            while (j < n && isxdigit(text[j].toLatin1()))
                ++j;
            push(TokenType::Binary, i, j, text.mid(i + 2, j - i - 2));
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            int j = i;
            while (j < n && (text[j].isDigit() || text[j] == u'.'))
                ++j;
            if (j < n && (text[j] == u'e' || text[j] == u'E')) {
                int k = j + 1;
                if (k < n && (text[k] == u'+' || text[k] == u'-'))
                    ++k;
                // The exponent is taken only if a digit follows: 1e+5 is one number, while 1e
                // gives the number 1 and then the word e.
                if (k < n && text[k].isDigit()) {
                    j = k;
                    while (j < n && text[j].isDigit())
                        ++j;
                }
            }
            push(TokenType::Number, i, j, text.mid(i, j - i));
            i = j;
        } else if ((c == u':' || c == u'@') && i + 1 < n &&
                   (isNameStart(text[i + 1]) || (c == u'@' && text[i + 1] == u'@'))) {
            int j = i + 1;
            while (j < n && text[j] == u'@')
                ++j;
            while (j < n && isNamePart(text[j]))
                ++j;
            // The value loses just the first character, so @id gives id and @@ROWCOUNT gives
            // @ROWCOUNT.
            push(c == u':' ? TokenType::Param : TokenType::Variable, i, j,
                 text.mid(i + 1, j - i - 1));
            i = j;
        } else if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNamePart(text[j]))
                ++j;
            push(TokenType::Word, i, j, text.mid(i, j - i));
            i = j;
        } else {
            static const char* twoChar[] = {"<=", ">=", "<>", "!=", "!<", "!>"};
            int len = 1;
            for (const char* op : twoChar)
                if (i + 1 < n && text[i] == QLatin1Char(op[0]) && text[i + 1] == QLatin1Char(op[1]))
                    len = 2;
            // The two-character operators are looked for first, so <= is one symbol and not two.
            if (len == 1 && !QStringLiteral("(),;.=<>+-*/%{}&|^~!:?").contains(c))
                fail("unexpected character", i);
            push(TokenType::Symbol, i, i + len, text.mid(i, len));
            i += len;
        }
    }
    return tokens;
}

QStringList splitScript(const QString& text) {
    // Lines are split at \n, so a Windows line still ends in \r, which the pattern allows for. GO
    // must stand alone: "GO 5" does not match and stays in the batch.
    static const QRegularExpression go(QStringLiteral("^[ \\t]*GO[ \\t]*\\r?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList batches;
    QString current;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (go.match(line).hasMatch()) {
            // Blank batches are dropped, so two GO lines in a row add nothing.
            if (!current.trimmed().isEmpty())
                batches.append(current);
            current.clear();
        } else {
            current += line;
            current += QLatin1Char('\n');
        }
    }
    // The last batch needs no closing GO.
    if (!current.trimmed().isEmpty())
        batches.append(current);
    return batches;
}

} // namespace sql
