/*
 * Decides whether a query text may run by splitting it into tokens and walking them once from left
 * to right. The first objection found is returned as a readable reason, and no value means the
 * text passed. The walk counts brackets as it goes, which is how it tells a nested SELECT from a
 * second statement.
 */
#include "ObjectQueryCheck.h"

#include "sql/Error.h"
#include "sql/Tokenizer.h"

#include <QSet>

namespace KastrelObjectQuery {

namespace {

// Words that start or make a statement other than a query, or reach outside the database.
const QSet<QString>& ForbiddenWords() {
    // The entries must be in upper case, because the walk looks up token.value.toUpper(); a
    // lower-case entry would match nothing.
    static const QSet<QString> words{
        QStringLiteral("INSERT"),     QStringLiteral("UPDATE"),       QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),      QStringLiteral("DROP"),         QStringLiteral("CREATE"),
        QStringLiteral("ALTER"),      QStringLiteral("TRUNCATE"),     QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),    QStringLiteral("INTO"),         QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),     QStringLiteral("DENY"),         QStringLiteral("DECLARE"),
        QStringLiteral("SET"),        QStringLiteral("BEGIN"),        QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"),   QStringLiteral("SAVE"),         QStringLiteral("WAITFOR"),
        QStringLiteral("USE"),        QStringLiteral("BACKUP"),       QStringLiteral("RESTORE"),
        QStringLiteral("SHUTDOWN"),   QStringLiteral("KILL"),         QStringLiteral("DBCC"),
        QStringLiteral("OPENROWSET"), QStringLiteral("OPENQUERY"),    QStringLiteral("OPENDATASOURCE"),
        QStringLiteral("OPENXML"),    QStringLiteral("BULK"),         QStringLiteral("RECONFIGURE"),
        QStringLiteral("ATTACH"),     QStringLiteral("DETACH"),       QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),     QStringLiteral("RAISERROR"),    QStringLiteral("PRINT"),
        QStringLiteral("GOTO"),       QStringLiteral("RETURN"),       QStringLiteral("THROW"),
        QStringLiteral("WHILE"),      QStringLiteral("IF"),           QStringLiteral("GO")};
    return words;
}

// ALL counts as a joining word because in UNION ALL SELECT it stands right before SELECT, and the
// walk looks back by one token.
bool JoinsQueries(const sql::Token& token) {
    return token.isWord("UNION") || token.isWord("ALL") || token.isWord("EXCEPT") ||
           token.isWord("INTERSECT");
}

} // namespace

std::optional<QString> Refusal(const QString& text) {
    QList<sql::Token> tokens;
    // A text the tokenizer throws on becomes a refusal with its message, so the caller needs no
    // handler for that case.
    try {
        tokens = sql::tokenize(text);
    } catch (const std::exception& e) {
        return QStringLiteral("the text cannot be read: ") + QString::fromUtf8(e.what());
    }
    // Closing semicolons are dropped first, so "SELECT 1;;" is still one statement, while a
    // semicolon further inside stays and is refused in the loop.
    while (!tokens.isEmpty() && tokens.last().isSymbol(";"))
        tokens.removeLast();
    if (tokens.isEmpty())
        return QStringLiteral("the text is empty");
    // A query that opens with a bracket or with WITH is refused here too.
    if (!tokens.first().isWord("SELECT"))
        return QStringLiteral("it does not start with SELECT");
    // Counts open brackets. In "SELECT a FROM (SELECT b FROM t) x" the inner SELECT is met at
    // depth 1, so it is not taken for a second statement.
    int depth = 0;
    for (int i = 0; i < tokens.size(); ++i) {
        const sql::Token& token = tokens.at(i);
        if (token.isSymbol("("))
            ++depth;
        else if (token.isSymbol(")"))
            --depth;
        else if (token.isSymbol(";"))
            return QStringLiteral("it holds more than one statement");
        else if (token.type == sql::TokenType::Variable || token.type == sql::TokenType::Param)
            return QStringLiteral("it holds a variable or parameter (") + token.text +
                   QLatin1Char(')');
        else if (token.type == sql::TokenType::Word &&
                 ForbiddenWords().contains(token.value.toUpper()))
            return QStringLiteral("it holds ") + token.value.toUpper();
        // A second SELECT at the top level that no UNION joins is a second statement.
        else if (i > 0 && depth == 0 && token.isWord("SELECT") && !JoinsQueries(tokens.at(i - 1)))
            return QStringLiteral("it holds more than one statement");
        // Checked after each token, because ")(" would end at a depth of 0 and pass the final
        // test.
        if (depth < 0)
            return QStringLiteral("its brackets do not match");
    }
    if (depth != 0)
        return QStringLiteral("its brackets do not match");
    return std::nullopt;
}

} // namespace KastrelObjectQuery
