// The T-SQL subset the client speaks, for the embedded station.
//
// A batch is split into statements the way SQL Server does (semicolons are optional), control
// flow and transaction statements become interpreter steps, and every other statement is
// rewritten into one SQLite statement by Rewriter. Rules worth knowing:
// - db.dbo.t -> db.t (nedu -> main, tempdb -> temp); #x and ##x -> temporary tables of the
//   session (##x is not shared between sessions here: each client has its own connection).
// - Expressions are typed by SQL Server's rules where the connection's schema tells the column
//   types (RewriterTypes.cpp): '+' of texts -> '||', of numbers -> '+', otherwise
//   orvex_plus(a, b, ...), which decides by the values' storage types (VARCHAR columns hold
//   text, INT columns numbers); a run with '-' -> orvex_chain('+-', a, b, c), which refuses
//   a text that is no number (SQLite would quietly read a date as its year). ISNULL and
//   CASE convert to the winning type; a date literal compared with a date-time column is
//   rewritten as the stored ISO text.
// - String literals next to a comparison get COLLATE ORVEX_CI; text columns carry it in the
//   schema, so comparisons, ORDER BY and LIKE ignore letter case as SQL Server's do.
// - Anything else outside the subset is refused with an error naming the construct.
#include "sql/Translator.h"

#include "sql/CodeRegistry.h"
#include "sql/Error.h"
#include "sql/Rewriter.h"
#include "sql/RewriterUtil.h"

#include <QMutex>
#include <QSet>

namespace sql::detail {

namespace {

// WITH is absent because it also occurs inside statements, as in table hints. So WITH does not end
// the statement before it, and a query that opens with WITH needs a ';' or a block boundary in
// front.
const QSet<QString>& startWords() {
    static const QSet<QString> words{
        "SELECT",    "INSERT", "UPDATE", "DELETE",   "SET",     "DECLARE",   "IF",      "ELSE",
        "BEGIN",     "END",    "COMMIT", "ROLLBACK", "SAVE",    "EXEC",      "EXECUTE", "TRUNCATE",
        "CREATE",    "DROP",   "PRINT",  "RETURN",   "WHILE",   "ALTER",     "MERGE",   "USE",
        "GRANT",     "REVOKE", "DENY",   "BACKUP",   "RESTORE", "DBCC",      "KILL",    "WAITFOR",
        "RAISERROR", "GOTO",   "OPEN",   "CLOSE",    "FETCH",   "DEALLOCATE"};
    return words;
}

// The type test keeps [select] or "set" usable as names: a Quoted token never starts a statement,
// whatever its text.
bool isStartWord(const Token& t) {
    return t.type == TokenType::Word && startWords().contains(t.value.toUpper());
}

// Walks the token list once with pos_ as its cursor. parseBlock and parseStatement call each other
// for nested blocks, simple() handles one flat statement whose end statementEnd() found
// beforehand, and Rewriter turns expressions and queries into SQLite text. Flags and counters
// gather over the whole batch, so a Parser serves one parse() call.
class Parser {
public:
    // Tokenizing happens here, so an unterminated string or comment throws before parse() runs.
    // The registry is kept by reference and must outlive the parser; a null types means
    // expressions are rewritten without column types.
    Parser(const QString& text, const Registry& registry, ColumnTypes* types = nullptr)
        : text_(text), tokens_(tokenize(text)), registry_(registry), types_(types) {}

    // The summary fields are copied only after parseBlock returns, because statements nested in IF
    // and BEGIN blocks still change them.
    Batch parse() {
        Batch batch;
        parseBlock(batch.steps, false);
        batch.controlsTransactions = controls_;
        batch.statementCount = count_;
        batch.writes = writes_;
        batch.changesSchema = schema_;
        return batch;
    }

private:
    const Token& at(int i) const { return tokens_[i]; }
    int size() const { return int(tokens_.size()); }
    bool wordAt(int i, const char* w) const { return i < size() && at(i).isWord(w); }

    // Token indexes, end exclusive and clamped to the token count. The text is cut from the
    // original, so spacing and comments inside the range survive: a first token at offset 3 and a
    // last one at offset 10 with length 2 give 9 characters from offset 3. An empty range yields
    // the whole batch text, which execArgs relies on.
    QString source(int begin, int end) const {
        if (begin >= end || begin >= size())
            return text_.trimmed();
        const Token& last = at(qMin(end, size()) - 1);
        return text_.mid(at(begin).pos, last.pos + last.length - at(begin).pos);
    }

