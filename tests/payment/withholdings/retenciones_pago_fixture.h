/*
 * Lets a test fill a payment order, run the totals and read the boxes without a screen. SetUp
 * installs the computation and the fake rate sources, then builds the form; a test chooses rates
 * through the fields of the fakes and learns from their counters which source was asked.
 * Configuration, codes and scales are written to the database, while the chosen codes and the grid
 * lines go to the form. totales() then runs the pass and caja() reads a box as shown. What is
 * installed outlives the form, so TearDown takes it out again.
 */
#pragma once
// The demo company with the payment form in memory, this library's computation installed behind
// its services, fake rate sources, and helpers to write codes, grid lines and earlier vouchers.
#include "base_demo_pagos.h"

#include "core/config_store.h"
#include "core/login_context.h"
#include "ext/ext_funciones.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/withholdings/alicuotas.h"
#include "payment/withholdings/calculo_retenciones.h"
#include "payment/withholdings/estado_retenciones.h"
#include "payment/withholdings/instalacion.h"
#include "platform/regional.h"

#include <memory>
#include <utility>

namespace pagostest {

using platform::Currency;

// Takes a decimal point whatever the regional settings, as in C("617.25"). The text must be a
// valid amount, since the result is used without a check.
inline Currency C(const char* t) {
    return *Currency::parseInvariant(QString::fromLatin1(t));
}

class FuentesFalsas : public retenciones::FuentesAlicuota {
public:
    Currency AlicuotaArchivo(const QString& codigo, const QString&,
                             const std::function<void(const QString&)>&) override {
        ++archivos;
        // A code padded as "  93" finds the entry "93"; an unknown one gives a default Currency.
        return archivo.value(codigo.trimmed());
    }
    void PideAlicuotaIIBB(std::optional<Currency>& alicuota, const QString&, const QDate&,
                          const QString&) override {
        ++pedidos;
        // Emptied before it runs, so a pass started from inside it that asks again does not run it
        // twice.
        if (durante) std::exchange(durante, nullptr)();
        // An empty respuesta plays the failed request: the caller's rate stays as it was.
        if (!respuesta.isEmpty()) alicuota = Currency::parseInvariant(respuesta);
    }
    int32_t BuscaPadron(QString&, QString& cuit, QString& emision, QString& desde, QString& hasta, Currency&,
                        Currency& retencion, const QDate&) override {
        ++busquedas;
        // Without a padron even the question for its dates gets 0, and no CUIT is noted.
        if (!hayPadron) return 0;
        // This key asks for the first record, which only supplies the dates. It counts in
        // busquedas but not in cuitsBuscados.
        if (cuit == QLatin1String("ELPRIMERO")) {
            emision = QStringLiteral("27022024");
            desde = vigenciaDesde;
            hasta = vigenciaHasta;
            return 1;
        }
        cuitsBuscados << cuit;
        if (padron.contains(cuit)) {
            retencion = padron.value(cuit);
            return 7;
        }
        // A miss also clears the rate, so the caller cannot go on with an earlier one.
        retencion = Currency();
        return 0;
    }
    QMap<QString, Currency> archivo; // by trimmed code
    QString respuesta;
    std::function<void()> durante; // runs once while the request waits
    bool hayPadron = true;
    // Day, month and year in eight digits: 1 to 15 March 2024. The form's date, 15/03/2024, is the
    // last day covered.
    QString vigenciaDesde = QStringLiteral("01032024"), vigenciaHasta = QStringLiteral("15032024");
    QMap<QString, Currency> padron; // by CUIT as read
    QStringList cuitsBuscados;
    int archivos = 0, pedidos = 0, busquedas = 0;
};

class BaseRetencionesPago : public BaseDemoPagos {
protected:
    void SetUp() override {
        BaseDemoPagos::SetUp();
        // Tests write and expect amounts such as 1.000,00, so separators changed by an earlier
        // test must not remain.
        platform::RegionalSettings::resetToDefault();
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
        retenciones::InstalaCalculoRetenciones();
        // Shared with the library, so a test can still change rates after they are installed.
        fuentes = std::make_shared<FuentesFalsas>();
        retenciones::instalaFuentesAlicuota(fuentes);
        // This rate is kept outside the form; one left by an earlier test would pass for this
        // order's own.
        retenciones::gAlicuotaIIBB().reset();
        f = std::make_unique<FormularioMemoria>();
        f->estado().mAgenteRetencion = true;
        f->InicializaGrids();
        f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
        f->setTextoCampo(QStringLiteral("Fecha"), QStringLiteral("15/03/2024"));
    }
    void TearDown() override {
        // The form goes first, while the services behind it are still installed.
        f.reset();
        retenciones::instalaFuentesAlicuota(nullptr);
        instalaCalculoRetenciones(nullptr);
        retenciones::gAlicuotaIIBB().reset();
        BaseDemoPagos::TearDown();
    }

