// + - * / % and SUM / AVG computed on exact decimals (see exact.h), with the server's errors.
#include "db/tsql/datetext.h"
#include "db/tsql/exact.h"
#include "db/tsql/internal.h"
#include "db/tsql/tsql.h"

#include <cmath>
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

Number numberOf(sqlite3_value* v) {
    Number n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.k = Number::K::Int;
        n.i = sqlite3_value_int64(v);
        n.d = Decimal::fromInt(n.i);
        return n;
    case SQLITE_FLOAT:
        n.f = sqlite3_value_double(v);
        if (const auto d = Decimal::fromDouble(n.f)) {
            n.k = Number::K::Dec;
            n.d = *d;
        } else {
            n.k = Number::K::Float;
        }
        return n;
    case SQLITE_NULL:
        return n;
    default:
        n.k = Number::K::Text;
        return n;
    }
}

// Text meeting a number is converted to it, as the server converts varchar to the other type.
bool textToNumber(sqlite3_context* ctx, sqlite3_value* v, const Number& other, Number& out) {
    const QString t = valueText(v).trimmed();
    if (other.k == Number::K::Int || other.k == Number::K::Text) {
        bool ok = false;
        const qlonglong i = t.toLongLong(&ok);
        if (ok) {
            out.k = Number::K::Int;
            out.i = i;
            out.d = Decimal::fromInt(i);
            return true;
        }
        resultTagged(
            ctx, 245,
            QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                .arg(t.left(100)));
        return false;
    }
    if (const auto d = Decimal::fromText(t)) {
        out.k = Number::K::Dec;
        out.d = *d;
        return true;
    }
    resultTagged(ctx, 8114, QStringLiteral("Error converting data type varchar to numeric."));
    return false;
}

void overflow(sqlite3_context* ctx, const char* type = "int") {
    resultTagged(ctx, 8115,
                 QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                     .arg(QLatin1String(type)));
}

void divideByZero(sqlite3_context* ctx) {
    resultTagged(ctx, 8134, QStringLiteral("Divide by zero error encountered."));
}

void resultDecimal(sqlite3_context* ctx, const std::optional<Decimal>& d, double fallback) {
    if (d)
        sqlite3_result_double(ctx, d->toDouble());
    else if (std::isfinite(fallback))
        sqlite3_result_double(ctx, fallback);
    else
        overflow(ctx, "numeric");
}

enum class Op { Add, Sub, Mul, Div, Mod };

// date + n / date - n: n days (fractions are part of a day), as datetime arithmetic on the server.
bool dateArithmetic(sqlite3_context* ctx, sqlite3_value* date, const Number& days, Op op) {
    if (days.k != Number::K::Int && days.k != Number::K::Dec) return false;
    const QString t = valueText(date);
    if (t.size() < 8 || t.size() > 30) return false;
    const auto d = parseDateText(t, DateOrder::Dmy);
    if (!d) return false;
    const double n = (op == Op::Sub ? -1 : 1) * days.d.toDouble();
    const QByteArray u = isoDateText(d->addMSecs(qint64(std::llround(n * 86400000.0)))).toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return true;
}

void arith(sqlite3_context* ctx, sqlite3_value** argv, Op op) {
    Number a = numberOf(argv[0]), b = numberOf(argv[1]);
    if (a.k == Number::K::Null || b.k == Number::K::Null) return sqlite3_result_null(ctx);
    if ((op == Op::Add || op == Op::Sub) && a.k == Number::K::Text && b.k != Number::K::Text &&
        dateArithmetic(ctx, argv[0], b, op))
        return;
    if (op == Op::Add && b.k == Number::K::Text && a.k != Number::K::Text &&
        dateArithmetic(ctx, argv[1], a, op))
        return;
    if (a.k == Number::K::Text && !textToNumber(ctx, argv[0], b, a)) return;
    if (b.k == Number::K::Text && !textToNumber(ctx, argv[1], a, b)) return;
    if (a.k == Number::K::Int && b.k == Number::K::Int) {
        long long r = 0;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(a.i, b.i, &r)) return overflow(ctx);
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(a.i, b.i, &r)) return overflow(ctx);
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(a.i, b.i, &r)) return overflow(ctx);
            break;
        case Op::Div:
            if (b.i == 0) return divideByZero(ctx);
            if (b.i == -1 && a.i == INT64_MIN) return overflow(ctx);
            r = a.i / b.i; // truncated toward zero, as integer division on the server
            break;
        case Op::Mod:
            if (b.i == 0) return divideByZero(ctx);
            r = b.i == -1 ? 0 : a.i % b.i;
            break;
        }
        return sqlite3_result_int64(ctx, r);
    }
    const double fa = a.k == Number::K::Float ? a.f : a.d.toDouble();
    const double fb = b.k == Number::K::Float ? b.f : b.d.toDouble();
    const bool exact = a.k != Number::K::Float && b.k != Number::K::Float;
    switch (op) {
    case Op::Add:
        return resultDecimal(ctx, exact ? add(a.d, b.d) : std::nullopt, fa + fb);
    case Op::Sub:
        return resultDecimal(ctx, exact ? add(a.d, b.d, true) : std::nullopt, fa - fb);
    case Op::Mul:
        return resultDecimal(ctx, exact ? multiply(a.d, b.d) : std::nullopt, fa * fb);
    case Op::Div: {
        if (fb == 0) return divideByZero(ctx);
        // an int divisor counts as ten digits, as the server sizes the quotient
        const int places = std::min(
            20, std::max(6, a.d.scale + (b.k == Number::K::Int ? 10 : std::max(b.d.digits(), 18)) + 1));
        return resultDecimal(ctx, exact ? divide(a.d, b.d, places) : std::nullopt, fa / fb);
    }
    case Op::Mod: {
        if (fb == 0) return divideByZero(ctx);
        std::optional<Decimal> r;
        if (exact) {
            const int s = std::max(a.d.scale, b.d.scale);
            const auto x = a.d.rescaled(s), y = b.d.rescaled(s);
            if (x && y) r = Decimal{x->mantissa % y->mantissa, s};
        }
        return resultDecimal(ctx, r, std::fmod(fa, fb));
    }
    }
}

