// + - * / % and SUM / AVG computed on exact decimals (see exact.h), with the server's errors.
#include "db/tsql/datetext.h"
#include "db/tsql/exact.h"
#include "db/tsql/internal.h"
#include "db/tsql/tsql.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>

namespace db::tsql {
namespace {

struct Number {
    enum class K { Null, Int, Dec, Float, Text } k = K::Null;
    long long i = 0;
    Decimal d;
    double f = 0;
};

QString valueText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return QString::number(sqlite3_value_double(v), 'g', 15);
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A value inside a run of operations: what a registered function received or worked out.
struct Val {
    enum class K { Null, Int, Dec, Float, Text } k = K::Null;
    long long i = 0;
    Decimal d; // Int and Dec
    double f = 0;
    QByteArray text; // Text, UTF-8
    // The declared precision and scale when the text says them (a literal, a conversion) or the
    // operation that gave the value does; -1 when only the value is known.
    int dp = -1, ds = -1;
    bool money = false; // money or smallmoney: the result of money with money or int is money
};

// An operation the server refuses: its native number and message.
struct Refusal {
    int native = 0;
    QString message;
};

Val valOf(sqlite3_value* v) {
    Val r;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        r.k = Val::K::Int;
        r.i = sqlite3_value_int64(v);
        r.d = Decimal::fromInt(r.i);
        break;
    case SQLITE_FLOAT:
        r.f = sqlite3_value_double(v);
        if (const auto d = Decimal::fromDouble(r.f)) {
            r.k = Val::K::Dec;
            r.d = *d;
        } else {
            r.k = Val::K::Float;
        }
        break;
    case SQLITE_NULL:
        break;
    case SQLITE_BLOB:
        if (const auto d = wideOf(v)) {
            r.k = Val::K::Dec;
            r.d = *d;
            break;
        }
        [[fallthrough]];
    default:
        r.k = Val::K::Text;
        r.text = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
    return r;
}

double doubleOf(const Val& v) {
    return v.k == Val::K::Float ? v.f : v.d.toDouble();
}

Refusal overflowOf(const char* type = "int") {
    return {8115, QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                      .arg(QLatin1String(type))};
}

Refusal divideByZero() {
    return {8134, QStringLiteral("Divide by zero error encountered.")};
}

bool fitsInt(long long v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

Val decimalVal(const Decimal& d) {
    Val r;
    r.k = Val::K::Dec;
    r.d = d;
    return r;
}

std::optional<Val> floatOf(double value, Refusal& why) {
    if (!std::isfinite(value)) {
        why = overflowOf("float");
        return std::nullopt;
    }
    Val r;
    r.k = Val::K::Float;
    r.f = value;
    return r;
}

// The server's precision and scale of an operand: its declared type where known, else an int
// counts as decimal(10,0), a bigint as decimal(19,0), a decimal as its digits.
int precisionOf(const Val& v) {
    if (v.dp >= 0) return v.dp;
    if (v.k == Val::K::Int) return fitsInt(v.i) ? 10 : 19;
    return std::max(v.d.digits(), v.d.scale);
}

int scaleOf(const Val& v) {
    return v.ds >= 0 ? v.ds : v.d.scale;
}

bool typeKnown(const Val& v) {
    return v.dp >= 0 || v.k == Val::K::Int;
}

// The result carries its type on to the next operation of a run when both operands had one.
std::optional<Val> typed(std::optional<Val> v, const Val& a, const Val& b, int p, int s) {
    if (v && v->k == Val::K::Dec && typeKnown(a) && typeKnown(b)) {
        v->dp = std::min(p, 38);
        v->ds = s;
    }
    return v;
}

// The scale of a product or quotient of precision p and scale s once p passes 38: the integral
// part keeps its room while it is under 32 digits, past that the scale is cut to 6.
int cutScale(int p, int s) {
    if (p <= 38) return s;
    const int integral = p - s;
    if (integral < 32) return std::min(s, 38 - integral);
    return s > 6 ? 6 : s;
}

std::optional<Val> exactOrOverflow(const std::optional<Decimal>& d, Refusal& why) {
    if (!d) {
        why = overflowOf("numeric");
        return std::nullopt;
    }
    return decimalVal(*d);
}

// Text meeting a number is converted to the number's type, as the server converts varchar:
// to int (245 when it is not one), to numeric or float (8114).
bool textToNumber(Val& v, const Val& other, Refusal& why) {
    const QString t = QString::fromUtf8(v.text).trimmed();
    if (other.k == Val::K::Int || other.k == Val::K::Text) {
        bool ok = false;
        const qlonglong i = t.isEmpty() ? 0 : t.toLongLong(&ok);
        if (ok || t.isEmpty()) {
            v.k = Val::K::Int;
            v.i = i;
            v.d = Decimal::fromInt(i);
            return true;
        }
        // digits past a bigint: an exact number carried as its digits
        const bool digitsOnly = std::all_of(t.begin() + (t[0] == u'-' || t[0] == u'+'), t.end(),
                                            [](QChar c) { return c.isDigit(); });
        if (const auto d = digitsOnly ? Decimal::fromText(t) : std::nullopt)  {
            v.k = Val::K::Dec;
            v.d = *d;
            return true;
        }
        why = {245, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                        .arg(QString::fromUtf8(v.text).left(100))};
        return false;
    }
    if (other.k == Val::K::Float) {
        bool ok = false;
        const double f = t.toDouble(&ok);
        if (!ok) {
            why = {8114, QStringLiteral("Error converting data type varchar to float.")};
            return false;
        }
        v.k = Val::K::Float;
        v.f = f;
        return true;
    }
    if (const auto d = Decimal::fromText(t)) {
        v.k = Val::K::Dec;
        v.d = *d;
        return true;
    }
    why = {8114, QStringLiteral("Error converting data type varchar to numeric.")};
    return false;
}

enum class Op { Add, Sub, Mul, Div, Mod };

// date + n / date - n: n days (fractions are part of a day), as datetime arithmetic on the server.
std::optional<Val> dateArithmetic(const Val& date, const Val& days, Op op) {
    if (days.k != Val::K::Int && days.k != Val::K::Dec) return std::nullopt;
    if (date.text.size() < 8 || date.text.size() > 30) return std::nullopt;
    const auto d = parseDateText(QString::fromUtf8(date.text), DateOrder::Dmy);
    if (!d) return std::nullopt;
    const double n = (op == Op::Sub ? -1 : 1) * days.d.toDouble();
    Val r;
    r.k = Val::K::Text;
    r.text = isoDateText(d->addMSecs(qint64(std::llround(n * 86400000.0)))).toUtf8();
    return r;
}

std::optional<Val> arith(Val a, Val b, Op op, Refusal& why) {
    if (a.k == Val::K::Null || b.k == Val::K::Null) return Val{};
    // text and text join; text with a number takes the number's type
    if (op == Op::Add && a.k == Val::K::Text && b.k == Val::K::Text) {
        a.text += b.text;
        return a;
    }
    if ((op == Op::Add || op == Op::Sub) && a.k == Val::K::Text && b.k != Val::K::Text)
        if (auto r = dateArithmetic(a, b, op)) return r;
    if (op == Op::Add && b.k == Val::K::Text && a.k != Val::K::Text)
        if (auto r = dateArithmetic(b, a, op)) return r;
    if (a.k == Val::K::Text && !textToNumber(a, b, why)) return std::nullopt;
    if (b.k == Val::K::Text && !textToNumber(b, a, why)) return std::nullopt;
    if (a.k == Val::K::Int && b.k == Val::K::Int) {
        long long r = 0;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(a.i, b.i, &r)) return why = overflowOf("bigint"), std::nullopt;
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(a.i, b.i, &r)) return why = overflowOf("bigint"), std::nullopt;
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(a.i, b.i, &r)) return why = overflowOf("bigint"), std::nullopt;
            break;
        case Op::Div:
            if (b.i == 0) return why = divideByZero(), std::nullopt;
            if (b.i == -1 && a.i == INT64_MIN) return why = overflowOf("bigint"), std::nullopt;
            r = a.i / b.i; // truncated toward zero, as integer division on the server
            break;
        case Op::Mod:
            if (b.i == 0) return why = divideByZero(), std::nullopt;
            r = b.i == -1 ? 0 : a.i % b.i;
            break;
        }
        // two int values give an int, which overflows past 32 bits as on the server; a value
        // already past that range is a bigint or a number of the server's own
        if (fitsInt(a.i) && fitsInt(b.i) && !fitsInt(r)) return why = overflowOf(), std::nullopt;
        Val v;
        v.k = Val::K::Int;
        v.i = r;
        v.d = Decimal::fromInt(r);
        return v;
    }
    if (a.k == Val::K::Float || b.k == Val::K::Float) {
        // float wins over the exact types, as on the server
        const double fa = doubleOf(a), fb = doubleOf(b);
        switch (op) {
        case Op::Add:
            return floatOf(fa + fb, why);
        case Op::Sub:
            return floatOf(fa - fb, why);
        case Op::Mul:
            return floatOf(fa * fb, why);
        case Op::Div:
            if (fb == 0) return why = divideByZero(), std::nullopt;
            return floatOf(fa / fb, why);
        case Op::Mod:
            if (fb == 0) return why = divideByZero(), std::nullopt;
            return floatOf(std::fmod(fa, fb), why);
        }
        return std::nullopt;
    }
    // money with money or a whole number is money: four decimals, within its eight bytes
    if ((a.money || b.money) && (a.money || a.k == Val::K::Int) && (b.money || b.k == Val::K::Int) &&
        op != Op::Mod) {
        if (op == Op::Div && b.d.isZero()) return why = divideByZero(), std::nullopt;
        const std::optional<Decimal> m = op == Op::Mul   ? multiply(a.d, b.d, 4)
                                         : op == Op::Div ? divide(a.d, b.d, 4)
                                         : [&]() -> std::optional<Decimal> {
                                               const auto x = a.d.rescaled(4), y = b.d.rescaled(4);
                                               return x && y ? add(*x, *y, op == Op::Sub) : std::nullopt;
                                           }();
        if (!m || m->mantissa > INT64_MAX || m->mantissa < INT64_MIN) return why = overflowOf("money"), std::nullopt;
        Val v = decimalVal(*m);
        v.money = true;
        v.dp = 19;
        v.ds = 4;
        return v;
    }
    // exact: the server's result precision and scale
    const int p1 = precisionOf(a), s1 = scaleOf(a), p2 = precisionOf(b), s2 = scaleOf(b);
    switch (op) {
    case Op::Add:
    case Op::Sub: {
        const int integral = std::max(p1 - s1, p2 - s2);
        int scale = std::max(s1, s2);
        if (scale + integral + 1 > 38) scale = std::max(0, 38 - integral);
        const auto sum = add(a.d, b.d, op == Op::Sub);
        if (sum) return typed(exactOrOverflow(sum->rescaled(scale), why), a, b, integral + scale + 1, scale);
        // operands at different scales may not line up in 38 digits: each at the result's scale first
        const auto x = a.d.rescaled(scale), y = b.d.rescaled(scale);
        return typed(exactOrOverflow(x && y ? add(*x, *y, op == Op::Sub) : std::nullopt, why), a, b,
                     integral + scale + 1, scale);
    }
    case Op::Mul: {
        const int scale = cutScale(p1 + p2 + 1, s1 + s2);
        return typed(exactOrOverflow(multiply(a.d, b.d, scale), why), a, b, p1 + p2 + 1, scale);
    }
    case Op::Div: {
        // the quotient's scale follows the operands' types and its digits past it are cut
        if (b.d.isZero()) return why = divideByZero(), std::nullopt;
        const int scale = std::max(6, s1 + p2 + 1);
        const int precision = p1 - s1 + s2 + scale;
        const int cut = cutScale(precision, scale);
        return typed(exactOrOverflow(divide(a.d, b.d, cut, true), why), a, b, precision, cut);
    }
    case Op::Mod: {
        if (b.d.isZero()) return why = divideByZero(), std::nullopt;
        const int sc = std::max(s1, s2);
        const auto x = a.d.rescaled(sc), y = b.d.rescaled(sc);
        if (!x || !y) return why = overflowOf("numeric"), std::nullopt;
        return decimalVal(Decimal{x->mantissa % y->mantissa, sc});
    }
    }
    return std::nullopt;
}

