// The validation of the payment order on the demo company, through the in-memory form: the
// frame, the header rules, the grid cells and the whole-order check.
#include "accounts/traza_sql.h"
#include "base_demo_pagos.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/validation/validacion_pago.h"

#include "core/config_store.h"
#include "db/engine/connection.h"
#include "lookup/def_qconsulta.h"

#include <QDate>
#include <vector>

namespace {

using pagostest::BaseDemoPagos;
using platform::Currency;
namespace mb = platform::mb;

// Counts what the rules ask of the other subsystems.
class ServiciosContados : public ServiciosPago {
public:
    // Counts the request and leaves the amount it was handed untouched, so a rule's wish to
    // recompute shows without a real calculation.
    void ObtieneTotales(FormularioPago&, Currency&) override { ++totales; }
    // Fails as many times as fallas says and then works. The count of good runs goes up after the
    // throw, so a failed try is not counted: with fallas at 1, a Retry ends with anteriores raised
    // by one.
    void CalculaRetencionAnterior(FormularioPago&) override {
        if (fallas > 0) {
            --fallas;
            throw platform::VbError(5, QStringLiteral("Llamada a procedimiento no valida"));
        }
        ++anteriores;
    }
    int fallas = 0;
    // Keeps the row of each call and the amount of the last one, which lets a test see which line
    // a rule asked to have recomputed.
    void CalculaBaseImponible(FormularioPago&, const QString&, const QString&, const QString&, const QString&,
                              int fila, Currency importe) override {
        bases << fila;
        ultimoImporte = importe;
    }
    // Unlike the other counters this one goes on to the real numbering, because the voucher tests
    // need the branch, number and letter fields filled from a book.
    void AsignarNumeroComprobante(FormularioPago& f) override {
        ++numeraciones;
        ServiciosPago::AsignarNumeroComprobante(f);
    }
    int totales = 0, anteriores = 0, numeraciones = 0;
    QList<int> bases;
    Currency ultimoImporte;
};

// Writes a date the way the form's fields hold it, day first with two digits, so the tests can
// compare it with the texts and messages as they stand.
QString dia(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

class Validacion : public BaseDemoPagos {
protected:
    // The form is initialised after the base set-up, which prepares the data it works on. Boxes
    // and total requests raised by that start are wiped, so that a test counts its own alone.
    void SetUp() override {
        BaseDemoPagos::SetUp();
        f.Inicializa();
        dialogos->clear();
        servicios.totales = 0;
    }
    // Validates the header field of that column with that text.
    CajaTexto& valida(const char* columna, const QString& texto) {
        CajaTexto* c = f.Campo(QString::fromLatin1(columna));
        EXPECT_TRUE(c) << columna;
        c->setText(texto);
        validacion::CampoValida(f, servicios, *c);
        return *c;
    }
    // Validates a cell of a grid through its editor, as the editor's Enter does.
    void validaCelda(GrillaPago& g, CajaTexto& editor, int fila, int col, const QString& texto) {
        // The validation call receives the editor and no row or column, so the grid's current cell
        // must be set first; the rule then knows which line and column the text belongs to. The
        // text goes in after TextPropiedades has set the editor up for that column.
        g.setRow(fila);
        g.setCol(col);
        f.TextPropiedades(editor, g, col);
        editor.setText(texto);
        validacion::CampoValida(f, servicios, editor);
    }
    // Gives an empty text when no box was shown, so a missing message fails the comparison instead
    // of reading the last element of an empty list.
    QString ultimo() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
    void sql(const QString& s) { gDB().gCnn.Execute(s); }

    // Declared before the form, which takes its address: members are built in the order of
    // declaration and destroyed in reverse, so the services outlive the form that uses them.
    ServiciosContados servicios;
    FormularioMemoria f{&servicios};
};

// ---- Frame ----

TEST_F(Validacion, ABlankRequiredFieldIsRefusedBeforeItsRule) {
    // Gives the number field a recognisable value first. If the branch rule ran in spite of the
    // blank, the book's proposal would replace 00000099.
    valida("NUMERO", QStringLiteral("00000099"));
    CajaTexto& suc = valida("SUCURSAL", QStringLiteral("   "));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, QStringLiteral("Se debe informar el Campo: SUCURSAL"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al operador..."));
    EXPECT_EQ(dialogos->calls()[0].icon(), mb::Critical);
    EXPECT_TRUE(f.estado().mErrorValidacion);
    // No rule ran: the number proposed by the book did not reach the number field.
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000099"));
    EXPECT_EQ(suc.Text(), QStringLiteral("   "));

    dialogos->clear();
    valida("CABNOMBRE", QStringLiteral("cualquiera"));
    // The previous refusal left the flag raised; a passing field lowers it again, so the flag
    // speaks of the latest validation and does not add up over several.
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Validacion, ATotalRecomputesTheTotalsWhileTypingOnly) {
    // The box is built here and is not one of the form's own; the column name it carries is enough
    // for the validation to treat it as a total.
    CajaMemoria total(QStringLiteral("txtfields"), 7, QStringLiteral("total"));
    total.setText(QStringLiteral("100"));
    validacion::CampoValida(f, servicios, total);
    EXPECT_EQ(servicios.totales, 1);
    // With the save running the same box asks for nothing, and the count stays at 1.
    f.estado().mGrabando = true;
    validacion::CampoValida(f, servicios, total);
    EXPECT_EQ(servicios.totales, 1);
    EXPECT_TRUE(dialogos->calls().empty());
}

TEST_F(Validacion, AFailingStepAsksTheErrorQuestion) {
    // Retry runs the step again, Abort leaves without the box and without the totals.
    servicios.fallas = 2;
    // Answers are used in order. The first try fails and is retried, the second fails and is
    // aborted, which makes two boxes and uses up the two failures.
    dialogos->answer(mb::Retry);
    dialogos->answer(mb::Abort);
    valida("RETGAN_IdRetencion", QString());
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("CAMPO_VALIDA")));
    EXPECT_EQ(servicios.totales, 0);
    // A validation that could not run never passes.
    EXPECT_TRUE(f.estado().mErrorValidacion);
    // Ignore goes on with the next step: the totals are recomputed.
    dialogos->clear();
    servicios.fallas = 1;
    dialogos->answer(mb::Ignore);
    valida("RETGAN_IdRetencion", QString());
    EXPECT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(servicios.totales, 1);
    // Retry after a passing second try: the step ran once.
    dialogos->clear();
    servicios.fallas = 1;
    dialogos->answer(mb::Retry);
    valida("RETGAN_IdRetencion", QString());
    // The count runs over the whole test: the tries before this one threw or were ignored, so the
    // single good run is the one after this Retry.
    EXPECT_EQ(servicios.anteriores, 1);
}

// ---- Dates, total, withholding codes ----

TEST_F(Validacion, DateRules) {
    // The dates are worked out from today, so the limits tested move along with the year in which
    // the test runs.
    const QDate hoy = QDate::currentDate();
    // Empty, or the mask emptied to its slashes: no date typed at all.
    for (const char* vacia : {"", "  /  /    ", " / /"}) {
        dialogos->clear();
        CajaTexto& fecha = valida("Fecha", QLatin1String(vacia));
        EXPECT_EQ(fecha.Text(), dia(hoy)) << vacia;
        EXPECT_EQ(ultimo(), QStringLiteral("Debe informar la fecha!!!")) << vacia;
    }

    // Both ends of the permitted span and the day just outside each: from 1 January of last year
    // to 31 December of next year, ends included.
    struct Caso {
        QDate fecha;
        bool pasa;
    } casos[] = {{QDate(hoy.year() - 1, 1, 1), true},
                 {QDate(hoy.year() + 1, 12, 31), true},
                 {QDate(hoy.year() + 2, 1, 1), false},
                 {QDate(hoy.year() - 2, 12, 31), false}};
    for (const Caso& c : casos) {
        dialogos->clear();
        valida("Fecha", dia(c.fecha));
        EXPECT_EQ(f.estado().mErrorValidacion, !c.pasa) << dia(c.fecha).toStdString();
        if (!c.pasa) {
            EXPECT_EQ(ultimo(), QStringLiteral("La Fecha Ingresada esta fuera del Rango de Fechas Posibles"));
        }
    }
    // Cash box 1 was closed yesterday.
    dialogos->clear();
    valida("Fecha", dia(hoy.addDays(-1)));
    EXPECT_EQ(ultimo(),
              QStringLiteral("La caja 1 se encuentra cerrada para la fecha ") + dia(hoy.addDays(-1)));
}

TEST_F(Validacion, AMissingLastOperatingDateRefusesEveryDate) {
    sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'FECHAOPERHASTA'"));
    // The settings are cached, so deleting the row is not enough: without emptying the cache the
    // validation would go on using the old limit.
    ModGlobal::CfgCacheQuitar({}, {});
    valida("Fecha", dia(QDate::currentDate()));
    // Two boxes, in this order: the first names the setting to look at, the second refuses the
    // date. A missing limit refuses today's date too and is not taken as "no limit".
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("Verifique la configuracion FECHA HASTA en Fechas Operativas Posibles"));
    EXPECT_EQ(dialogos->calls()[1].text,
              QStringLiteral("La Fecha Ingresada esta fuera del Rango de Fechas Posibles"));
}