    [[noreturn]] void syntax(const QString& what, int at) const {
        throw Error(what, source(at, size()), Error::Kind::Syntax);
    }

    // With untilEnd set, the caller has already consumed BEGIN, and this call consumes the
    // matching END. At the top level, running out of tokens is the normal finish.
    void parseBlock(std::vector<Step>& out, bool untilEnd) {
        while (pos_ < size()) {
            if (at(pos_).isSymbol(";")) {
                ++pos_;
                continue;
            }
            if (at(pos_).isWord("END")) {
                if (!untilEnd)
                    syntax(QStringLiteral("END without BEGIN"), pos_);
                ++pos_;
                return;
            }
            // parseIf takes the ELSE that belongs to its own IF, so one that reaches this loop has
            // no partner.
            if (at(pos_).isWord("ELSE"))
                syntax(QStringLiteral("ELSE without IF"), pos_);
            out.push_back(parseStatement());
        }
        if (untilEnd)
            syntax(QStringLiteral("BEGIN without END"), size() - 1);
    }

    // Expects pos_ on a statement's first token and leaves it just past the statement. The order
    // of tests matters: BEGIN TRAN must be recognized before BEGIN is taken as the start of a
    // block.
    Step parseStatement() {
        const int start = pos_;
        if (at(pos_).isWord("IF"))
            return parseIf();
        if (at(pos_).isWord("BEGIN")) {
            if (wordAt(pos_ + 1, "TRAN") || wordAt(pos_ + 1, "TRANSACTION")) {
                Step s = transaction(Step::Kind::BeginTran, pos_ + 2);
                return s;
            }
            // A word after BEGIN that starts no statement marks another construct, such as BEGIN
            // TRY, and is refused by name. END is let through, so BEGIN END gives a block with an
            // empty body.
            if (pos_ + 1 < size() && at(pos_ + 1).type == TokenType::Word &&
                !isStartWord(at(pos_ + 1)) && !at(pos_ + 1).isWord("END"))
                throw Error(QStringLiteral("not supported on the embedded station: BEGIN %1")
                                .arg(at(pos_ + 1).value.toUpper()),
                            source(start, size()), Error::Kind::Unsupported);
            ++pos_;
            Step block;
            block.kind = Step::Kind::Block;
            parseBlock(block.body, true);
            block.source = source(start, pos_);
            return block;
        }
        if (at(pos_).isSymbol("{"))
            return callEscape();
        // statementEnd() returns at least pos_ + 1, since it never tests the first token; this
        // guarantees that parseBlock advances.
        const int end = statementEnd(pos_);
        Step s = simple(pos_, end);
        pos_ = end;
        return s;
    }

    Step parseIf() {
        const int start = pos_++;
        const int condEnd = conditionEnd(pos_);
        if (condEnd == pos_ || condEnd >= size())
            syntax(QStringLiteral("IF without a condition or a statement"), start);
        Step s;
        s.kind = Step::Kind::If;
        s.source = source(start, condEnd);
        // pos_ must still point at the condition while the lambda runs, so it moves to condEnd
        // only afterwards. CASE turns the condition into 1 or 0; a comparison with NULL is neither
        // true nor false and gives 0, which selects the ELSE branch.
        s.sql = guarded(start, condEnd, [&](Rewriter& r) {
            return QStringLiteral("SELECT CASE WHEN (%1) THEN 1 ELSE 0 END")
                .arg(r.expression(buildUnits(tokens_, pos_, condEnd)));
        });
        pos_ = condEnd;
        s.body.push_back(parseStatement());
        // Semicolons may stand between the first branch and ELSE, as in IF @a = 1 SELECT 1; ELSE
        // SELECT 2. In nested IFs the inner call reaches this point first, so ELSE binds to the
        // nearest IF.
        while (pos_ < size() && at(pos_).isSymbol(";"))
            ++pos_;
        if (wordAt(pos_, "ELSE")) {
            ++pos_;
            s.elseBody.push_back(parseStatement());
        }
        return s;
    }

