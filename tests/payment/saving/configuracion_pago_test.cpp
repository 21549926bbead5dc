// Voucher type and accounting configuration, withholding accounts, certificate numbers, the
// letter from the VAT conditions and the numbering of the order on the form.
#include "base_numeracion.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/configuracion_pago.h"

#include "lookup/def_qconsulta.h"

using pagostest::BaseNumeracion;

namespace {

struct CasoModo {
    bool proforma, ordenDePago, sinMedios;
    const char* tipo;
};

} // namespace

TEST(ConfiguracionPago, TipoSegunModo) {
    // Proforma gives PGFP, with or without the order flag, until sinMedios joins the order flag:
    // true, true, true gives OPG. In the rows without proforma, the order flag decides between PG
    // and OPG.
    const CasoModo casos[] = {
        {false, false, false, "PG"}, {true, false, false, "PGFP"}, {true, true, false, "PGFP"},
        {true, true, true, "OPG"},   {false, true, false, "OPG"},  {false, true, true, "OPG"},
    };
    for (const auto& c : casos) {
        FormularioMemoria f;
        f.estado().mProforma = c.proforma;
        f.estado().mOrdenDePago = c.ordenDePago;
        f.estado().mSinMedios = c.sinMedios;
        EXPECT_EQ(pago::FNTC(f), QLatin1String(c.tipo)) << c.proforma << c.ordenDePago << c.sinMedios;
    }
}

class ConfiguracionPagoBase : public BaseNumeracion {};

TEST_F(ConfiguracionPagoBase, EquivalentesRegistroYSerie) {
    // Both sides are trimmed and the type is upper-cased: "opg " finds EQU_OPG, and " OPC1 " comes
    // back as OPC1.
    cfg(QStringLiteral("EQU_OPG"), QStringLiteral(" OPC1 "));
    EXPECT_EQ(pago::ObtieneEQCpteCont(QStringLiteral("opg ")), QStringLiteral("OPC1"));
    // With no key written for them here, NCCP falls back to itself but FC gives an empty string,
    // so the fallback depends on the type.
    EXPECT_EQ(pago::ObtieneEQCpteCont(QStringLiteral("NCCP")), QStringLiteral("NCCP"));
    EXPECT_EQ(pago::ObtieneEQCpteCont(QStringLiteral("FC")), QString());

    // Blanks matter in this value: two blanks come back as four, while "PA " keeps its three
    // characters, neither trimmed nor padded.
    cfg(QStringLiteral("TIPOREGFACTURACION"), QStringLiteral("  "));
    EXPECT_EQ(pago::ObtieneTipoRegCont(), QStringLiteral("    "));
    cfg(QStringLiteral("TIPOREGFACTURACION"), QStringLiteral("PA "));
    EXPECT_EQ(pago::ObtieneTipoRegCont(), QStringLiteral("PA "));

    EXPECT_EQ(pago::NumerarEnBaseA(QStringLiteral("PG")), QStringLiteral("PG"));
    // NUM_PG makes PG draw its numbers from another type's series; without the key, PG numbers
    // itself. Both functions below must follow the same key.
    cfg(QStringLiteral("NUM_PG"), QStringLiteral(" OPG "));
    EXPECT_EQ(pago::NumerarEnBaseA(QStringLiteral("PG")), QStringLiteral("OPG"));
    EXPECT_EQ(ast::ObtieneTCNumeracion(QStringLiteral("PG ")), QStringLiteral("OPG"));
}