void result(sqlite3_context* ctx, const std::optional<Val>& v, const Refusal& why) {
    if (!v) return resultTagged(ctx, why.native, why.message);
    switch (v->k) {
    case Val::K::Null:
        return sqlite3_result_null(ctx);
    case Val::K::Int:
        return sqlite3_result_int64(ctx, v->i);
    case Val::K::Dec:
        return resultDecimal(ctx, v->d);
    case Val::K::Float:
        return sqlite3_result_double(ctx, v->f);
    case Val::K::Text:
        return sqlite3_result_text(ctx, v->text.constData(), int(v->text.size()), SQLITE_TRANSIENT);
    }
}

void binary(sqlite3_context* ctx, sqlite3_value** argv, Op op) {
    Refusal why;
    result(ctx, arith(valOf(argv[0]), valOf(argv[1]), op, why), why);
}

// a + b: text joins, numbers add.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    binary(ctx, argv, Op::Add);
}
void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    binary(ctx, argv, Op::Sub);
}
void fnMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    binary(ctx, argv, Op::Mul);
}
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    binary(ctx, argv, Op::Div);
}
void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    binary(ctx, argv, Op::Mod);
}

// tsql_chain('+*-', a, b, c, d) is a + b * c - d: a run of operators as written, worked out with
// the server's precedence in one call, so a long run needs no nesting.
// The operators may be followed by '|' and the declared types of the operands the text tells
// ("+/|d18,2;;1,0": the first and third; "d" a decimal type and "m" money, which make a whole
// value a decimal), for the scale of products and quotients.
void fnChain(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const char* ops = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = ops ? sqlite3_value_bytes(argv[0]) : 0;
    const char* bar = ops ? static_cast<const char*>(std::memchr(ops, '|', size_t(bytes))) : nullptr;
    const int nops = bar ? int(bar - ops) : bytes;
    if (argc < 2 || nops != argc - 2) return sqlite3_result_error(ctx, "tsql_chain: operators and operands differ", -1);
    const char* hint = bar ? bar + 1 : nullptr;
    const char* const end = ops + bytes;
    // the next operand's declared type, if the text gave one
    auto withType = [&](Val v) {
        if (!hint) return v;
        int p = 0, s = 0;
        bool any = false, comma = false, decimal = false;
        for (; hint < end && *hint != ';'; ++hint) {
            if (*hint == 'd' || *hint == 'm') {
                decimal = true;
                v.money = v.money || (*hint == 'm' && (v.k == Val::K::Int || v.k == Val::K::Dec));
            } else if (*hint == ',') {
                comma = true;
            } else if (*hint >= '0' && *hint <= '9') {
                any = true;
                (comma ? s : p) = (comma ? s : p) * 10 + (*hint - '0');
            }
        }
        if (hint < end) ++hint; // the ';'
        if (decimal && v.k == Val::K::Int) v.k = Val::K::Dec; // v.d already holds it
        if (any && comma && (v.k == Val::K::Int || v.k == Val::K::Dec)) {
            v.dp = p;
            v.ds = s;
        }
        return v;
    };
    auto opOf = [](char c) {
        switch (c) {
        case '+':
            return Op::Add;
        case '-':
            return Op::Sub;
        case '*':
            return Op::Mul;
        case '/':
            return Op::Div;
        default:
            return Op::Mod;
        }
    };
    Refusal why;
    std::optional<Val> sum;     // the additive run so far
    char sumOp = '+';           // the operator that joins the term to it
    std::optional<Val> term = withType(valOf(argv[1]));
    for (int k = 0; k < nops; ++k) {
        const char c = ops[k];
        Val operand = withType(valOf(argv[k + 2]));
        if (c == '*' || c == '/' || c == '%') {
            term = arith(std::move(*term), std::move(operand), opOf(c), why);
        } else {
            sum = sum ? arith(std::move(*sum), std::move(*term), opOf(sumOp), why) : std::move(term);
            if (!sum) return result(ctx, sum, why);
            sumOp = c;
            term = std::move(operand);
        }
        if (!term) return result(ctx, term, why);
    }
    if (sum) term = arith(std::move(*sum), std::move(*term), opOf(sumOp), why);
    result(ctx, term, why);
}

