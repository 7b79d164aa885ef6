// SQL Server through Qt's ODBC driver. Statements pass through unchanged apart from :name
// parameters, which become ODBC '?' markers bound in order.
#include "sql/Backend.h"
#include "sql/Tokenizer.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace sql {

namespace {

// The environment variable wins over the platform's default; an empty value counts as not set.
QString odbcDriverName() {
    const QByteArray configured = qgetenv("ORVEX_ODBC_DRIVER");
    if (!configured.isEmpty())
        return QString::fromLocal8Bit(configured);
#ifdef Q_OS_WIN
    return QStringLiteral("ODBC Driver 17 for SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

// The braces let a value hold ';' or '=' without ending its field: a}b;c becomes {a}}b;c}.
QString braced(const QString& value) {
    // ODBC connection-string values in braces; a '}' is doubled.
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) +
           QLatin1Char('}');
}

// Keys match case-insensitively, with or without their ':' or '@'.
QVariant lookup(const Params& params, const QString& name, bool* found) {
    // A linear scan in the container's order: if ":id" and "@ID" are both given, the first one met
    // wins. One leading marker is stripped from the key; the name must come without one.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        QStringView key(it.key());
        if (key.startsWith(u':') || key.startsWith(u'@'))
            key = key.mid(1);
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return it.value();
        }
    }
    *found = false;
    // An empty QVariant is also a legal value (NULL), so callers must test found, not the result.
    return {};
}