    // Where an IF condition ends: the first statement word outside parentheses and CASE.
    int conditionEnd(int from) const {
        // In IF EXISTS (SELECT 1 FROM t) DELETE FROM t the inner SELECT is skipped at depth 1, and
        // the result is the index of DELETE. The CASE counter is needed because ELSE and END are
        // start words too and would otherwise cut a CASE expression short.
        int depth = 0, cases = 0;
        for (int i = from; i < size(); ++i) {
            const Token& t = at(i);
            if (t.isSymbol("("))
                ++depth;
            else if (t.isSymbol(")"))
                --depth;
            if (depth > 0)
                continue;
            if (t.isWord("CASE"))
                ++cases;
            else if (t.isWord("END") && cases > 0)
                --cases;
            else if (cases == 0 && (isStartWord(t) || t.isSymbol(";") || t.isSymbol("{")))
                return i;
        }
        return size();
    }

    // Where a plain statement ends: at ';' or where the next statement starts.
    int statementEnd(int start) const {
        // The first word decides which later start words still belong to this statement: SET for
        // UPDATE, SELECT or EXEC for INSERT, IF for DROP. It stays empty when the statement does
        // not begin with a bare word.
        const QString kind =
            at(start).type == TokenType::Word ? at(start).value.toUpper() : QString();
        int depth = 0, cases = 0;
        bool sawSet = false, sawBody = false;
        for (int i = start + 1; i < size(); ++i) {
            const Token& t = at(i);
            if (t.isSymbol("(")) {
                ++depth;
                continue;
            }
            if (t.isSymbol(")")) {
                if (--depth < 0)
                    syntax(QStringLiteral("unbalanced ')'"), start);
                continue;
            }
            if (depth > 0)
                continue;
            if (t.isSymbol(";") || t.isSymbol("{"))
                return i;
            if (t.type != TokenType::Word)
                continue;
            const QString w = t.value.toUpper();
            if (w == u"CASE") {
                ++cases;
                continue;
            }
            // An END with no open CASE closes the enclosing BEGIN block; it is left unread for
            // parseBlock.
            if (w == u"END") {
                if (cases == 0)
                    return i;
                --cases;
                continue;
            }
            if (cases > 0)
                continue;
            // VALUES is the body of an INSERT, so a SELECT after it opens a new statement: INSERT
            // INTO t VALUES (1) SELECT 2 is split before SELECT.
            if (w == u"VALUES") {
                sawBody = true;
                continue;
            }
            if (w == u"SELECT") {
                // A SELECT after a set operator continues the same query. ALL is accepted too,
                // since in UNION ALL it is the word directly before SELECT.
                const Token& prev = at(i - 1);
                if (prev.isWord("UNION") || prev.isWord("ALL") || prev.isWord("EXCEPT") ||
                    prev.isWord("INTERSECT"))
                    continue;
                // The first SELECT outside parentheses is the source of an INSERT or the main
                // query after WITH; the queries inside the WITH definitions are parenthesized and
                // already skipped. A second one starts the next statement.
                if ((kind == u"INSERT" || kind == u"WITH") && !sawBody) {
                    sawBody = true;
                    continue;
                }
                return i;
            }
            if (w == u"SET") {
                // UPDATE owns one SET. In UPDATE t SET a = 1 SET @x = 2 the second SET is a
                // statement of its own.
                if (kind == u"UPDATE" && !sawSet) {
                    sawSet = true;
                    continue;
                }
                return i;
            }
            // Keeps DROP TABLE IF EXISTS t in one piece, although IF otherwise starts a statement.
            if (kind == u"DROP" && w == u"IF")
                continue;
            if (kind == u"INSERT" && (w == u"EXEC" || w == u"EXECUTE") && !sawBody)
                continue;
            if (startWords().contains(w))
                return i;
        }
        // An unclosed '(' hides every later token from the tests above, so the scan can only run
        // to the end of the text and is caught here.
        if (depth != 0)
            syntax(QStringLiteral("missing ')'"), start);
        return size();
    }

    // Runs f with a fresh Rewriter, so nothing collected for one range leaks into another. An
    // Error without statement text gets the source of this range; one that already names a
    // statement passes unchanged, which keeps the innermost position when calls nest.
    template <class F> QString guarded(int begin, int end, F f) {
        try {
            Rewriter r(registry_, source(begin, end), types_);
            return f(r);
        } catch (const Error& e) {
            if (!e.statement().isEmpty())
                throw;
            throw Error(e.message(), source(begin, end), e.kind());
        }
    }