// The exact number of a value, for ordering; empty for NULL and what is no number.
std::optional<Decimal> orderedNumber(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        if (auto d = Decimal::fromDouble(x)) return d;
        // a double with more digits than an amount has: its first 17 are enough to order it
        return std::isfinite(x) ? Decimal::fromText(QString::number(x, 'f', std::max(0, 16 - int(std::log10(std::fabs(x) + 1)))))
                                : std::nullopt;
    }
    case SQLITE_BLOB:
        return wideOf(v);
    case SQLITE_TEXT: // a number bound as text, compared as the column's affinity would
        return Decimal::fromText(valueText(v));
    default:
        return std::nullopt;
    }
}

// tsql_min / tsql_max: the least / greatest amount, a wide value in its place among the others.
struct Extreme {
    sqlite3_value* best;
};

void extremeStep(sqlite3_context* ctx, sqlite3_value* v, bool greatest) {
    auto* e = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, sizeof(Extreme)));
    if (!e) return sqlite3_result_error_nomem(ctx);
    const auto d = orderedNumber(v);
    if (!d) return; // NULL, as the server's MIN and MAX leave out
    if (e->best) {
        const int c = d->compare(*orderedNumber(e->best));
        if (greatest ? c <= 0 : c >= 0) return;
        sqlite3_value_free(e->best);
    }
    e->best = sqlite3_value_dup(v);
}

void minStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    extremeStep(ctx, argv[0], false);
}
void maxStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    extremeStep(ctx, argv[0], true);
}
void extremeFinal(sqlite3_context* ctx) {
    auto* e = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, 0));
    if (!e || !e->best) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, e->best);
    sqlite3_value_free(e->best);
    e->best = nullptr;
}

// tsql_key(x): a text that sorts as the number x, for every number alike (a wide value included):
// '0' and complemented digits for a negative, '1' zero, '2' and the digits for a positive, each
// after its exponent. NULL stays NULL; a value that is no number comes back as it is.
void fnKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const auto d = orderedNumber(v);
    if (!d) return sqlite3_result_value(ctx, v);
    const Decimal n = d->normalized();
    if (n.isZero()) return sqlite3_result_text(ctx, "1", 1, SQLITE_STATIC);
    const bool negative = n.mantissa < 0;
    QByteArray digits;
    {
        unsigned __int128 m = negative ? -static_cast<unsigned __int128>(n.mantissa) : n.mantissa;
        char buf[48];
        int at = 48;
        while (m) {
            buf[--at] = char('0' + int(m % 10));
            m /= 10;
        }
        digits = QByteArray(buf + at, 48 - at);
    }
    const int exponent = int(digits.size()) - n.scale + 50; // 0.d1d2... x 10^(exponent - 50)
    QByteArray key;
    key.reserve(digits.size() + 4);
    key += negative ? '0' : '2';
    const int e = negative ? 99 - exponent : exponent;
    key += char('0' + e / 10);
    key += char('0' + e % 10);
    for (char c : digits)
        key += negative ? char('9' - (c - '0')) : c;
    if (negative) key += '~'; // a shorter negative (-0.12) sorts after a longer one (-0.123)
    sqlite3_result_text(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

void overflow(sqlite3_context* ctx, const char* type = "bigint") {
    const Refusal why = overflowOf(type);
    resultTagged(ctx, why.native, why.message);
}

// ---- SUM / AVG
// Lives in memory SQLite zero-fills: every flag starts false.
struct Acc {
    long long count = 0;
    bool notAllInt = false;
    bool inexact = false;
    bool overflowed = false; // the exact sum passed 38 digits
    __int128 ints = 0;
    Decimal dec;
    double floats = 0;
};

void accumulate(Acc* acc, sqlite3_value* v, int sign) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_FLOAT && !acc->inexact && acc->dec.scale > 0 && acc->dec.scale <= 15) {
        // The common row: an amount at the running sum's scale (the test of Decimal::fromDouble
        // at that scale), added to the exact sum in place (what add() gives at equal scales).
        static const double p10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        static const __int128 limit = __int128(10000000000000000000ULL) * __int128(10000000000000000000ULL); // 10^38
        const double x = sqlite3_value_double(v);
        const double m = x * p10[acc->dec.scale];
        if (std::isfinite(x) && std::fabs(m) < 1125899906842624.0) { // 2^50
            const double r = std::round(m);
            if (r / p10[acc->dec.scale] == x) {
                const __int128 sum = acc->dec.mantissa + sign * static_cast<__int128>(r);
                acc->count += sign;
                acc->notAllInt = true;
                acc->floats += sign * x;
                if ((sum < 0 ? -sum : sum) >= limit)
                    acc->inexact = acc->overflowed = true;
                else
                    acc->dec.mantissa = sum;
                return;
            }
        }
    }
    Number n;
    switch (type) {
    case SQLITE_NULL:
        return;
    case SQLITE_FLOAT:
        // The decimal of an amount at the sum's scale is found with one try; a value with more
        // decimals looks for its own.
        n.f = sqlite3_value_double(v);
        if (const auto d = Decimal::fromDouble(n.f, acc->dec.scale)) {
            n.k = Number::K::Dec;
            n.d = *d;
        } else {
            n.k = Number::K::Float;
        }
        break;
    case SQLITE_INTEGER:
        n.k = Number::K::Int;
        n.i = sqlite3_value_int64(v);
        n.d = Decimal::fromInt(n.i);
        n.f = double(n.i);
        break;
    default: {
        const auto d = Decimal::fromText(valueText(v));
        n.k = d ? Number::K::Dec : Number::K::Int;
        n.d = d ? *d : Decimal{};
        n.f = n.d.toDouble();
    }
    }
    acc->count += sign;
    if (n.k == Number::K::Int) {
        acc->ints += sign * __int128(n.i);
    } else {
        acc->notAllInt = true;
    }
    acc->floats += sign * n.f;
    if (n.k == Number::K::Float) {
        acc->inexact = true;
        return;
    }
    if (!acc->inexact) {
        const auto r = add(acc->dec, n.d, sign < 0);
        if (r)
            acc->dec = *r;
        else
            acc->inexact = acc->overflowed = true;
    }
}

