#pragma once
// Inside the engine layer: how the embedded engine runs a text with "?" markers and its values
// (db/engine/parametros.h) without composing it. A text is translated for SQLite once for each
// kind of values it is given (a plan): twice in fact, with the values and with other values of
// the same kinds, and the literals that differ between the two SQLite texts are the places that
// take the values. A kind whose value the translation reads (a short number, which may be a style
// or a position, an empty text, NULL) is part of the plan's key and stays in its text; a value the
// translation writes in some other way than the plain literal leaves the plan unusable, and those
// runs compose their text as before.
#include "db/engine/parametros.h"
#include "db/engine/statement_cache.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace db::detail {

struct PlanParametros {
    // One SQLite statement of the plan: its text, "?" for each binding, and where each binding
    // takes its value from, in order.
    struct Parte {
        QByteArray shape;
        struct Enlace {
            int valor = 0;       // which value
            char conversion = 0; // how it is bound (see plan_parametros.cpp)
        };
        std::vector<Enlace> enlaces;
    };
    bool usable = false;
    // IF <condition> <statement>: `verdad` tells the condition's truth (one row, 1 or 0), and
    // `sentencia` runs when it is true.
    bool condicional = false;
    Parte verdad;
    Parte sentencia;
};

// The kinds of `valores`, part of a plan's key with the text. False when a value is of a kind no
// plan takes (a text the translation reads as a date or a wide number, an exponent, an unknown
// type): the run composes its text.
bool firmaDeValores(const Parametros& valores, QByteArray& firma);

// Values of the same kinds as `valores`, each unlike the value it stands for and unlike the others.
Parametros valoresDeSondeo(const Parametros& valores);

// Learns the plan of `texto` for values like `valores`. `traduce` gives the SQLite statements of a
// T-SQL text: one plain statement, or an IF's truth statement and the statement it runs; none for
// anything else.
PlanParametros aprendePlan(const QString& texto, const Parametros& valores,
                           const std::function<std::vector<QByteArray>(const QString&)>& traduce);

// Whether `plan` stands for the composed text's own translation `sqlite` with these values (the
// check that PAGOS_TSQL_COMPARA_FORMA=1 runs on every run); `diferencia` tells where.
bool planCoincide(const PlanParametros::Parte& parte, const Parametros& valores, const QByteArray& sqlite,
                  QString* diferencia);

// Binds the values of one run; texts are bound from `textos` (all of them as UTF-8, one after the
// other), which must outlive the run unless `copia`.
void enlazaValores(sqlite3_stmt* st, const PlanParametros::Parte& parte, const Parametros& valores,
                   std::string& textos, bool copia);

} // namespace db::detail
