/*
 * Registers SQL functions and one collation on an SQLite connection, so that T-SQL style queries
 * find LIKE, '+', CONVERT, CHARINDEX and similar operations with the results they expect. Text
 * ordering and LIKE both rest on one numeric key per code point, which SQL reaches through
 * callbacks and C++ through compareText and likeMatch. Most callbacks return NULL for a NULL
 * argument, then work on SQLite's own values or on QVariants made by fromSqlite and handed back
 * through resultToSqlite. The session functions read a SessionState passed as user data, while
 * registry functions get their ScalarEntry there instead. Both must outlive the connection's use
 * of the functions.
 */
#include "sql/SqliteFunctions.h"

#include "sql/Error.h"
#include "sql/ResultSet.h"

#include <QDateTime>
#include <sqlite3.h>

namespace sql::detail {

namespace {

// Sort key of one code point: (folded base letter << 8) | accent rank.
quint32 computeKey(char32_t cp) {
    // Tested before folding, so both cases share the key 0x6980. Accented forms of i end at 0x6977
    // at the latest, and j starts at 0x6A00, so y falls between them.
    if (cp == U'y' || cp == U'Y')
        return (quint32(U'i') << 8) | 0x80; // Lithuanian: y sorts after i and į
    const char32_t folded = QChar::toCaseFolded(cp);
    if (folded < 0x80)
        return quint32(folded) << 8;
    // Splits a letter into base and combining mark so that it sorts directly after its base: č is
    // c + U+030C, giving 0x6304, between c (0x6300) and d (0x6400).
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
                // Marks outside the four above get ranks 8 to 0x77, so they stay clear of ranks
                // 1-4 and below the 0x80 used for y. For é the mark is U+0301, the rank 9 and the
                // key 0x6509.
                rank = 8 + (parts[1] - 0x300);
                break;
            }
            return (quint32(QChar::toCaseFolded(char32_t(parts[0]))) << 8) | rank;
        }
    }
    // Letters that do not split into a base and one such mark sort by their own code point: ł
    // gives 0x14200, after z at 0x7A00.
    return quint32(folded) << 8;
}

quint32 sortKey(char32_t cp) {
    // Built once, on first use. It covers the code points that UTF-8 writes in one or two bytes,
    // so comparing such text needs no Unicode lookups; higher ones are computed on each call.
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
    // Needs p < end, since the first byte is read unchecked. At least one byte is consumed each
    // time, which is what makes the loop in compareUtf8 end.
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte. For č (C4 8D), extra is 1, C4 & 1F is 4,
    // and 4 << 6 | 0D gives 0x10D.
    char32_t cp = c & (0x3F >> extra);
    // Stops at the end of the text or at a byte that is not a continuation, so a cut-off sequence
    // neither reads past the end nor swallows the next character.
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}