// SQLite's aggregate memory is aligned for 8 bytes, the 128-bit members want 16: the state lives
// at the first 16-byte boundary of a slightly larger block (the same block on every call).
Acc* load(sqlite3_context* ctx, bool create) {
    void* where = sqlite3_aggregate_context(ctx, create ? int(sizeof(Acc) + alignof(Acc)) : 0);
    if (!where) return nullptr;
    const auto at = (reinterpret_cast<std::uintptr_t>(where) + alignof(Acc) - 1) & ~(std::uintptr_t(alignof(Acc)) - 1);
    return reinterpret_cast<Acc*>(at);
}

void step(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    Acc* acc = load(ctx, true);
    if (!acc) return sqlite3_result_error_nomem(ctx);
    accumulate(acc, v, sign);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    step(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    step(ctx, argv[0], -1);
}

void sumValue(sqlite3_context* ctx) {
    const Acc* acc = load(ctx, false);
    if (!acc || acc->count == 0) return sqlite3_result_null(ctx);
    if (!acc->notAllInt) {
        if (acc->ints > INT64_MAX || acc->ints < INT64_MIN) return overflow(ctx);
        return sqlite3_result_int64(ctx, static_cast<long long>(acc->ints));
    }
    if (acc->overflowed) return resultTagged(ctx, 8115, overflowOf("numeric").message);
    if (!acc->inexact) return resultDecimal(ctx, acc->dec);
    sqlite3_result_double(ctx, acc->floats);
}

// SUM of a column the server sums in its own type: int (past 32 bits), bigint, money (past its
// eight bytes at four decimals).
void sumIntValue(sqlite3_context* ctx) {
    const Acc* acc = load(ctx, false);
    if (acc && acc->count != 0 && !acc->notAllInt && (acc->ints > INT32_MAX || acc->ints < INT32_MIN))
        return overflow(ctx, "int");
    sumValue(ctx);
}

void sumMoneyValue(sqlite3_context* ctx) {
    const Acc* acc = load(ctx, false);
    if (acc && acc->count != 0 && !acc->inexact) {
        const Decimal total = acc->notAllInt ? acc->dec : Decimal{acc->ints, 0};
        const auto m = total.rescaled(4);
        if (!m || m->mantissa > INT64_MAX || m->mantissa < INT64_MIN) return overflow(ctx, "money");
    }
    if (acc && acc->overflowed) return overflow(ctx, "money");
    sumValue(ctx);
}

void avgValue(sqlite3_context* ctx) {
    const Acc* acc = load(ctx, false);
    if (!acc || acc->count == 0) return sqlite3_result_null(ctx);
    if (!acc->notAllInt) // the server averages integers into an integer
        return sqlite3_result_int64(ctx, static_cast<long long>(acc->ints / acc->count));
    if (acc->overflowed) return resultTagged(ctx, 8115, overflowOf("numeric").message);
    if (!acc->inexact) {
        const auto q = divide(acc->dec, Decimal::fromInt(acc->count), std::max(6, acc->dec.scale));
        if (q) return resultDecimal(ctx, *q);
    }
    sqlite3_result_double(ctx, acc->floats / double(acc->count));
}

} // namespace

