#pragma once

#include <QList>
#include <QString>

namespace sql {

enum class TokenType {
    Word,     // name or keyword; temp table names keep their '#'
    Quoted,   // [name] or "name"
    String,   // 'text' or N'text'
    Number,   // 12, 1.5, 1e3
    Binary,   // 0x0A0B
    Param,    // :name
    Variable, // @name, @@name
    Symbol,   // operators and punctuation: ( ) , ; . = <> <= >= != + - * / % { } & | ^ ~
};

struct Token {
    TokenType type = TokenType::Symbol;
    QString text;  // as written
    QString value; // name without quotes/brackets/prefix; string contents unescaped
    int pos = 0;   // offset in the source text
    int length = 0;
    bool spaceBefore = false; // whitespace or a comment precedes it

    bool isWord(const char* upperName) const; // a bare word, case-insensitively
    bool isSymbol(const char* symbol) const {
        return type == TokenType::Symbol && text == QLatin1String(symbol);
    }
    bool isName() const { return type == TokenType::Word || type == TokenType::Quoted; }
};

// Splits T-SQL into tokens, dropping comments. Throws sql::Error (Syntax) for an unterminated
// string, quoted name or comment.
QList<Token> tokenize(const QString& text);

// Replaces &name (outside strings, names and comments) whose name is a key of macros.
// Other '&' are left alone: T-SQL uses '&' as bitwise and.
template <class Map> QString expandMacros(const QString& text, const Map& macros);

// Splits a script at lines holding only "GO" (any letter case, surrounding blanks allowed).
QStringList splitScript(const QString& text);

} // namespace sql

#include <QStringBuilder>

template <class Map> QString sql::expandMacros(const QString& text, const Map& macros) {
    if (macros.isEmpty() || !text.contains(QLatin1Char('&')))
        return text;
    const QList<Token> tokens = tokenize(text);
    QString out;
    int copied = 0;
    for (int i = 0; i + 1 < tokens.size(); ++i) {
        const Token& amp = tokens[i];
        const Token& name = tokens[i + 1];
        if (!amp.isSymbol("&") || name.type != TokenType::Word || name.spaceBefore)
            continue;
        auto it = macros.constBegin();
        for (; it != macros.constEnd(); ++it)
            if (it.key().compare(name.value, Qt::CaseInsensitive) == 0)
                break;
        if (it == macros.constEnd())
            continue;
        out += QStringView(text).mid(copied, amp.pos - copied) % it.value();
        copied = name.pos + name.length;
        ++i;
    }
    out += QStringView(text).mid(copied);
    return out;
}