// a + b: text joins, numbers add.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) return sqlite3_result_null(ctx);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT,
               nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (!na && !nb) {
        QByteArray joined(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                          sqlite3_value_bytes(argv[0]));
        joined.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])),
                      sqlite3_value_bytes(argv[1]));
        return sqlite3_result_text(ctx, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
    }
    if (!na || !nb) { // text and a number: the text becomes a number if it is one, else they join
        const QString t = valueText(na ? argv[1] : argv[0]).trimmed();
        if (!Decimal::fromText(t) && !parseDateText(t, DateOrder::Dmy)) {
            const QString joined = valueText(argv[0]) + valueText(argv[1]);
            const QByteArray u = joined.toUtf8();
            return sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
    }
    arith(ctx, argv, Op::Add);
}

void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arith(ctx, argv, Op::Sub);
}
void fnMul(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arith(ctx, argv, Op::Mul);
}
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arith(ctx, argv, Op::Div);
}
void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    arith(ctx, argv, Op::Mod);
}

// ---- SUM / AVG
// Lives in memory SQLite zero-fills: every flag starts false.
struct Acc {
    long long count = 0;
    bool notAllInt = false;
    bool inexact = false;
    __int128 ints = 0;
    Decimal dec;
    double floats = 0;
};

void accumulate(Acc* acc, sqlite3_value* v, int sign) {
    Number n = numberOf(v);
    if (n.k == Number::K::Null) return;
    if (n.k == Number::K::Text) {
        const auto d = Decimal::fromText(valueText(v));
        n.k = d ? Number::K::Dec : Number::K::Int;
        n.d = d ? *d : Decimal{};
    }
    acc->count += sign;
    if (n.k == Number::K::Int) {
        acc->ints += sign * __int128(n.i);
    } else {
        acc->notAllInt = true;
    }
    if (n.k == Number::K::Float) {
        acc->inexact = true;
        acc->floats += sign * n.f;
        return;
    }
    acc->floats += sign * n.d.toDouble();
    if (!acc->inexact) {
        const auto r = add(acc->dec, n.d, sign < 0);
        if (r)
            acc->dec = *r;
        else
            acc->inexact = true;
    }
}

// SQLite's aggregate memory is aligned for 8 bytes, the 128-bit members want 16: the state is
// copied in and out of it.
bool load(sqlite3_context* ctx, int bytes, Acc& acc, void** where) {
    *where = sqlite3_aggregate_context(ctx, bytes);
    if (!*where) return false;
    std::memcpy(static_cast<void*>(&acc), *where, sizeof(Acc));
    return true;
}

void step(sqlite3_context* ctx, sqlite3_value* v, int sign) {
    Acc acc;
    void* where = nullptr;
    if (!load(ctx, int(sizeof(Acc)), acc, &where)) return sqlite3_result_error_nomem(ctx);
    accumulate(&acc, v, sign);
    std::memcpy(where, static_cast<const void*>(&acc), sizeof(Acc));
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    step(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    step(ctx, argv[0], -1);
}

void sumValue(sqlite3_context* ctx) {
    Acc state;
    void* where = nullptr;
    const Acc* acc = load(ctx, 0, state, &where) ? &state : nullptr;
    if (!acc || acc->count == 0) return sqlite3_result_null(ctx);
    if (!acc->notAllInt) {
        if (acc->ints > INT64_MAX || acc->ints < INT64_MIN) return overflow(ctx);
        return sqlite3_result_int64(ctx, static_cast<long long>(acc->ints));
    }
    if (!acc->inexact) return sqlite3_result_double(ctx, acc->dec.toDouble());
    sqlite3_result_double(ctx, acc->floats);
}

void avgValue(sqlite3_context* ctx) {
    Acc state;
    void* where = nullptr;
    const Acc* acc = load(ctx, 0, state, &where) ? &state : nullptr;
    if (!acc || acc->count == 0) return sqlite3_result_null(ctx);
    if (!acc->notAllInt) // the server averages integers into an integer
        return sqlite3_result_int64(ctx, static_cast<long long>(acc->ints / acc->count));
    if (!acc->inexact) {
        const auto q = divide(acc->dec, Decimal::fromInt(acc->count), std::max(6, acc->dec.scale));
        if (q) return sqlite3_result_double(ctx, q->toDouble());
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
    ok = sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse,
                                        nullptr) == SQLITE_OK &&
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