bool registerArithmetic(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = true;
    auto add = [&](const char* name, void (*fn)(sqlite3_context*, int, sqlite3_value**)) {
        ok = sqlite3_create_function_v2(db, name, 2, flags, nullptr, fn, nullptr, nullptr, nullptr) ==
                 SQLITE_OK &&
             ok;
    };
    add("tsql_add", fnAdd);
    add("tsql_sub", fnSub);
    add("tsql_mul", fnMul);
    add("tsql_div", fnDiv);
    add("tsql_mod", fnMod);
    ok = sqlite3_create_function_v2(db, "tsql_key", 1, flags, nullptr, fnKey, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         ok;
    ok = sqlite3_create_function_v2(db, "tsql_min", 1, flags, nullptr, nullptr, minStep, extremeFinal, nullptr) ==
             SQLITE_OK &&
         ok;
    ok = sqlite3_create_function_v2(db, "tsql_max", 1, flags, nullptr, nullptr, maxStep, extremeFinal, nullptr) ==
             SQLITE_OK &&
         ok;
    ok = sqlite3_create_function_v2(db, "tsql_chain", -1, flags, nullptr, fnChain, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         ok;
    ok = sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse,
                                        nullptr) == SQLITE_OK &&
         ok;
    ok = sqlite3_create_window_function(db, "tsql_sumi", 1, flags, nullptr, sumStep, sumIntValue, sumIntValue,
                                        sumInverse, nullptr) == SQLITE_OK &&
         ok;
    ok = sqlite3_create_window_function(db, "tsql_sumb", 1, flags, nullptr, sumStep, sumValue, sumValue,
                                        sumInverse, nullptr) == SQLITE_OK &&
         ok;
    ok = sqlite3_create_window_function(db, "tsql_summ", 1, flags, nullptr, sumStep, sumMoneyValue, sumMoneyValue,
                                        sumInverse, nullptr) == SQLITE_OK &&
         ok;
    ok = sqlite3_create_window_function(db, "avg", 1, flags, nullptr, sumStep, avgValue, avgValue, sumInverse,
                                        nullptr) == SQLITE_OK &&
         ok;
    return ok;
}

bool nativeOfMessage(const QString& text, int& native, QString& message) {
    return untag(text, native, message);
}

} // namespace db::tsql
