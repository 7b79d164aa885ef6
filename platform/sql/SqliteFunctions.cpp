#include "sql/SqliteFunctions.h"

#include "sql/Error.h"
#include "sql/ResultSet.h"

#include <QDateTime>
#include <sqlite3.h>

namespace sql::detail {

namespace {

// Sort key of one code point: (folded base letter << 8) | accent rank.
quint32 computeKey(char32_t cp) {
    if (cp == U'y' || cp == U'Y')
        return (quint32(U'i') << 8) | 0x80; // Lithuanian: y sorts after i and į
    const char32_t folded = QChar::toCaseFolded(cp);
    if (folded < 0x80)
        return quint32(folded) << 8;
    if (QChar::decompositionTag(folded) == QChar::Canonical) {
        const QList<uint> parts = QChar::decomposition(folded).toUcs4();
        if (parts.size() == 2 && parts[1] >= 0x300 && parts[1] < 0x370) {
            quint32 rank;
            switch (parts[1]) {
            case 0x328:
                rank = 1;
                break; // ogonek: ą ę į ų
            case 0x304:
                rank = 2;
                break; // macron: ū
            case 0x307:
                rank = 3;
                break; // dot above: ė
            case 0x30C:
                rank = 4;
                break; // caron: č š ž
            default:
                rank = 8 + (parts[1] - 0x300);
                break;
            }
            return (quint32(QChar::toCaseFolded(char32_t(parts[0]))) << 8) | rank;
        }
    }
    return quint32(folded) << 8;
}

quint32 sortKey(char32_t cp) {
    static const std::vector<quint32> table = [] {
        std::vector<quint32> t(0x800);
        for (char32_t c = 0; c < 0x800; ++c)
            t[c] = computeKey(c);
        return t;
    }();
    return cp < 0x800 ? table[cp] : computeKey(cp);
}

// Decodes one UTF-8 code point; invalid bytes count as themselves.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = c & (0x3F >> extra);
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

int compareUtf8(const unsigned char* a, int na, const unsigned char* b, int nb) {
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const unsigned char *pa = a, *ea = a + na, *pb = b, *eb = b + nb;
    while (pa < ea && pb < eb) {
        if (*pa < 0x80 && *pb < 0x80 && *pa == *pb) {
            ++pa;
            ++pb;
            continue;
        }
        const quint32 ka = sortKey(nextCodePoint(pa, ea));
        const quint32 kb = sortKey(nextCodePoint(pb, eb));
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    return pa < ea ? 1 : pb < eb ? -1 : 0;
}

int collationCallback(void*, int na, const void* a, int nb, const void* b) {
    return compareUtf8(static_cast<const unsigned char*>(a), na,
                       static_cast<const unsigned char*>(b), nb);
}

bool likeAt(const QList<uint>& p, int pi, const QList<uint>& s, int si, uint escape) {
    while (pi < p.size()) {
        const uint pc = p[pi];
        if (escape && pc == escape && pi + 1 < p.size()) {
            if (si >= s.size() || sortKey(s[si]) != sortKey(p[pi + 1]))
                return false;
            pi += 2;
            ++si;
        } else if (pc == '%') {
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            for (int k = si; k <= s.size(); ++k)
                if (likeAt(p, pi, s, k, escape))
                    return true;
            return false;
        } else if (pc == '_') {
            if (si >= s.size())
                return false;
            ++pi;
            ++si;
        } else if (pc == '[') {
            int close = pi + 1;
            if (close < p.size() && p[close] == '^')
                ++close;
            if (close < p.size() && p[close] == ']')
                ++close; // a leading ']' is a member
            while (close < p.size() && p[close] != ']')
                ++close;
            if (close >= p.size()) { // no closing bracket: a literal '['
                if (si >= s.size() || s[si] != '[')
                    return false;
                ++pi;
                ++si;
                continue;
            }
            if (si >= s.size())
                return false;
            int k = pi + 1;
            const bool negate = p[k] == '^';
            if (negate)
                ++k;
            const quint32 key = sortKey(s[si]);
            bool member = false;
            for (; k < close; ++k) {
                if (k + 2 < close && p[k + 1] == '-') {
                    if (key >= sortKey(p[k]) && key <= (sortKey(p[k + 2]) | 0xFF))
                        member = true;
                    k += 2;
                } else if (key == sortKey(p[k])) {
                    member = true;
                }
            }
            if (member == negate)
                return false;
            pi = close + 1;
            ++si;
        } else {
            if (si >= s.size() || sortKey(s[si]) != sortKey(pc))
                return false;
            ++pi;
            ++si;
        }
    }
    return si == s.size();
}

QString textOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

SessionState* stateOf(sqlite3_context* ctx) {
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

template <class F> void guarded(sqlite3_context* ctx, F f) {
    try {
        f();
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

#define ORVEX_FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)

ORVEX_FN(fnLike) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QChar escape;
    if (argc == 3) {
        const QString e = textOf(argv[2]);
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "the ESCAPE text must be one character", -1);
        escape = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(textOf(argv[0]), textOf(argv[1]), escape));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

ORVEX_FN(fnUpper) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toUpper());
}
ORVEX_FN(fnLower) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).toLower());
}
// a + b + c ...: added from the left.
ORVEX_FN(fnPlus) {
    guarded(ctx, [&] {
        QVariant sum = fromSqlite(argv[0]);
        for (int i = 1; i < argc; ++i)
            sum = plusValues(sum, fromSqlite(argv[i]));
        resultToSqlite(ctx, sum);
    });
}
ORVEX_FN(fnMinus) {
    guarded(ctx,
            [&] { resultToSqlite(ctx, minusValues(fromSqlite(argv[0]), fromSqlite(argv[1]))); });
}
ORVEX_FN(fnConvert) {
    guarded(ctx, [&] {
        const int style = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL
                              ? sqlite3_value_int(argv[2])
                              : -1;
        resultToSqlite(ctx, convertValue(textOf(argv[0]), fromSqlite(argv[1]), style));
    });
}
ORVEX_FN(fnLen) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    sqlite3_result_int64(ctx, s.toUcs4().size());
}
QString fold(const QString& s) {
    return s.toCaseFolded();
}
ORVEX_FN(fnCharIndex) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString needle = fold(textOf(argv[0])), hay = fold(textOf(argv[1]));
    const int start = argc > 2 ? qMax(1, sqlite3_value_int(argv[2])) : 1;
    if (needle.isEmpty())
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, hay.indexOf(needle, start - 1) + 1);
}
ORVEX_FN(fnReplace) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString s = textOf(argv[0]), find = textOf(argv[1]), with = textOf(argv[2]);
    if (find.isEmpty())
        return resultText(ctx, s);
    const QString fs = fold(s), ff = fold(find);
    if (fs.size() != s.size() || ff.size() != find.size()) // folding changed lengths
        return resultText(ctx, QString(s).replace(find, with, Qt::CaseInsensitive));
    QString out;
    int from = 0;
    for (int at; (at = int(fs.indexOf(ff, from))) >= 0; from = at + int(ff.size())) {
        out += QStringView(s).mid(from, at - from);
        out += with;
    }
    out += QStringView(s).mid(from);
    resultText(ctx, out);
}
ORVEX_FN(fnSpace) {
    if (anyNull(argc, argv) || sqlite3_value_int(argv[0]) < 0)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(qMin(sqlite3_value_int(argv[0]), 8000), QLatin1Char(' ')));
}
ORVEX_FN(fnLeft) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).left(qMax(0, sqlite3_value_int(argv[1]))));
}
ORVEX_FN(fnRight) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(argv[0]).right(qMax(0, sqlite3_value_int(argv[1]))));
}
ORVEX_FN(fnGetDate) {
    resultText(ctx, ResultSet::fromDateTime(QDateTime::currentDateTime()));
}
ORVEX_FN(fnTranCount) {
    sqlite3_result_int(ctx, stateOf(ctx)->tranCount);
}
ORVEX_FN(fnContextInfo) {
    const QByteArray& info = stateOf(ctx)->contextInfo;
    qint64 value = 0;
    for (int i = 0; i < qMin<int>(int(info.size()), 8); ++i)
        value = (value << 8) | quint8(info[i]);
    sqlite3_result_int64(ctx, value);
}
ORVEX_FN(fnXml) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('\r'), QLatin1String("&#x0D;"));
    resultText(ctx, s);
}