// The connection lives in Qt's global list under name_, and each method fetches it from there. Qt
// ties a connection to the thread that opened it, so the object has to be used and destroyed in
// that thread.
class OdbcBackend final : public Backend {
public:
    explicit OdbcBackend(const ConnectionSettings& settings) {
        // addDatabase replaces a connection that has the same name, so each object needs its own.
        // The counter only has to be unique, hence the relaxed ordering.
        static QAtomicInt counter;
        name_ = QStringLiteral("orvex-odbc-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
        QString dsn =
            QStringLiteral("DRIVER=%1;SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;")
                .arg(braced(odbcDriverName()), braced(settings.host), braced(settings.database),
                     braced(settings.user), braced(settings.password));
        // These keys belong to FreeTDS alone; the test is on the driver's name, so a name set
        // through the environment needs to contain "FreeTDS" to get them.
        if (odbcDriverName().contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
            dsn += QStringLiteral("ClientCharset=UTF-8;TDS_Version=7.4;");
        dsn += QStringLiteral("APP=OrvexMSclient;");
        db.setDatabaseName(dsn);
        // Limits the login only, not the statements. Zero or less leaves the driver's default.
        if (settings.timeoutSeconds > 0)
            db.setConnectOptions(
                QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(settings.timeoutSeconds));
        if (!db.open()) {
            // The text is taken first because the next line lets go of the connection. Qt wants no
            // QSqlDatabase copy left when removeDatabase runs, so db is emptied before that. The
            // destructor won't run after a throw, so the cleanup has to be here.
            const QString message = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
            throw Error(QStringLiteral("cannot connect to %1/%2: %3")
                            .arg(settings.host, settings.database, message),
                        {}, Error::Kind::Connection);
        }
    }

    ~OdbcBackend() override {
        {
            // The inner block ends db's life before removeDatabase. The false keeps Qt from
            // reopening a closed connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

    BackendKind kind() const override { return BackendKind::SqlServer; }

    QList<ResultSet> run(Connection&, const QString& text, const Params& params,
                         qint64& lastAffected) override {
        // Outputs belong to one run. lastAffected keeps the caller's value when no statement
        // reports a count.
        outputs_.clear();
        return execute(text, params, &lastAffected);
    }

    QList<ResultSet> runNative(const QString& text, const Params& params) override {
        // The null pointer drops the row count, so these statements don't disturb the caller's
        // last count.
        return execute(text, params, nullptr);
    }

    int transactionCount() override {
        // With no parameters given, @@TRANCOUNT finds no value and stays in the text as it is.
        const QList<ResultSet> r = execute(QStringLiteral("SELECT @@TRANCOUNT"), {}, nullptr);
        return r.isEmpty() || r.first().isEmpty() ? 0 : r.first().value(0, 0).toInt();
    }

    QByteArray contextInfo() const override { return {}; }
    QVariantMap outputs() const override { return outputs_; }
    void* handle() const override { return nullptr; }

private:
    QList<ResultSet> execute(const QString& text, const Params& params, qint64* lastAffected) {
        // :name markers (and @name where the caller gave a value of that name) become '?'.
        // Two output forms: "{:RETURN_VALUE = CALL ...}" binds an output marker, and a final
        // "SET :name = expr" becomes "SELECT expr AS [name]" read back into outputs.
        const QList<Token> tokens = tokenize(text);
        // copied is the position in text up to which everything has been taken over. Only markers
        // are replaced; the spacing, comments and literals between them are copied unchanged.
        QString odbcText, setOutput, returnOutput;
        QVariantList values;
        int copied = 0;
        for (int i = 0; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            // "SET :total = 1 + :a" becomes "SELECT  1 + ? AS [total]": the text up to and
            // including '=' is replaced, and the alias is added after the loop. Skipping two
            // tokens keeps :total from being taken for an input.
            if (token.isWord("SET") && i + 2 < tokens.size() &&
                tokens[i + 1].type == TokenType::Param && tokens[i + 2].isSymbol("=")) {
                setOutput = tokens[i + 1].value;
                odbcText += QStringView(text).mid(copied, token.pos - copied);
                odbcText += QStringLiteral("SELECT ");
                copied = tokens[i + 2].pos + 1;
                i += 2;
                continue;
            }
            if (token.type != TokenType::Param && token.type != TokenType::Variable)
                continue;
            // "{:RETURN_VALUE = CALL p(:a)}" becomes "{? = CALL p(?)}". The marker needs no value
            // from the caller; the 0 bound for it gives the output an integer type.
            const bool isReturn = token.type == TokenType::Param && i > 0 &&
                                  tokens[i - 1].isSymbol("{") && i + 1 < tokens.size() &&
                                  tokens[i + 1].isSymbol("=");
            bool found = false;
            QVariant value = lookup(params, token.value, &found);
            if (isReturn) {
                returnOutput = token.value;
                value = 0;
            } else if (token.type == TokenType::Variable && !found) {
                // A variable without a value from the caller is the batch's own, such as one it
                // declares, and must stay in the text. A :name without a value is an error, as the
                // server doesn't know that form.
                continue;
            } else if (!found) {
                throw Error(QStringLiteral("parameter :%1 has no value").arg(token.value), text,
                            Error::Kind::Parameter);
            }
            odbcText += QStringView(text).mid(copied, token.pos - copied);
            odbcText += QLatin1Char('?');
            copied = token.pos + token.length;
            values.append(value);
        }
        odbcText += QStringView(text).mid(copied);
        if (!setOutput.isEmpty())
            odbcText += QStringLiteral(" AS [%1]").arg(setOutput);

        QSqlQuery query(QSqlDatabase::database(name_, false));
        // Rows are read once from first to last, so no scrollable cursor is needed. It has to be
        // set before the statement is prepared.
        query.setForwardOnly(true);
        if (!query.prepare(odbcText))
            throw Error(query.lastError().text(), text, Error::Kind::Database);
        // The return marker has to be the first marker of the statement, because position 0 is the
        // one bound as output and read back below.
        for (int i = 0; i < values.size(); ++i)
            query.addBindValue(values[i], i == 0 && !returnOutput.isEmpty() ? QSql::Out : QSql::In);
        if (!query.exec())
            throw Error(query.lastError().text(), text, Error::Kind::Database);
        QList<ResultSet> results;
        // exec already stands on the first result, so the body runs before nextResult. Selects are
        // collected in order. Of several row counts the last one stays: updates of 3 and then 5
        // rows leave 5. A negative count means unknown and is passed over.
        do {
            if (query.isSelect()) {
                ResultSet set;
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i)
                    set.columns.append(record.fieldName(i));
                ResultWriter writer(set, int(record.count()));
                while (query.next()) {
                    for (int i = 0; i < record.count(); ++i)
                        writer.value(i, query.value(i));
                    writer.endRow();
                }
                results.append(std::move(set));
            } else if (lastAffected && query.numRowsAffected() >= 0) {
                *lastAffected = query.numRowsAffected();
            }
        } while (query.nextResult());
        // The SELECT made from SET comes last. It is taken out of the results so that the caller
        // sees only its own sets; without a row the output is null.
        if (!setOutput.isEmpty() && !results.isEmpty())
            outputs_.insert(setOutput, results.takeLast().value(0, 0));
        if (!returnOutput.isEmpty())
            outputs_.insert(returnOutput, query.boundValue(0));
        return results;
    }

    QString name_;
    QVariantMap outputs_;
};

} // namespace

// Never returns null: a connection that can't be opened throws from the constructor.
std::unique_ptr<Backend> openSqlServer(const ConnectionSettings& settings) {
    return std::make_unique<OdbcBackend>(settings);
}

} // namespace sql
