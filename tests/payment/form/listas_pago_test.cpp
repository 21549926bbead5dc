// The rules of the pending-vouchers and credits lists that need no window nor database.
#include "payment/form/listas_pago.h"

#include <gtest/gtest.h>

using namespace listaspago;
using platform::Currency;

namespace {

// Takes a decimal point, not a comma. The parsed result is dereferenced at once, so the text has
// to be a valid number.
Currency c(const char* t) {
    return *Currency::parseInvariant(QString::fromLatin1(t));
}

// A voucher key has fixed widths: the type padded on the right to 4, the branch on the left to 4,
// the number on the left to 8, and one character of letter, 17 in all. An empty letter becomes a
// blank, so cutting a key by position works for short values too.
TEST(ListasPago, KeysOfVouchersAndCredits) {
    const struct {
        const char *tc, *suc, *nro, *letra, *clave;
    } casos[] = {
        {"FCC", "0001", "00001234", "A", "FCC 000100001234A"},
        {"NCPE", "1", "77", "B", "NCPE   1      77B"},
        {"ND", "0003", "00000005", "", "ND  000300000005 "},
    };
    for (const auto& k : casos) {
        const QString clave = ClavePendiente(QString::fromLatin1(k.tc), QString::fromLatin1(k.suc),
                                             QString::fromLatin1(k.nro), QString::fromLatin1(k.letra));
        EXPECT_EQ(clave, QString::fromLatin1(k.clave));
        EXPECT_EQ(clave.size(), 17);
    }
    // A credit key is the voucher key, four blanks and a counter. The counter is not padded, so
    // 40000 makes the key longer instead of being cut, and code that needs the voucher takes the
    // first 17 characters.
    const QString credito = ClaveCredito(QStringLiteral("PG"), QStringLiteral("0001"),
                                         QStringLiteral("00000010"), QStringLiteral("X"), 40000);
    EXPECT_EQ(credito, QStringLiteral("PG  000100000010X    40000"));
    EXPECT_EQ(CpteDeClaveCredito(credito), QStringLiteral("PG000100000010X"));
    const PartesClave p = PartesDeClave(credito);
    // PartesDeClave keeps the padding of the type, while CpteDeClaveCredito removes it; mixing the
    // two in a comparison would fail for a type such as PG.
    EXPECT_EQ(p.tco, QStringLiteral("PG  "));
    EXPECT_EQ(p.suc + p.nro + p.letra, QStringLiteral("000100000010X"));
    // The voucher of a means line (account, number, series) meets the key's voucher.
    EXPECT_EQ(CpteDeLineaMP(QStringLiteral("PG"), QStringLiteral("000100000010"), QStringLiteral("X")),
              CpteDeClaveCredito(credito));
}

// Marks override one another in a fixed order: green for a currency other than 1, then red for
// state 1, then yellow for a type that does not suit the proforma mode. A blocked FPC outside that
// mode is therefore yellow, not red. Codes are compared without their blanks and types without
// regard to case.
TEST(ListasPago, StateOfAPendingVoucher) {
    const QString dolares = QStringLiteral("Comprobante expresado en la siguiente moneda: DOLARES");
    const QString fijo = QStringLiteral("Comprobante expresado en la siguiente moneda: ");
    const QString bloqueado = QStringLiteral("Comprobante Bloqueado para su pago.");
    const QString soloFpc = QStringLiteral("Solo puede seleccionar los comprobantes FPC... ");
    const QString noFpc = QStringLiteral("Solo puede seleccionar los comprobantes distintos a FPC... ");
    const struct {
        const char *moneda, *descripcion, *estado, *tc;
        bool proforma, mezclar;
        QColor color;
        QString tip;
    } casos[] = {
        {"1", "", "0", "FCC", false, false, Qt::black, {}},
        {" 1 ", "", "0", "FCC", false, false, Qt::black, {}},
        {"   2", "DOLARES", "0", "FCC", false, false, Verde(), dolares},
        {"", "", "0", "FCC", false, false, Verde(), fijo},
        {"2", "DOLARES", "1", "FCC", false, false, Rojo(), bloqueado},
        {"1", "", "0", "FPC", false, false, Amarillo(), noFpc},
        {"1", "", "0", "FCC", true, false, Amarillo(), soloFpc},
        {"1", "", "0", "fpc", true, false, Qt::black, {}},
        {"1", "", "1", "FPC", false, false, Amarillo(), noFpc},
        // Mixing proformas clears currency and proforma marks, never the blocked state.
        {"2", "DOLARES", "0", "FPC", false, true, Qt::black, {}},
        {"1", "", "0", "FCC", true, true, Qt::black, {}},
        {"1", "", "1", "FPC", false, true, Rojo(), bloqueado},
    };
    for (const auto& k : casos) {
        const Marca m =
            MarcaPendiente(QString::fromLatin1(k.moneda), QString::fromLatin1(k.descripcion),
                           QString::fromLatin1(k.estado), QString::fromLatin1(k.tc), k.proforma, k.mezclar);
        EXPECT_TRUE(MismoColor(m.color, k.color)) << k.moneda << k.estado << k.tc << k.proforma << k.mezclar;
        EXPECT_EQ(m.tip, k.tip) << k.moneda << k.estado << k.tc;
    }
}

// In proforma mode PGFP and NCCP are accepted and the other types tried turn yellow; outside it
// those two and FPC do. Mixing lifts the restriction both ways. A tooltip and the yellow colour go
// together.
TEST(ListasPago, StateOfACredit) {
    const QString solo = QStringLiteral("Solo puede seleccionar los comprobantes PGFP Y NCCP... ");
    const QString otros =
        QStringLiteral("Solo puede seleccionar los comprobantes distintos a PGFP Y NCCP... ");
    const struct {
        const char* tc;
        bool proforma, mezclar;
        QString tip;
    } casos[] = {
        {"NCC", false, false, {}},     {"PG", false, false, {}},     {"NCCP", false, false, otros},
        {"pgfp", false, false, otros}, {"FPC", false, false, otros}, {"NCC", true, false, solo},
        {"NCPE", true, false, solo},   {"PGFP", true, false, {}},    {"NCCP", false, true, {}},
        {"NCC", true, true, {}},
    };
    for (const auto& k : casos) {
        const Marca m = MarcaCredito(QString::fromLatin1(k.tc), k.proforma, k.mezclar);
        EXPECT_EQ(m.tip, k.tip) << k.tc << k.proforma;
        EXPECT_TRUE(MismoColor(m.color, k.tip.isEmpty() ? QColor(Qt::black) : Amarillo())) << k.tc;
    }
}

// With marcar on, black and green vouchers are ticked, but red, yellow and NCPE ones are not. With
// it off, just the preselected voucher is, compared without regard to case, and yellow or red
// still prevents it.
TEST(ListasPago, WhatTheLoadTicksAndWhatTheUserMayTick) {
    const struct {
        bool marcar;
        const char *tc, *cpte, *preTc, *preCpte;
        QColor color;
        bool tilde;
    } casos[] = {
        {true, "FCC", "000100000001A", "", "", Qt::black, true},
        {true, "FCC", "000100000001A", "", "", Verde(), true},
        {true, "FCC", "000100000001A", "", "", Rojo(), false},
        {true, "FCC", "000100000001A", "", "", Amarillo(), false},
        {true, "NCPE", "000100000001A", "", "", Qt::black, false},
        {false, "FCC", "000100000001A", "", "", Qt::black, false},
        {false, "fcc", "000100000001a", "FCC", "000100000001A", Qt::black, true},
        {false, "FCC", "000100000002A", "FCC", "000100000001A", Qt::black, false},
        {false, "FCC", "000100000001A", "FCC", "000100000001A", Amarillo(), false},
        {false, "FCC", "000100000001A", "FCC", "000100000001A", Rojo(), false},
    };
    for (const auto& k : casos)
        EXPECT_EQ(TildaAlCargar(k.marcar, QString::fromLatin1(k.tc), QString::fromLatin1(k.cpte),
                                QString::fromLatin1(k.preTc), QString::fromLatin1(k.preCpte), k.color),
                  k.tilde)
            << k.marcar << k.tc << k.cpte << k.preTc;

    QString mensaje;
    EXPECT_FALSE(PuedeTildar(QStringLiteral("FCC "), Rojo(), mensaje));
    EXPECT_EQ(mensaje, QStringLiteral("Este comprobante ha sido bloqueado para su pago"));
    EXPECT_FALSE(PuedeTildar(QStringLiteral("ncpe"), Qt::black, mensaje));
    EXPECT_EQ(mensaje, QStringLiteral("Este comprobante esta a fines informativos.\r\nSe espera la Nota de "
                                      "Crédito del Proveedor."));
    // A yellow voucher is refused silently. The string still holds the NCPE text from the call
    // before, so the empty result shows that the function clears it.
    EXPECT_FALSE(PuedeTildar(QStringLiteral("FPC "), Amarillo(), mensaje));
    EXPECT_TRUE(mensaje.isEmpty());
    EXPECT_TRUE(PuedeTildar(QStringLiteral("FCC "), Verde(), mensaje));
}

// Amounts get at least two decimals, but further digits are kept and not rounded: 10.125 gives
// 10,125 and 0.0125 gives 0,0125. There is no thousands mark.
TEST(ListasPago, TextsOfAmountsBalancesAndTags) {
    const struct {
        const char* importe;
        const char* texto;
    } importes[] = {{"121000", "121000,00"}, {"60500.5", "60500,50"}, {"0.0125", "0,0125"},
                    {"-20", "-20,00"},       {"0", "0,00"},           {"1234567.89", "1234567,89"},
                    {"10.125", "10,125"}};
    for (const auto& k : importes)
        EXPECT_EQ(TextoImporte(c(k.importe)), QString::fromLatin1(k.texto));
    // The type is trimmed before it is padded, so " PG " and "PG" give the same tag.
    EXPECT_EQ(TagDeItem(QStringLiteral(" PG "), QStringLiteral("0001"), QStringLiteral("00000010"),
                        QStringLiteral("X")),
              QStringLiteral("PG  000100000010X"));
    EXPECT_EQ(IdentidadMP(QStringLiteral(" 11 "), QStringLiteral("A "), QStringLiteral(" 123")),
              QStringLiteral("11A123"));
}

} // namespace