TEST_F(ConfiguracionPagoBase, CuatroCuentasDeConfiguracionEnOrden) {
    // The check goes on after a missing account, so one call shows all four messages in this order
    // and returns false.
    EXPECT_FALSE(pago::ValidaDatosConfiguracion());
    const auto t = dialogos->texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], QStringLiteral("Falta Configurar la Cuenta Caja Efectivo"));
    EXPECT_EQ(t[1], QStringLiteral("Falta Configurar la Cuenta Cheques de Terceros"));
    EXPECT_EQ(t[2], QStringLiteral("Falta Configurar la Cuenta Bancos"));
    EXPECT_EQ(t[3], QStringLiteral("Falta Configurar la Cuenta Anticipos a Clientes"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion!"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);
}

// Withholding accounts: table defaults, second defaults, the codes' own accounts.
TEST_F(ConfiguracionPagoBase, CuentasDeRetencion) {
    // Empty, blank and NULL first choices force the next source: PG_RETIVA '' falls to the 9.1 of
    // CFI_RETPERC, and the blank PG_DESCUENTO leaves the discount to the configuration key. The
    // 9.3 of CFI_RETIGAN does not show, because the account of the code on the form wins.
    exec(QStringLiteral("UPDATE TA_CUENTASIVA SET PG_RETIVA = '', CFI_RETPERC = '9.1', PG_RETIB = '9.2', "
                        "PG_DESCUENTO = '   ', PG_RETGAN = NULL, CFI_RETIGAN = '9.3'"));
    exec(QStringLiteral(
        "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Cuenta) VALUES ('   7', 'SIN CUENTA', '')"));
    exec(QStringLiteral(
        "INSERT INTO V_TA_RETENCIONES (IDRETENCION, DESCRIPCION, Cuenta) VALUES ('O''K', 'APOSTROFO', "
        "'9.9')"));
    cfg(QStringLiteral("CuentaDesCuentosRecibidos"), QStringLiteral("5.5.5"));
    FormularioMemoria f;
    f.setTextoCampo(QStringLiteral("RETIBR_IdRetencion"), QStringLiteral("7"));
    f.setTextoCampo(QStringLiteral("RETSUSS_IdRetencion"), QStringLiteral("7"));
    f.setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("O'K"));
    // suss starts with a value so the test can see whether the call wrote to it: with code 7 on
    // the form it is emptied, and further down, with no code, it stays.
    QString iva, iibb, gan, desc, suss = QStringLiteral("previa");
    pago::ObtieneCuentasRetPercep(f, iva, iibb, gan, desc, suss);
    EXPECT_EQ(iva, QStringLiteral("9.1"));
    EXPECT_EQ(iibb, QStringLiteral("9.2")); // the code has no account: the table's stays
    EXPECT_EQ(gan, QStringLiteral("9.9"));  // a code with an apostrophe is a plain value
    EXPECT_EQ(suss, QString());             // a SUSS code without account gives none
    EXPECT_EQ(desc, QStringLiteral("5.5.5"));

    // An empty table: empty defaults, and a VAT code with an account still gives it.
    exec(QStringLiteral("DELETE FROM TA_CUENTASIVA"));
    f.setTextoCampo(QStringLiteral("RETIVA_IdRetencion"), QStringLiteral("4"));
    f.setTextoCampo(QStringLiteral("RETSUSS_IdRetencion"), QString());
    // The outputs start as x, so an empty result proves the call cleared it. iibb still has code
    // 7, which has no account, and the table can no longer supply 9.2.
    iva = iibb = gan = desc = QStringLiteral("x");
    suss = QStringLiteral("previa");
    pago::ObtieneCuentasRetPercep(f, iva, iibb, gan, desc, suss);
    EXPECT_EQ(iva, QStringLiteral("2.1.03.003"));
    EXPECT_EQ(iibb, QString());
    EXPECT_EQ(suss, QStringLiteral("previa"));
    EXPECT_EQ(desc, QStringLiteral("5.5.5"));
}

// Certificate numbers: highest stored number, else the count of payments with the tax.
TEST_F(ConfiguracionPagoBase, UltimoNumeroDeCertificado) {
    // The demo's printed order carries certificates 45 to 48; here the numbering starts from none.
    exec(QStringLiteral("DELETE FROM V_MV_CPTE WHERE TC IN ('PG', 'OPG') AND (RETGAN_Importe > 0 OR "
                        "RETIBR_Importe > 0 OR RETIVA_Importe > 0 OR RETSUSS_Importe > 0)"));
    // The result is the next number to use, not the last one used: with no certificates it is 1.
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("GAN")), 1);
    // nro and origen go in as SQL text, which lets a caller pass NULL. n only makes the voucher id
    // distinct: 1 gives 000900000001X.
    auto pago_ = [&](const char* tc, int n, const char* columna, const QString& nro, const QString& origen) {
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, Cuenta, %1_Importe, %1_NRO, TCOrigen) "
                            "VALUES (%2, %3, '2.1.01.101', 100, %4, %5)")
                 .arg(QLatin1String(columna), q(QLatin1String(tc)),
                      q(QStringLiteral("0009%1X").arg(n, 8, 10, QLatin1Char('0'))), nro, origen));
    };
    pago_("PG", 1, "RETIBR", QStringLiteral("NULL"), q(QStringLiteral("PG")));
    pago_("OPG", 2, "RETIBR", QStringLiteral("0"), QStringLiteral("NULL")); // an open order counts
    pago_("PG", 3, "RETIBR", QStringLiteral("NULL"), q(QStringLiteral("")));
    pago_("PGFP", 4, "RETIBR", QStringLiteral("NULL"), q(QStringLiteral("")));
    pago_("PG", 5, "RETIBR", QStringLiteral("NULL"), q(QStringLiteral("0")));
    // None of the five rows carries a number above zero, so payments are counted: three of the
    // five qualify, and the next number is 4.
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("IBR")), 4);
    pago_("PG", 6, "RETIVA", QStringLiteral("7"), q(QStringLiteral("")));
    pago_("OPG", 7, "RETIVA", QStringLiteral("12"), QStringLiteral("NULL"));
    pago_("PGFP", 8, "RETIVA", QStringLiteral("40"), QStringLiteral("NULL"));
    // Stored numbers now exist, so the highest decides, not the count: 12 from the OPG row gives
    // 13. The 40 on the PGFP row is left out.
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("iva")), 13);
    pago_("PG", 9, "RETGAN", QStringLiteral("3"), q(QStringLiteral("")));
    // Upper and lower case name the same tax, and asking twice does not use up a number.
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("gan")), pago::UltimoNroRet(QStringLiteral("GAN")));
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("GAN")), 4);
    // An unknown tax gives 0, which differs from the 1 of a known tax without certificates.
    EXPECT_EQ(pago::UltimoNroRet(QStringLiteral("XYZ")), 0);
}