    QString expr(int begin, int end) {
        if (begin >= end)
            syntax(QStringLiteral("an expression is missing"), begin > 0 ? begin - 1 : 0);
        return guarded(begin, end,
                       [&](Rewriter& r) { return r.expression(buildUnits(tokens_, begin, end)); });
    }

    // The name is optional, so the next token must be told apart from a following statement: in
    // BEGIN TRAN SELECT 1 the word SELECT is no name, while in BEGIN TRAN [select] the quoted one
    // is.
    bool isTranName(int i) const {
        return i < size() &&
               (at(i).type == TokenType::Quoted ||
                (at(i).type == TokenType::Word && !isStartWord(at(i)) && !isReservedWord(at(i)) &&
                 !at(i).isWord("WORK") && !at(i).isWord("TRAN") && !at(i).isWord("TRANSACTION")));
    }

    // pos_ must be on the statement's first word, because the source text is taken from there;
    // next is the index after the keywords. It moves pos_ past the optional name and counts the
    // statement itself.
    Step transaction(Step::Kind kind, int next) {
        const int start = pos_;
        Step s;
        s.kind = kind;
        if (next < size() && at(next).type == TokenType::Variable)
            throw Error(
                QStringLiteral(
                    "not supported on the embedded station: a transaction name in a variable"),
                source(start, next + 1), Error::Kind::Unsupported);
        if (isTranName(next))
            s.name = at(next++).value;
        pos_ = next;
        s.source = source(start, pos_);
        controls_ = true;
        ++count_;
        return s;
    }

    Step simple(int begin, int end) {
        const Token& first = at(begin);
        // Counts each flat statement up front. The COMMIT, ROLLBACK and SAVE branches take it
        // back, because transaction() counts as well.
        ++count_;
        if (first.isWord("COMMIT") || first.isWord("ROLLBACK")) {
            int next = begin + 1;
            if (wordAt(next, "TRAN") || wordAt(next, "TRANSACTION") || wordAt(next, "WORK"))
                ++next;
            --count_;
            pos_ = begin;
            Step s = transaction(
                first.isWord("COMMIT") ? Step::Kind::CommitTran : Step::Kind::RollbackTran, next);
            // transaction() stops after one optional name, so anything left before end, as in
            // COMMIT TRAN a b, is an error.
            if (pos_ != end)
                syntax(QStringLiteral("unexpected text after the transaction statement"), pos_);
            return s;
        }
        if (first.isWord("SAVE")) {
            int next = begin + 1;
            if (!wordAt(next, "TRAN") && !wordAt(next, "TRANSACTION"))
                syntax(QStringLiteral("SAVE without TRANSACTION"), begin);
            --count_;
            pos_ = begin;
            Step s = transaction(Step::Kind::SaveTran, next + 1);
            if (s.name.isEmpty() || pos_ != end)
                syntax(QStringLiteral("SAVE TRANSACTION needs one name"), begin);
            return s;
        }
        Step s;
        s.source = source(begin, end);
        // Both flags are sticky: once a statement sets one, later statements in the batch cannot
        // clear it.
        for (const char* verb :
             {"INSERT", "UPDATE", "DELETE", "TRUNCATE", "CREATE", "DROP", "EXEC", "EXECUTE"})
            writes_ = writes_ || first.isWord(verb);
        schema_ =
            schema_ || first.isWord("CREATE") || first.isWord("DROP") || first.isWord("ALTER");
        if (first.isWord("SET"))
            return setStatement(begin, end, s);
        if (first.isWord("DECLARE"))
            return declare(begin, end, s);
        if (first.isWord("EXEC") || first.isWord("EXECUTE"))
            return exec(begin + 1, end, s);
        // PRINT becomes a step that does nothing; its argument is not rewritten or checked.
        if (first.isWord("PRINT")) {
            s.kind = Step::Kind::Nothing;
            return s;
        }
        if (first.isWord("TRUNCATE")) {
            // The three units are TRUNCATE, TABLE and the table name, where a dotted name such as
            // db.dbo.t is a single unit.
            const Units us = buildUnits(tokens_, begin, end);
            if (us.size() != 3 || !kw(us[1], "TABLE") || us[2].kind != Unit::Kind::Name)
                syntax(QStringLiteral("TRUNCATE TABLE needs one table"), begin);
            s.kind = Step::Kind::Truncate;
            Rewriter::tableOf(us[2], &s.schema, &s.name);
            return s;
        }
        QStringList statements;
        QStringList locks;
        guarded(begin, end, [&](Rewriter& r) {
            const Units us = buildUnits(tokens_, begin, end);
            // deleteOutputInto comes first and returns an empty list when its form does not apply;
            // the statement then goes through the general rewriting. The locks are read last,
            // since they are collected while the text is rewritten.
            statements = r.deleteOutputInto(us);
            if (statements.isEmpty())
                statements = {r.statement(us)};
            locks = r.locks();
            return QString();
        });
        std::vector<Step> steps;
        // The lock step goes ahead of the SQL, so it is carried out before the first statement
        // that needs it.
        if (!locks.isEmpty()) {
            Step lock;
            lock.kind = Step::Kind::LockDatabases;
            lock.args = locks;
            lock.source = s.source;
            steps.push_back(lock);
        }
        for (const QString& text : statements) {
            Step one;
            one.kind = Step::Kind::Sql;
            one.sql = text;
            one.source = s.source;
            steps.push_back(one);
        }
        if (steps.size() == 1)
            return steps.front();
        // The kind depends on the number of SQL statements, not steps: a lock and one statement
        // are two steps but form a Block, while two statements form an Atomic step with or without
        // a lock.
        s.kind = statements.size() > 1 ? Step::Kind::Atomic : Step::Kind::Block;
        s.body = std::move(steps);
        return s;
    }