// Returns -1, 0 or 1. Trailing spaces are dropped first, so 'abc' equals 'abc  '. The first
// differing key decides, accent included: 'ča' comes after 'cz' because 0x6304 is greater than
// 0x6300.
int compareUtf8(const unsigned char* a, int na, const unsigned char* b, int nb) {
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const unsigned char *pa = a, *ea = a + na, *pb = b, *eb = b + nb;
    while (pa < ea && pb < eb) {
        // Identical ASCII bytes have identical keys and are whole characters, so both sides can
        // step on without decoding and still stand at the start of a character.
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
    // Reached when one side has run out with all keys equal so far: the side with text left is the
    // greater one.
    return pa < ea ? 1 : pb < eb ? -1 : 0;
}

int collationCallback(void*, int na, const void* a, int nb, const void* b) {
    return compareUtf8(static_cast<const unsigned char*>(a), na,
                       static_cast<const unsigned char*>(b), nb);
}

// Matches the pattern from pi against the text from si and succeeds only if both are used up.
// Characters are compared by sortKey, so case is ignored but c and č differ. An escape of 0 means
// there is none.
bool likeAt(const QList<uint>& p, int pi, const QList<uint>& s, int si, uint escape) {
    while (pi < p.size()) {
        const uint pc = p[pi];
        // Takes the next pattern character literally: with escape '!', the pair '!%' matches a
        // percent sign. An escape that ends the pattern has nothing to protect and goes on to the
        // branches below.
        if (escape && pc == escape && pi + 1 < p.size()) {
            if (si >= s.size() || sortKey(s[si]) != sortKey(p[pi + 1]))
                return false;
            pi += 2;
            ++si;
        } else if (pc == '%') {
            // A run of '%' means the same as one, and skipping it whole avoids a level of
            // recursion for each sign. If nothing follows, the rest of the text matches at once.
            while (pi < p.size() && p[pi] == '%')
                ++pi;
            if (pi == p.size())
                return true;
            // Tries the remaining pattern at each later text position. The recursive call settles
            // the rest of the pattern, so failure of all positions is final.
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
            // Finds the closing bracket before testing any member. A ']' directly after '[' or
            // '[^' does not close the set, so the pattern '[]' has no closing bracket and matches
            // the text '[]' literally.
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
                // A range needs a character on both sides of the '-' inside the brackets; in
                // '[a-]' and '[-a]' the dash is an ordinary member.
                if (k + 2 < close && p[k + 1] == '-') {
                    // The upper bound takes in all accent ranks of its letter: '[a-c]' accepts č,
                    // as 0x6304 is at most 0x63FF. Single members need an exact key, so '[c]' does
                    // not match č.
                    if (key >= sortKey(p[k]) && key <= (sortKey(p[k + 2]) | 0xFF))
                        member = true;
                    k += 2;
                } else if (key == sortKey(p[k])) {
                    member = true;
                }
            }
            // Fails when a plain set lacks the character or a negated set contains it.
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

// Copies the value into a QString. SQLite converts numbers to text here, so callers may pass a
// value of another type.
QString textOf(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// Valid for the functions in installFunctions' own table, whose user data is the SessionState.
// Registry functions carry a ScalarEntry in the same slot, so this cast would be wrong for them.
SessionState* stateOf(sqlite3_context* ctx) {
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

// Turns a C++ exception into an SQL error, because an exception must not travel through SQLite's C
// frames. Callbacks that go through QVariants or registry code run their work inside it. SQLite
// copies the message, so e may go out of scope.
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

// The signature SQLite calls. Results are set through ctx, so "return sqlite3_result_...(ctx)" in
// a void function just sets the result and leaves.
#define ORVEX_FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)

// SQLite turns "text LIKE pattern" into like(pattern, text), so the pattern is argv[0].
// Registering this name replaces the built-in operator.
ORVEX_FN(fnLike) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QChar escape;
    if (argc == 3) {
        const QString e = textOf(argv[2]);
        // Counts UTF-16 units, so an empty text and a character outside the basic plane are both
        // refused.
        if (e.size() != 1)
            return sqlite3_result_error(ctx, "the ESCAPE text must be one character", -1);
        escape = e[0];
    }
    sqlite3_result_int(ctx, likeMatch(textOf(argv[0]), textOf(argv[1]), escape));
}

void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed on
    // return.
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
// T-SQL '+' over any number of operands, folded from the left. Texts are joined byte by byte
// without leaving SQLite's own values; anything else goes through plusValues.
ORVEX_FN(fnPlus) {
    bool texts = true;
    qint64 bytes = 0;
    // Looks at all operands before any joining: one NULL makes the whole result NULL, one value
    // that is not text sends everything down the general path, and the byte total sizes the
    // buffer.
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        if (type == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        if (type != SQLITE_TEXT)
            texts = false;
        else
            bytes += sqlite3_value_bytes(argv[i]);
    }
    if (texts) {
        // The extra byte keeps the request above zero. sqlite3_malloc64(0) returns null, so
        // joining empty texts would otherwise be reported as out of memory.
        char* out = static_cast<char*>(sqlite3_malloc64(quint64(bytes) + 1));
        if (!out)
            return sqlite3_result_error_nomem(ctx);
        char* at = out;
        for (int i = 0; i < argc; ++i) {
            const int n = sqlite3_value_bytes(argv[i]);
            if (n > 0)
                memcpy(at, sqlite3_value_text(argv[i]), size_t(n));
            at += n;
        }
        // SQLite now owns the buffer and releases it with sqlite3_free, so it must not be freed or
        // used here afterwards.
        return sqlite3_result_text64(ctx, out, quint64(bytes), sqlite3_free, SQLITE_UTF8);
    }
    guarded(ctx, [&] {
        QVariant acc = fromSqlite(argv[0]);
        for (int i = 1; i < argc; ++i)
            acc = plusValues(acc, fromSqlite(argv[i]));
        resultToSqlite(ctx, acc);
    });
}

// orvex_chain('+-+', a, b, c, d): a + b - c + d from the left, by the values' types.
ORVEX_FN(fnChain) {
    const QByteArray signs(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                           sqlite3_value_bytes(argv[0]));
    // argv[0] holds the signs, and n operands need n - 1 of them: '+-+' with four operands gives
    // argc 5 and size 3. Checked before the NULL test, so a mismatch is an error even with NULL
    // operands.
    if (signs.size() != argc - 2)
        return sqlite3_result_error(ctx, "orvex_chain: the signs do not match the operands", -1);
    for (int i = 1; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    guarded(ctx, [&] {
        QVariant acc = fromSqlite(argv[1]);
        for (int i = 2; i < argc; ++i)
            acc = signs[i - 2] == '+' ? plusValues(acc, fromSqlite(argv[i]))
                                      : minusValues(acc, fromSqlite(argv[i]));
        resultToSqlite(ctx, acc);
    });
}

// The target of a CONVERT, parsed once per statement (the type text is a constant).
struct Target {
    bool text = false;   // CHAR, VARCHAR, NCHAR, NVARCHAR, TEXT ...
    bool padded = false; // CHAR, NCHAR
    int length = -1;     // characters; -1 = no limit
};

void freeTarget(void* p) {
    delete static_cast<Target*>(p);
}

Target targetOf(sqlite3_context* ctx, sqlite3_value* typeArg) {
    // SQLite can keep the parsed result with argument 0 while that argument is constant, so later
    // rows skip the parsing. If nothing was kept, the text is parsed again with the same outcome.
    if (auto* t = static_cast<Target*>(sqlite3_get_auxdata(ctx, 0)))
        return *t;
    Target t;
    const QString typeText = textOf(typeArg).toUpper();
    const QString name = typeText.section(QLatin1Char('('), 0, 0).trimmed();
    t.text = name == u"CHAR" || name == u"VARCHAR" || name == u"NCHAR" || name == u"NVARCHAR" ||
             name == u"TEXT" || name == u"NTEXT" || name == u"SYSNAME";
    t.padded = name == u"CHAR" || name == u"NCHAR";
    // "nvarchar(50)" gives the name NVARCHAR and the length 50, a plain "varchar" gets 30, and
    // "varchar(max)" or TEXT gets -1. For types that are not text the length has no meaning, so
    // test text first.
    const QString length = typeText.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    t.length = name.contains(QLatin1String("TEXT")) || length == u"MAX" ? -1
               : length.isEmpty()                                       ? 30
                                                                        : length.toInt();
    sqlite3_set_auxdata(ctx, 0, new Target(t), freeTarget); // may be dropped at once
    // Returns the local copy, since SQLite owns the heap one from the call above and may already
    // have deleted it.
    return t;
}

bool digits(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// A stored date-time ("yyyy-MM-dd[ HH:mm:ss[.zzz]]") in one of the list styles, written from
// its bytes; false when the value or the style is not one of those.
bool styledDate(const unsigned char* v, int n, int style, char* out, int* outLength) {
    // The length is settled first, because the checks below read at fixed offsets without testing
    // bounds. The three sizes are date only, with seconds and with milliseconds.
    if (n != 10 && n != 19 && n != 23)
        return false;
    if (!digits(v, 4) || v[4] != '-' || !digits(v + 5, 2) || v[7] != '-' || !digits(v + 8, 2))
        return false;
    const bool time = n >= 19;
    if (time && (v[10] != ' ' || !digits(v + 11, 2) || v[13] != ':' || !digits(v + 14, 2) ||
                 v[16] != ':' || !digits(v + 17, 2)))
        return false;
    if (n == 23 && (v[19] != '.' || !digits(v + 20, 3)))
        return false;
    const int month = (v[5] - '0') * 10 + (v[6] - '0'), day = (v[8] - '0') * 10 + (v[9] - '0');
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const char* d = reinterpret_cast<const char*>(v);
    // Missing parts read as midnight: "2024-03-05" in style 120 becomes "2024-03-05 00:00:00".
    const char* t = time ? d + 11 : "00:00:00";
    const char* ms = n == 23 ? d + 20 : "000";
    // Pieces of the stored text, copied in the style's order.
    char* o = out;
    auto put = [&](const char* from, int count) {
        memcpy(o, from, size_t(count));
        o += count;
    };
    auto sep = [&](char c) { *o++ = c; };
    // With "2024-03-05 14:07:09", style 104 copies bytes 8-9, 5-6 and 0-3 into "05.03.2024", and
    // style 114 gives "14:07:09:000". The longest result, style 121, takes 23 bytes, so out must
    // hold that many. No terminating zero is written; the length is returned apart.
    switch (style) {
    case 102: // yyyy.MM.dd
        put(d, 4), sep('.'), put(d + 5, 2), sep('.'), put(d + 8, 2);
        break;
    case 108: // HH:mm:ss
        put(t, 8);
        break;
    case 112: // yyyyMMdd
        put(d, 4), put(d + 5, 2), put(d + 8, 2);
        break;
    case 120: // yyyy-MM-dd HH:mm:ss
        put(d, 10), sep(' '), put(t, 8);
        break;
    case 121: // yyyy-MM-dd HH:mm:ss.zzz
        put(d, 10), sep(' '), put(t, 8), sep('.'), put(ms, 3);
        break;
    case 104: // dd.MM.yyyy
        put(d + 8, 2), sep('.'), put(d + 5, 2), sep('.'), put(d, 4);
        break;
    case 103: // dd/MM/yyyy
        put(d + 8, 2), sep('/'), put(d + 5, 2), sep('/'), put(d, 4);
        break;
    case 101: // MM/dd/yyyy
        put(d + 5, 2), sep('/'), put(d + 8, 2), sep('/'), put(d, 4);
        break;
    case 114: // HH:mm:ss:zzz
        put(t, 8), sep(':'), put(ms, 3);
        break;
    default:
        return false;
    }
    *outLength = int(o - out);
    return true;
}

// CONVERT(type, value[, style[, source type]]). The list queries' conversions (a stored
// date-time to text by style, a text to a longer text) are done on SQLite's own values.
ORVEX_FN(fnConvert) {
    const int valueType = sqlite3_value_type(argv[1]);
    if (valueType == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // -1 stands for no style, whether the argument is absent or NULL.
    const int style =
        argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : -1;
    // Shortcut for text values without a source type. Whatever it cannot settle falls through to
    // convertValue at the end, so a new case here must give the same result as that general path.
    if (valueType == SQLITE_TEXT && argc < 4) {
        const Target target = targetOf(ctx, argv[0]);
        if (target.text) {
            const auto* v = sqlite3_value_text(argv[1]);
            const int n = sqlite3_value_bytes(argv[1]);
            char out[40];
            int length = 0;
            if (style >= 0 && styledDate(v, n, style, out, &length)) {
                // The styled text is ASCII, so bytes equal characters and cutting is plain: style
                // 120 into VARCHAR(10) turns 19 characters into "2024-03-05".
                if (target.length >= 0 && length > target.length)
                    length = target.length;
                // A CHAR target is answered here only if the text fills it exactly. A shorter one
                // needs padding and is left to convertValue.
                if (!target.padded || length == target.length)
                    return sqlite3_result_text(ctx, out, length, SQLITE_TRANSIENT);
            } else if (style < 0 && (target.length < 0 || (n <= target.length && !target.padded))) {
                return sqlite3_result_value(ctx, argv[1]); // fits: characters <= bytes
            }
        }
    }
    guarded(ctx, [&] {
        resultToSqlite(ctx, convertValue(textOf(argv[0]), fromSqlite(argv[1]), style,
                                         argc > 3 ? textOf(argv[3]) : QString()));
    });
}
// Trailing spaces do not count, so 'ab  ' gives 2. Counting in UCS-4 makes a character outside the
// basic plane count as one, not as its two UTF-16 units.
ORVEX_FN(fnLen) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    sqlite3_result_int64(ctx, s.toUcs4().size());
}
// Ignores case but keeps accents. The folded text can be longer than the original (ß becomes ss),
// which matters where positions are carried back.
QString fold(const QString& s) {
    return s.toCaseFolded();
}
ORVEX_FN(fnCharIndex) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString needle = fold(textOf(argv[0])), hay = fold(textOf(argv[1]));
    // Positions are 1-based in SQL and 0-based in Qt, and a start below 1 counts as 1. Searching
    // 'b' in 'abcb' from 3 looks from index 2, finds index 3 and returns 4; a miss is -1 + 1 = 0.
    const int start = argc > 2 ? qMax(1, sqlite3_value_int(argv[2])) : 1;
    // Without this test indexOf would report an empty needle as found at the start position.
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
    // The loop below finds matches in the folded text but cuts the original at those positions, so
    // it needs equal lengths. Otherwise Qt's own case-insensitive replace does the work.
    if (fs.size() != s.size() || ff.size() != find.size()) // folding changed lengths
        return resultText(ctx, QString(s).replace(find, with, Qt::CaseInsensitive));
    QString out;
    int from = 0;
    // Unmatched stretches keep their original case, and the search resumes after each match, so
    // inserted text is not searched again. 'AbaB' with 'ab' replaced by 'x' matches at 0 and 2 and
    // gives 'xx'.
    for (int at; (at = int(fs.indexOf(ff, from))) >= 0; from = at + int(ff.size())) {
        out += QStringView(s).mid(from, at - from);
        out += with;
    }
    out += QStringView(s).mid(from);
    resultText(ctx, out);
}
ORVEX_FN(fnSpace) {
    // A negative count gives NULL, and counts above 8000 are cut to 8000.
    if (anyNull(argc, argv) || sqlite3_value_int(argv[0]) < 0)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(qMin(sqlite3_value_int(argv[0]), 8000), QLatin1Char(' ')));
}
ORVEX_FN(fnLeft) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // The clamp matters: QString::left returns the whole string for a negative count, while here
    // it yields an empty text. fnRight clamps for the same reason.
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
    // Reads up to the first eight bytes, most significant first: bytes 01 02 give 258, and an
    // empty value gives 0. The quint8 cast stops a byte above 0x7F from being sign-extended over
    // the earlier ones.
    for (int i = 0; i < qMin<int>(int(info.size()), 8); ++i)
        value = (value << 8) | quint8(info[i]);
    sqlite3_result_int64(ctx, value);
}
ORVEX_FN(fnXml) {
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = textOf(argv[0]);
    // '&' must be replaced first. Done later, it would escape the entities just inserted and turn
    // "&lt;" into "&amp;lt;".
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
    // Splits at dots outside brackets and drops the brackets, so "[a.b]..[c]" yields "a.b", "" and
    // "c".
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
    // Only a three-part name carries a database. In "dbo.name" the first part is an owner and is
    // ignored, which leads to main.
    QString database = parts.size() == 3 ? parts[0].trimmed() : QString();
    // A leading '#' wins over the database part and stays in the name, so a temporary table has to
    // be stored under a name that includes it.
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
        // Takes the schema name as SQLite spells it, and copies it before the finalize below frees
        // the row.
        if (found)
            *schema = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return found;
    }
    return true;
}

// Returns the first column of the first row. A failed prepare, no row and an SQL NULL all come
// back as a null QVariant, and fnIdentCurrent relies on that for its fallbacks.
QVariant scalar(sqlite3* db, const QString& sqlText, const QString& bind) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sqlText.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return {};
    const QByteArray utf8 = bind.toUtf8();
    // A statement without a parameter, such as the max(rowid) query, ignores bind.
    if (sqlite3_bind_parameter_count(st) > 0)
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    QVariant result;
    if (sqlite3_step(st) == SQLITE_ROW)
        result = fromSqlite(sqlite3_column_value(st, 0));
    sqlite3_finalize(st);
    return result;
}

// Schema and table names cannot be bound as parameters, so they go into the SQL as quoted
// identifiers with inner quotes doubled: a"b becomes "a""b".
QString quotedName(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// The id is the rowid in the schema's sqlite_master, looked up without regard to ASCII case. Names
// that are not a table or view give NULL. A second argument is tested for NULL and otherwise
// unused.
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
    // Fetches the name as stored, because the sqlite_sequence lookup below compares it
    // case-sensitively.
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
    // sqlite_sequence exists only once an AUTOINCREMENT table has been created, and it has no row
    // for other tables. In both cases scalar gives null and the largest rowid is used.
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

// Uses the same comparison as the ORVEX_CI collation, so sorting done in C++ agrees with the order
// SQLite produces.
int compareText(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return compareUtf8(reinterpret_cast<const unsigned char*>(ua.constData()), int(ua.size()),
                       reinterpret_cast<const unsigned char*>(ub.constData()), int(ub.size()));
}

bool likeMatch(const QString& pattern, const QString& text, QChar escape) {
    // Works on UCS-4, so '_' and each set match a whole character even outside the basic plane. A
    // null escape becomes 0, which likeAt takes as no escape.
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

StoredAs storedAs(const QVariant& value) {
    // Tested before the type, since a null QVariant can still carry a type id.
    if (value.isNull())
        return StoredAs::Null;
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
        return StoredAs::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return StoredAs::Real;
    case QMetaType::QByteArray:
        return StoredAs::Blob;
    // Strings, dates and types not listed above are stored as text; resultToSqlite gives the date
    // types their own format.
    default:
        return StoredAs::Text;
    }
}

void resultToSqlite(sqlite3_context* ctx, const QVariant& value) {
    switch (storedAs(value)) {
    case StoredAs::Null:
        return sqlite3_result_null(ctx);
    case StoredAs::Integer:
        return sqlite3_result_int64(ctx, value.toLongLong());
    case StoredAs::Real:
        return sqlite3_result_double(ctx, value.toDouble());
    case StoredAs::Blob: {
        const QByteArray b = value.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case StoredAs::Text:
        break;
    }
    if (value.typeId() == QMetaType::QDateTime)
        return resultText(ctx, ResultSet::fromDateTime(value.toDateTime()));
    // Writes midnight out in full, giving the 23-character form that styledDate accepts.
    if (value.typeId() == QMetaType::QDate)
        return resultText(ctx, value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00.000")));
    resultText(ctx, value.toString());
}

void installFunctions(sqlite3* db, SessionState* state, const Registry& registry) {
    // Innocuous: the station's schema (defaults, audit triggers) may use them.
    const int text = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    // Deterministic functions may be evaluated once and reused, and may appear in indexes. Those
    // that read the clock, the session or the schema must stay without the flag, or SQLite could
    // reuse an outdated result.
    const int det = text | SQLITE_DETERMINISTIC;
    struct Def {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // An argument count of -1 accepts any number. Each other count is a registration of its own,
    // so a call with a count not listed here is refused by SQLite before it reaches the callback.
    const Def defs[] = {
        {"like", 2, det, fnLike},
        {"like", 3, det, fnLike},
        {"upper", 1, det, fnUpper},
        {"lower", 1, det, fnLower},
        {"orvex_plus", -1, det, fnPlus},
        {"orvex_chain", -1, det, fnChain},
        {"orvex_convert", 2, det, fnConvert},
        {"orvex_convert", 3, det, fnConvert},
        {"orvex_convert", 4, det, fnConvert},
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
    // Indexes built with this collation store its order, so a change to computeKey or compareUtf8
    // requires a REINDEX of existing databases.
    sqlite3_create_collation_v2(db, "ORVEX_CI", SQLITE_UTF8, nullptr, collationCallback, nullptr);
    // SQLite keeps a pointer to each entry, so the registry must outlive the connection and its
    // scalars must not be moved afterwards. An entry with the name and argument count of a
    // function above replaces it. Native callbacks are called directly and others through
    // fnExtension; both receive the entry as user data.
    for (const ScalarEntry& entry : registry.scalars)
        sqlite3_create_function_v2(db, entry.name.toUtf8().constData(), entry.argCount, text,
                                   const_cast<ScalarEntry*>(&entry),
                                   entry.native ? entry.native : fnExtension, nullptr, nullptr,
                                   nullptr);
}

} // namespace sql::detail
