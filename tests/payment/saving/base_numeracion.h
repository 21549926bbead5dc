/*
 * Gives the numbering tests a fixture whose helpers write rows straight into the demo database
 * through the shared connection, so the code under test later reads them as stored data. Setup
 * starts with no current number book, and teardown puts the clock back before the base fixture is
 * torn down. Statements are built by joining strings, so text values must pass through the quoting
 * helper first.
 */
#pragma once
// The demo database with helpers to write number books, configuration keys and movement rows.
#include "base_demo_pagos.h"

#include "payment/saving/numeracion.h"

#include "core/config_store.h"
#include "platform/dates.h"

#include <QMap>
#include <QStringList>

namespace pagostest {

class BaseNumeracion : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        ast::gTalonario = 0;
    }
    void TearDown() override {
        platform::Clock::reset();
        BaseDemoPagos::TearDown();
    }

    void exec(const QString& sql) { gDB().gCnn.Execute(sql); }

    static QString q(const QString& v) { return db::sqlLiteral(v); }

    void cfg(const QString& clave, const QString& valor) {
        exec(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(q(clave)));
        exec(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, PoliticaNegocio) "
                            "VALUES (%1, 'DATOS', %2, '', 0)")
                 .arg(q(clave), q(valor)));
        // The cache call follows both statements, so that a value read earlier in the same test
        // does not hide the new row.
        ModGlobal::CfgCacheQuitar({}, {});
    }

    // A number book: the given columns over the defaults (range 1..99999999).
    void libro(const QString& tc, int talonario, const QMap<QString, QString>& columnas) {
        QMap<QString, QString> c = columnas;
        // Written after the copy, so these two win over the same keys in columnas; the two below
        // only fill gaps.
        c.insert(QStringLiteral("CODIGO"), q(tc));
        c.insert(QStringLiteral("TALONARIO"), QString::number(talonario));
        if (!c.contains(QStringLiteral("SISTEMA")))
            c.insert(QStringLiteral("SISTEMA"), q(QStringLiteral("COMPRAS")));
        if (!c.contains(QStringLiteral("Modificanumeracion")))
            c.insert(QStringLiteral("Modificanumeracion"), q(QStringLiteral("NO")));
        // keys() and values() both follow key order, so each column meets its own value. Values go
        // in as raw SQL, so text needs its own quotes: 'AB' with them, 10 without.
        exec(QStringLiteral("INSERT INTO V_TA_CPTE (%1) VALUES (%2)")
                 .arg(QStringList(c.keys()).join(QStringLiteral(", ")),
                      QStringList(c.values()).join(QStringLiteral(", "))));
    }

    // Entry line of a voucher.
    void asiento(const QString& tc, const QString& suc, const QString& nro, const QString& let, int mes = 3,
                 int numeroAsiento = 125, const QString& periodo = QStringLiteral("1"),
                 const QString& tipoReg = QStringLiteral("PAG")) {
        exec(QStringLiteral(
                 "INSERT INTO MV_ASIENTOS (MES_OPERATIVO, [numero asiento], Cuenta, Periodo, TC, Sucursal, "
                 "Numero, Letra, Tipo_Reg) VALUES (%1, %2, '1.1.01.001', %3, %4, %5, %6, %7, %8)")
                 .arg(mes)
                 .arg(numeroAsiento)
                 .arg(q(periodo), q(tc), q(suc), q(nro), q(let), q(tipoReg)));
    }

    int entero(const QString& sql) { return valor(sql).toInt(); }
};

} // namespace pagostest