    // Fills in the step that simple() prepared; s.source must already be set, because
    // unsupported() reports it.
    Step setStatement(int begin, int end, Step& s) {
        const int k = begin + 1;
        if (k >= end)
            syntax(QStringLiteral("SET without a setting"), begin);
        const Token& t = at(k);
        const QString w = t.type == TokenType::Word ? t.value.toUpper() : QString();
        static const QSet<QString> accepted{
            "NOCOUNT",           "ANSI_NULLS",        "ANSI_WARNINGS",           "ANSI_PADDING",
            "QUOTED_IDENTIFIER", "ARITHABORT",        "CONCAT_NULL_YIELDS_NULL", "LOCK_TIMEOUT",
            "TEXTSIZE",          "DEADLOCK_PRIORITY", "IDENTITY_INSERT"};
        // These settings are accepted and dropped whatever value follows, so SET NOCOUNT ON and
        // SET NOCOUNT OFF both give a step that does nothing.
        if (accepted.contains(w)) {
            s.kind = Step::Kind::Nothing;
            return s;
        }
        if (w == u"DATEFORMAT") {
            if (k + 1 < end &&
                at(k + 1).value.compare(QLatin1String("ymd"), Qt::CaseInsensitive) == 0) {
                s.kind = Step::Kind::Nothing; // date-times are ISO text here
                return s;
            }
            unsupported(s, QStringLiteral("SET DATEFORMAT other than ymd"));
        }
        if (w == u"TRANSACTION") {
            if (!wordAt(k + 1, "ISOLATION") || !wordAt(k + 2, "LEVEL") || k + 3 >= end)
                syntax(QStringLiteral("SET TRANSACTION without ISOLATION LEVEL"), begin);
            // The words are joined in upper case with single blanks, so "read   committed" becomes
            // READ COMMITTED.
            QStringList level;
            for (int i = k + 3; i < end; ++i)
                level.append(at(i).value.toUpper());
            s.kind = Step::Kind::Isolation;
            s.name = level.join(QLatin1Char(' '));
            return s;
        }
        if (w == u"CONTEXT_INFO") {
            s.kind = Step::Kind::SetContextInfo;
            s.sql = QStringLiteral("SELECT ") + expr(k + 1, end);
            return s;
        }
        // For SET @x = 5, k is the index of @x and k + 2 that of 5, giving the name x and the
        // query SELECT 5. A :name target becomes SetOutput instead. Without a plain '=' in second
        // place the statement is refused below.
        if ((t.type == TokenType::Variable || t.type == TokenType::Param) && k + 1 < end &&
            at(k + 1).isSymbol("=")) {
            s.kind =
                t.type == TokenType::Variable ? Step::Kind::SetVariable : Step::Kind::SetOutput;
            s.name = t.value;
            s.sql = QStringLiteral("SELECT ") + expr(k + 2, end);
            return s;
        }
        unsupported(s, QStringLiteral("SET %1").arg(t.text));
    }