TEST_F(Validacion, CashBoxState) {
    const QString lit = QStringLiteral("'2024-03-14'");
    // The box number is stored padded to four characters and asked for as "1", so the lookup has
    // to allow for the padding. The row has an opening date and no closing date, which makes the
    // day open.
    sql(QStringLiteral("INSERT INTO V_Mv_CierreCaja (idCaja, FechaOperativa, fechaapertura, fechacierre) "
                       "VALUES ('   1', ") +
        lit + QStringLiteral(", ") + lit + QStringLiteral(", NULL)"));
    EXPECT_EQ(CierreAperturaCaja::EstadoCaja(QStringLiteral("1"), QStringLiteral("14/03/2024")),
              QStringLiteral("Abierto"));
    // The 15th has no row of its own for the box; a ticket header marked closed on that day is
    // what turns the answer to closed.
    sql(QStringLiteral("INSERT INTO V_Mv_ComandaCab (Fecha, CERRADA) VALUES ('2024-03-15', '1')"));
    EXPECT_EQ(CierreAperturaCaja::EstadoCaja(QStringLiteral("1"), QStringLiteral("15/03/2024")),
              QStringLiteral("Cerrado"));
    EXPECT_EQ(CierreAperturaCaja::EstadoCaja(QString(), QStringLiteral("14/03/2024")),
              QStringLiteral("Abierto"));
    // Without the ticket headers the day is open, not closed.
    sql(QStringLiteral("DROP TABLE V_Mv_ComandaCab"));
    EXPECT_EQ(CierreAperturaCaja::EstadoCaja(QStringLiteral("1"), QStringLiteral("15/03/2024")),
              QStringLiteral("Abierto"));
}