// "[db].[dbo].name", "db..name", "tempdb..#x", "dbo.name", "name" -> (SQLite schema, name).
bool splitObjectName(sqlite3* db, const QString& text, QString* schema, QString* name) {
    QStringList parts;
    QString part;
    bool bracket = false;
    for (QChar c : text) {
        if (c == u'[' && !bracket)
            bracket = true;
        else if (c == u']' && bracket)
            bracket = false;
        else if (c == u'.' && !bracket) {
            parts.append(part);
            part.clear();
        } else
            part += c;
    }
    parts.append(part);
    if (parts.size() > 3 || parts.last().isEmpty())
        return false;
    *name = parts.last().trimmed();
    QString database = parts.size() == 3 ? parts[0].trimmed() : QString();
    if (name->startsWith(QLatin1Char('#')) ||
        database.compare(QLatin1String("tempdb"), Qt::CaseInsensitive) == 0)
        *schema = QStringLiteral("temp");
    else if (database.isEmpty() ||
             database.compare(QLatin1String("nedu"), Qt::CaseInsensitive) == 0)
        *schema = QStringLiteral("main");
    else {
        // Only an attached database: anything else is simply not there.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM pragma_database_list WHERE name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr);
        const QByteArray utf8 = database.toUtf8();
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW;
        if (found)
            *schema = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return found;
    }
    return true;
}