    Step declare(int begin, int end, Step& s) {
        s.kind = Step::Kind::Block;
        int from = begin + 1, depth = 0;
        // i runs up to and including end, so the last variable is closed there as if a comma
        // followed. The depth count keeps the comma of DECIMAL(10, 2) from splitting a
        // declaration.
        for (int i = begin + 1; i <= end; ++i) {
            if (i < end && at(i).isSymbol("("))
                ++depth;
            else if (i < end && at(i).isSymbol(")"))
                --depth;
            if (i < end && (depth > 0 || !at(i).isSymbol(",")))
                continue;
            // One "@name [AS] type [= value]".
            if (from >= i || at(from).type != TokenType::Variable)
                syntax(QStringLiteral("DECLARE needs @name and a type"), begin);
            Step d;
            d.kind = Step::Kind::Declare;
            d.name = at(from).value;
            d.source = s.source;
            int typeAt = from + 1;
            if (wordAt(typeAt, "AS"))
                ++typeAt;
            if (wordAt(typeAt, "TABLE") || wordAt(typeAt, "CURSOR"))
                unsupported(
                    s, QStringLiteral("DECLARE @%1 %2").arg(d.name, at(typeAt).value.toUpper()));
            // eq stops at the first '=' or at i. When it equals i there is no initial value, and
            // d.sql stays empty.
            int eq = typeAt;
            while (eq < i && !at(eq).isSymbol("="))
                ++eq;
            QString type = guarded(typeAt, eq, [&](Rewriter&) {
                const Units us = buildUnits(tokens_, typeAt, eq);
                return typeText(us, 0, int(us.size()));
            });
            // A declared text type without a length holds one character.
            if (type == u"CHAR" || type == u"VARCHAR" || type == u"NCHAR" || type == u"NVARCHAR")
                type += QStringLiteral("(1)");
            // The value is converted to the declared type: DECLARE @s VARCHAR = 'abc' converts to
            // VARCHAR(1), the length added above.
            if (eq < i)
                d.sql = QStringLiteral("SELECT orvex_convert('%1', %2)").arg(type, expr(eq + 1, i));
            s.body.push_back(d);
            from = i + 1;
        }
        return s;
    }

    Step exec(int begin, int end, Step& s) {
        if (begin >= end || !at(begin).isName())
            unsupported(s, begin < end && at(begin).type == TokenType::Variable
                               ? QStringLiteral("EXEC @variable = ...")
                               : QStringLiteral("EXEC of anything but a procedure name"));
        const Units us = guardedUnits(begin, end);
        if (us.empty() || us[0].kind != Unit::Kind::Name)
            unsupported(s, QStringLiteral("EXEC of anything but a procedure name"));
        s.kind = Step::Kind::Exec;
        // Only the last part of the name is kept: db.dbo.Name and Name give the same step.
        s.name = us[0].lastName();
        ++count_; // a procedure may write several rows: run it as one unit
        execArgs(us, 1, int(us.size()), s);
        return s;
    }

    // begin and end index units here, not tokens. Every argument becomes its own SELECT in s.args,
    // in the order written, because named arguments are refused.
    void execArgs(const Units& us, int begin, int end, Step& s) {
        for (const auto& [b, e] : splitTop(us, begin, end)) {
            if (e - b >= 2 && us[b + 1].isSymbol("="))
                unsupported(s, QStringLiteral("named procedure arguments"));
            if (findTop(us, "OUTPUT", b, e) >= 0 || findTop(us, "OUT", b, e) >= 0)
                unsupported(s, QStringLiteral("OUTPUT procedure arguments"));
            const Units arg(us.begin() + b, us.begin() + e);
            // Unit indexes cannot be passed to source(), so the empty range 0, 0 makes a failing
            // argument report the whole batch text.
            s.args.append(QStringLiteral("SELECT ") +
                          guarded(0, 0, [&](Rewriter& r) { return r.expression(arg); }));
        }
    }

    // For callers that build units outside guarded(): it adds the source text to an error raised
    // while grouping tokens.
    Units guardedUnits(int begin, int end) {
        try {
            return buildUnits(tokens_, begin, end);
        } catch (const Error& e) {
            throw Error(e.message(), source(begin, end), e.kind());
        }
    }

