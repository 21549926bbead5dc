// Two stations on one embedded database taking the same credit note, supplier's debit note, own
// cheque number or cheque of the portfolio: the first saves, the second is refused with the thing
// named and writes nothing, also when it was held at the advance question while the first saved.
// The stations are copies of this test binary, or this process itself for the station held at the
// question.
#include "base_numeracion.h"
#include "estacion.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"

#include "db/demo/demo.h"
#include "platform/dialogs.h"

#include <QDate>
#include <cstdio>

namespace pagostest {
namespace {

using platform::Currency;

const char* kBaseExistencias = "PAGOS_PRUEBA_EXISTENCIAS_BASE";
const char* kCasoExistencias = "PAGOS_PRUEBA_EXISTENCIAS_CASO";

// The order of a case ("credito", "debito", "propio", "cartera") on voucher FCC 0001-<voucher> A; with
// `anticipo` the means pass the debts by 1.000 and the save asks about the advance.
void preparaOrden(FormularioMemoria& f, const QString& caso, const QString& comprobante, bool anticipo) {
    f.InicializaGrids();
    f.MSFlexGrid1().setCols(9);
    f.MSFlexGrid1().setRows(2);
    f.MSFlexGrid2().setCols(18);
    f.MSFlexGrid2().setRows(1);
    f.setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
    f.setTextoCampo(QStringLiteral("Fecha"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    f.setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago"));
    const QString vence = QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    struct Celda {
        int col;
        QString texto;
    };
    QList<QList<Celda>> medios;
    int debitos = 20000, creditos = 0;
    if (caso == QLatin1String("credito")) {
        medios << QList<Celda>{{0, QStringLiteral("NCC")}, {4, QStringLiteral("A")},
                               {5, QStringLiteral("000100000321")}, {7, QStringLiteral("12100")}};
        medios << QList<Celda>{{0, QStringLiteral("CAJA")}, {7, QStringLiteral("7900")}};
        creditos = 12100;
    } else if (caso == QLatin1String("debito")) {
        medios << QList<Celda>{{0, QStringLiteral("ND")},
                               {4, QStringLiteral("X")},
                               {5, QStringLiteral("000100000005")},
                               {7, QStringLiteral("5000")}};
        medios << QList<Celda>{{0, QStringLiteral("CAJA")}, {7, QStringLiteral("15000")}};
        creditos = 5000;
    } else if (caso == QLatin1String("propio")) {
        medios << QList<Celda>{{0, QStringLiteral("BNA")}, {2, QStringLiteral("1")},  {4, QStringLiteral("A")},
                               {5, QStringLiteral("14")},  {6, vence},                {7, QStringLiteral("20000")}};
    } else {
        debitos = 42500;
        medios << QList<Celda>{{0, QStringLiteral("VALT")}, {2, QStringLiteral("3")},
                               {4, QStringLiteral("C")},    {5, QStringLiteral("778899")},
                               {6, vence},                  {7, QStringLiteral("42500")},
                               {8, QStringLiteral("48")},   {14, QStringLiteral("1.1.04.101")}};
    }
    if (anticipo) medios << QList<Celda>{{0, QStringLiteral("CAJA")}, {7, QStringLiteral("1000")}};
    const QString doc[] = {QStringLiteral("FCC"), QStringLiteral("0001"), comprobante, QStringLiteral("A")};
    for (int c = 0; c < 4; ++c)
        f.MSFlexGrid1().setTextMatrix(1, c, doc[c]);
    f.MSFlexGrid1().setTextMatrix(1, 5, QString::number(debitos));
    GrillaPago& g = f.MSFlexGrid2();
    for (const QList<Celda>& linea : medios) {
        g.setRows(g.Rows() + 1);
        for (const Celda& c : linea)
            g.setTextMatrix(g.Rows() - 1, c.col, c.texto);
    }
    const int pagado = debitos - creditos + (anticipo ? 1000 : 0);
    f.Total(TotalPago::Debitos).setText(QString::number(debitos));
    f.Total(TotalPago::Creditos).setText(QString::number(creditos));
    f.Total(TotalPago::Cobrado).setText(QString::number(pagado));
    // The number the screen shows once the supplier is chosen.
    QString suc, nro, let = QStringLiteral("X");
    ast::Obtener_Nro_Comprobante(QStringLiteral("PG"), suc, nro, let, QStringLiteral("   1"));
    f.setTextoCampo(QStringLiteral("SUCURSAL"), suc.rightJustified(4, u'0'));
    f.setTextoCampo(QStringLiteral("NUMERO"), nro.rightJustified(8, u'0'));
    f.setTextoCampo(QStringLiteral("LETRA"), let);
}

// What became of a save: "GRABADA|<order>" or "RECHAZADA|<message>".
QString resultado(FormularioMemoria& f, const Operador& empleado) {
    if (f.estado().mErrorValidacion) return QStringLiteral("RECHAZADA|") + empleado.ultimo;
    return QStringLiteral("GRABADA|PG ") + f.TextoCampo(QStringLiteral("SUCURSAL")) + u'-' +
           f.TextoCampo(QStringLiteral("NUMERO")) + u' ' + f.TextoCampo(QStringLiteral("LETRA"));
}

// One station saving its case's order on voucher 1302; prints what became of the save.
void guardaLaOrdenDeSuCaso() {
    const QString ruta = qEnvironmentVariable(kBaseExistencias);
    auto empleado = std::make_shared<Operador>();
    auto previo = platform::DialogService::install(empleado);
    abreComoEstacion(ruta);
    ServiciosFijos servicios;
    FormularioMemoria f(&servicios);
    preparaOrden(f, qEnvironmentVariable(kCasoExistencias), QStringLiteral("00001302"), false);
    pago::ActualizarDatos(f);
    std::printf("RESULTADO:%s\n", qPrintable(resultado(f, *empleado)));
    std::fflush(stdout);
    cierraBase(gDB());
    platform::DialogService::install(previo);
}
[[maybe_unused]] const bool kGuardaLaOrdenDeSuCaso =
    registraEstacion("EstacionExistencias", "SavesTheOrderOfItsCase", kBaseExistencias, guardaLaOrdenDeSuCaso);

class GrabacionExistencias : public BaseNumeracion {
protected:
    // The other station run to its end as its own process: what it printed of its save.
    QString otraEstacion(const QString& caso) {
        return corridaDeEstacion(QStringLiteral("EstacionExistencias.SavesTheOrderOfItsCase"),
                                 {{QString::fromLatin1(kBaseExistencias), ruta},
                                  {QString::fromLatin1(kCasoExistencias), caso}});
    }
    // What a save writes, and the book's last numbers (the supplier's letter is A).
    QString huella() {
        return valor(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM V_MV_CPTE) || '/' || (SELECT COUNT(*) FROM MV_APLICACION) || '/' || "
            "(SELECT COUNT(*) FROM MV_ASIENTOS) || '/' || (SELECT COUNT(*) FROM V_MV_CPTEACCIONES) || '/' || "
            "(SELECT MAX(A_ULTIMO_NRO) || '-' || MAX(X_ULTIMO_NRO) FROM V_TA_CPTE WHERE CODIGO = 'PG')"));
    }
    // How much of the shared thing is taken: the credit's or debit note's balance, the own cheque's
    // issues, the portfolio cheque's payments out.
    QString tomado(const QString& caso) {
        if (caso == QLatin1String("credito"))
            return valor(QStringLiteral("SELECT Saldo FROM CO_creditos_saldos WHERE TC = 'NCC' AND Numero = "
                                        "'00000321'"));
        if (caso == QLatin1String("debito"))
            return valor(QStringLiteral("SELECT Saldo FROM CO_creditos_saldos WHERE TC = 'ND' AND Numero = "
                                        "'00000005'"));
        if (caso == QLatin1String("propio"))
            return valor(QStringLiteral("SELECT COUNT(*) FROM V_ChequesFirmados WHERE NroComprobanteBancario = "
                                        "'A-14'"));
        return valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE NroComprobanteBancario = 'C-778899' "
                                    "AND [DEBE-HABER] = 'H'"));
    }
};