TEST_F(Validacion, OrderModeDueDateAndTotal) {
    // The payment date is compared with the voucher's date in the order modes, as the last step of
    // this test shows by switching the mode off.
    f.estado().mOrdenDePago = true;
    const QDate hoy = QDate::currentDate();
    // Written straight into the field, without running its rule, to serve as the date the due date
    // is measured against.
    f.setTextoCampo(QStringLiteral("Fecha"), dia(hoy));
    // The same day is still accepted, and one day earlier is the first value refused.
    valida("Vencimiento", dia(hoy));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    valida("Vencimiento", dia(hoy.addDays(-1)));
    EXPECT_EQ(ultimo(),
              QStringLiteral("La Fecha de Pago debe ser superior o igual a la Fecha del comprobante"));
    // An empty payment due date is no date.
    valida("Vencimiento", QStringLiteral("  /  /    "));
    EXPECT_EQ(ultimo(), QStringLiteral("La Fecha Ingresada no es valida!!!"));
    // The total is judged while saving. The three texts fail at different points: nothing typed, a
    // stray letter, and 1.234,567, which is a number with its grouping point but has three
    // decimals.
    f.estado().mGrabando = true;
    valida("Total", QString());
    EXPECT_EQ(ultimo(), QStringLiteral("Debe informar el Total a Pagar"));
    valida("Total", QStringLiteral("1x"));
    EXPECT_EQ(ultimo(), QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    valida("Total", QStringLiteral("1.234,567"));
    EXPECT_EQ(ultimo(), QStringLiteral("Campo Importe: Se admiten hasta 2 decimales"));
    // Outside the order modes any due date passes.
    f.estado().mOrdenDePago = false;
    valida("Vencimiento", QStringLiteral("no es fecha"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
}

// In an order mode the payment date follows the date when the clerk leaves it; the save's
// whole-order check keeps the payment date the clerk set after that, and fills only an empty one.
TEST_F(Validacion, OrderModePaymentDateFollowsTheDateOnlyWhenLeftOrEmptyAtTheSave) {
    f.estado().mOrdenDePago = true;
    // The supplier is confirmed through its rule first, since the whole-order check later refuses
    // one that was typed and not confirmed.
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    const QDate hoy = QDate::currentDate();
    const QString pago = dia(hoy.addDays(14));
    // A payment date two weeks ahead, so that its replacement by today, once the date field is
    // left, can be told apart from a field left alone.
    f.setTextoCampo(QStringLiteral("Vencimiento"), pago);
    valida("Fecha", dia(hoy));
    ASSERT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Vencimiento")), dia(hoy));

    GrillaPago& g2 = f.MSFlexGrid2();
    // The means lines use columns up to 17, so the grid needs at least 18; one already wider is
    // not cut. Two rows are the heading and one line.
    if (g2.Cols() < 18) g2.setCols(18);
    g2.setRows(2);
    f.setTextoCampo(QStringLiteral("Total"), QStringLiteral("15"));
    const struct {
        const char* caso;
        QString puesto;
        QString guardado;
    } casos[] = {
        {"set after the date", pago, pago},
        {"empty", QString(), dia(hoy)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        f.setTextoCampo(QStringLiteral("Vencimiento"), c.puesto);
        // The cash line pays the 15 set as Total. It is written again for each case, so that the
        // second does not start from what the first check left in the cells.
        g2.setTextMatrix(1, 0, QStringLiteral("CAJA"));
        g2.setTextMatrix(1, 7, QStringLiteral("15"));
        dialogos->clear();
        f.estado().mGrabando = true;
        EXPECT_TRUE(validacion::DatosValidos(f, servicios)) << ultimo().toStdString();
        EXPECT_EQ(f.TextoCampo(QStringLiteral("Vencimiento")), c.guardado);
    }
}

// The empty code is valid and recomputes the earlier withholding and the totals. Both counts are 1
// after two validations, so the unknown ZZZ before it asked for neither. The apostrophe in O'X is
// searched as an ordinary character.
TEST_F(Validacion, WithholdingCodes) {
    valida("RETIVA_IdRetencion", QStringLiteral("ZZZ"));
    EXPECT_EQ(ultimo(), QStringLiteral("Codigo de Retencion inexistente!!!"));
    dialogos->clear();
    valida("RETIVA_IdRetencion", QString());
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(servicios.totales, 1);
    EXPECT_EQ(servicios.anteriores, 1);
    valida("RETIVA_IdRetencion", QStringLiteral("O'X"));
    EXPECT_EQ(ultimo(), QStringLiteral("Codigo de Retencion inexistente!!!"));
}

// ---- Supplier account ----

TEST_F(Validacion, AnAcceptedSupplierFillsTheHeaderAndShowsItsAlerts) {
    sql(QStringLiteral("UPDATE MA_CUENTAS SET CodigoOpcional = 'FERRE' WHERE CODIGO = '2.1.01.101'"));
    CajaTexto& cuenta = valida("CABCUENTA", QStringLiteral("FERRE"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(cuenta.Text(), QStringLiteral("2.1.01.101"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Concepto")),
              QStringLiteral("Pago: Ferreteria Industrial del Norte S.A."));
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblCuit")), QStringLiteral("30-71234567-8"));
    // Remembers the account whose data were loaded. The save compares the field with it to notice
    // a supplier that was typed over.
    EXPECT_EQ(f.estado().mCuentaCargada, QStringLiteral("2.1.01.101"));
    EXPECT_EQ(servicios.numeraciones, 1);
    EXPECT_TRUE(f.llamadas.contains(QStringLiteral("CargaLvwPendientes")));
    // ModificaNumeracion "NO" of PG locks the number fields.
    EXPECT_FALSE(f.Campo(QStringLiteral("NUMERO"))->Enabled());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("El cliente tiene alertas : \r\nSolicitar constancia de "
                             "inscripcion actualizada.\r\nRetener cheques hasta nuevo aviso."));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(dialogos->calls()[0].icon(), mb::Information);

    // In the order mode the text of the concept changes its beginning. The second supplier also
    // has an apostrophe in its name, which must come through whole.
    f.estado().mOrdenDePago = true;
    // With the setting at SI the number field is opened again, after the first supplier had locked
    // it: the rule sets the state each time and does not merely lock.
    sql(QStringLiteral("UPDATE TA_COMPROBANTES SET ModificaNumeracion = 'SI'"));
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("Concepto")),
              QStringLiteral("O. de Pago: Distribuidora O'Higgins SRL"));
    EXPECT_TRUE(f.Campo(QStringLiteral("NUMERO"))->Enabled());
}

TEST_F(Validacion, RefusedSuppliers) {
    // An unknown account and a blocked one get different messages, and the unknown one is told in
    // the same words while typing and while saving.
    valida("CABCUENTA", QStringLiteral("9.9.99.999"));
    EXPECT_EQ(ultimo(), MensajeCuentaNoValida());
    valida("CABCUENTA", QStringLiteral("2.1.01.103"));
    EXPECT_EQ(ultimo(), QStringLiteral("La cuenta 2.1.01.103 se encuentra BLOQUEADA."));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    f.estado().mGrabando = true;
    valida("CABCUENTA", QStringLiteral("9.9.99.999"));
    EXPECT_EQ(ultimo(), MensajeCuentaNoValida());
}

TEST_F(Validacion, ASupplierWhoseRowCannotBeReadNeitherCrashesNorPasses) {
    // The suppliers' view over a table that is gone: every read of it fails.
    sql(QStringLiteral("CREATE TABLE PROVEEDORES_IDOS (CODIGO varchar(15))"));
    sql(QStringLiteral("DROP VIEW VT_PROVEEDORES"));
    sql(QStringLiteral("CREATE VIEW VT_PROVEEDORES AS SELECT * FROM PROVEEDORES_IDOS"));
    sql(QStringLiteral("DROP TABLE PROVEEDORES_IDOS"));

    // Ignore goes on past the failed read; the steps that needed the row find none.
    for (int i = 0; i < 8; ++i)
        dialogos->answer(mb::Ignore);
    // Several steps can fail for want of the row, so eight Ignores are queued without fixing how
    // many questions come. The test then looks at the first box and at the name, which must stay
    // empty.
    valida("CABCUENTA", QStringLiteral("2.1.01.101"));
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("CAMPO_VALIDA")));
    EXPECT_EQ(f.TextoCampo(QStringLiteral("CABNOMBRE")), QString());

    // Abort at the question refuses the field, and the whole order with it.
    dialogos->clear();
    dialogos->answer(mb::Abort);
    valida("CABCUENTA", QStringLiteral("2.1.01.101"));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    dialogos->clear();
    dialogos->answer(mb::Abort);
    f.estado().mGrabando = true;
    // The check validates the account field as well, so an Abort there ends in a refusal: an order
    // whose supplier could not be read is not saved.
    EXPECT_FALSE(validacion::DatosValidos(f, servicios));
}

TEST_F(Validacion, AnAccountWithAdditionalDataOnlyIsAPayee) {
    // The account is not among the demo suppliers; this row with name and document number is what
    // makes it acceptable, and the document number takes the place of the supplier's tax number on
    // the form.
    sql(QStringLiteral(
        "INSERT INTO MA_CUENTASADIC (CODIGO, RAZON_SOCIAL, NUMERO_DOCUMENTO) VALUES ('1.1.04.101', "
        "'Constructora del Valle S.A.', '30-1')"));
    valida("CABCUENTA", QStringLiteral("1.1.04.101"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(f.Etiqueta(QStringLiteral("LblCuit")), QStringLiteral("30-1"));
}

TEST_F(Validacion, ASupplierTypedOverAndNeverConfirmedIsRefusedAtSaving) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    dialogos->clear();
    f.estado().mGrabando = true;
    valida("CABCUENTA", QStringLiteral("2.1.01.101"));
    EXPECT_EQ(
        dialogos->calls().front().text,
        QStringLiteral("El proveedor fue cambiado sin confirmarlo; confirme la cuenta con Enter para cargar "
                       "sus comprobantes."));
    dialogos->clear();
    // Going back to the account that was loaded removes the difference, so the same save now
    // passes the field without a new confirmation.
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
}

// ---- Voucher number ----

TEST_F(Validacion, VoucherNumberFields) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    // The number is emptied so that whatever appears after the branch is validated comes from that
    // rule and not from the supplier's earlier numbering.
    f.setTextoCampo(QStringLiteral("NUMERO"), QString());
    CajaTexto& suc = valida("SUCURSAL", QStringLiteral("1"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    EXPECT_EQ(suc.Text(), QStringLiteral("0001"));
    // The length alone is checked, because the value depends on the book; 8 digits show that a
    // zero-filled number was put in.
    EXPECT_EQ(f.TextoCampo(QStringLiteral("NUMERO")).size(), 8);
    EXPECT_EQ(valida("NUMERO", QStringLiteral("123")).Text(), QStringLiteral("00000123"));
}

TEST_F(Validacion, ATakenNumberIsRenumbered) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    // The identifier is the branch, the number and the letter written together, 4, 8 and 1
    // characters; storing a voucher under it makes the number just proposed a taken one.
    const QString id = f.TextoCampo(QStringLiteral("SUCURSAL")) + f.TextoCampo(QStringLiteral("NUMERO")) +
                       f.TextoCampo(QStringLiteral("LETRA"));
    sql(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IdComprobante, Cuenta) VALUES ('PG', '%1', '2.1.01.102')")
            .arg(id));
    dialogos->clear();
    // The letter completes the identifier, and its validation is where an existing voucher is
    // noticed.
    valida("LETRA", f.TextoCampo(QStringLiteral("LETRA")));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    ASSERT_FALSE(dialogos->calls().empty());
    EXPECT_EQ(dialogos->calls()[0].text,
              QStringLiteral("El Comprobante ya existe, se le asignara un nuevo numero!"));
    // One numbering came with the supplier and the second with the taken number.
    EXPECT_EQ(servicios.numeraciones, 2);

    // While saving: renumbered without a box, and a new press starts the count again.
    dialogos->clear();
    f.estado().mGrabando = true;
    f.estado().mRenumeraciones = 20;
    f.estado().mRenumeraciones = 0; // what DatosValidos does at each press
    valida("LETRA", f.TextoCampo(QStringLiteral("LETRA")));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    for (const auto& d : dialogos->calls())
        EXPECT_NE(d.text, QStringLiteral("El Comprobante ya existe, se le asignara un nuevo numero!"));
    // Counted from the reset value: with the 20 of an earlier press still there it would not be 1.
    EXPECT_EQ(f.estado().mRenumeraciones, 1);
}

TEST_F(Validacion, AnAnnulledNumberIsToldAndPasses) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    const QString id = f.TextoCampo(QStringLiteral("SUCURSAL")) + f.TextoCampo(QStringLiteral("NUMERO")) +
                       f.TextoCampo(QStringLiteral("LETRA"));
    sql(QStringLiteral(
            "INSERT INTO V_MV_CPTE (TC, IdComprobante, Cuenta, ANULADA) VALUES ('PG', '%1', '2.1.01.102', 1)")
            .arg(id));
    // Two actions on the same voucher by different users. The message has to name the later one,
    // PC2 and luis of 3 January, and not the first row found.
    sql(QStringLiteral(
            "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, PC, Usuario, SYSTEMUSER, FECHAHORA) VALUES "
            "('PG', '%1', 'PC1', 'ana', 'dom\\ana', '2024-01-02'), ('PG', '%1', 'PC2', 'luis', "
            "'dom\\luis', '2024-01-03')")
            .arg(id));
    dialogos->clear();
    servicios.totales = 0;
    valida("LETRA", f.TextoCampo(QStringLiteral("LETRA")));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    // The text is compared up to the point where the date begins, so the way the date is written
    // does not matter here.
    EXPECT_TRUE(dialogos->calls()[0].text.startsWith(
        QStringLiteral("El Comprobante Fue Anulado Previamente en la Terminal PC2 Por el Usuario de Redluis "
                       "(dom\\luis) el ")));
    // The notice ends this validation without a refusal and before the totals are asked for.
    EXPECT_EQ(servicios.totales, 0);
}

// ---- Documents grid ----

class Documentos : public Validacion {
protected:
    // Three pending vouchers, told apart by colour: black can be paid, red is blocked, yellow is a
    // proforma. The rules take that state from the item's colour, so the colours are part of the
    // data and not decoration. The grid starts with its heading and one empty line.
    void SetUp() override {
        Validacion::SetUp();
        ListaPago& l = f.LvwPendientes();
        agrega(l, QStringLiteral("FCC 000100001234A"), QStringLiteral("1234,56"), Qt::black);
        agrega(l, QStringLiteral("FCC 000100001250A"), QStringLiteral("100"), QColor(255, 0, 0));
        agrega(l, QStringLiteral("FPC 000100000015X"), QStringLiteral("100"), QColor(255, 255, 0));
        GrillaPago& g = f.MSFlexGrid1();
        g.setCols(9);
        g.setRows(2);
    }
    // The key is the type, a space and the identifier, as in "FCC 000100001234A", and the grid
    // rules look a line up by it. The item's text is the first four characters trimmed, here FCC,
    // and subitem 5 holds the balance.
    void agrega(ListaPago& l, const QString& clave, const QString& saldo, const QColor& color) {
        const int i = l.Add(clave, clave.left(4).trimmed());
        l.setSubItem(i, 5, saldo);
        l.setForeColor(i, color);
    }
    // Writes the cells without validating them and leaves the letter out: the test then validates
    // the letter, which completes the key and starts the lookup.
    void linea(int fila, const char* tipo, const char* suc, const char* num) {
        GrillaPago& g = f.MSFlexGrid1();
        g.setTextMatrix(fila, 0, QString::fromLatin1(tipo));
        g.setTextMatrix(fila, 1, QString::fromLatin1(suc));
        g.setTextMatrix(fila, 2, QString::fromLatin1(num));
    }
    void celda(int fila, int col, const QString& t) {
        validaCelda(f.MSFlexGrid1(), f.TxtEdit(), fila, col, t);
    }
};

TEST_F(Documentos, NumberCellsAreZeroFilled) {
    // The filled text appears in the editor: branches grow to 4 digits and numbers to 8, so 7
    // becomes 0007 and 123 becomes 00000123. The key of a pending voucher is made of these
    // lengths.
    celda(1, 1, QStringLiteral("7"));
    EXPECT_EQ(f.TxtEdit().Text(), QStringLiteral("0007"));
    celda(1, 2, QStringLiteral("123"));
    EXPECT_EQ(f.TxtEdit().Text(), QStringLiteral("00000123"));
    celda(1, 0, QStringLiteral("FCC"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    // PG is a payment and cannot be one of the vouchers being paid, though the same code is
    // accepted among the means of payment.
    celda(1, 0, QStringLiteral("PG"));
    EXPECT_EQ(ultimo(), QStringLiteral("Tipo de Comprobante no valido!!!"));
}

TEST_F(Documentos, ThePendingVoucherFillsItsLine) {
    // With the letter the key becomes "FCC 000100001234A". The item found gives its balance to
    // column 4 and, as the amount proposed, to column 5; it is ticked, and a new line is opened
    // that repeats the type and leaves the number blank.
    linea(1, "FCC", "0001", "00001234");
    celda(1, 3, QStringLiteral("A"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    GrillaPago& g = f.MSFlexGrid1();
    EXPECT_EQ(g.TextMatrix(1, 4), QStringLiteral("1234,56"));
    EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("1234,56"));
    EXPECT_TRUE(f.LvwPendientes().Checked(0));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("FCC"));
    EXPECT_TRUE(g.TextMatrix(2, 2).isEmpty());
    EXPECT_EQ(servicios.totales, 1);

    // The same voucher on a second line: refused, and that line keeps what it had.
    g.setTextMatrix(1, 3, QStringLiteral("A"));
    // Both lines now lead to one key. The second is turned away before the lookup writes to it, so
    // its balance and amount stay empty and the voucher is not paid twice.
    linea(2, "FCC", "0001", "00001234");
    celda(2, 3, QStringLiteral("A"));
    EXPECT_EQ(ultimo(), QStringLiteral("Comprobante ya cargado!!!"));
    EXPECT_TRUE(f.TxtEdit().Text().isEmpty());
    EXPECT_TRUE(g.TextMatrix(2, 4).isEmpty());
    EXPECT_TRUE(g.TextMatrix(2, 5).isEmpty());
}

TEST_F(Documentos, BlockedProformaAndUnknownVouchers) {
    // A blocked voucher is told without raising the error flag, so the clerk can move on, yet the
    // line gets no balance.
    linea(1, "FCC", "0001", "00001250");
    celda(1, 3, QStringLiteral("A"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(ultimo(), QStringLiteral("Comprobante Bloqueado para su pago"));
    EXPECT_TRUE(f.MSFlexGrid1().TextMatrix(1, 4).isEmpty());
    // The type and letter change along with the number, because the key has to match the whole of
    // "FPC 000100000015X" to reach the yellow item.
    linea(1, "FPC", "0001", "00000015");
    celda(1, 3, QStringLiteral("X"));
    EXPECT_EQ(ultimo(),
              QStringLiteral("No puede seleccionar este comprobante... Verifique el tilde proforma FPC "
                             "000100000015X"));
    linea(1, "FCC", "0001", "00009999");
    celda(1, 3, QStringLiteral("A"));
    EXPECT_EQ(ultimo(), QStringLiteral("Comprobante inexistente!!! FCC 000100009999A"));
}

TEST_F(Documentos, AmountPaid) {
    // The balance is put in directly; the amount rule compares against this cell and needs no
    // pending voucher for the line.
    f.MSFlexGrid1().setTextMatrix(1, 4, QStringLiteral("1234,56"));
    // Paying the exact balance passes and one cent more does not. For texts that are no number the
    // amount at their start decides the message: "12abc" starts with 12 and fails the numeric
    // test, while "abc" and "0,0x" start with nothing or zero and count as not informed, like a
    // negative one.
    const struct {
        const char* texto;
        const char* mensaje;
    } casos[] = {{"0,50", nullptr},
                 {"1234,56", nullptr},
                 {"1234,57", "No puede superar el Saldo del Comprobante!!!"},
                 {"abc", "Debe informar el importe!!!"},
                 {"-5", "Debe informar el importe!!!"},
                 {"12abc", "Se requiere un valor numerico!!!"},
                 // Starts with an amount, yet is none: the numeric test speaks, not the empty one.
                 {"1,2,3", "Se requiere un valor numerico!!!"},
                 {"0,0x", "Debe informar el importe!!!"}};
    for (const auto& c : casos) {
        dialogos->clear();
        celda(1, 5, QString::fromLatin1(c.texto));
        EXPECT_EQ(f.estado().mErrorValidacion, c.mensaje != nullptr) << c.texto;
        if (c.mensaje) {
            EXPECT_EQ(ultimo(), QString::fromLatin1(c.mensaje)) << c.texto;
        }
    }
    // A withholding agent gets the amount in the line at once and its base recomputed.
    f.estado().mAgenteRetencion = true;
    celda(1, 5, QStringLiteral("100"));
    EXPECT_EQ(f.MSFlexGrid1().TextMatrix(1, 5), QStringLiteral("100,00"));
    EXPECT_EQ(servicios.bases, QList<int>{1});
    EXPECT_EQ(servicios.ultimoImporte, Currency::fromInt(1));
}

// Each figure the order computes stays within what an amount holds: a line that would pass one is
// refused, in either grid, naming that figure and the limit; a line with which every figure fits
// is taken, however large.
TEST_F(Documentos, ALineWhoseSumWouldOverflowIsRefusedInEitherGrid) {
    // Currency keeps four decimals in a 64-bit integer, so its highest value is
    // 922337203685477,5807, which the message shows with two decimals.
    const QString limite = QStringLiteral(
        "La suma de los comprobantes pagados supera el mayor importe posible (922.337.203.685.477,58).");
    // One such amount fits and two do not: 900000000000000 twice is 1800000000000000, about double
    // the limit.
    const QString novecientos = QStringLiteral("900000000000000");
    GrillaPago& g1 = f.MSFlexGrid1();
    g1.setRows(3);
    g1.setTextMatrix(1, 5, novecientos);
    g1.setTextMatrix(2, 4, novecientos);
    celda(2, 5, novecientos);
    EXPECT_EQ(ultimo(), limite);
    dialogos->clear();
    // 900000000000000 plus 22337203685477 is 922337203685477, which stays below the limit by its
    // decimals, so the largest whole amount that fits is taken.
    celda(2, 5, QStringLiteral("22337203685477"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    g1.setTextMatrix(2, 5, QString());
    GrillaPago& g2 = f.MSFlexGrid2();
    if (g2.Cols() < 18) g2.setCols(18);
    g2.setRows(2);
    g2.setTextMatrix(1, 0, QStringLiteral("CAJA"));
    // The third case fits as an amount and as a sum, but the difference to the documents does not:
    // -900000000000000 minus 900000000000000 is -1800000000000000. The first gives a difference of
    // 0 and the second one of 22337203685477.
    const struct {
        const char* texto;
        const char* mensaje; // none: taken
    } casos[] = {{"900000000000000", nullptr},
                 {"922337203685477", nullptr},
                 {"-900000000000000", "La diferencia entre lo pagado y los comprobantes supera el mayor importe "
                                      "posible (922.337.203.685.477,58)."}};
    for (const auto& c : casos) {
        dialogos->clear();
        validaCelda(g2, f.txtEdit2(), 1, 7, QString::fromLatin1(c.texto));
        EXPECT_EQ(f.estado().mErrorValidacion, c.mensaje != nullptr) << c.texto << " " << ultimo().toStdString();
        if (c.mensaje) {
            EXPECT_EQ(ultimo().toStdString(), c.mensaje) << c.texto;
        }
    }
    // A second means line the first one leaves no room for.
    g2.setRows(3);
    g2.setTextMatrix(1, 7, QStringLiteral("900000000000000"));
    g2.setTextMatrix(2, 0, QStringLiteral("CAJA"));
    dialogos->clear();
    // One unit more than the documents grid took above: the sum is 922337203685478, past the limit
    // by less than one, so the edge is exact to the unit.
    validaCelda(g2, f.txtEdit2(), 2, 7, QStringLiteral("22337203685478"));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    EXPECT_EQ(ultimo().toStdString(), "La suma de los medios de pago, retenciones y descuentos supera el mayor importe "
                                      "posible (922.337.203.685.477,58).");
}

TEST(ImporteInicial, ReadsTheAmountAtTheStart) {
    // Raw values count ten-thousandths, so 0,50 is 5000 and 1.234,56 is 12345600. Reading stops at
    // the first character that cannot belong to the amount, which gives 12 for "12abc" and zero
    // when the text starts with none.
    EXPECT_EQ(validacion::ImporteInicial(QStringLiteral("0,50")), Currency::fromRaw(5000));
    EXPECT_EQ(validacion::ImporteInicial(QStringLiteral("12abc")), Currency::fromInt(12));
    EXPECT_EQ(validacion::ImporteInicial(QStringLiteral("abc")), Currency{});
    EXPECT_EQ(validacion::ImporteInicial(QStringLiteral("")), Currency{});
    EXPECT_EQ(validacion::ImporteInicial(QStringLiteral("1.234,56")), Currency::fromRaw(12345600));
}

// ---- Means of payment ----

class Medios : public Validacion {
protected:
    // A supplier is loaded first because some means rules write its name into the line; its alert
    // box and total request are then cleared away. Three rows are the heading and two lines, the
    // second for the cases that compare lines.
    void SetUp() override {
        Validacion::SetUp();
        valida("CABCUENTA", QStringLiteral("2.1.01.101"));
        dialogos->clear();
        servicios.totales = 0;
        GrillaPago& g = f.MSFlexGrid2();
        if (g.Cols() < 18) g.setCols(18);
        g.setRows(3);
    }
    void celda(int fila, int col, const QString& t) {
        validaCelda(f.MSFlexGrid2(), f.txtEdit2(), fila, col, t);
    }
    // Fills a cell without running its rule, for the parts of a line that a test takes as already
    // entered.
    void pon(int fila, int col, const char* t) {
        f.MSFlexGrid2().setTextMatrix(fila, col, QString::fromUtf8(t));
    }
};

TEST_F(Medios, AccountCell) {
    // An empty code is answered with the list of means; the cases after it show a code accepted in
    // lower case and one that fills the description with the supplier's name.
    celda(1, 0, QString());
    EXPECT_EQ(ultimo(),
              QStringLiteral("Debe informar el Medio de Pago\rEF:Efectivo \rCH:Cheques Propios \rCT:Cheques "
                             "de Terceros \rPG:Anticipos \rNC:Notas de Credito"));
    celda(1, 0, QStringLiteral("pg"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    celda(1, 0, QStringLiteral("ND"));
    EXPECT_EQ(f.MSFlexGrid2().TextMatrix(1, 1),
              QStringLiteral("Debito Proveedor de Ferreteria Industrial del Norte S.A."));
    celda(1, 0, QStringLiteral("NCPE"));
    EXPECT_EQ(ultimo(),
              QStringLiteral("Este comprobante esta a fines informativos.\r\nSe espera la Nota de Crédito "
                             "del Proveedor."));
    celda(1, 0, QStringLiteral("ZZ"));
    // The codes the box takes, as the F5 list offers them, none empty.
    EXPECT_EQ(ultimo(), QStringLiteral("Tipo de Movimiento Incorrecto!!!\r\rPosibles Valores:\rBNA , CAJA , GAL , RGAN , "
                                       "RIB , RIVA , ROTR , SANT , USD , VALT , VISA"));
    celda(1, 0, QStringLiteral("CAJA"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_FALSE(f.MSFlexGrid2().TextMatrix(1, 1).isEmpty());
}

TEST_F(Medios, AmountSeriesClearingAndDates) {
    // The clearing is stored as a whole number of days, a smallint.
    static const char* const kClearing =
        "Campo Clearing: se admite un número entero de 0 a 32767, solo dígitos (sin signo, puntos, comas ni espacios)";
    // Each case names the column it validates, and the message tells which rule spoke. The
    // clearing is tried on both sides of its upper limit, 32767 and 32768. The long number of
    // zeros ending in 1 is refused for its length although its value is small: characters count
    // here, not magnitude.
    const struct {
        int col;
        const char* texto;
        const char* mensaje;
    } casos[] = {{7, "-150", nullptr},
                 {7, "15a", "Campo Importe: Se requiere un valor numerico"},
                 {7, "", "Debe informar el Importe"},
                 {4, "AB", "Serie: Incorrecto"},
                 {4, "*", nullptr},
                 {8, "abc", kClearing},
                 {8, "99999", kClearing},
                 {8, "32768", kClearing},
                 {8, "2,5", kClearing},
                 {8, "1.000", kClearing},
                 {8, "-1", kClearing},
                 {8, "32767", nullptr},
                 {5, "000000000000000000000000000001",
                  "Numero Comprobante: admite hasta 29 caracteres con la serie de la línea."},
                 {5, "1234567890123456789012345678901",
                  "Numero Comprobante: admite hasta 29 caracteres con la serie de la línea."},
                 {5, "12a", "Numero Comprobante: Se requiere un valor numerico"},
                 {6, "xx", "Campo Vencimiento: Se requiere una Fecha"},
                 {2, "9999", "Codigo de Banco Inexistente!!1"}};
    // A cash line, so that the number and series are judged by the general rules and not looked up
    // as a cheque.
    pon(1, 0, "CAJA");
    for (const auto& c : casos) {
        dialogos->clear();
        celda(1, c.col, QString::fromLatin1(c.texto));
        EXPECT_EQ(f.estado().mErrorValidacion, c.mensaje != nullptr) << c.col << c.texto;
        if (c.mensaje) {
            EXPECT_EQ(ultimo(), QString::fromUtf8(c.mensaje)) << c.texto;
        }
    }
    // Shown as it is saved.
    celda(1, 8, QStringLiteral("0048"));
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(f.txtEdit2().Text(), QStringLiteral("48"));
    // Yesterday's due date is warned while typing only.
    dialogos->clear();
    const QString ayer = dia(QDate::currentDate().addDays(-1));
    celda(1, 6, ayer);
    EXPECT_FALSE(f.estado().mErrorValidacion);
    EXPECT_EQ(ultimo(), QStringLiteral("Aviso: La Fecha Ingresada en Menor a la Fecha Actual"));
    dialogos->clear();
    // The same date during the save passes without the warning, which would otherwise stop the
    // clerk for a date already accepted while typing.
    f.estado().mGrabando = true;
    celda(1, 6, ayer);
    EXPECT_TRUE(dialogos->calls().empty());
}

// A transfer's number is digits up to what its column keeps beside the series: a CBU's 22 digits
// are taken (they used to be read as an amount of 15 figures at most and refused as no number),
// and a figure that is no run of digits is refused.
TEST_F(Medios, ANumberIsDigitsUpToItsColumnsRoom) {
    const QString numerico = QStringLiteral("Numero Comprobante: Se requiere un valor numerico");
    const auto largo = [](int n) {
        return QStringLiteral("Numero Comprobante: admite hasta %1 caracteres con la serie de la línea.").arg(n);
    };
    // Series and number share the room, so a longer series leaves less for the number: 29 digits
    // without a series, 28 beside "Z". Both sides of each limit are tried. A comma, a sign or a
    // grouping point makes the text no run of digits, even where it would be a valid amount.
    const struct {
        const char* serie;
        QString numero;
        QString mensaje;
    } casos[] = {{"", QStringLiteral("0110599520000001234567"), {}},
                 {"", QString(29, u'9'), {}},
                 {"", QString(30, u'9'), largo(29)},
                 {"Z", QString(28, u'1'), {}},
                 {"Z", QString(29, u'1'), largo(28)},
                 {"", QStringLiteral("12,5"), numerico},
                 {"", QStringLiteral("-5"), numerico},
                 {"", QStringLiteral("1.000"), numerico}};
    pon(1, 0, "SANT");
    for (const auto& c : casos) {
        // The series goes into the line before the number is validated, since the rule reads it
        // from there to work out the room left.
        pon(1, 4, c.serie);
        dialogos->clear();
        celda(1, 5, c.numero);
        EXPECT_EQ(f.estado().mErrorValidacion, !c.mensaje.isEmpty()) << c.serie << c.numero.toStdString();
        if (!c.mensaje.isEmpty()) {
            EXPECT_EQ(ultimo(), c.mensaje) << c.numero.toStdString();
        }
    }
}

// A means amount taken shows as the cell keeps amounts: the keypad's point as the decimal comma,
// no grouping, the configured decimals.
TEST_F(Medios, ATakenAmountShowsAsTheCellKeepsIt) {
    pon(1, 0, "CAJA");
    // A point followed by three digits groups thousands, so 60.000 is sixty thousand, while in
    // 12.5 it stands for the decimal comma. When both signs appear, as in 1.234,5, the point
    // groups and the comma separates the decimals.
    const struct {
        const char* tecleado;
        const char* visto;
    } casos[] = {{"12.5", "12,50"}, {"12,5", "12,50"}, {"60.000", "60000,00"}, {"1.234,5", "1234,50"},
                 {"-150", "-150,00"}, {"7", "7,00"}};
    for (const auto& c : casos) {
        celda(1, 7, QString::fromLatin1(c.tecleado));
        EXPECT_FALSE(f.estado().mErrorValidacion) << c.tecleado;
        EXPECT_EQ(f.txtEdit2().Text(), QString::fromLatin1(c.visto)) << c.tecleado;
    }
}

TEST_F(Medios, ReceivedChequeIsRefilledFromThePortfolio) {
    // Type, bank and series are written first because the cheque is looked up by them together
    // with the number typed into column 5.
    pon(1, 0, "VALT");
    pon(1, 2, "   1");
    pon(1, 4, "0001");
    celda(1, 5, QStringLiteral("00012345"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    // Same bank and series with a number the portfolio does not hold: it is refused, not taken as
    // a new cheque.
    celda(1, 5, QStringLiteral("99999"));
    EXPECT_EQ(ultimo(), QStringLiteral("El Cheque Informado es Inexistente!!"));
    // An empty cheque number on a cheque line without series "*".
    celda(1, 5, QString());
    EXPECT_EQ(ultimo(), QStringLiteral("Numero Comprobante: Se requiere un valor"));
    // With "*" as its series the line may go without a number, and the empty cell refused just
    // before is now accepted.
    pon(1, 4, "*");
    celda(1, 5, QString());
    EXPECT_FALSE(f.estado().mErrorValidacion);
}

// A received cheque is stored with its series, a dash and its portfolio origin in one column of 15
// characters: one that passes it is refused in the cell, from the number and from the series.
TEST_F(Medios, AReceivedChequeWhoseOriginPassesItsColumnIsRefusedInTheCell) {
    const QString mensaje = QStringLiteral(
        "Cheque en cartera: la serie y la cuenta de origen (%1) admiten hasta 15 caracteres y no pueden grabarse.");
    pon(1, 0, "VALT");
    pon(1, 2, "   1");
    pon(1, 4, "0001");
    // "0001-1.1.04.101" is 15 characters: taken.
    celda(1, 5, QStringLiteral("00012345"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    // The stored key of a received cheque is its series, a dash and its number. The new origin is
    // one character longer, so "0001-1.1.04.1011" makes 16 characters where 15 fit.
    sql(QStringLiteral("UPDATE MV_ASIENTOS SET CuentaOrigen = '1.1.04.1011' "
                       "WHERE NroComprobanteBancario = '0001-00012345'"));
    dialogos->clear();
    // The same number as before; the refusal comes from the origin read again from the portfolio,
    // not from what was typed.
    celda(1, 5, QStringLiteral("00012345"));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    EXPECT_EQ(ultimo(), mensaje.arg(QStringLiteral("0001-1.1.04.1011")));
    // The series cell of a line whose origin leaves no room for it.
    pon(1, 14, "1.1.04.1011234");
    celda(1, 4, QStringLiteral("A"));
    EXPECT_TRUE(f.estado().mErrorValidacion);
    EXPECT_EQ(ultimo(), mensaje.arg(QStringLiteral("A-1.1.04.1011234")));
    pon(1, 14, "1.1.04.101123");
    // The origin is now 13 characters, and with "A" and the dash that makes 15, which just fits;
    // the 14 of the case before made 16.
    celda(1, 4, QStringLiteral("A"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
}

TEST_F(Medios, OwnChequeAgainstTheBooks) {
    // Turns the bank account into one that pays by cheque, so that its numbers are checked against
    // the cheque books.
    sql(QStringLiteral(
        "UPDATE MA_CUENTAS SET MedioDePago = 'CH', TIPOVISTA = 'BC' WHERE CodigoOpcional = 'BNA'"));
    pon(1, 0, "BNA");
    pon(1, 2, "   1");
    pon(1, 4, "A");
    celda(1, 5, QStringLiteral("10"));
    EXPECT_FALSE(f.estado().mErrorValidacion) << ultimo().toStdString();
    // Makes sure the update above reached a row: otherwise number 10 would have passed for want of
    // a cheque rule and proved nothing about the books.
    ASSERT_EQ(valor(QStringLiteral("SELECT MedioDePago FROM MA_CUENTAS WHERE CodigoOpcional = 'BNA'")),
              QStringLiteral("CH"));
    celda(1, 5, QStringLiteral("99999999"));
    EXPECT_EQ(ultimo(),
              QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras"));
    pon(2, 0, "BNA");
    pon(2, 2, "   1");
    pon(2, 4, "A");
    pon(2, 5, "10");
    celda(1, 5, QStringLiteral("10"));
    EXPECT_EQ(ultimo(), QStringLiteral(
                            "Medio de pago cargado en el comprobante actual. No puede volver a utilizarlo."));
}

// ---- Whole order ----

TEST_F(Validacion, TheWholeOrderStopsAtTheFirstBadHeaderField) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    // Emptied without its rule, so nothing has complained yet and the whole-order check is the
    // first to see it.
    f.setTextoCampo(QStringLiteral("Fecha"), QString());
    dialogos->clear();
    f.estado().mGrabando = true;
    EXPECT_FALSE(validacion::DatosValidos(f, servicios));
    EXPECT_EQ(ultimo(), QStringLiteral("Debe informar la fecha!!!"));
    // The refusal still leaves the closing mark on the status bar, so the bar does not stay on the
    // text of a step that ended.
    EXPECT_EQ(f.estado().mMensajeEstado, QStringLiteral(".."));
}

TEST_F(Validacion, TheWholeOrderSkipsEmptyLinesAndNormalisesAmounts) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    f.setTextoCampo(QStringLiteral("Fecha"), dia(QDate::currentDate()));
    GrillaPago& g2 = f.MSFlexGrid2();
    if (g2.Cols() < 18) g2.setCols(18);
    // Heading, the cash line and an empty line; the last is there to show that a line without data
    // does not stop the save.
    g2.setRows(3);
    g2.setTextMatrix(1, 0, QStringLiteral("CAJA"));
    // A cell that is no amount is refused at saving too, never read as some other amount.
    g2.setTextMatrix(1, 7, QStringLiteral("15a"));
    dialogos->clear();
    servicios.totales = 0;
    f.estado().mGrabando = true;
    EXPECT_FALSE(validacion::DatosValidos(f, servicios));
    EXPECT_EQ(ultimo(), QStringLiteral("Campo Importe: Se requiere un valor numerico"));
    // The grid is left standing on the cell refused, row 1 and column 7, so the clerk is taken to
    // it.
    EXPECT_EQ(g2.Row(), 1);
    EXPECT_EQ(g2.Col(), 7);
    g2.setTextMatrix(1, 7, QStringLiteral("15"));
    dialogos->clear();
    f.estado().mGrabando = true;
    EXPECT_TRUE(validacion::DatosValidos(f, servicios)) << ultimo().toStdString();
    EXPECT_EQ(f.estado().mMensajeEstado, QStringLiteral(".."));
    // While saving the rules of the lines ask for no totals, so the whole check leaves the counter
    // at 0.
    EXPECT_EQ(servicios.totales, 0);
}

// The whole-order check looks each line's voucher up by key: the pending item whatever the case
// of its letter, the first line holding it (a second line of the same voucher is the one refused),
// and a voucher no longer pending refused by its key.
TEST_F(Documentos, TheWholeOrderFindsEachLinesVoucherByKey) {
    // The second and third cases refuse a line that is not the first, so they tell whether the
    // check names the right one. In a passing case the message is empty and the row 0.
    struct Caso {
        const char* nombre;
        std::vector<std::pair<const char*, const char*>> lineas; // number, letter; amount 100
        QString mensaje;
        int filaRechazada;
    };
    const std::vector<Caso> casos = {
        {"letter typed in lower case", {{"00001234", "a"}}, QString(), 0},
        {"the same voucher twice",
         {{"00001234", "A"}, {"00001260", "A"}, {"00001234", "A"}},
         QStringLiteral("Comprobante ya cargado!!!"),
         3},
        {"no longer pending",
         {{"00001234", "A"}, {"00009999", "A"}},
         QStringLiteral("Comprobante inexistente!!! FCC 000100009999A"),
         2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        valida("CABCUENTA", QStringLiteral("2.1.01.102"));
        f.setTextoCampo(QStringLiteral("Fecha"), dia(QDate::currentDate()));
        ListaPago& l = f.LvwPendientes();
        // The pending list and the grid are rebuilt for each case, because a check ticks items and
        // writes balances into the lines, which would carry over to the next.
        l.ClearItems();
        agrega(l, QStringLiteral("FCC 000100001234A"), QStringLiteral("1234,56"), Qt::black);
        agrega(l, QStringLiteral("FCC 000100001260A"), QStringLiteral("500"), Qt::black);
        GrillaPago& g = f.MSFlexGrid1();
        g.setCols(9);
        // Room for the heading, the lines of the case and an empty one at the end, as the form
        // leaves after the last voucher.
        g.setRows(int(c.lineas.size()) + 2);
        for (int fila = 1; fila < g.Rows(); ++fila)
            for (int col = 0; col < g.Cols(); ++col)
                g.setTextMatrix(fila, col, QString());
        for (size_t k = 0; k < c.lineas.size(); ++k) {
            const int fila = int(k) + 1;
            linea(fila, "FCC", "0001", c.lineas[k].first);
            g.setTextMatrix(fila, 3, QString::fromLatin1(c.lineas[k].second));
            g.setTextMatrix(fila, 5, QStringLiteral("100"));
        }
        dialogos->clear();
        f.estado().mGrabando = true;
        const bool valido = validacion::DatosValidos(f, servicios);
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(valido) << ultimo().toStdString();
            // The line is the voucher's: its balance read from the pending item.
            EXPECT_EQ(g.TextMatrix(1, 4), QStringLiteral("1234,56"));
            EXPECT_TRUE(l.Checked(0));
        } else {
            EXPECT_FALSE(valido);
            EXPECT_EQ(ultimo(), c.mensaje);
            // For the voucher entered twice the row is 3 and not 1: the line that came first keeps
            // it.
            EXPECT_EQ(g.Row(), c.filaRechazada);
            // The first line of the voucher is never the one refused, nor changed.
            EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("100"));
        }
        // Lowered so that the next case confirms its supplier as typing does; the rules act
        // differently while a save is running.
        f.estado().mGrabando = false;
    }
}

// Whatever the check shows finds the status bar naming the line it is about; the check leaves ".."
// there, and a refused header field shows the bar as the check found it.
TEST_F(Documentos, EveryBoxTheWholeOrderShowsFindsItsLineOnTheStatusBar) {
    // Reads the bar when each box shows.
    class Lector : public platform::DialogService {
    public:
        explicit Lector(FormularioPago& f) : f(f) {}
        // The text and the bar are joined at the moment the box appears. Reading the bar after the
        // check would find its closing mark and not the line it was on.
        int msgBox(const QString& text, int, const QString&) override {
            vistos << text + QStringLiteral(" | ") + f.estado().mMensajeEstado;
            return mb::Ok;
        }
        // The remaining kinds of dialog give no answer; what is compared at the end is the list
        // built from message boxes.
        std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
        void timedNotice(const QString&, const QString&, int) override {}
        QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
        QStringList fileDialogMultiple(const platform::FileDialogRequest&) override { return {}; }
        std::optional<QDate> dateDialog(const platform::DateDialogRequest&) override { return {}; }
        FormularioPago& f;
        QStringList vistos;
    };
    struct Caso {
        const char* nombre;
        const char* fecha;        // empty: today
        const char* pagoLinea2;   // amount paid on the second documents line
        const char* importeMedio; // amount of the second means line
        QStringList vistos;
    };
    const QString hoy = dia(QDate::currentDate());
    // The second documents line pays 600 against a balance of 500. The last case has all three
    // faults at once and expects one box: a bad header field ends the check before the lines are
    // looked at, so the bar still holds the text it had.
    const std::vector<Caso> casos = {
        {"passes", "", "100", "15", {}},
        {"a documents line refused", "", "600", "15",
         {QStringLiteral("No puede superar el Saldo del Comprobante!!! | ACTUALIZANDO DATOS 2")}},
        {"a means line refused", "", "100", "15a",
         {QStringLiteral("Campo Importe: Se requiere un valor numerico | ACTUALIZANDO DATOS 2")}},
        {"a header field refused", "32/13/2020", "600", "15a",
         {QStringLiteral("La Fecha Ingresada no es valida!!! | antes")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        valida("CABCUENTA", QStringLiteral("2.1.01.102"));
        // An empty text has the end mark as its first character, so the case without a date gets
        // today's.
        f.setTextoCampo(QStringLiteral("Fecha"), *c.fecha ? QString::fromLatin1(c.fecha) : hoy);
        ListaPago& l = f.LvwPendientes();
        l.ClearItems();
        agrega(l, QStringLiteral("FCC 000100001234A"), QStringLiteral("1234,56"), Qt::black);
        agrega(l, QStringLiteral("FCC 000100001260A"), QStringLiteral("500"), Qt::black);
        GrillaPago& g1 = f.MSFlexGrid1();
        g1.setRows(4);
        for (int fila = 1; fila < g1.Rows(); ++fila)
            for (int col = 0; col < g1.Cols(); ++col)
                g1.setTextMatrix(fila, col, QString());
        linea(1, "FCC", "0001", "00001234");
        g1.setTextMatrix(1, 3, QStringLiteral("A"));
        g1.setTextMatrix(1, 5, QStringLiteral("100"));
        linea(2, "FCC", "0001", "00001260");
        g1.setTextMatrix(2, 3, QStringLiteral("A"));
        g1.setTextMatrix(2, 5, QString::fromLatin1(c.pagoLinea2));
        GrillaPago& g2 = f.MSFlexGrid2();
        if (g2.Cols() < 18) g2.setCols(18);
        g2.setRows(4);
        for (int fila = 1; fila <= 2; ++fila) {
            g2.setTextMatrix(fila, 0, QStringLiteral("CAJA"));
            g2.setTextMatrix(fila, 7, fila == 2 ? QString::fromLatin1(c.importeMedio) : QStringLiteral("15"));
        }
        // Puts a known text on the bar just before the check, which the refused header field must
        // find there unchanged.
        f.ActualizaBarraEstado(QStringLiteral("antes"));
        // Installed after the form is filled, so the boxes of confirming the supplier do not get
        // into the record.
        auto lector = std::make_shared<Lector>(f);
        const auto previo = platform::DialogService::install(lector);
        f.estado().mGrabando = true;
        const bool valido = validacion::DatosValidos(f, servicios);
        // Put back before the results are compared, so the reader is out of use by the time this
        // turn of the loop ends.
        platform::DialogService::install(previo);
        f.estado().mGrabando = false;
        EXPECT_EQ(valido, c.vistos.isEmpty());
        EXPECT_EQ(lector->vistos, c.vistos);
        EXPECT_EQ(f.estado().mMensajeEstado, QStringLiteral(".."));
    }
}

// The check reads a means account once per code and keeps it while it runs: each line gets its own
// code's answer, the same code is read once however many lines hold it, and a check started later
// reads again.
TEST_F(Medios, TheWholeOrderReadsEachMeansAccountOncePerCheck) {
    sql(QStringLiteral(
        "UPDATE MA_CUENTAS SET MedioDePago = 'CH', TIPOVISTA = 'BC' WHERE CodigoOpcional = 'BNA'"));
    f.setTextoCampo(QStringLiteral("Fecha"), dia(QDate::currentDate()));
    // The due date of the lines lies in the future, so that the cell passes and the cheque number
    // is what decides each case.
    const QString manana = dia(QDate::currentDate().addDays(1));
    struct Linea {
        const char* cuenta;
        const char* serie;
        const char* numero;
    };
    // Number 10 lies within the account's cheque books and 99999999 does not; the received cheque
    // 00012345 is in the portfolio and 99999 is not. With one good and one bad of each kind, a
    // line judged by another line's account would give the wrong message.
    const Linea propio{"BNA", "A", "10"}, propioFuera{"BNA", "A", "99999999"},
        recibido{"VALT", "0001", "00012345"}, recibidoFalta{"VALT", "0001", "99999"};
    struct Caso {
        const char* nombre;
        std::vector<Linea> lineas;
        QString mensaje;
        int fila;
        // The number of different codes among the lines, which is also the number of account reads
        // expected: three lines of BNA give 1, one BNA and one VALT give 2.
        int codigos;
    };
    const std::vector<Caso> casos = {
        {"an own cheque, then an unknown received one", {propio, recibidoFalta},
         QStringLiteral("El Cheque Informado es Inexistente!!"), 2, 2},
        {"a received cheque, then an own one out of its books", {recibido, propioFuera},
         QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras"), 2, 2},
        {"own cheques of one account", {propio, {"BNA", "A", "11"}, propioFuera},
         QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras"), 3, 1},
    };
    // Replaces the whole grid, clearing what an earlier case or check wrote, and then fills the
    // given lines. Bank, due date and amount are the same on each line, so the lines differ by
    // account, series and number.
    auto carga = [&](const std::vector<Linea>& lineas) {
        GrillaPago& g = f.MSFlexGrid2();
        g.setRows(int(lineas.size()) + 2);
        for (int fila = 1; fila < g.Rows(); ++fila)
            for (int col = 0; col < g.Cols(); ++col)
                g.setTextMatrix(fila, col, QString());
        for (size_t k = 0; k < lineas.size(); ++k) {
            const int fila = int(k) + 1;
            pon(fila, 0, lineas[k].cuenta);
            pon(fila, 2, "   1");
            pon(fila, 4, lineas[k].serie);
            pon(fila, 5, lineas[k].numero);
            pon(fila, 6, manana.toLatin1().constData());
            pon(fila, 7, "10");
        }
    };
    // Runs one check with the boxes cleared before it, and lowers the saving mark afterwards so
    // the form is back in its typing state for the next step.
    auto chequea = [&] {
        dialogos->clear();
        f.estado().mGrabando = true;
        const bool valido = validacion::DatosValidos(f, servicios);
        f.estado().mGrabando = false;
        return valido;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        carga(c.lineas);
        // Starts listening once the grid is loaded and ends with this turn of the loop, so the
        // statements counted are those of a single check.
        pagostest::TrazaSql traza(gDB().gCnn.sqliteHandle());
        EXPECT_FALSE(chequea());
        EXPECT_EQ(ultimo(), c.mensaje);
        EXPECT_EQ(f.MSFlexGrid2().Row(), c.fila);
        // The means rules' own read of an account by its optional code, once per code.
        EXPECT_EQ(traza.cuenta(QStringLiteral("LTRIM(RTRIM(CodigoOpcional)) = ? COLLATE")), c.codigos);
    }
    // The account is no cheque account any more: the next check reads it again and asks no book.
    carga({propioFuera});
    // First shows that the line is refused while the account still pays by cheque; the same grid
    // is then checked again with the account changed and nothing else.
    EXPECT_FALSE(chequea());
    EXPECT_EQ(ultimo(), QStringLiteral("El Numero informado no es valido, verifique el control de Chequeras"));
    sql(QStringLiteral("UPDATE MA_CUENTAS SET MedioDePago = 'EF', TIPOVISTA = '' WHERE CodigoOpcional = 'BNA'"));
    // Passes because the account was read anew. An answer kept from the previous check would still
    // call for the cheque books and refuse 99999999.
    EXPECT_TRUE(chequea()) << ultimo().toStdString();
}

// The totals every line adds up are kept by their text while a check runs: a total changed
// before the next check counts there.
TEST_F(Documentos, AWithholdingChangedBetweenTwoChecksCountsInTheSecond) {
    valida("CABCUENTA", QStringLiteral("2.1.01.102"));
    f.setTextoCampo(QStringLiteral("Fecha"), dia(QDate::currentDate()));
    ListaPago& l = f.LvwPendientes();
    l.ClearItems();
    agrega(l, QStringLiteral("FCC 000100001234A"), QStringLiteral("1234,56"), Qt::black);
    GrillaPago& g = f.MSFlexGrid1();
    // The heading, the voucher's line and an empty one.
    g.setRows(3);
    linea(1, "FCC", "0001", "00001234");
    g.setTextMatrix(1, 3, QStringLiteral("A"));
    g.setTextMatrix(1, 5, QStringLiteral("100"));
    // The IIBB withholding leaves room for 100,58 more.
    f.Total(TotalPago::RetIB).setText(QStringLiteral("922337203685377,00"));
    // 101,00 is past the 100,58 left over and 0 is within it. Returning to 0 tries both
    // directions: neither the passing nor the failing total may linger from the check before.
    for (const char* retencion : {"0", "101,00", "0"}) {
        SCOPED_TRACE(retencion);
        f.Total(TotalPago::RetGan).setText(QString::fromLatin1(retencion));
        dialogos->clear();
        f.estado().mGrabando = true;
        const bool valido = validacion::DatosValidos(f, servicios);
        f.estado().mGrabando = false;
        // The QByteArray makes this a comparison of the characters; two plain char pointers would
        // be compared by address.
        if (QByteArray(retencion) == "0") {
            EXPECT_TRUE(valido) << ultimo().toStdString();
        } else {
            EXPECT_FALSE(valido);
            EXPECT_EQ(ultimo().toStdString(), "La suma de los medios de pago, retenciones y descuentos supera el "
                                              "mayor importe posible (922.337.203.685.477,58).");
        }
    }
}

} // namespace