    // {:RETURN_VALUE = CALL db.dbo.Name;1(:a, :b)} or {CALL Name(...)}
    Step callEscape() {
        const int start = pos_;
        // A '}' inside a string literal is part of a String token and does not end the search.
        int close = start;
        while (close < size() && !at(close).isSymbol("}"))
            ++close;
        if (close >= size())
            syntax(QStringLiteral("'{' without '}'"), start);
        Step s;
        s.kind = Step::Kind::Exec;
        s.source = source(start, close + 1);
        int i = start + 1;
        if (i + 1 < close && at(i).type == TokenType::Param && at(i + 1).isSymbol("=")) {
            s.output = at(i).value;
            i += 2;
        }
        if (!wordAt(i, "CALL"))
            unsupported(s, QStringLiteral("ODBC escape other than CALL"));
        ++i;
        // In {CALL db.dbo.Name;1(:a, :b)} the CALL is token 1 and '}' token 14. The name covers 2
        // to 6, so nameEnd is 7; skipping ;1 moves argsAt to 9, the '(', and the arguments are
        // tokens 10 to 12.
        int nameEnd = i;
        while (nameEnd < close && (at(nameEnd).isName() || at(nameEnd).isSymbol(".")))
            ++nameEnd;
        if (nameEnd == i)
            syntax(QStringLiteral("CALL without a procedure"), start);
        s.name = at(nameEnd - 1).value;
        int argsAt = nameEnd;
        if (argsAt + 1 < close && at(argsAt).isSymbol(";") &&
            at(argsAt + 1).type == TokenType::Number)
            argsAt += 2; // procedure number
        if (argsAt < close) {
            if (!at(argsAt).isSymbol("(") || !at(close - 1).isSymbol(")"))
                syntax(QStringLiteral("malformed CALL arguments"), start);
            const Units us = guardedUnits(argsAt + 1, close - 1);
            execArgs(us, 0, int(us.size()), s);
        }
        pos_ = close + 1;
        // The escape bypasses simple() and exec(), so it adds here the same two counts that an
        // EXEC statement gets from them, and marks the batch as writing.
        count_ += 2;
        writes_ = true;
        return s;
    }

    [[noreturn]] void unsupported(const Step& s, const QString& construct) {
        throw Error(QStringLiteral("not supported on the embedded station: %1").arg(construct),
                    s.source, Error::Kind::Unsupported);
    }

    QString text_;
    // Their offsets refer to text_, which is why source() can cut statements from it.
    QList<Token> tokens_;
    const Registry& registry_;
    ColumnTypes* types_ = nullptr;
    bool schema_ = false;
    // Index of the next unread token.
    int pos_ = 0;
    bool controls_ = false;
    int count_ = 0;
    bool writes_ = false;
};

// Guards both the cache and the generation it was filled for.
QMutex cacheMutex;
QHash<QString, BatchPtr> cache;
quint64 cacheGeneration = 0;

} // namespace

BatchPtr translateUncached(const QString& text) {
    // reg is held in a local until parsing is done, because Parser keeps only a reference to the
    // registry.
    const auto reg = registry();
    return std::make_shared<const Batch>(Parser(text, *reg).parse());
}

BatchPtr translateWithTypes(const QString& text, ColumnTypes* types) {
    const auto reg = registry();
    return std::make_shared<const Batch>(Parser(text, *reg, types).parse());
}

BatchPtr translate(const QString& text) {
    const auto reg = registry();
    {
        // The lock covers the lookup only and is released before parsing, so a long translation
        // does not block other threads. Two threads may then translate the same text, and the
        // later insert replaces the earlier entry.
        QMutexLocker lock(&cacheMutex);
        if (cacheGeneration != reg->generation) {
            cache.clear(); // new database code may change what a name means
            cacheGeneration = reg->generation;
        }
        auto it = cache.constFind(text);
        if (it != cache.constEnd())
            return it.value();
    }
    // A refused text throws here, before the insert, so errors are not cached and the text is
    // parsed again next time.
    BatchPtr batch = std::make_shared<const Batch>(Parser(text, *reg).parse());
    QMutexLocker lock(&cacheMutex);
    // The cache is emptied as a whole at 4000 entries rather than trimmed one by one. Batches
    // already handed out stay valid through their shared pointers.
    if (cache.size() >= 4000)
        cache.clear();
    cache.insert(text, batch);
    return batch;
}

void clearTranslationCache() {
    QMutexLocker lock(&cacheMutex);
    cache.clear();
}

} // namespace sql::detail
