// Accounting-entry numbers: per month of operation, period and entry type.
#include "payment/saving/numeracion.h"
#include "payment/saving/numeracion_comun.h"
#include "payment/saving/trampa_numeracion.h"

namespace ast {

// Works out the next entry number by reading two tables in turn: the highest number in the entries
// plus one, then, if a cost-centre row already carries that candidate, the highest number there
// plus one. Both tables are filtered by the same month, entry type and period. Nothing is written
// here, so the number is a proposal until the caller stores its entry. A SalidaRutina from a step
// gives an empty result instead of a number.
std::optional<int32_t> ValidaTCRegistraciones(int mesOperativo, const QString& periodo,
                                              const QString& tipoReg, bool enTransaccion) {
    auto trampa = detalle::Trampa::DeBaseDatos(QStringLiteral("ValidaTCRegistraciones"), enTransaccion);
    const QString mes = QString::number(mesOperativo);
    // The period goes in as a bare number taken from the start of its text, while the entry type
    // is a quoted literal. Every query below shares this text, so the tables are compared over the
    // same group of entries.
    const QString condicion = QStringLiteral(" AND TIPO_REG = ") + detalle::lit(tipoReg.trimmed()) +
                              QStringLiteral(" AND PERIODO = ") + QString::number(detalle::numero(periodo));
    auto maximo = [&](const char* tabla) {
        return QStringLiteral("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM ") + QLatin1String(tabla) +
               QStringLiteral(" WITH(NOLOCK) WHERE MES_OPERATIVO = ") + mes + condicion;
    };
    db::Recordset rs;
    // MAX over no rows still returns one row, holding Null, so the first entry of a month, period
    // and type keeps this 1.
    int64_t candidato = 1;
    try {
        trampa.paso([&] { gDB().AbrirRecordset(maximo("@ADMIN_MV_ASIENTOS"), rs); });
        trampa.paso([&] {
            if (!rs.Eof() && !rs.Fields(QStringLiteral("Nro_Asiento")).isNull())
                candidato = rs.Fields(QStringLiteral("Nro_Asiento")).toLongLong() + 1;
        });
        // A number the cost-centre rows already carry is taken too.
        bool tomado = false;
        trampa.paso([&] {
            gDB().AbrirRecordset(
                QStringLiteral("SELECT [NUMERO ASIENTO] AS [NRO_ASIENTO] FROM @ADMIN_MV_ASIENTOSCCOSTO "
                               "WITH(NOLOCK) WHERE MES_OPERATIVO = ") +
                    mes + condicion + QStringLiteral(" AND [NUMERO ASIENTO] = ") + QString::number(candidato),
                rs);
            tomado = !rs.Eof() && !rs.Fields(QStringLiteral("Nro_Asiento")).isNull();
        });
        // The second maximum needs no comparison with the first: the cost-centre table holds the
        // candidate itself, so its highest number is at least that. With entries up to 41 the
        // candidate is 42; if cost-centre rows carry 42 and reach 57, the result is 58.
        if (tomado) {
            trampa.paso([&] { gDB().AbrirRecordset(maximo("@ADMIN_MV_ASIENTOSCCOSTO"), rs); });
            trampa.paso([&] {
                if (!rs.Eof() && !rs.Fields(QStringLiteral("Nro_Asiento")).isNull())
                    candidato = rs.Fields(QStringLiteral("Nro_Asiento")).toLongLong() + 1;
            });
        }
        detalle::cierra(rs);
    } catch (const detalle::SalidaRutina&) {
        // Never entry 0: the caller ends its save.
        return std::nullopt;
    }
    return int32_t(candidato);
}

} // namespace ast