    static QString lit(const QString& t) { return gDB().SQLValue(t, QStringLiteral("'")).toString(); }
    // A failed ASSERT returns only from this helper: the test is marked as failed but goes on.
    void ejecuta(const QString& sql) { ASSERT_NO_THROW(gDB().gCnn.Execute(sql)) << sql.toStdString(); }
    void config(const QString& clave, const QString& valor) {
        // Deleting first leaves a single row for the key, however often a test sets it.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = %1").arg(lit(clave)));
        ejecuta(QStringLiteral("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', %1, %2)")
                    .arg(lit(clave), lit(valor)));
        // Without this a value already read would still be served from the cache.
        ModGlobal::CfgCacheQuitar({}, {});
    }
    // The amounts enter the SQL unquoted, so they need a decimal point. The id is stored as given,
    // padding included.
    void codigo(const QString& id, const char* minimo, const char* porcentaje, const char* excluido,
                bool noAcumulativa = false) {
        ejecuta(
            QStringLiteral("INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, MINIMONOIMPONIBLE, "
                           "Porcentaje, MinimoExcluido, NoAcumulativa) VALUES (%1, 'PRUEBA', %2, %3, %4, %5)")
                .arg(lit(id), QLatin1String(minimo), QLatin1String(porcentaje), QLatin1String(excluido))
                .arg(noAcumulativa ? 1 : 0));
    }
    void escala(const QString& id, const char* desde, const char* hasta, const char* importe,
                const char* excedente, const char* porcentaje) {
        ejecuta(QStringLiteral("INSERT INTO V_TA_ESCALARETENCIONES (IDRETENCION, Desde, Hasta, Importe, "
                               "sobreExcedente, Porcentaje) VALUES (%1, %2, %3, %4, %5, %6)")
                    .arg(lit(id), QLatin1String(desde), QLatin1String(hasta), QLatin1String(importe),
                         QLatin1String(excedente), QLatin1String(porcentaje)));
    }
    // The four code fields (Ganancias, IIBB, IVA, SUSS).
    void codigos(const QString& gan, const QString& ib = {}, const QString& iva = {},
                 const QString& suss = {}) {
        // All four fields are written each time, so a code left out of the call is cleared.
        f->setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), gan);
        f->setTextoCampo(QStringLiteral("RETIBR_IdRetencion"), ib);
        f->setTextoCampo(QStringLiteral("RETIVA_IdRetencion"), iva);
        f->setTextoCampo(QStringLiteral("RETSUSS_IdRetencion"), suss);
    }
    // A documents line before the trailing empty row: paid, base, non-taxed share.
    int documento(const QString& pagado, const QString& base, const QString& noGravado = {}) {
        GrillaPago& g = f->MSFlexGrid1();
        // The last row is the empty one: with two rows, the line goes into row 1 and a new empty
        // row 2 follows. The row returned lets a test change the line later.
        const int fila = g.Rows() - 1;
        g.setRows(g.Rows() + 1);
        g.setTextMatrix(fila, 0, QStringLiteral("FCC"));
        g.setTextMatrix(fila, 5, pagado);
        g.setTextMatrix(fila, 6, base);
        g.setTextMatrix(fila, 7, noGravado);
        return fila;
    }
    // A means-grid line: account or voucher type, amount, letter and branch+number of a credit.
    int medio(const QString& codigo, const QString& importe, const QString& letra = {},
              const QString& comprobante = {}) {
        GrillaPago& g = f->MSFlexGrid2();
        const int fila = g.Rows() - 1;
        g.setRows(g.Rows() + 1);
        g.setTextMatrix(fila, 0, codigo);
        g.setTextMatrix(fila, 4, letra);
        g.setTextMatrix(fila, 5, comprobante);
        // The amount is in column 7 here, while a document has its paid amount in column 5.
        g.setTextMatrix(fila, 7, importe);
        return fila;
    }
    Currency totales() {
        Currency medios;
        // The sum returned covers the means only; credits are read from their own box.
        f->ObtieneTotales(medios);
        return medios;
    }
    QString caja(TotalPago t) { return f->Total(t).Text(); }

    std::shared_ptr<FuentesFalsas> fuentes;
    std::unique_ptr<FormularioMemoria> f;
};

} // namespace pagostest