QVariant scalar(sqlite3* db, const QString& sqlText, const QString& bind) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sqlText.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return {};
    const QByteArray utf8 = bind.toUtf8();
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QVariant result;
    if (sqlite3_step(st) == SQLITE_ROW)
        result = fromSqlite(sqlite3_column_value(st, 0));
    sqlite3_finalize(st);
    return result;
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

ORVEX_FN(fnObjectId) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    QString schema, name;
    if (!splitObjectName(db, textOf(argv[0]), &schema, &name))
        return sqlite3_result_null(ctx);
    resultToSqlite(ctx, scalar(db,
                               QStringLiteral("SELECT rowid FROM %1.sqlite_master WHERE type IN "
                                              "('table','view') AND name = ?1 COLLATE NOCASE")
                                   .arg(quotedName(schema)),
                               name));
}
ORVEX_FN(fnIdentCurrent) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    QString schema, name;
    if (!splitObjectName(db, textOf(argv[0]), &schema, &name))
        return sqlite3_result_null(ctx);
    const QString s = quotedName(schema);
    const QVariant table = scalar(db,
                                  QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                                 "'table' AND name = ?1 COLLATE NOCASE")
                                      .arg(s),
                                  name);
    if (table.isNull())
        return sqlite3_result_null(ctx);
    QVariant seq =
        scalar(db, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?1").arg(s),
               table.toString());
    if (seq.isNull())
        seq = scalar(
            db, QStringLiteral("SELECT max(rowid) FROM %1.%2").arg(s, quotedName(table.toString())),
            {});
    resultToSqlite(ctx, seq.isNull() ? QVariant(1) : seq); // an unused table reports its seed
}


ORVEX_FN(fnExtension) {
    const auto* entry = static_cast<const ScalarEntry*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        QVariantList args;
        for (int i = 0; i < argc; ++i)
            args.append(fromSqlite(argv[i]));
        resultToSqlite(ctx, entry->function(args));
    });
}

} // namespace

int compareText(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return compareUtf8(reinterpret_cast<const unsigned char*>(ua.constData()), int(ua.size()),
                       reinterpret_cast<const unsigned char*>(ub.constData()), int(ub.size()));
}

bool likeMatch(const QString& pattern, const QString& text, QChar escape) {
    return likeAt(pattern.toUcs4(), 0, text.toUcs4(), 0, escape.isNull() ? 0 : escape.unicode());
}

QVariant fromSqlite(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(textOf(value));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(value)),
                                   sqlite3_value_bytes(value)));
    default:
        return {};
    }
}

void resultToSqlite(sqlite3_context* ctx, const QVariant& value) {
    if (value.isNull())
        return sqlite3_result_null(ctx);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return sqlite3_result_int64(ctx, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_result_double(ctx, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        return resultText(ctx, ResultSet::fromDateTime(value.toDateTime()));
    case QMetaType::QDate:
        return resultText(ctx, value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")));
    default:
        return resultText(ctx, value.toString());
    }
}

void installFunctions(sqlite3* db, SessionState* state, const Registry& registry) {
    // Innocuous: the station's schema (defaults, audit triggers) may use them.
    const int text = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    const int det = text | SQLITE_DETERMINISTIC;
    struct Def {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Def defs[] = {
        {"like", 2, det, fnLike},
        {"like", 3, det, fnLike},
        {"upper", 1, det, fnUpper},
        {"lower", 1, det, fnLower},
        {"orvex_plus", -1, det, fnPlus},
        {"orvex_minus", 2, det, fnMinus},
        {"orvex_convert", 2, det, fnConvert},
        {"orvex_convert", 3, det, fnConvert},
        {"orvex_len", 1, det, fnLen},
        {"orvex_charindex", 2, det, fnCharIndex},
        {"orvex_charindex", 3, det, fnCharIndex},
        {"orvex_replace", 3, det, fnReplace},
        {"orvex_space", 1, det, fnSpace},
        {"orvex_left", 2, det, fnLeft},
        {"orvex_right", 2, det, fnRight},
        {"orvex_getdate", 0, text, fnGetDate},
        {"orvex_trancount", 0, text, fnTranCount},
        {"orvex_context_info", 0, text, fnContextInfo},
        {"orvex_xml", 1, det, fnXml},
        {"orvex_object_id", 1, text, fnObjectId},
        {"orvex_object_id", 2, text, fnObjectId},
        {"orvex_ident_current", 1, text, fnIdentCurrent},
    };
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.name, d.args, d.flags, state, d.fn, nullptr, nullptr,
                                   nullptr);
    sqlite3_create_collation_v2(db, "ORVEX_CI", SQLITE_UTF8, nullptr, collationCallback, nullptr);
    for (const ScalarEntry& entry : registry.scalars)
        sqlite3_create_function_v2(db, entry.name.toUtf8().constData(), entry.argCount, text,
                                   const_cast<ScalarEntry*>(&entry), fnExtension, nullptr, nullptr,
                                   nullptr);
}

} // namespace sql::detail