TEST_F(ConfiguracionPagoBase, LetraSegunCondicionesDeIva) {
    using Def_QConsulta::ObtenerLetraComprobante;
    // The letter for condition 5 depends on the current date, so the clock is fixed: A on 1 July
    // 2021, B at 23:59 the day before. TearDown resets it.
    platform::Clock::setFixed(QDateTime(QDate(2021, 7, 1), QTime(0, 0)));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("2"), QStringLiteral("1")), QStringLiteral("C"));
    EXPECT_EQ(ObtenerLetraComprobante(QString(), QStringLiteral("1")), QStringLiteral("C"));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("1"), QStringLiteral("1")), QStringLiteral("A"));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("1"), QStringLiteral("   5")), QStringLiteral("A"));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("1"), QStringLiteral("6")), QStringLiteral("B"));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("1"), QStringLiteral("7")), QStringLiteral("B"));
    platform::Clock::setFixed(QDateTime(QDate(2021, 6, 30), QTime(23, 59)));
    EXPECT_EQ(ObtenerLetraComprobante(QStringLiteral("1"), QStringLiteral("5")), QStringLiteral("B"));
}

// The order's letter, book and number on the header fields.
TEST_F(ConfiguracionPagoBase, NumeraLaOrdenEnElFormulario) {
    FormularioMemoria f;
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    // With only the account filled in, one call sets type, branch, number and letter, and also
    // records the chosen book in ast::gTalonario, which SetUp had set to 0.
    pago::AsignarNumeroComprobante(f);
    EXPECT_EQ(f.estado().mTC, QStringLiteral("PG"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("SUCURSAL")), QStringLiteral("0001"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000125"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("LETRA")), QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 1);

    // The second unit takes its own book (Talonario 3) before the general one.
    f.estado().mUNegocio = QStringLiteral("2");
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.104"));
    pago::AsignarNumeroComprobante(f);
    EXPECT_EQ(ModGlobal::gUNegocio, QStringLiteral("   2"));
    EXPECT_EQ(ast::gTalonario, 3);
    EXPECT_EQ(f.TextoCampo(QStringLiteral("SUCURSAL")), QStringLiteral("0002"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000001"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("LETRA")), QStringLiteral("B"));

    // Either order mode asks for "X", even for a supplier of condition 1.
    f.estado().mUNegocio = QStringLiteral("1");
    // The order flag changes the type to OPG, which does not go on from the PG series: the number
    // is 00000001, not 00000125.
    f.estado().mOrdenDePago = true;
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    pago::AsignarNumeroComprobante(f);
    EXPECT_EQ(f.estado().mTC, QStringLiteral("OPG"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("LETRA")), QStringLiteral("X"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000001"));

    // Through the form's services.
    f.estado().mOrdenDePago = false;
    f.estado().mProforma = true;
    // mTC still holds OPG from the call before, so PGFP shows that the service call ran the
    // assignment.
    gServiciosPago().AsignarNumeroComprobante(f);
    EXPECT_EQ(f.estado().mTC, QStringLiteral("PGFP"));
}