TEST_F(GrabacionExistencias, TheSecondStationTakingWhatTheFirstTookIsRefusedAndWritesNothing) {
    const struct {
        const char* caso;
        QString mensaje; // %1: the first station's order
        QString antes, despues;
    } casos[] = {
        {"credito",
         QStringLiteral("El credito NCC 0001-00000321 A tiene saldo 0,00: fue aplicado por otra orden."),
         QStringLiteral("12100"), QStringLiteral("0")},
        {"debito",
         QStringLiteral("El credito ND 0001-00000005 X tiene saldo 0,00: fue aplicado por otra orden."),
         QStringLiteral("5000"), QStringLiteral("0")},
        {"propio",
         QStringLiteral("El cheque A-14 del BANCO DE LA NACION ARGENTINA ya fue emitido en la orden %1."),
         QStringLiteral("0"), QStringLiteral("1")},
        {"cartera", QStringLiteral("El cheque C-778899 ya no está en cartera."), QStringLiteral("0"),
         QStringLiteral("1")},
    };
    for (const auto& c : casos) {
        // Second station after the first, or held at the advance question while the first saves.
        for (const bool retenida : {false, true}) {
            const QString caso = QString::fromLatin1(c.caso);
            SCOPED_TRACE(caso.toStdString() + (retenida ? " retenida" : " despues"));
            TearDown();
            SetUp();
            ASSERT_EQ(tomado(caso), c.antes);
            auto empleado = std::make_shared<Operador>();
            struct Dialogos {
                std::shared_ptr<platform::DialogService> previo;
                ~Dialogos() { platform::DialogService::install(previo); }
            } dialogosPrevios{platform::DialogService::install(empleado)};
            ServiciosFijos servicios;
            FormularioMemoria f(&servicios);
            QString primera, tras;
            // This station keeps the file open meanwhile, as a station does.
            auto guardaPrimera = [&] {
                primera = otraEstacion(caso);
                tras = huella();
            };
            if (!retenida) guardaPrimera();
            preparaOrden(f, caso, QStringLiteral("00001234"), retenida);
            if (retenida) empleado->alAnticipo = guardaPrimera;
            pago::ActualizarDatos(f);
            ASSERT_TRUE(primera.startsWith(QLatin1String("GRABADA|"))) << primera.toStdString();
            EXPECT_EQ(resultado(f, *empleado),
                      QStringLiteral("RECHAZADA|") + c.mensaje.arg(primera.section(u'|', 1)));
            EXPECT_EQ(huella(), tras);
            EXPECT_EQ(tomado(caso), c.despues);
            // The first order whole: its voucher paid by it alone.
            EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND "
                                           "numero_Origen = '00001234'")),
                      QStringLiteral("0"));
            EXPECT_NE(valor(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE Tco_Origen = 'FCC' AND "
                                           "numero_Origen = '00001302'")),
                      QStringLiteral("0"));
        }
    }
}

} // namespace
} // namespace pagostest
