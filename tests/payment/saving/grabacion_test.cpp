// Saving a payment order on the demo database: applications, entry, header, refusals that leave
// every table as it was, the duplicate number, the liquidation of an order, the settlement of the
// payment's own balance and what is printed and sent.
#include "base_numeracion.h"
#include "motor_reenviado.h"

#include "payment/accounts/confirma_ccosto.h"
#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/configuracion_pago.h"
#include "payment/saving/grabacion.h"
#include "payment/withholdings/estado_retenciones.h"

#include "core/config_preload.h"
#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/backend.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/senales_fin.h"

#include <QDate>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// Exercises the saving of a payment order from the filled form to the stored rows, the boxes
// shown, the printing and the mail. The fixture builds a form in memory; a test adds vouchers,
// means and totals, queues the clerk's answers, calls graba and reads the tables back. Engine
// wrappers record or refuse statements and take hold only when the database is opened again. The
// last groups follow what happens after the commit: the cost-centre window, the list of pending
// orders, signals and killed processes. Hooks installed there are global, so they have to be
// removed before the locals they refer to go.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using platform::Currency;
namespace mb = platform::mb;

namespace pagostest {
namespace {

// Stands in for printing and mail: each request becomes a line of text in llamadas, so a test can
// compare both what was asked for and in which order.
class ServiciosFalsos : public ServiciosPago {
public:
    // The parameter hides the member of the same name, hence this->. The total handed back is
    // whatever the test stored; nothing is added up from the grid.
    void ObtieneTotales(FormularioPago&, Currency& medios) override { ++totales, medios = this->medios; }
    // The single formula returned here must turn up again in the print request that follows, which
    // shows that the save passes on what this call gave it.
    QStringList GeneraAuxiliarRecibo_PagoCobranza(const QString& tc, const QString& suc, const QString& nro,
                                                  const QString& let, const QString& cuenta, int32_t copias,
                                                  int32_t lineas) override {
        llamadas << QStringLiteral("aux %1 %2%3%4 %5 %6 %7")
                        .arg(tc, suc, nro, let, cuenta)
                        .arg(copias)
                        .arg(lineas);
        return {QStringLiteral("Formula = 'x'")};
    }
    void ImprimirComprobante(const QString& tc, const QString& id, const QString& reporte,
                             const QStringList& formulas) override {
        // Throws before noting the call, so a broken printer leaves no line in llamadas and the
        // save meets an ordinary runtime error.
        if (impresoraRota) throw platform::VbError(482, QStringLiteral("Error de impresora"));
        llamadas << QStringLiteral("imp %1 %2 %3 %4").arg(tc, id, reporte, formulas.join(u'|'));
    }
    void VerificaeMail(const QString& cuenta, const QString& tc, const QString& id) override {
        llamadas << QStringLiteral("mail %1 %2 %3").arg(cuenta, tc, id);
    }
    Currency medios;
    int totales = 0;
    QStringList llamadas;
    bool impresoraRota = false;
};

using testsupport::MotorReenviado;

// A recording engine: what the save sends, with the transaction calls as "BEGIN", "COMMIT" and
// "ROLLBACK".
class MotorGrabado : public MotorReenviado {
public:
    // Keeps a reference to the caller's list, so the test reads the statements directly, without
    // asking the connection for its engine.
    MotorGrabado(std::unique_ptr<Backend> b, QStringList& l) : MotorReenviado(std::move(b)), m_l(l) {}
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        // Noted before it is run, so a statement the engine refuses is on the list as well.
        // Trimming lets profundidadAl recognise a transaction call by how the text begins.
        m_l << text.trimmed();
        MotorReenviado::execute(text, timeout, out);
    }
    bool beginTrans(std::vector<db::ProviderError>& e) override {
        // The same word a textual BEGIN starts with: whether the save opens its transaction by
        // call or by statement, the list reads alike.
        m_l << QStringLiteral("BEGIN");
        return MotorReenviado::beginTrans(e);
    }
    bool commitTrans(std::vector<db::ProviderError>& e) override {
        m_l << QStringLiteral("COMMIT");
        return MotorReenviado::commitTrans(e);
    }
    bool rollbackTrans(std::vector<db::ProviderError>& e) override {
        m_l << QStringLiteral("ROLLBACK");
        return MotorReenviado::rollbackTrans(e);
    }

private:
    QStringList& m_l;
};

// The embedded engine refusing the first statement that holds a text.
class MotorQueRehusa : public MotorReenviado {
public:
    MotorQueRehusa(std::unique_ptr<Backend> b, QString texto)
        : MotorReenviado(std::move(b)), m_texto(std::move(texto)) {}
    // The description is the text the clerk must be shown, so a test can tell this failure from
    // any other.
    static db::ProviderError error() {
        db::ProviderError e;
        e.number = -2147217900;
        e.nativeError = 50000;
        e.description = QStringLiteral("Falla del servidor");
        return e;
    }
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        // Only the first match is refused. m_hecho then lets everything through, so the rollback
        // and the error row that follow meet a working engine.
        if (!m_hecho && text.contains(m_texto, Qt::CaseInsensitive)) {
            m_hecho = true;
            out.errors.push_back(error());
            return;
        }
        MotorReenviado::execute(text, timeout, out);
    }

private:
    QString m_texto;
    bool m_hecho = false;
};

// Transactions open when the first statement holding `texto` runs (nested ones count once); -1
// when none does.
int profundidadAl(const QStringList& enviado, const QString& texto) {
    // Holds 0 or 1, not a true depth. For BEGIN, a SELECT with the text, COMMIT the result is 1;
    // with the SELECT after the COMMIT it is 0.
    int abiertas = 0;
    for (const QString& s : enviado) {
        const QString u = s.toUpper();
        // The transaction words are looked at first, so a batch that starts with one of them
        // counts only as that and is not searched for the text.
        if (u.startsWith(QLatin1String("BEGIN")))
            abiertas = 1;
        else if (u.startsWith(QLatin1String("COMMIT")) || u.startsWith(QLatin1String("ROLLBACK")))
            abiertas = 0;
        else if (s.contains(texto, Qt::CaseInsensitive))
            return abiertas;
    }
    return -1;
}

const QString kCuenta = QStringLiteral("2.1.01.101");
// Branch 0001, number 00000012 and letter X run together, as the voucher key is stored. It matches
// the three fields SetUp writes on the form.
const QString kId = QStringLiteral("000100000012X");

// Gives each test a fresh database and a form that is ready but for its lines and totals. The
// helpers write straight into grids and labels, so nothing recalculates: a test has to keep lines
// and totals in agreement unless the disagreement is its subject.
class Grabacion : public BaseNumeracion {
protected:
    void SetUp() override {
        BaseNumeracion::SetUp();
        f = std::make_unique<FormularioMemoria>(&servicios);
        f->InicializaGrids();
        f->MSFlexGrid1().setCols(9);
        // Only the heading row is left, so the first voucher added lands in row 1.
        f->MSFlexGrid1().setRows(1);
        f->MSFlexGrid2().setCols(18);
        f->MSFlexGrid2().setRows(1);
        // Not an agent unless a test says so: withholding codes, bases and certificate numbers
        // come in only where the flag is switched on.
        f->estado().mAgenteRetencion = false;
        f->setTextoCampo(QStringLiteral("CABCUENTA"), kCuenta);
        f->setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria Industrial del Norte S.A."));
        f->setTextoCampo(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000012"));
        f->setTextoCampo(QStringLiteral("LETRA"), QStringLiteral("X"));
        f->setTextoCampo(QStringLiteral("Fecha"), hoy());
        // The apostrophe travels through every text column that takes the concept, so a save that
        // did not double it in its SQL would fail in almost any test.
        f->setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago de O'Brien"));
        // A credit note of the supplier, open for 300.
        exec(QStringLiteral(
            "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, "
            "Numero, "
            "Letra, unegocio) VALUES ('2024-01-10', 'NCC', '000100000900A', 0, '2.1.01.101', 300, '0001', "
            "'00000900', 'A', '   1')"));
    }

    // Drops trailing zeros, so 600.0000 reads 600. QString::number keeps six significant digits,
    // enough for the amounts used here; 1234567 would come out in exponent form.
    static QString imp(const QVariant& v) { return QString::number(platform::CCur(v).toDouble()); }
    static QString hoy() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    static QString t(const char* importe) { return QString::fromLatin1(importe); }

    // Columns 0 to 3 identify the voucher and column 5 holds the amount to pay. Row order matters,
    // since the save shares the payment out from the top down.
    void documento(const char* tc, const char* suc, const char* nro, const char* let, const char* importe) {
        GrillaPago& g = f->MSFlexGrid1();
        const int fila = g.Rows();
        g.setRows(fila + 1);
        g.setTextMatrix(fila, 0, t(tc));
        g.setTextMatrix(fila, 1, t(suc));
        g.setTextMatrix(fila, 2, t(nro));
        g.setTextMatrix(fila, 3, t(let));
        g.setTextMatrix(fila, 5, t(importe));
    }
    // A means line: code, amount and the cells given by column.
    void medio(const char* codigo, const char* importe,
               std::initializer_list<std::pair<int, const char*>> otras = {}) {
        GrillaPago& g = f->MSFlexGrid2();
        const int fila = g.Rows();
        // Growing by one makes the old count the index of the new row. The further cells are
        // written after code and amount, so a test may override either.
        g.setRows(fila + 1);
        g.setTextMatrix(fila, 0, t(codigo));
        g.setTextMatrix(fila, 7, t(importe));
        for (const auto& [c, v] : otras)
            g.setTextMatrix(fila, c, t(v));
    }
    // A cheque of bank 1 received from a client and still in the portfolio.
    void enCartera(const char* cheque, const char* importe) {
        // The cheque is stored as series, dash and number: A-123 is the one a VALT line with A in
        // column 4 and 123 in column 5 hands over. The debit line with ChPropio 0 marks it as
        // received and not issued.
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (MES_OPERATIVO, [numero asiento], Cuenta, Periodo, TC, Sucursal, "
                            "Numero, Letra, Tipo_Reg, Secuencia, [DEBE-HABER], Importe, IdBanco, "
                            "NroComprobanteBancario, ChPropio, CuentaOrigen) VALUES (1, 990, '1.1.03.001', '2', "
                            "'REC', '0001', '00000990', 'X', 'CB', 1, 'D', %1, '   1', %2, 0, '1.1.04.101')")
                 .arg(QLatin1String(importe), q(QLatin1String(cheque))));
    }
    // cobrado is what is paid by means and withholdings together, without credits. Cash 850 with
    // withholdings of 100 and 50 therefore goes with a cobrado of 1000.
    void totales(const char* cobrado, const char* debitos, const char* creditos = "0") {
        f->Total(TotalPago::Cobrado).setText(t(cobrado));
        f->Total(TotalPago::Debitos).setText(t(debitos));
        f->Total(TotalPago::Creditos).setText(t(creditos));
    }
    // Saves whatever the form holds at this moment and returns nothing: the outcome is read from
    // mErrorValidacion, the boxes and the tables.
    void graba() { pago::ActualizarDatos(*f); }
    // The file opened again through an engine that records every statement sent into `enviado`.
    void abreGrabando(QStringList& enviado) {
        // The wrapper is applied when a database is opened, so it is installed first and the file
        // closed and opened again. The lambda is called during that opening only.
        db::detail::setBackendWrapper([&](std::unique_ptr<db::detail::Backend> b) {
            return std::make_unique<MotorGrabado>(std::move(b), enviado);
        });
        cierraBase(gDB());
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        gDB().gEsAdmin = true;
        // Taken away at once, so that connections opened later in the test are not recorded.
        db::detail::setBackendWrapper({});
    }

    // "TC suc nro let -> tco sucO nroO letO importe" of the applications written under the payment.
    QStringList aplicaciones(const QString& id = kId) {
        QStringList filas;
        db::Recordset rs;
        // Sorted by Id, which gives the order in which the rows were written. Tests rely on it to
        // see credits applied ahead of the payment.
        rs.Open(
            QStringLiteral("SELECT TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, numero_Origen, "
                           "Letra_Origen, Importe, IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE "
                           "IdComprobante_PRINT = '%1' ORDER BY Id")
                .arg(id),
            gDB().gCnn);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList c;
            for (int i = 0; i < 8; ++i)
                c << rs.Fields(i).Value().toString();
            // The origin's joined key must repeat its three parts. It is checked here for each
            // row, so the tests need only compare the parts.
            EXPECT_EQ(rs.Fields(9).Value().toString(), c[5] + c[6] + c[7]);
            filas << c.mid(0, 4).join(u' ') + QStringLiteral(" -> ") + c.mid(4, 4).join(u' ') + u' ' +
                         imp(rs.Fields(8).Value());
        }
        return filas;
    }
    // "secuencia cuenta side amount" of the payment's entry lines.
    QStringList lineas() {
        QStringList filas;
        db::Recordset rs;
        // Bound to number 00000012, so it sees nothing of an order a test saves under another
        // number.
        rs.Open(QStringLiteral(
                    "SELECT Secuencia, Cuenta, [DEBE-HABER], Importe FROM MV_ASIENTOS WHERE TC = 'PG' AND "
                    "Numero = '00000012' ORDER BY Secuencia"),
                gDB().gCnn);
        for (; !rs.Eof(); rs.MoveNext())
            filas << QStringLiteral("%1 %2 %3 %4")
                         .arg(rs.Fields(0).Value().toString(), rs.Fields(1).Value().toString(),
                              rs.Fields(2).Value().toString(), imp(rs.Fields(3).Value()));
        return filas;
    }
    // Counts of every table a save writes, and the book's next number.
    QString huella() {
        // Joins the row counts and the book's number with slashes into one text. Comparing it
        // before and after shows rows added or removed and a book that moved; a changed amount in
        // an existing row would not show.
        return valor(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM V_MV_CPTE) || '/' || (SELECT COUNT(*) FROM "
                           "MV_ASIENTOS) || '/' || (SELECT COUNT(*) FROM MV_APLICACION) || '/' || (SELECT "
                           "COUNT(*) FROM V_MV_CPTEACCIONES) || '/' || (SELECT X_ULTIMO_NRO FROM V_TA_CPTE "
                           "WHERE CODIGO = 'PG' AND TALONARIO = 1) || '/' || (SELECT COUNT(*) FROM "
                           "v_ta_motivovta)"));
    }
    // Empty when no box was shown, so it can be streamed into a failure message without a check
    // first.
    QString ultimoMensaje() { return dialogos->calls().empty() ? QString() : dialogos->calls().back().text; }
    // Saves the order of 1.000 with its Ganancias line on a cost-centre account, the distribution
    // given up at its window: saved, without cost-centre rows.
    void sinDistribucion();

    ServiciosFalsos servicios;
    std::unique_ptr<FormularioMemoria> f;
};

TEST_F(Grabacion, ThePaymentIsSharedOverTheVouchersInGridOrder) {
    // The 1000 paid covers the 600 of the first voucher and 400 of the 700 of the second. Nothing
    // is left for the third, which gets no row at all instead of one for zero.
    documento("FCC", "0001", "00001234", "A", "600");
    documento("FCC", "0001", "00001240", "A", "700");
    documento("FCC", "0001", "00001250", "A", "200");
    medio("CAJA", "1000");
    totales("1000", "1500");
    // The debits of 1500 exceed the 1000 paid, so the save asks before adjusting. The answer has
    // to be queued before graba, which does not return until its boxes are closed.
    dialogos->answer(mb::Yes);
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    EXPECT_FALSE(f->estado().mNumeracionDuplicada)
        << valor("SELECT Descripcion || sql FROM AUX_ERR").toStdString();
    EXPECT_EQ(aplicaciones(), QStringList({QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001234 A 600"),
                                           QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001240 A 400")}));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion!"));
    // The entry: the supplier first, then the means; balanced.
    EXPECT_EQ(lineas(),
              QStringList({QStringLiteral("1 2.1.01.101 D 1000"), QStringLiteral("2 1.1.01.001 H 1000")}));
    // Supplier data, currency and rate stand on the first line of the entry. The query after this
    // one makes sure that no other line repeats the supplier's account in cabcuenta.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT cabcuenta || '|' || CabCUIT || '|' || Moneda || '|' || Cotizacion || '|' "
                  "|| Detalle FROM MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012' AND "
                  "Secuencia = 1")),
              QStringLiteral("2.1.01.101|30-71234567-8|   1|1|Pago de O'Brien"));
    EXPECT_EQ(
        entero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012' AND "
                              "cabcuenta IS NOT NULL")),
        1);
    // The header, its audit row and the book moved past the number.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT TCOrigen || '|' || ComprobanteOrigen || '|' || Finalizada || '|' || "
                  "Importe || '|' || DOMICILIO || '|' || COMENTARIOS || '|' || IDMOTIVOCPRAVTA FROM "
                  "V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = '000100000012X'")),
              QStringLiteral("PG|000100000012X|1|1000|Av. Belgrano 1450|Pago de O'Brien|   1"));
    EXPECT_EQ(
        entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE TC = 'PG' AND IdComprobante = "
                              "'000100000012X' AND Tipo_accion = 'A'")),
        1);
    // The book holds the next number, so saving 12 leaves 13.
    EXPECT_EQ(
        entero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")),
        13);
    // Nothing may be left open on the connection, or later work would silently join the save's
    // transaction.
    EXPECT_EQ(entero(QStringLiteral("SELECT @@TRANCOUNT")), 0);
}

TEST_F(Grabacion, ACreditNoteCoversTheFirstVoucherBeforeThePayment) {
    // The credit of 300 goes to the first voucher and leaves 300 of its 600. The payment of 1000
    // fills that gap and puts the remaining 700 on the second voucher, 200 short of its 900.
    documento("FCC", "0001", "00001234", "A", "600");
    documento("FCC", "0001", "00001240", "A", "900");
    medio("NCC", "300", {{4, "A"}, {5, "000100000900"}});
    medio("CAJA", "1000");
    // Credits are passed apart from what is paid, so the supplier's line is 1000 and not 1300.
    totales("1000", "1500", "300");
    dialogos->answer(mb::Yes);
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    EXPECT_EQ(aplicaciones(), QStringList({QStringLiteral("NCC 0001 00000900 A -> FCC 0001 00001234 A 300"),
                                           QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001234 A 300"),
                                           QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001240 A 700")}));
    // The credit makes no entry line.
    EXPECT_EQ(lineas(),
              QStringList({QStringLiteral("1 2.1.01.101 D 1000"), QStringLiteral("2 1.1.01.001 H 1000")}));
}

// Only the means make an advance: a credit above the debits applies what they leave and keeps the
// rest of its balance, so no advance is announced for it.
TEST_F(Grabacion, TheAdvanceAskedIsWhatTheMeansPayAboveTheDebitsLeftByTheCredits) {
    // The credit of 300 meets a debit of 200. It applies 200 and keeps 100 as its own balance, and
    // as no means were given there is no advance to confirm.
    documento("FCC", "0001", "00001234", "A", "200");
    medio("NCC", "300", {{4, "A"}, {5, "000100000900"}});
    totales("0", "200", "300");
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    // Looks through every box and not just the last, since another message could follow the one
    // that must not appear.
    for (const auto& c : dialogos->calls())
        EXPECT_FALSE(c.text.startsWith(QLatin1String("Se genera un anticipo"))) << c.text.toStdString();
    EXPECT_EQ(aplicaciones().value(0), QStringLiteral("NCC 0001 00000900 A -> FCC 0001 00001234 A 200"));

    // Cash beside a credit that covers the debits: the cash is the advance.
    dialogos->clear();
    // Number 12 was used by the first save, so the second needs its own.
    f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000013"));
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, Numero, "
        "Letra, unegocio) VALUES ('2024-01-11', 'NCC', '000100000901A', 0, '2.1.01.101', 300, '0001', "
        "'00000901', 'A', '   1')"));
    // Points the existing credit line at the new note of 300, because the first has only 100 left.
    // The voucher row is unchanged, so the debits are still 200.
    f->MSFlexGrid2().setTextMatrix(1, 5, QStringLiteral("000100000901"));
    medio("CAJA", "100");
    totales("100", "200", "300");
    dialogos->answer(mb::Yes);
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << dialogos->texts().back().toStdString();
    ASSERT_FALSE(dialogos->calls().empty());
    // The credit alone covers the 200, so the whole 100 in cash is the advance. Counting all 400
    // against the 200 would have announced 200.
    EXPECT_EQ(dialogos->calls().front().text, QStringLiteral("Se genera un anticipo por: 100,00\rConfirma?"));
}

TEST_F(Grabacion, EachMeansLineIsShownOnTheProgressBanner) {
    // The means of 200 and 100 and the credit of 300 meet the 600 owed exactly, so no question
    // interrupts the sequence of banner calls.
    documento("FCC", "0001", "00001234", "A", "600");
    medio("CAJA", "200");
    medio("NCC", "300", {{4, "A"}, {5, "000100000900"}});
    // Lower case with a trailing space must still be taken as the cash code. The banner shows it
    // trimmed but not in capitals.
    medio("caja ", "100");
    totales("300", "600", "300");
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    QStringList cartel;
    // The form logs other calls too, so only those of the banner are kept. Their order matters:
    // opened, one line for each means, closed.
    for (const QString& l : f->llamadas)
        if (l.startsWith(QLatin1String("Cartel"))) cartel << l;
    EXPECT_EQ(cartel, QStringList({QStringLiteral("CartelInicio Actualizando datos"),
                                   QStringLiteral("CartelMostrar 1 de 3|CAJA"),
                                   QStringLiteral("CartelMostrar 2 de 3|NCC"),
                                   QStringLiteral("CartelMostrar 3 de 3|caja"), QStringLiteral("CartelCerrar")}));
}

TEST_F(Grabacion, AnAlreadyAppliedCreditIsAWarningAndTheRestSettlesThePaymentsBalance) {
    for (const char* nro : {"00001234", "00001240"})
        exec(QStringLiteral(
                 "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
                 "Sucursal_Origen, numero_Origen, Letra_Origen, Importe, TC_PRINT, IdComprobante_PRINT) "
                 "VALUES ('2.1.01.101', 'NCC', '0001', '00000900', 'A', 'FCC', '0001', '%1', 'A', 25, "
                 "'PG', '000100000099X')")
                 .arg(QLatin1String(nro)));
    // The credit's balance (350 less the two 25 applied) covers its line.
    exec(QStringLiteral("UPDATE V_MV_CPTE SET Importe = 350 WHERE IdComprobante = '000100000900A'"));
    // Another credit note of the supplier under the same number, letter X, open for 100: the
    // settlement takes the balance of the credit on the line, never this one's.
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, "
        "Numero, Letra, unegocio) VALUES ('2024-01-11', 'NCC', '000100000900X', 0, '2.1.01.101', 100, "
        "'0001', '00000900', 'X', '   1')"));
    documento("FCC", "0001", "00001234", "A", "600");
    documento("FCC", "0001", "00001240", "A", "700");
    medio("NCC", "300", {{4, "A"}, {5, "000100000900"}});
    // The two cash lines net to the 1000 paid. The negative one has to come out as a debit of 200
    // on the same account, and not as a negative credit.
    medio("CAJA", "1200");
    medio("CAJA", "-200");
    // The credit is barred, so the payment covers both vouchers by itself: 600 and 700 make 1300
    // against the 1000 it is worth. The credit's 300 then settles the excess.
    totales("1000", "1300", "300");
    f->impresora = true;
    QStringList enviado;
    // Opened after the rows above were inserted, so the recording starts with the save.
    abreGrabando(enviado);
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    // Each voucher keeps the payment's whole share; after the commit the credit's rest (300, its
    // own letter) settles what the payment applied beyond its amount.
    EXPECT_EQ(aplicaciones(), QStringList({QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001234 A 600"),
                                           QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001240 A 700"),
                                           QStringLiteral("NCC 0001 00000900 A -> PG 0001 00000012 X 300")}));
    EXPECT_EQ(lineas(),
              QStringList({QStringLiteral("1 2.1.01.101 D 1000"), QStringLiteral("2 1.1.01.001 H 1200"),
                           QStringLiteral("3 1.1.01.001 D 200")}));
    // The balances the settlement acts on are read inside its own transaction, under the lock.
    EXPECT_EQ(profundidadAl(enviado, QStringLiteral("CO_Cptes_Impagos")), 1);
    EXPECT_EQ(profundidadAl(enviado, QStringLiteral("CO_Cptes_Creditos_Pendientes")), 1);
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(
        dialogos->calls().back().text,
        QStringLiteral("El comprobante se ha grabado correctamente, pero con la siguientes excepcion\r\n"
                       "\r\nEl comprobante NCC 000100000900A no se puede aplicar al FCC 000100001234A\r\n"
                       "ya fue aplicado en el recibo origen PG 000100000099X"
                       "\r\nEl comprobante NCC 000100000900A no se puede aplicar al FCC 000100001240A\r\n"
                       "ya fue aplicado en el recibo origen PG 000100000099X"));
    // One call prepares the report and one prints it. There is no withholding, so no certificate
    // is printed, and sending was not switched on.
    EXPECT_EQ(servicios.llamadas.size(), 2);
}

// Every refusal shows its message and leaves every table as it was.
TEST_F(Grabacion, RefusalsLeaveEveryTableAsItWas) {
    // prepara turns an order that would be saved into one that must be refused, and mensaje is the
    // last box expected.
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        QString mensaje;
    };
    const QString conciliacion =
        QStringLiteral(
            "La cuenta 1.1.01.001 se encuentra en la Conciliación Nro 7 (%1 - %2) la misma se encuentra "
            "finalizada, por lo que su acción será cancelada.  Para completarla deberá solicitar la "
            "apertura momentanea de dicha conciliación")
            .arg(hoy(), QDate::currentDate().addDays(5).toString(QStringLiteral("dd/MM/yyyy")));
    // The lambdas reach the form through the fixture and run after each round's SetUp, so they
    // change the form of that round and not the one that existed when the table was built.
    const std::vector<Caso> casos = {
        {"vat account",
         [&] { exec(QStringLiteral("UPDATE TA_CUENTASIVA SET PG_RETIVA = NULL, CFI_RETPERC = NULL")); },
         QStringLiteral("No se ha informado la Cuenta Retenciones Percepciones")},
        {"equivalence", [&] { cfg(QStringLiteral("EQU_PG"), QString()); },
         QStringLiteral("No se ha informado la equivalencia del Tipo de comprobante al sistema contable")},
        {"unbalanced", [&] { f->MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("900")); },
         QStringLiteral("Atencion el asiento no Balancea Verifique los datos ingresados!!!!")},
        {"closed reconciliation",
         [&] {
             exec(QStringLiteral(
                      "INSERT INTO VT_CUENTAS_CONC (IDCONCILIACION, CUENTA, FECHAD, FECHAH) VALUES (7, "
                      "'1.1.01.001', '%1', '%2')")
                      .arg(QDate::currentDate().toString(Qt::ISODate),
                           QDate::currentDate().addDays(5).toString(Qt::ISODate)));
         },
         conciliacion},
        {"cheque without bank",
         [&] {
             // The amount is zero so that the entry still balances: it must be the missing bank
             // that stops the save, not the difference.
             medio("VALT", "0", {{5, "123"}});
         },
         QStringLiteral("No se ha informado el Codigo de Banco, corrijalo y vuelva a grabar")},
        {"discount without account",
         [&] {
             // The account is removed both from the table and from the configuration, so neither
             // place can supply one for the discount of 10.
             exec(QStringLiteral("UPDATE TA_CUENTASIVA SET PG_DESCUENTO = NULL"));
             cfg(QStringLiteral("CuentaDesCuentosRecibidos"), QString());
             f->Total(TotalPago::Descuentos).setText(QStringLiteral("10"));
         },
         QStringLiteral(
             "No se ha informado la cuenta para imputar los Descuentos, corrija esto desde configuracion "
             "y vuelva a intentarlo")},
        {"debits above the paid total of an agent",
         [&] {
             // No answer is queued, since an agent is not offered the adjustment: the refusal
             // comes straight away.
             f->estado().mAgenteRetencion = true;
             totales("900", "1000");
         },
         QStringLiteral("La suma de los Debitos supera el Total Pagado!")},
        {"no to the adjustment",
         [&] {
             // The same difference as in the case before, 900 against 1000, but without the agent
             // flag the clerk is asked. No leads to the same refusal.
             totales("900", "1000");
             dialogos->answer(mb::No);
         },
         QStringLiteral("La suma de los Debitos supera el Total Pagado!")},
        {"no to the advance",
         [&] {
             // The cash line is raised along with the total, so the entry balances and only the
             // advance of 100 is in question.
             f->MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("1100"));
             totales("1100", "1000");
             dialogos->answer(mb::No);
         },
         QStringLiteral("Corrija los Importes y vuelva a intentarlo!")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from a new database and form, so a change such as the emptied accounts
        // does not reach the next one.
        TearDown();
        SetUp();
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "1000");
        totales("1000", "1000");
        c.prepara();
        // Taken after prepara, so what the case itself inserts is not mistaken for a trace of the
        // save.
        const QString antes = huella();
        graba();
        EXPECT_TRUE(f->estado().mErrorValidacion);
        EXPECT_FALSE(f->estado().mNumeracionDuplicada);
        EXPECT_EQ(ultimoMensaje(), c.mensaje);
        EXPECT_EQ(huella(), antes);
        EXPECT_EQ(entero(QStringLiteral("SELECT @@TRANCOUNT")), 0);
    }
}

TEST_F(Grabacion, ANumberTakenMeanwhileIsReplacedUnderTheLock) {
    // Another station saved the number shown.
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, Numero, Letra) "
        "VALUES ('PG', '000100000012X', 0, '2.1.01.102', 5, '0001', '00000012', 'X')"));
    // Joins the three fields into the form IdComprobante has, so that what the form shows can be
    // looked up directly in the table.
    auto enPantalla = [&] {
        return f->TextoCampo(QStringLiteral("SUCURSAL")) + f->TextoCampo(QStringLiteral("NUMERO")) +
               f->TextoCampo(QStringLiteral("LETRA"));
    };
    QString primero;
    // First the book is ahead of the taken number; then it is behind the vouchers saved.
    for (bool libroAtrasado : {false, true}) {
        SCOPED_TRACE(libroAtrasado);
        if (libroAtrasado) {
            // Sets the book back to the number just saved. With 000100000013X, the last character
            // gives the column X_ULTIMO_NRO and characters 4 to 11 the number 13, so the book now
            // offers a number that is taken.
            exec(QStringLiteral("UPDATE V_TA_CPTE SET %1_ULTIMO_NRO = %2 WHERE CODIGO = 'PG' AND TALONARIO = 1")
                     .arg(primero.right(1))
                     .arg(primero.mid(4, 8).toInt()));
            // Both grids go back to their heading row, or the lines of the first round would be
            // paid again.
            f->MSFlexGrid1().setRows(1);
            f->MSFlexGrid2().setRows(1);
        }
        const QString tomado = enPantalla();
        documento("FCC", "0001", "00001234", "A", "100");
        medio("CAJA", "100");
        totales("100", "100");
        graba();
        EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        EXPECT_FALSE(f->estado().mNumeracionDuplicada);
        EXPECT_TRUE(dialogos->calls().empty());
        // Saved once under the number the fields now show, which no other voucher had.
        const QString nuevo = enPantalla();
        EXPECT_NE(nuevo, tomado);
        if (libroAtrasado) {
            // The next number must follow the one saved, padded to eight digits: after 00000013
            // comes 00000014, with branch and letter unchanged.
            EXPECT_EQ(nuevo, primero.left(4) +
                                 QString::number(primero.mid(4, 8).toInt() + 1).rightJustified(8, u'0') +
                                 primero.right(1));
        }
        primero = nuevo;
        EXPECT_EQ(aplicaciones(nuevo).size(), 1);
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                             .arg(q(nuevo))),
                  1);
        // 2627 is SQL Server's duplicate key error. None may have been logged: the number is
        // replaced without a failed insert along the way.
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR WHERE Error = 2627")), 0);
    }
}

TEST_F(Grabacion, TheLiquidationOfAnOrderReplacesItsApplicationsAndClosesIt) {
    // The order of 500 is stored open, with its application to the voucher, as an earlier save
    // would have left it.
    exec(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, Numero, "
        "Letra, Finalizada) VALUES ('OPG', '000100000001X', 0, '2.1.01.101', 500, '0001', "
        "'00000001', 'X', 0)"));
    exec(QStringLiteral(
        "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, Sucursal_Origen, "
        "numero_Origen, Letra_Origen, Importe, TC_PRINT, IdComprobante_PRINT) VALUES ('2.1.01.101', "
        "'OPG', '0001', '00000001', 'X', 'FCC', '0001', '00001234', 'A', 500, 'OPG', "
        "'000100000001X')"));
    f->estado().mLiquidacion = true;
    f->estado().mIdOrdenALiquidar = QStringLiteral("000100000001X");
    documento("FCC", "0001", "00001234", "A", "500");
    medio("CAJA", "500");
    totales("500", "500");
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    // The order's application must be gone. If it stayed beside the payment's own, the voucher
    // would count as paid twice.
    EXPECT_EQ(aplicaciones(QStringLiteral("000100000001X")), QStringList());
    EXPECT_EQ(aplicaciones(), QStringList({QStringLiteral("PG 0001 00000012 X -> FCC 0001 00001234 A 500")}));
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT TCOrigen || '|' || ComprobanteOrigen || '|' || Finalizada FROM V_MV_CPTE "
                  "WHERE TC = 'PG' AND IdComprobante = '000100000012X'")),
              QStringLiteral("OPG|000100000001X|1"));
    // The two vouchers end up pointing at each other: the payment names the order as its origin,
    // and the order holds the payment's key, closed and with its closing date.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT TCOrigen || '|' || ComprobanteOrigen || '|' || Finalizada || '|' || "
                             "(FechaFinalizacion IS NOT NULL) FROM V_MV_CPTE WHERE TC = 'OPG' AND "
                             "IdComprobante = '000100000001X'")),
        QStringLiteral("0|000100000012X|1|1"));
}

TEST_F(Grabacion, PrintingAndSendingFollowTheSwitches) {
    // Cash 850 and the withholdings of 100 and 50 make the 1000 owed, so no question about a
    // difference uses up the queued answer.
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "850");
    f->Total(TotalPago::RetGan).setText(QStringLiteral("100"));
    f->Total(TotalPago::RetIVA).setText(QStringLiteral("50"));
    totales("1000", "1000");
    f->impresora = true;
    f->compartir = true;
    // The withholding accounts are spread over cost centres; the clerk cancels the distribution.
    dialogos->answer(mb::Yes);
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    // The order of the calls counts too: prepare and print the payment, then one certificate for
    // each tax that withheld something, and the mail last. Nothing was withheld for RETIBR, so it
    // is not printed.
    EXPECT_EQ(servicios.llamadas, QStringList({QStringLiteral("aux PG 000100000012X 2.1.01.101 1 -1"),
                                               QStringLiteral("imp PG 000100000012X LiqOPG Formula = 'x'"),
                                               QStringLiteral("imp PG 000100000012X RETIGAN "),
                                               QStringLiteral("imp PG 000100000012X RETIVA "),
                                               QStringLiteral("mail 2.1.01.101 PG 000100000012X")}));
    // Withholdings after the means, and no certificate number outside an agent.
    EXPECT_EQ(lineas(),
              QStringList({QStringLiteral("1 2.1.01.101 D 1000"), QStringLiteral("2 1.1.01.001 H 850"),
                           QStringLiteral("3 2.1.03.001 H 100"), QStringLiteral("4 2.1.03.003 H 50")}));
    // IFNULL turns a missing certificate number into n, so that it can be told from a stored 0.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT RetGan_Importe || '|' || RetIVA_Importe || '|' || IFNULL(RETGAN_NRO, 'n') "
                  "FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = '000100000012X'")),
              QStringLiteral("100|50|n"));
}

} // namespace
} // namespace pagostest

namespace pagostest {
namespace {

TEST_F(Grabacion, ChequeAndCurrencyColumnsOfTheEntryLines) {
    // The first VALT line hands over this cheque, so it has to be in the portfolio already under
    // the same series and number.
    enCartera("A-123", "100");
    documento("FCC", "0001", "00001234", "A", "400");
    // Columns 2, 4, 5, 6, 8 and 14 give bank, series, number, due date, clearing and account of
    // origin. The bank comes out padded to four characters, and the series is also put in front of
    // the account, as in A-1.1.04.101.
    medio("VALT", "100", {{2, "1"}, {4, "A"}, {5, "123"}, {6, "31/12/2030"}, {8, "48"}, {14, "1.1.04.101"}});
    // The series is empty here, so the account of origin begins with the bare dash.
    medio("VALT", "100", {{2, "2"}, {14, "1.1.04.101"}});
    medio("BNA", "100", {{2, "1"}, {4, "B"}, {5, "7"}, {6, "no es fecha"}});
    // Columns 16 and 17 give currency and rate. The lines add up to the total in their own
    // amounts, 100, 100, 100, 50 and 50 making 400; the rate of 1000 is stored and not multiplied
    // in.
    medio("USD", "50", {{16, "2"}, {17, "1000"}});
    // A rate without a currency is not used: the line is stored in currency 1 at rate 1.
    medio("CAJA", "50", {{17, "5"}});
    totales("400", "400");
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    QStringList filas;
    db::Recordset rs;
    rs.Open(QStringLiteral(
                "SELECT Cuenta, IFNULL(IdBanco, 'n'), IFNULL(NroComprobanteBancario, 'n'), "
                "IFNULL(Clearing, 'n'), IFNULL(ChPropio, 'n'), IFNULL(substr(Vencimiento, 1, 10), 'n'), "
                "IFNULL(CuentaOrigen, 'n'), IFNULL(CuentaDestino, 'n'), Moneda, Cotizacion FROM "
                "MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012' AND Secuencia > 1 ORDER BY "
                "Secuencia"),
            gDB().gCnn);
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList c;
        // Only the rate in column 9 is a number that may carry zeros, so it alone goes through
        // imp. The rest are compared as stored, with n for null.
        for (int i = 0; i < 10; ++i)
            c << (i == 9 ? imp(rs.Fields(i).Value()) : rs.Fields(i).Value().toString());
        filas << c.join(u'|');
    }
    EXPECT_EQ(
        filas,
        QStringList({QStringLiteral("1.1.03.001|   1|A-123|48|0|2030-12-31|A-1.1.04.101|2.1.01.101|   1|1"),
                     // Without series and number: the short group, which keeps the bank given.
                     QStringLiteral("1.1.03.001|   2|n|n|0|n|-1.1.04.101|2.1.01.101|   1|1"),
                     // An own cheque without a valid due date carries none.
                     QStringLiteral("1.1.02.001|   1|B-7|0|1|n|1.1.02.001|2.1.01.101|   1|1"),
                     QStringLiteral("1.1.01.002|n|n|n|n|n|n|n|   2|1000"),
                     QStringLiteral("1.1.01.001|n|n|n|n|n|n|n|   1|1")}));
}

// A means line whose texts or clearing the entry's columns cannot hold ends the save with the line
// and the column named, before anything is written: never cut, never an overflow halfway.
TEST_F(Grabacion, AMeansLineTheEntryCannotHoldIsRefusedWhole) {
    // The clearing of 99999 is above the stated limit of 32767. In the second case it is series,
    // dash and number together that pass 30 characters. A null message marks the third case, whose
    // text is built in the loop.
    const struct {
        std::initializer_list<std::pair<int, const char*>> celdas;
        const char* mensaje;
    } casos[] = {
        {{{2, "1"}, {4, "B"}, {5, "7"}, {8, "99999"}},
         "Línea 1: Campo Clearing: se admite un número entero de 0 a 32767, solo dígitos (sin signo, puntos, comas "
         "ni espacios)"},
        {{{2, "1"}, {4, "B"}, {5, "0000000000000000000000000000007"}},
         "Línea 1 de medios de pago: NroComprobanteBancario (B-0000000000000000000000000000007) tiene más de 30 "
         "caracteres y no puede grabarse."},
        {{{2, "1"}, {4, "B"}, {5, "7"}, {13, "x"}},
         nullptr},
    };
    for (const auto& c : casos) {
        TearDown();
        SetUp();
        dialogos->clear();
        documento("FCC", "0001", "00001234", "A", "100");
        medio("BNA", "100", c.celdas);
        // 256 characters is the shortest text a column of 255 cannot hold.
        if (!c.mensaje) f->MSFlexGrid2().setTextMatrix(1, 13, QString(256, u'x'));
        totales("100", "100");
        const QString antes = valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS"));
        graba();
        EXPECT_TRUE(f->estado().mErrorValidacion);
        EXPECT_EQ(ultimoMensaje(), c.mensaje ? QString::fromUtf8(c.mensaje)
                                             : QStringLiteral("Línea 1 de medios de pago: Tj_Observaciones (") +
                                                   QString(256, u'x') +
                                                   QStringLiteral(") tiene más de 255 caracteres y no puede grabarse."));
        // No entry line was added, so the refusal came before the first line and not on reaching
        // the bad one.
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS")), antes);
    }
}

TEST_F(Grabacion, HeaderWithholdingColumns) {
    // An agent: each tax with a code or an amount, its own base and rate, a certificate number.
    auto calculo = std::make_shared<EstadoRetenciones>();
    // calculado marks the result as present. Bases and rates are expected from this calculation,
    // while the amounts of 30 and 20 come from the form's totals.
    calculo->ultimo.calculado = true;
    calculo->ultimo.impuestos[size_t(retenciones::Impuesto::Ganancias)].propia = Currency::fromInt(1100);
    calculo->ultimo.impuestos[size_t(retenciones::Impuesto::Ganancias)].alicuota = Currency::fromInt(2);
    calculo->ultimo.impuestos[size_t(retenciones::Impuesto::IVA)].propia = Currency::fromInt(1000);
    calculo->ultimo.impuestos[size_t(retenciones::Impuesto::IVA)].alicuota = Currency::fromInt(50);
    // esperado lists the columns in the order of the query below, with n for null. In the agent's
    // row the tax with neither code nor amount stays null; a proforma stores its amounts, zeros
    // included, but no code, base, rate or number.
    struct Caso {
        bool proforma;
        // The number series the proforma takes ("" its own).
        const char* serie;
        QString esperado;
    };
    const Caso casos[] = {
        {false, "",
         QStringLiteral("PG|   1|1100|30|%1|2|n|n|0|n|   4|1000|20|%2|50|n|n")
             .arg(pago::UltimoNroRet(QStringLiteral("GAN")))
             .arg(pago::UltimoNroRet(QStringLiteral("IVA")))},
        {true, "", QStringLiteral("PGFP|n|n|30|n|n|n|0|0|n|n|n|20|n|n|n|0")},
        // Numbered in the payments' series, a proforma still withholds nothing: no codes, bases or
        // certificate numbers.
        {true, "PG", QStringLiteral("PG|n|n|30|n|n|n|0|0|n|n|n|20|n|n|n|0")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.proforma);
        SCOPED_TRACE(c.serie);
        TearDown();
        SetUp();
        // Set after SetUp, which brought a new database and so a fresh configuration.
        if (*c.serie) cfg(QStringLiteral("NUM_PGFP"), QString::fromLatin1(c.serie));
        f->estado().mAgenteRetencion = true;
        f->estado().mProforma = c.proforma;
        // The same calculation serves each round, but the form is new, so it has to be attached
        // again.
        f->estado().mRetenciones = calculo;
        f->setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("1"));
        f->setTextoCampo(QStringLiteral("RETIVA_IdRetencion"), QStringLiteral("4"));
        f->estado().mCodRetGan = QStringLiteral("   1");
        f->estado().mCodRetIVA = QStringLiteral("   4");
        // Street and number together are longer than the address column takes. The 45 letters, a
        // space and the first four digits make 50 characters, which is what the header must keep.
        exec(QStringLiteral("UPDATE MA_PROVEEDORES SET Calle = '%1', Numero = '1234567890' WHERE CODIGO = "
                            "'2.1.01.101'")
                 .arg(QString(45, u'C')));
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "950");
        f->Total(TotalPago::RetGan).setText(QStringLiteral("30"));
        f->Total(TotalPago::RetIVA).setText(QStringLiteral("20"));
        totales("1000", "1000");
        // A proforma with a series of its own starts at number 1. When it borrows the payments'
        // series it keeps the 12 that SetUp wrote.
        if (c.proforma && !*c.serie) f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
        dialogos->answer(mb::Yes); // the cost-centre distribution is cancelled
        graba();
        ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        // The highest Id picks the row just saved, whichever type and number it went in under.
        EXPECT_EQ(
            valor(QStringLiteral(
                "SELECT TC || '|' || IFNULL(RETGAN_IdRetencion, 'n') || '|' || IFNULL(RETGAN_BaseImponible, "
                "'n') || '|' || IFNULL(RETGAN_Importe, 'n') || '|' || IFNULL(RETGAN_NRO, 'n') || '|' || "
                "IFNULL(RETGAN_Alicuota, 'n') || '|' || IFNULL(RETIBR_IdRetencion, 'n') || '|' || "
                "IFNULL(RETIBR_Importe, 'n') || '|' || IFNULL(RETIBR_Importe, 0) || '|' || "
                "IFNULL(RETSUSS_IdRetencion, 'n') || '|' || IFNULL(RETIVA_IdRetencion, 'n') || '|' || "
                "IFNULL(RETIVA_BaseImponible, 'n') || '|' || IFNULL(RETIVA_Importe, 'n') || '|' || "
                "IFNULL(RETIVA_NRO, 'n') || '|' || IFNULL(RETIVA_Alicuota, 'n') || '|' || "
                "IFNULL(RETSUSS_NRO, 'n') || '|' || IFNULL(RETSUSS_Importe, 'n') FROM V_MV_CPTE WHERE TC "
                "IN ('PG', 'PGFP') AND Cuenta = '2.1.01.101' AND Id = (SELECT MAX(Id) FROM V_MV_CPTE)")),
            c.esperado);
        EXPECT_EQ(valor(QStringLiteral("SELECT DOMICILIO FROM V_MV_CPTE WHERE Id = (SELECT MAX(Id) FROM "
                                       "V_MV_CPTE)")),
                  QString(45, u'C') + QStringLiteral(" 1234"));
    }
}

// A tax with its code set that withheld nothing has no certificate: its number is 0, and the next
// order that withholds it draws the number the series gives, which no stored order carries.
TEST_F(Grabacion, OnlyATaxThatWithheldAnAmountDrawsACertificateNumber) {
    // Both taxes have their code set, but their totals are written as 0,00 further down: text that
    // is not empty and yet stands for no amount.
    f->estado().mAgenteRetencion = true;
    f->estado().mCodRetGan = QStringLiteral("   1");
    f->estado().mCodRetIIBB = QStringLiteral("   2");
    f->setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("1"));
    f->setTextoCampo(QStringLiteral("RETIBR_IdRetencion"), QStringLiteral("2"));
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    f->Total(TotalPago::RetGan).setText(QStringLiteral("0,00"));
    f->Total(TotalPago::RetIB).setText(QStringLiteral("0,00"));
    totales("1000", "1000");
    // Asked before the first save. If that save used a number up for nothing, the second would get
    // a later one and the comparison would fail.
    const QString siguiente = QString::number(pago::UltimoNroRet(QStringLiteral("IBR")));
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    const QString numeros = QStringLiteral("SELECT RETGAN_NRO || '|' || RETIBR_NRO FROM V_MV_CPTE WHERE TC = 'PG' "
                                           "AND IdComprobante = '%1'");
    EXPECT_EQ(valor(numeros.arg(kId)), QStringLiteral("0|0"));

    f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000013"));
    // Cash of 760 and 240 withheld make the same 1000, so only the withholding differs between the
    // two saves.
    f->MSFlexGrid2().setTextMatrix(1, 7, QStringLiteral("760"));
    f->Total(TotalPago::RetIB).setText(QStringLiteral("240,00"));
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    EXPECT_EQ(valor(numeros.arg(QStringLiteral("000100000013X"))), QStringLiteral("0|") + siguiente);
    // Exactly one header may carry the number, so the first order must not have stored it either.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE RETIBR_NRO = ") + siguiente),
              QStringLiteral("1"));
}

TEST_F(Grabacion, AMissingSalesMotiveIsAddedOnce) {
    exec(QStringLiteral("DELETE FROM V_TA_Input_Ventas WHERE LTRIM(IdMotivoVta) = '2'"));
    // LTRIM because these codes are stored padded with blanks. Without the row the save has to
    // insert the motive itself.
    exec(QStringLiteral("DELETE FROM V_TA_MotivoVta WHERE LTRIM(IDMotivoVta) = '2'"));
    f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.102"));
    // No voucher is entered, so the debits are zero and the 100 in cash is an advance to be
    // confirmed each time.
    medio("CAJA", "100");
    totales("100", "0");
    // The second order finds the motive the first one added. A count of 1 both times shows that it
    // is not inserted again.
    for (const char* numero : {"00000012", "00000013"}) {
        f->setTextoCampo(QStringLiteral("NUMERO"), QString::fromLatin1(numero));
        dialogos->answer(mb::Yes); // an advance of 100
        graba();
        ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) || '|' || MAX(DESCRIPCION) FROM V_TA_MotivoVta WHERE "
                                       "LTRIM(IDMotivoVta) = '2'")),
                  QStringLiteral("1|GASTOS GENERALES"));
    }
    EXPECT_EQ(dialogos->calls().front().text, QStringLiteral("Se genera un anticipo por: 100,00\rConfirma?"));
}

TEST_F(Grabacion, AnOrderWithoutMeansHasNoEntryAndStaysOpen) {
    // With these flags the voucher is stored as OPG, so the number is set to one of that series.
    f->estado().mOrdenDePago = true;
    f->estado().mSinMedios = true;
    f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
    f->setTextoCampo(QStringLiteral("Vencimiento"),
                     QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy")));
    documento("FCC", "0001", "00001234", "A", "1000");
    totales("0", "1000");
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'OPG'")), 0);
    // The order has no origin and stays open, since a later payment is to settle it. The due date
    // from the form ends up in FechaEstInicio.
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT IFNULL(TCOrigen, 'n') || '|' || Finalizada || '|' || "
                  "substr(FechaEstInicio, 1, 10) FROM V_MV_CPTE WHERE TC = 'OPG' AND IdComprobante = "
                  "'000100000001X'")),
              QStringLiteral("n|0|") + QDate::currentDate().addDays(10).toString(Qt::ISODate));
}

TEST_F(Grabacion, LiquidationTotalsMustMatchTheOrder) {
    struct Caso {
        const char* cobrado;
        const char* medios;
        QString mensaje;
    };
    // Against debits of 500, the first case pays 400, which differs; the second pays 600 with
    // means of 600, more than the order allows.
    const Caso casos[] = {
        {"400", "0",
         QStringLiteral(
             "Atencion el Total de Debitos y Creditos son Diferentes, El total de la liquidacion debe ser "
             "igual a la Orden de Pago, Verifique los datos ingresados!!!!")},
        {"600", "600",
         QStringLiteral("El total de la liquidacion no puede superar la Orden de Pago, Verifique los datos "
                        "ingresados!!!!")},
    };
    for (const Caso& c : casos) {
        // The database is not renewed between the cases: a refusal writes nothing, so only the
        // boxes have to be cleared.
        dialogos->clear();
        f->estado().mLiquidacion = true;
        f->estado().mIdOrdenALiquidar = QStringLiteral("000100000001X");
        // The save asks the services for the total of the means instead of reading the grid, which
        // is empty here.
        servicios.medios = *Currency::parse(QString::fromLatin1(c.medios));
        totales(c.cobrado, "500");
        const QString antes = huella();
        graba();
        EXPECT_TRUE(f->estado().mErrorValidacion);
        EXPECT_EQ(ultimoMensaje(), c.mensaje);
        EXPECT_EQ(huella(), antes);
    }
}

TEST_F(Grabacion, AFailureAfterTheCommitLeavesTheOrderSavedOnce) {
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    totales("1000", "1000");
    f->impresora = true;
    // The print request throws after the commit, when the order can no longer be taken back.
    servicios.impresoraRota = true;
    // The printing fails; the clerk gives up at the question.
    dialogos->answer(mb::Abort);
    graba();
    // Saved: the save command starts a new order and never saves this one again.
    EXPECT_FALSE(f->estado().mErrorValidacion);
    EXPECT_FALSE(f->estado().mNumeracionDuplicada);
    EXPECT_EQ(ultimoMensaje(),
              QStringLiteral("El comprobante PG 000100000012X quedo grabado, pero fallo un paso "
                             "posterior: Error de impresora"));
    // One application and a book at 13 show that the abort after the commit neither undid the save
    // nor ran it a second time.
    EXPECT_EQ(aplicaciones().size(), 1);
    EXPECT_EQ(
        entero(QStringLiteral("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")),
        13);
}

// The file emptied under the station after a save: the refusal of the next statement and the
// notice at the end name the order lost, not only how many commits went with it.
TEST_F(Grabacion, AnOrderLostWithTheEmptiedFileIsNamed) {
    db::TomaAvisosCierre(); // another test's
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    totales("1000", "1000");
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    const QString orden = QStringLiteral("la orden PG 0001-00000012 X");
    // Cuts the file to nothing while the connection still has it open, as another program could
    // do.
    ASSERT_EQ(::truncate(QFile::encodeName(ruta).constData(), 0), 0);
    QString refusal;
    // If no error is thrown, refusal stays empty and both checks below fail, so a silent pass is
    // caught as well.
    try {
        gDB().gCnn.Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE"));
    } catch (const platform::VbError& e) {
        refusal = e.description();
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("fue vaciado o acortado"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(orden)) << refusal.toStdString();
    // The notice is produced by closing, so it can be collected only afterwards.
    cierraBase(gDB());
    const std::vector<db::AvisoCierre> avisos = db::TomaAvisosCierre();
    // One notice for the one file: the refusal already seen must not add another.
    ASSERT_EQ(avisos.size(), 1u);
    const QString aviso = db::TextoAvisoCierre(avisos[0], false);
    EXPECT_TRUE(aviso.contains(orden)) << aviso.toStdString();
}

TEST_F(Grabacion, ClosedReconciliationCheck) {
    exec(QStringLiteral(
        "INSERT INTO VT_CUENTAS_CONC (IDCONCILIACION, CUENTA, FECHAD, FECHAH) VALUES (9, '1.1.02.001', "
        "'2024-03-01', '2024-03-31')"));
    // The account is the last column and a quoted comma comes before it.
    auto linea = [](const char* fecha, const char* cuenta) {
        // The date fills both date columns. The comma inside 'a,b' is there because splitting the
        // values at every comma would shift the account to the wrong column.
        return QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha, FechaSubdiario, UNegocio, MES_OPERATIVO, "
                              "[numero asiento], Cuenta) VALUES ('%1', '%1', 'a,b', 3, 1, '%2')")
            .arg(QLatin1String(fecha), QLatin1String(cuenta));
    };
    const QString refusal = QStringLiteral("La cuenta 1.1.02.001 se encuentra en la Conciliación Nro 9 "
                                           "(01/03/2024 - 31/03/2024) la misma se encuentra "
                                           "finalizada, por lo que su acción será cancelada.  Para "
                                           "completarla deberá solicitar la apertura momentanea "
                                           "de dicha conciliación");
    // The closed period covers both its first and its last day, and the day before and the day
    // after are free. A date written day first is understood too, another account is not affected,
    // and a statement other than an INSERT passes.
    const struct {
        QString sentencia;
        bool pasa;
    } casos[] = {
        {linea("2024-03-01T00:00:00", "1.1.02.001"), false},
        {linea("2024-03-31T00:00:00", "1.1.02.001"), false},
        {linea("31/03/2024", "1.1.02.001"), false},
        {linea("2024-02-29T00:00:00", "1.1.02.001"), true},
        {linea("2024-04-01T00:00:00", "1.1.02.001"), true},
        {linea("2024-03-15T00:00:00", "1.1.02.002"), true},
        {QStringLiteral("DELETE FROM MV_ASIENTOS WHERE Cuenta = '1.1.02.001'"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sentencia.toStdString());
        QString mensaje;
        // The empty statement ahead of the real one must be skipped. Given a place for the
        // message, the check returns it there and shows no box.
        EXPECT_EQ(ModConciliaciones::ValidaCuentasConc({QString(), c.sentencia}, &mensaje), c.pasa);
        EXPECT_EQ(mensaje, c.pasa ? QString() : refusal);
    }
    // The first refused line ends the check, with its box.
    exec(QStringLiteral("INSERT INTO VT_CUENTAS_CONC (IDCONCILIACION, CUENTA, FECHAD, FECHAH) VALUES (10, "
                        "'1.1.02.002', '2024-03-01', '2024-03-31')"));
    // Both lines would be refused, but only one box may show, and it names the account of the
    // first. The count of one also proves that the calls above showed none.
    EXPECT_FALSE(ModConciliaciones::ValidaCuentasConc(
        {linea("2024-03-10T00:00:00", "1.1.02.001"), linea("2024-03-10T00:00:00", "1.1.02.002")}));
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(dialogos->calls()[0].text, refusal);
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Aviso al Usuario"));
}

TEST_F(Grabacion, AnotherStationHoldingTheLockRefusesTheSave) {
    // Written while the database is still open. One second here and in the connection text keeps
    // the wait for the lock short.
    cfg(QStringLiteral("SegundosEsperaNumeracion"), QStringLiteral("1"));
    const QString texto = db::sqliteConnectionText(ruta).replace(QStringLiteral("Connect Timeout=5"),
                                                                       QStringLiteral("Connect Timeout=1"));
    cierraBase(gDB());
    gDB().OpenServerADODB(false, db::adUseClient, texto, false, false);
    db::Connection otra;
    otra.Open(texto);
    // The second connection takes the lock and keeps it throughout the first save.
    otra.Execute(QStringLiteral("BEGIN TRANSACTION"));
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    totales("1000", "1000");
    // Reading still works while the other connection holds its transaction, so the state can be
    // taken now.
    const QString antes = huella();
    graba();
    EXPECT_TRUE(f->estado().mErrorValidacion);
    EXPECT_FALSE(f->estado().mNumeracionDuplicada);
    EXPECT_EQ(ultimoMensaje(), pago::MensajeOtraTerminal());
    otra.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    otra.Close();
    EXPECT_EQ(huella(), antes);
    // The form was left as it was, so the same order is saved as soon as the lock is free.
    graba();
    EXPECT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
}

TEST_F(Grabacion, WhatIsPrintedFollowsTheMode) {
    // Each mode changes the form in its own way, and reportes lists the reports in the order of
    // printing. An ordinary payment prints RETIVA before RETIBR, the other modes the other way
    // round.
    struct Caso {
        const char* nombre;
        std::function<void()> modo;
        QStringList reportes;
        bool lineas = true; // entry lines on cost-centre accounts: the distribution is asked
    };
    const std::vector<Caso> casos = {
        {"liquidation",
         [&] {
             f->estado().mLiquidacion = true;
             f->estado().mIdOrdenALiquidar = QStringLiteral("000100000001X");
         },
         {QStringLiteral("LiqOPG"), QStringLiteral("RETIGAN"), QStringLiteral("RETIBR"),
          QStringLiteral("RETIVA")}},
        {"order with amounts",
         [&] {
             f->estado().mOrdenDePago = true;
             f->estado().OrdenConImportes = true;
             f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
         },
         {QStringLiteral("LiqOPG"), QStringLiteral("RETIGAN"), QStringLiteral("RETIBR"),
          QStringLiteral("RETIVA")}},
        {"order without amounts",
         [&] {
             f->estado().mOrdenDePago = true;
             f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000001"));
         },
         {QStringLiteral("OPAGO"), QStringLiteral("RETIGAN"), QStringLiteral("RETIBR"),
          QStringLiteral("RETIVA")},
         false},
        {"payment",
         [] {},
         {QStringLiteral("LiqOPG"), QStringLiteral("RETIGAN"), QStringLiteral("RETIVA"),
          QStringLiteral("RETIBR")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TearDown();
        SetUp();
        f->setTextoCampo(QStringLiteral("Vencimiento"), hoy());
        documento("FCC", "0001", "00001234", "A", "1000");
        // Cash of 700 and three withholdings of 100 make up the 1000 owed, so the only question
        // left is the one about cost centres.
        medio("CAJA", "700");
        for (TotalPago t : {TotalPago::RetGan, TotalPago::RetIB, TotalPago::RetIVA})
            f->Total(t).setText(QStringLiteral("100"));
        totales("1000", "1000");
        // Runs after the common filling, since two of the modes put another number on the form.
        c.modo();
        f->impresora = true;
        servicios.llamadas.clear();
        // An order without amounts makes no entry lines and asks nothing. An answer queued for it
        // would be left over.
        if (c.lineas) dialogos->answer(mb::Yes); // the cost-centre distribution is cancelled
        graba();
        ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        QStringList reportes;
        // A line reads imp, type, key, report, formulas, separated by blanks, so the report is
        // field 3 counting from zero.
        for (const QString& l : servicios.llamadas)
            if (l.startsWith(QLatin1String("imp "))) reportes << l.section(u' ', 3, 3);
        EXPECT_EQ(reportes, c.reportes);
    }
}

// A failed commit, and a failed insert of the sales motive, are never passed over: the order is
// rolled back whole, the clerk is told why and the error row is written.
TEST_F(Grabacion, AFailedCommitOrMotiveInsertRollsBackAndIsTold) {
    for (const char* rehusa : {"COMMIT TRANSACTION", "insert into v_ta_motivovta"}) {
        SCOPED_TRACE(rehusa);
        TearDown();
        SetUp();
        // The motive has to be missing, or the save would never send the insert that the second
        // case refuses.
        exec(QStringLiteral("DELETE FROM V_TA_Input_Ventas WHERE LTRIM(IdMotivoVta) = '2'"));
        exec(QStringLiteral("DELETE FROM V_TA_MotivoVta WHERE LTRIM(IDMotivoVta) = '2'"));
        f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.102"));
        medio("CAJA", "100");
        totales("100", "0");
        dialogos->answer(mb::Yes); // an advance of 100
        const QString antes = huella();
        const int errores = entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR"));
        const QString texto = QString::fromLatin1(rehusa);
        // The text is copied into the lambda. The wrapper has to be in place before the database
        // is opened again, and comes off straight after.
        db::detail::setBackendWrapper([texto](std::unique_ptr<db::detail::Backend> b) {
            return std::make_unique<MotorQueRehusa>(std::move(b), texto);
        });
        cierraBase(gDB());
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        gDB().gEsAdmin = true;
        db::detail::setBackendWrapper({});
        graba();
        EXPECT_TRUE(f->estado().mErrorValidacion);
        EXPECT_FALSE(f->estado().mNumeracionDuplicada);
        ASSERT_FALSE(dialogos->calls().empty());
        EXPECT_EQ(dialogos->calls().back().text, QStringLiteral("Falla del servidor"));
        EXPECT_EQ(dialogos->calls().back().title, QStringLiteral("Aviso al operador"));
        EXPECT_EQ(dialogos->calls().back().icon(), mb::Critical);
        EXPECT_EQ(huella(), antes);
        // Exactly one error row, and it is still there although the order was rolled back, so it
        // does not go down with the save's transaction.
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), errores + 1);
        EXPECT_EQ(entero(QStringLiteral("SELECT @@TRANCOUNT")), 0);
    }
}

// The cost-centre dialog as the clerk answers it: cancelled, then accepted. It notes whether a
// transaction was open while it waited.
class VentanaCCostoFalsa : public ccosto::VentanaCCosto {
public:
    // Counter and list belong to the test and are only referred to, so they add up over however
    // many windows a save creates.
    VentanaCCostoFalsa(std::function<int()> abiertas, std::vector<int>& transacciones, int& mostradas)
        : m_abiertas(std::move(abiertas)), m_transacciones(transacciones), m_mostradas(mostradas) {
        m.Cargar();
    }
    ccosto::ConfirmaCCosto& modelo() override { return m; }
    void setTitulo(const QString&) override {}
    void mostrarModal() override {
        // The state is sampled each time the window shows, before it is answered, so transacciones
        // gets one value per showing.
        m_transacciones.push_back(m_abiertas());
        // The first showing is cancelled, which brings up the question whether to give the
        // distribution up. If the clerk says No the window comes back, and this time it is
        // accepted.
        if (m_mostradas++ == 0)
            m.cmdCancelar_Click();
        else
            EXPECT_TRUE(m.CmdAceptar_Click());
    }

private:
    std::function<int()> m_abiertas;
    std::vector<int>& m_transacciones;
    int& m_mostradas;
    ccosto::ConfirmaCCosto m;
};

void Grabacion::sinDistribucion() {
    std::vector<int> transacciones;
    int mostradas = 0;
    // The transaction state does not matter here, so the sampler gives a constant.
    ccosto::setFabricaVentanaCCosto(
        [&] { return std::make_unique<VentanaCCostoFalsa>([] { return 0; }, transacciones, mostradas); });
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "950");
    f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
    totales("1000", "1000");
    // Yes confirms the cancellation, so the window is not shown again and mostradas ends at 1.
    dialogos->answer(mb::Yes);
    graba();
    // The factory refers to locals of this function, so it has to go before they do.
    ccosto::setFabricaVentanaCCosto({});
    EXPECT_EQ(mostradas, 1);
}

// The withholding lines are spread over cost centres after the commit, with every other line:
// the dialog never waits inside the save's transaction, and cancelling it loses nothing saved.
TEST_F(Grabacion, CostCentresAreAskedAfterTheCommitAndACancelLosesNothing) {
    const QString pregunta = QStringLiteral(
        "Si cancela no se asignara ningun centro de Costo!\r\n-Desea cancelar la asignacion de Centros de "
        "Costos???");
    // No refuses to give up and brings the window back; Yes leaves the lines without cost centres.
    for (const int respuesta : {mb::No, mb::Yes}) {
        SCOPED_TRACE(respuesta);
        TearDown();
        SetUp();
        dialogos->clear();
        std::vector<int> transacciones;
        int mostradas = 0;
        // Clears the factory on leaving the round, even when an ASSERT returns early. Declared
        // after the variables the factory refers to, it is destroyed before them.
        struct SinVentana {
            ~SinVentana() { ccosto::setFabricaVentanaCCosto({}); }
        } sinVentana;
        ccosto::setFabricaVentanaCCosto([&] {
            return std::make_unique<VentanaCCostoFalsa>(
                [&] { return entero(QStringLiteral("SELECT @@TRANCOUNT")); }, transacciones, mostradas);
        });
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "950");
        f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
        totales("1000", "1000");
        dialogos->answer(respuesta);
        graba();
        ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        ASSERT_EQ(dialogos->calls().size(), 1u);
        EXPECT_EQ(dialogos->calls()[0].text, pregunta);
        EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("Atencion"));
        // Two showings after No and one after Yes, each with a transaction count of zero.
        EXPECT_EQ(transacciones, std::vector<int>(respuesta == mb::No ? 2 : 1, 0));
        // The order is saved whole whatever the answer.
        EXPECT_EQ(
            entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = %1")
                       .arg(q(kId))),
            1);
        // Supplier, cash and withholding: the entry is complete whether or not it is spread.
        EXPECT_EQ(lineas().size(), 3);
        EXPECT_EQ(entero(QStringLiteral(
                      "SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")),
                  13);
        // No: the dialog again, and the Ganancias line spread once over its centres; Yes: no row.
        const QString centros = valor(
            QStringLiteral("SELECT COUNT(*) || '|' || IFNULL(SUM(Importe), 0) FROM MV_ASIENTOSCCOSTO WHERE "
                           "Cuenta = '2.1.03.001' AND [numero asiento] = (SELECT MAX([numero asiento]) FROM "
                           "MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012')"));
        // The whole 50 goes to one row after No. Two rows, or 100, would mean that the cancelled
        // showing had left something behind.
        EXPECT_EQ(centros, respuesta == mb::No ? QStringLiteral("1|50") : QStringLiteral("0|0"));
    }
}

// From before the cost-centre window shows until the rows are written or the clerk gives them up,
// the order is noted as pending (this program's own window under way is not told); rows that could
// not be written leave it noted, and only then the log says the order lacks its distribution.
TEST_F(Grabacion, TheOrderIsNotedAsPendingUntilItsCostCentresAreSettled) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString aviso = pago::MensajeSinCentrosCosto(orden);
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QString log = platform::paths::dataFile(QStringLiteral("BXERR.LOG"));
    // A missing file reads as empty text, the same as a list without notes.
    const auto lee = [](const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Giving up settles the matter as much as writing the rows does. Only a distribution that was
    // wanted and failed stays on the list.
    const struct {
        const char* fin;
        int respuesta;
        bool filasFallan;
    } casos[] = {{"written", mb::No, false}, {"given up", mb::Yes, false}, {"not written", mb::No, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fin);
        TearDown();
        SetUp();
        QFile::remove(lista);
        QFile::remove(log);
        dialogos->clear();
        if (c.filasFallan) {
            // A temporary trigger belongs to this connection and is not stored in the file. It
            // makes each insert into the cost-centre table fail, while the order itself can still
            // be written.
            ASSERT_EQ(sqlite3_exec(gDB().gCnn.sqliteHandle(),
                                   "CREATE TEMP TRIGGER sin_centros BEFORE INSERT ON main.MV_ASIENTOSCCOSTO "
                                   "BEGIN SELECT RAISE(ABORT, 'sin centros'); END",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        std::vector<int> notada;
        int mostradas = 0;
        struct SinVentana {
            ~SinVentana() { ccosto::setFabricaVentanaCCosto({}); }
        } sinVentana;
        ccosto::setFabricaVentanaCCosto([&] {
            // Gives 1 when the file names the order and LeeSinCentrosCosto keeps quiet about it,
            // so the list of samples must hold nothing but ones.
            return std::make_unique<VentanaCCostoFalsa>(
                [&] {
                    // Noted, and not told while its window is under way.
                    return int(lee(lista).contains(orden) && !pago::LeeSinCentrosCosto().contains(orden));
                },
                notada, mostradas);
        });
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "950");
        f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
        totales("1000", "1000");
        dialogos->answer(c.respuesta);
        graba();
        ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
        // After No the window shows twice, and the note must be in place both times.
        EXPECT_EQ(notada, std::vector<int>(c.respuesta == mb::No ? 2 : 1, 1));
        EXPECT_EQ(lee(lista).contains(orden), c.filasFallan);
        EXPECT_EQ(pago::LeeSinCentrosCosto(), c.filasFallan ? QStringList{orden} : QStringList());
        QFile registro(log);
        // The log is in code page 1252, unlike the list, which is UTF-8, so it needs its own
        // conversion before accented text can be compared.
        const QString enLog = registro.open(QIODevice::ReadOnly) ? platform::fromCp1252(registro.readAll()) : QString();
        EXPECT_EQ(enLog.contains(aviso), c.filasFallan) << enLog.toStdString();
        // The list must be clean for the next round, and so must the connection: the trigger goes
        // once the failure has been checked.
        if (c.filasFallan) sqlite3_exec(gDB().gCnn.sqliteHandle(), "DROP TRIGGER sin_centros", nullptr, nullptr, nullptr);
    }
    QFile::remove(lista);
}

// A kill right after the save's commit, before anything else of it: the order with cost-centre
// accounts is told at the next start. A note whose order never reached the database (a kill
// before the commit) goes without a word. The test binary runs itself as the killed program.
const char* kHijoCentros = "PAGOS_PRUEBA_MUERE_TRAS_CONFIRMAR";

TEST_F(Grabacion, AKillRightAfterTheCommitLeavesTheOrderToldAtTheNextStart) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    // Shared by both processes, so the child saves exactly the order the parent then looks for.
    const auto preparaOrden = [&] {
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "950");
        f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
        totales("1000", "1000");
    };
    // Two parts, data folder and database path, mean that this is the child. In the parent the
    // variable is not set, the split gives a single empty part, and the block is skipped.
    if (const QStringList encargo = qEnvironmentVariable(kHijoCentros).split(u'\n'); encargo.size() == 2) {
        qputenv("PAGOS_HOME", QFile::encodeName(encargo[0]));
        // The child's own SetUp opened a database of its own. It is closed in favour of the
        // parent's file, opened as a station would open it.
        cierraBase(gDB());
        abreComoEstacion(encargo[1]);
        // SIGKILL cannot be caught, so no destructor, rollback or clean-up runs: what the file
        // holds at that moment is what the next start finds.
        pago::TrasConfirmarGrabacion() = [] { ::raise(SIGKILL); };
        preparaOrden();
        graba();
        // Reached only if the hook never ran. The child then ends normally, and the parent's check
        // for a crash fails.
        ADD_FAILURE() << "the save went on past its commit";
        return;
    }
    QFile::remove(lista);
    // Noted by a program of another boot, whose order is not in the database.
    const QString identidad = QFileInfo(ruta).canonicalFilePath();
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One note per line, its parts separated by tabs: the database's canonical path, the
        // order, and the writer as machine, boot, process and start.
        f.write((identidad + QStringLiteral("\tPG 0001-00000099 X\tequipo:otro-arranque:1:1\n")).toUtf8());
    }
    const QString centrosAntes = valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO"));
    // The parent lets go of the file so that the child is the only one working on it.
    cierraBase(gDB());
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The newline keeps the two paths apart, and the child splits at it.
    env.insert(QString::fromLatin1(kHijoCentros), platform::paths::dataFolder() + u'\n' + ruta);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    // The filter makes the child run this test alone, which brings it to the branch above.
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=Grabacion.AKillRightAfterTheCommitLeavesTheOrderToldAtTheNextStart")});
    ASSERT_TRUE(hijo.waitForFinished(240000));
    // An ordinary exit means that the child was not killed, whatever its result, so its output is
    // printed.
    ASSERT_EQ(hijo.exitStatus(), QProcess::CrashExit) << hijo.readAll().toStdString();
    abreComoEstacion(ruta);
    // Saved whole, without its distribution.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") +
                    q(kId)),
              QStringLiteral("1"));
    // No cost-centre row was added: the kill struck between the commit and the distribution.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO")), centrosAntes);
    EXPECT_EQ(pago::LeeSinCentrosCosto(), QStringList{orden});
    QFile f(lista);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray quedan = f.readAll();
    // Order 99 is not in the database, so its note is dropped while the real one is told.
    EXPECT_FALSE(quedan.contains("00000099")) << quedan.toStdString();
    f.close();
    pago::QuitaSinCentrosCosto({orden});
    // With its last note removed the list file itself goes, and is not left behind empty.
    EXPECT_FALSE(QFileInfo::exists(lista));
}

// Every box of a save, with whether the save's transaction was open while it showed and whether
// another connection could write the file then. Questions are answered No, boxes Ok.
class MiraCajas : public platform::DialogService {
public:
    // Opens its own connection to the same file. The table for the probes is created now, while no
    // save holds the file.
    explicit MiraCajas(const QString& ruta) {
        sqlite3_open(QFile::encodeName(ruta).constData(), &m_otra);
        sqlite3_exec(m_otra, "CREATE TABLE IF NOT EXISTS prueba_otra (n int)", nullptr, nullptr, nullptr);
        // With no waiting time, a blocked insert fails at once instead of holding up the box it is
        // testing.
        sqlite3_busy_timeout(m_otra, 0);
    }
    ~MiraCajas() override { sqlite3_close(m_otra); }
    struct Caja {
        QString texto;
        int abiertas;
        bool otraEscribe;
    };
    // Takes the depth and tries a real write from the other connection while the box would be on
    // screen. The insert succeeds only if no one else holds the write lock.
    int msgBox(const QString& text, int style, const QString&) override {
        cajas.push_back({text, gDB().gCnn.transactionDepth(),
                         sqlite3_exec(m_otra, "INSERT INTO prueba_otra VALUES (1)", nullptr, nullptr, nullptr) ==
                             SQLITE_OK});
        // No to the cost-centre question brings the window back, so with this service a
        // distribution is carried through on its second showing.
        return mb::buttonsOf(style) == mb::OkOnly ? mb::Ok : mb::No;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return {}; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
    std::vector<Caja> cajas;

private:
    sqlite3* m_otra = nullptr;
};

// A small script of another program holding the pending list locked (flock), until it is killed.
class OtroBloquea {
public:
    explicit OtroBloquea(const QString& lista) {
        // The script locks the file, says so, and then waits on its input, which never closes by
        // itself. Opening in append mode creates the list if it is missing and keeps what it
        // holds.
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import fcntl, sys\n"
                                "f = open(sys.argv[1], 'a')\n"
                                "fcntl.flock(f, fcntl.LOCK_EX)\n"
                                "print('bloqueado', flush=True)\n"
                                "sys.stdin.read()\n"),
                 lista});
        // Waiting for the printed word guarantees that the lock is held when the constructor
        // returns. Otherwise the save could get to the list first.
        EXPECT_TRUE(p.waitForReadyRead(30000));
        EXPECT_EQ(p.readLine().trimmed(), "bloqueado");
    }
    ~OtroBloquea() {
        // Killing the process closes its file, and the system then drops the lock. Waiting for its
        // end makes sure of that before the test goes on.
        p.kill();
        p.waitForFinished(30000);
    }
    QProcess p;
};

// The pending list is had before the save's transaction begins: a link under its name, or another
// program holding it, shows nothing while the transaction is open (another connection can write
// the file while the refusal shows); the order is saved and told, naming the list and the order,
// after the commit.
TEST_F(Grabacion, WhatKeepsTheNoteListIsToldAfterTheCommitNeverInsideIt) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    const QString afuera = platform::paths::dataFile(QStringLiteral("lista_afuera.txt"));
    // dice is the reason the box must give for each obstacle: a symbolic link in place of the
    // list, or the name of the program that has it locked.
    struct Caso {
        const char* caso;
        bool enlace;
        const char* dice;
    } casos[] = {{"a link under its name", true, "es un enlace simbólico"},
                 {"held by another program", false, "lo tiene bloqueado el programa python3"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        TearDown();
        SetUp();
        QFile::remove(lista);
        platform::files::olvidaAvisos();
        {
            QFile f(afuera);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Known content in the file behind the link, to show later that nothing was written
            // through it.
            f.write("otra\n");
        }
        std::unique_ptr<OtroBloquea> otro;
        if (c.enlace)
            ASSERT_EQ(::symlink(QFile::encodeName(afuera).constData(), QFile::encodeName(lista).constData()), 0);
        else
            otro = std::make_unique<OtroBloquea>(lista);
        // With no waiting time the save gives up on a locked list at once. The earlier value is
        // returned and has to be put back.
        const int antes = platform::files::fijaEsperaBloqueo(0);
        std::vector<int> transacciones;
        int mostradas = 0;
        struct SinVentana {
            ~SinVentana() { ccosto::setFabricaVentanaCCosto({}); }
        } sinVentana;
        ccosto::setFabricaVentanaCCosto([&] {
            return std::make_unique<VentanaCCostoFalsa>([] { return gDB().gCnn.transactionDepth(); }, transacciones,
                                                        mostradas);
        });
        // Replaces the scripted dialogs for the save only, so that each box is tested for an open
        // transaction and for the file being free.
        auto mira = std::make_shared<MiraCajas>(ruta);
        const auto previo = platform::DialogService::install(mira);
        documento("FCC", "0001", "00001234", "A", "1000");
        medio("CAJA", "950");
        f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
        totales("1000", "1000");
        graba();
        platform::DialogService::install(previo);
        platform::files::fijaEsperaBloqueo(antes);
        otro.reset();

        EXPECT_FALSE(f->estado().mErrorValidacion);
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + q(kId)),
                  1);
        int dichas = 0;
        for (const auto& caja : mira->cajas) {
            EXPECT_EQ(caja.abiertas, 0) << caja.texto.toStdString();
            // Other boxes, such as the cost-centre question, must not show inside a transaction
            // either, but only the one naming the list is checked for its words.
            if (!caja.texto.contains(lista)) continue;
            ++dichas;
            EXPECT_TRUE(caja.otraEscribe);
            EXPECT_TRUE(caja.texto.contains(QString::fromUtf8(c.dice)) && caja.texto.contains(orden))
                << caja.texto.toStdString();
        }
        // Told once: neither kept quiet nor repeated for the later steps that need the list.
        EXPECT_EQ(dichas, 1);
        // The window showed after the commit, and the rows were written.
        EXPECT_EQ(transacciones, (std::vector<int>{0, 0}));
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO WHERE Cuenta = '2.1.03.001'")), 1);
        if (c.enlace) {
            // The link is left as a link and its target unchanged, so the list was neither
            // followed nor replaced.
            EXPECT_TRUE(QFileInfo(lista).isSymLink());
            QFile f(afuera);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "otra\n");
        }
        QFile::remove(lista);
        QFile::remove(afuera);
    }
    platform::files::olvidaAvisos();
}

// Another program takes the list after the commit, while the cost-centre rows are being written
// (they fail): the wait to note the order ends when a signal comes, and the order, noted before the
// commit, is told at the next start.
TEST_F(Grabacion, ASignalEndsTheWaitForTheNoteListAndTheOrderIsToldAtTheNextStart) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    QFile::remove(lista);
    // With the rows refused, the save still has to deal with the list after the commit, when the
    // other program already holds it.
    ASSERT_EQ(sqlite3_exec(gDB().gCnn.sqliteHandle(),
                           "CREATE TEMP TRIGGER sin_centros BEFORE INSERT ON main.MV_ASIENTOSCCOSTO "
                           "BEGIN SELECT RAISE(ABORT, 'sin centros'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The signal must be noted and not end the test process, which goes on to check the result.
    ASSERT_TRUE(platform::InstalaSenalesFin(false, true));
    // No bound but the signal's: only it can end this wait.
    const int antes = platform::files::fijaEsperaBloqueo(24 * 3600 * 1000);
    int esperas = 0;
    // Called when the save begins to wait. It sends the signal from inside the wait, so the moment
    // does not depend on timing.
    platform::files::alEsperarBloqueo([&] {
        ++esperas;
        ::raise(SIGTERM);
    });
    std::unique_ptr<OtroBloquea> otro;
    // The lock is taken after the commit and not before, so the note written ahead of the
    // transaction is already in the list.
    pago::TrasConfirmarGrabacion() = [&] { otro = std::make_unique<OtroBloquea>(lista); };
    std::vector<int> transacciones;
    int mostradas = 0;
    // Puts back each global setting on leaving, by an early return too. It is declared after the
    // locals the hooks refer to, so the hooks are gone before those are.
    struct Limpia {
        int antes;
        ~Limpia() {
            ccosto::setFabricaVentanaCCosto({});
            pago::TrasConfirmarGrabacion() = {};
            platform::files::alEsperarBloqueo({});
            platform::files::fijaEsperaBloqueo(antes);
            platform::OlvidaSenalesFin();
        }
    } limpia{antes};
    ccosto::setFabricaVentanaCCosto([&] {
        return std::make_unique<VentanaCCostoFalsa>([] { return 0; }, transacciones, mostradas);
    });
    auto mira = std::make_shared<MiraCajas>(ruta);
    const auto previo = platform::DialogService::install(mira);
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "950");
    f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
    totales("1000", "1000");
    graba();
    platform::DialogService::install(previo);
    // One wait only: once the signal has come, the save must not start waiting for the list again.
    EXPECT_EQ(esperas, 1);
    EXPECT_EQ(platform::SenalFin(), SIGTERM);
    ASSERT_TRUE(otro);
    // The lock has to be free before the list is read below, or that read would be held up as
    // well.
    otro.reset();
    EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + q(kId)), 1);
    // The note made before the commit survived, so the order is reported although the later update
    // of the list never took place.
    EXPECT_EQ(pago::LeeSinCentrosCosto(), QStringList{orden});
    pago::QuitaSinCentrosCosto({orden});
    sqlite3_exec(gDB().gCnn.sqliteHandle(), "DROP TRIGGER sin_centros", nullptr, nullptr, nullptr);
}

// Another program holds the pending list, and a signal comes while the save waits for it, before
// its transaction: the save ends there, nothing written, no box, the order left on the form.
TEST_F(Grabacion, ASignalWhileTheNoteListIsWaitedForBeforeTheTransactionSavesNothing) {
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    QFile::remove(lista);
    ASSERT_TRUE(platform::InstalaSenalesFin(false, true));
    // No bound but the signal's: only it can end this wait.
    const int antes = platform::files::fijaEsperaBloqueo(24 * 3600 * 1000);
    int esperas = 0;
    platform::files::alEsperarBloqueo([&] {
        ++esperas;
        ::raise(SIGTERM);
    });
    // No post-commit hook is set in this test, so there is one thing less to restore than in the
    // test before.
    struct Limpia {
        int antes;
        ~Limpia() {
            ccosto::setFabricaVentanaCCosto({});
            platform::files::alEsperarBloqueo({});
            platform::files::fijaEsperaBloqueo(antes);
            platform::OlvidaSenalesFin();
        }
    } limpia{antes};
    // Shown only by a save that went on past the wait.
    std::vector<int> transacciones;
    int mostradas = 0;
    ccosto::setFabricaVentanaCCosto(
        [&] { return std::make_unique<VentanaCCostoFalsa>([] { return 0; }, transacciones, mostradas); });
    // Taken before the save this time, so the save meets the lock at its first use of the list.
    auto otro = std::make_unique<OtroBloquea>(lista);
    const QString huellaAntes = huella();
    auto mira = std::make_shared<MiraCajas>(ruta);
    const auto previo = platform::DialogService::install(mira);
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "950");
    f->Total(TotalPago::RetGan).setText(QStringLiteral("50"));
    totales("1000", "1000");
    graba();
    platform::DialogService::install(previo);
    otro.reset();
    EXPECT_EQ(esperas, 1);
    EXPECT_EQ(platform::SenalFin(), SIGTERM);
    // The flag tells the form that nothing was saved, though no box explains it: the program is on
    // its way out.
    EXPECT_TRUE(f->estado().mErrorValidacion);
    EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = ") + q(kId)), 0);
    EXPECT_EQ(huella(), huellaAntes);
    // Number and amounts are still those typed in, so the same order can be saved later.
    EXPECT_EQ(f->TextoCampo(QStringLiteral("NUMERO")), QStringLiteral("00000012"));
    EXPECT_EQ(f->MSFlexGrid2().TextMatrix(1, 7), QStringLiteral("950"));
    // Any box is a failure, and its text is reported.
    for (const auto& caja : mira->cajas)
        ADD_FAILURE() << caja.texto.toStdString();
    // The cost-centre window belongs to the time after the commit, so it must not have shown.
    EXPECT_EQ(mostradas, 0);
    EXPECT_TRUE(pago::LeeSinCentrosCosto().isEmpty());
    QFile::remove(lista);
}

// The writer of a note as the list keeps it: machine, boot, process and the process's start.
QString escritorDe(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No such entry means that the process is gone and collected. An empty result tells the caller
    // so.
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray linea = stat.readAll();
    // The program's name stands in parentheses and may itself hold blanks or parentheses, so the
    // split starts after the last one. The first field is then the process state.
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    QFile arranque(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!arranque.open(QIODevice::ReadOnly)) return {};
    // Colons separate the parts and tabs the columns of the list, so both are taken out of the
    // machine name. The start time, field 19 here, tells this process from a later one that is
    // given the same number.
    return QSysInfo::machineHostName().remove(u':').remove(u'\t') + u':' +
           QString::fromLatin1(arranque.readAll()).trimmed() + u':' + QString::number(pid) + u':' +
           QString::fromLatin1(campos.value(19));
}

// A program killed while saving left its note of number 12; another station, still under way, noted
// its own order 12 (saved, its distribution not yet written): the dead note is kept without a word,
// and told, once, only when no note of a program under way names that number.
TEST_F(Grabacion, ADeadWritersNoteWaitsWhileAProgramUnderWayNotedTheSameNumber) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    QFile::remove(lista);
    // Saved with a cost-centre account, its distribution given up: no cost-centre rows.
    sinDistribucion();
    ASSERT_FALSE(f->estado().mErrorValidacion);
    // Giving the distribution up settles the order, so its own note is gone, and the notes written
    // below are the only ones.
    ASSERT_FALSE(QFileInfo::exists(lista));
    // A dead writer: a process of this boot that ended and was collected.
    const pid_t muerto = ::fork();
    ASSERT_GE(muerto, 0);
    // _exit leaves at once, without running the test program's destructors or flushing its buffers
    // a second time in the copy.
    if (muerto == 0) ::_exit(0);
    // Read before waitpid: an ended process keeps its entry under /proc until its parent collects
    // it.
    const QString escritorMuerto = escritorDe(muerto);
    ASSERT_EQ(::waitpid(muerto, nullptr, 0), muerto);
    ASSERT_FALSE(escritorMuerto.isEmpty());
    QProcess vivo;
    // Stands for the other station. It only has to stay alive until the test kills it.
    vivo.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(vivo.waitForStarted());
    const QString escritorVivo = escritorDe(vivo.processId());
    ASSERT_FALSE(escritorVivo.isEmpty());
    const QString identidad = QFileInfo(ruta).canonicalFilePath();
    const QByteArray notaMuerta = (identidad + u'\t' + orden + u'\t' + escritorMuerto + u'\n').toUtf8();
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notaMuerta);
        // Both notes name the same database and order and differ in the writer alone.
        f.write((identidad + u'\t' + orden + u'\t' + escritorVivo + u'\n').toUtf8());
    }
    const auto lee = [&] {
        QFile f(lista);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // While the live writer's note stands, it cannot be known whose order 12 is in the database,
    // so neither is told.
    EXPECT_EQ(pago::LeeSinCentrosCosto(), QStringList());
    pago::QuitaSinCentrosCosto({orden});
    // Removing the order must leave the dead writer's note in place, or its order would never be
    // told.
    EXPECT_TRUE(lee().contains(notaMuerta)) << lee().toStdString();
    vivo.kill();
    // waitForFinished also collects the process, so from here on both writers are gone.
    ASSERT_TRUE(vivo.waitForFinished(30000));
    EXPECT_EQ(pago::LeeSinCentrosCosto(), QStringList{orden});
    pago::QuitaSinCentrosCosto({orden});
    // The note was told and then removed, so nothing is left to tell again.
    EXPECT_FALSE(QFileInfo::exists(lista)) << lee().toStdString();
}

// A program killed meanwhile stays a zombie until its parent collects it: its note is told.
TEST_F(Grabacion, TheNoteOfAZombieWriterIsToldAtTheNextStart) {
    const QString orden = QStringLiteral("PG 0001-00000012 X");
    const QString lista = platform::paths::dataFile(QStringLiteral("CentrosCostoPendientes.txt"));
    QFile::remove(lista);
    // An order with a cost-centre account, whose distribution was given up.
    sinDistribucion();
    ASSERT_FALSE(f->estado().mErrorValidacion);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) ::_exit(0);
    siginfo_t info {};
    // WNOWAIT waits for the end but leaves the process uncollected, so it stays a zombie for the
    // rest of the test.
    ASSERT_EQ(::waitid(P_PID, id_t(hijo), &info, WEXITED | WNOWAIT), 0); // ended, not collected
    QFile stat(QStringLiteral("/proc/%1/stat").arg(hijo));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray linea = stat.readAll();
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    // Makes sure that the process really is in state Z. If it were already collected, the test
    // would cover a vanished writer and not a zombie.
    ASSERT_EQ(campos.value(0), "Z");
    QFile arranque(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    ASSERT_TRUE(arranque.open(QIODevice::ReadOnly));
    // Number and start time still match an entry under /proc, so a check for mere existence would
    // take this writer to be alive.
    const QString escritor = QSysInfo::machineHostName().remove(u':').remove(u'\t') + u':' +
                             QString::fromLatin1(arranque.readAll()).trimmed() + u':' + QString::number(hijo) + u':' +
                             QString::fromLatin1(campos.value(19));
    {
        QFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((QFileInfo(ruta).canonicalFilePath() + u'\t' + orden + u'\t' + escritor + u'\n').toUtf8());
    }
    // Must be asked before the waitpid below, while the writer is still a zombie.
    EXPECT_EQ(pago::LeeSinCentrosCosto(), QStringList{orden});
    ::waitpid(hijo, nullptr, 0);
    QFile::remove(lista);
}

TEST_F(Grabacion, TheAuditRowKeepsTheMinute) {
    // Stops the clock at 47 seconds past the minute, so a stored time that kept its seconds would
    // be noticed. The day is today's, like the date on the form.
    platform::Clock::setFixed(QDateTime(QDate::currentDate(), QTime(10, 25, 47)));
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    totales("1000", "1000");
    graba();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    // 10:25:47 is stored as 10:25:00.000: cut to the minute, not rounded up to 10:26.
    EXPECT_EQ(
        valor(QStringLiteral("SELECT FECHAHORA FROM V_MV_CPTEACCIONES WHERE IdComprobante = %1").arg(q(kId))),
        QDateTime(QDate::currentDate(), QTime(10, 25)).toString(Qt::ISODateWithMs));
}

TEST_F(Grabacion, AMissingBookIsToldAfterTheCommit) {
    // Without its row the book can neither give the next number nor be moved on.
    exec(QStringLiteral("DELETE FROM V_TA_CPTE WHERE CODIGO = 'PG'"));
    documento("FCC", "0001", "00001234", "A", "1000");
    medio("CAJA", "1000");
    totales("1000", "1000");
    graba();
    // The order counts as saved: the missing book brings up a box but does not undo what was
    // committed.
    EXPECT_FALSE(f->estado().mErrorValidacion);
    EXPECT_EQ(aplicaciones().size(), 1);
    EXPECT_EQ(ultimoMensaje(),
              QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el comprobante "
                             "configurado"));
}

} // namespace
} // namespace pagostest

namespace pagostest {
namespace {

// What the save writes, as SQL Server is sent it: every INSERT of the order in the words and
// literals the statement builder always used (amounts without trailing zeros, dates in the one
// form, apostrophes doubled, the bare word Null), whichever way the engine runs them.
TEST_F(Grabacion, TheServerIsSentEachInsertAsTheBuilderWritesIt) {
    // With the clock stopped the full time can be compared: entry lines keep 14:07:09, while the
    // audit row has 14:07:00.
    platform::Clock::setFixed(QDateTime(QDate::currentDate(), QTime(14, 7, 9)));
    // A supplier whose name is the word null: the entry's first line must quote it as text, while
    // in the header the same name goes out as the bare word Null.
    f->setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("null"));
    enCartera("A-123", "100");
    // Typed with a decimal comma, the amount must reach the SQL with a point, as 400.25.
    documento("FCC", "0001", "00001234", "A", "400,25");
    medio("VALT", "100", {{2, "1"}, {4, "A"}, {5, "123"}, {6, "31/12/2030"}, {8, "48"}, {14, "1.1.04.101"}});
    medio("BNA", "100", {{2, "1"}, {4, "B"}, {5, "7"}});
    medio("USD", "50", {{16, "2"}, {17, "1000"}});
    medio("CAJA", "150,25");
    // The four means of 100, 100, 50 and 150,25 add up to this total, so the save asks nothing.
    totales("400,25", "400,25");
    QStringList enviado;
    abreGrabando(enviado);
    graba();
    platform::Clock::reset();
    ASSERT_FALSE(f->estado().mErrorValidacion) << ultimoMensaje().toStdString();
    QStringList inserts;
    // One text sent to the engine may hold several statements separated by carriage returns. Each
    // is looked at by itself, and what is not an INSERT is left out.
    for (const QString& texto : enviado)
        for (const QString& s : texto.split(u'\r'))
            if (s.trimmed().startsWith(QLatin1String("INSERT INTO"), Qt::CaseInsensitive)) inserts << s.trimmed();
    const QString dia = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString mes = QString::number(QDate::currentDate().month());
    const QString periodo = QString::number(ModGlobal::gPeriodo);
    // Already a complete literal with its quotes, which is why %4 stands without quotes in the
    // expected text.
    const QString equipo = db::sqlLiteral(gSistema().NombreEquipo());
    // The eight statements in the order they are sent: application, five entry lines, header,
    // audit row. The column list varies from line to line: the cheque without a due date leaves
    // Vencimiento out, and cash has no bank columns.
    QStringList esperados{
        QStringLiteral("INSERT INTO MV_APLICACION (Cuenta,TC,Sucursal,Numero,Letra,Tco_Origen,Sucursal_Origen,"
                       "numero_Origen,Letra_Origen,IDCOMPROBANTE_ORIGEN,Importe,TC_PRINT,"
                       "IdComprobante_PRINT) VALUES ('2.1.01.101','PG','0001','00000012','X','FCC','0001','00001234',"
                       "'A','000100001234A',400.25,'PG','000100000012X')"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubdiario,UNegocio,MES_OPERATIVO,[numero asiento],Cuenta,"
                       "Secuencia,CABImporte,[DEBE-HABER],Importe,Periodo,TC,Sucursal,Numero,Letra,Tipo_Reg,Detalle,"
                       "Moneda,Cotizacion,IDCAJAS,cabcuenta,CabNombre,CabCUIT,CabCondIVA,LIVA_Ret_Perc,LIVA_Ret_IBtos,"
                       "LIVA_Ret_Ganancias,USUARIO_LOGEADO,Fechahora_Grabacion) VALUES ('%1T00:00:00','%1T00:00:00',"
                       "'   1',%2,1,'2.1.01.101',1,400.25,'D',400.25,'%3','PG','0001','00000012','X','PAG',"
                       "'Pago de O''Brien','   1',1,'   1','2.1.01.101','null','30-71234567-8','   1',0,0,0,'admin',"
                       "'%1T14:07:09')"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubdiario,UNegocio,MES_OPERATIVO,[numero asiento],Cuenta,"
                       "Secuencia,CABImporte,[DEBE-HABER],Importe,Periodo,TC,Sucursal,Numero,Letra,Tipo_Reg,Detalle,"
                       "Moneda,Cotizacion,IDCAJAS,IdBanco,NroComprobanteBancario,Clearing,ChPropio,Vencimiento,"
                       "CuentaOrigen,CuentaDestino,Tj_Observaciones,USUARIO_LOGEADO,"
                       "Fechahora_Grabacion) VALUES ('%1T00:00:00','%1T00:00:00','   1',%2,1,'1.1.03.001',2,400.25,'H',"
                       "100,'%3','PG','0001','00000012','X','PAG','Pago de O''Brien','   1',1,'   1','   1','A-123',48,"
                       "0,'2030-12-31T00:00:00','A-1.1.04.101','2.1.01.101','','admin','%1T14:07:09')"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubdiario,UNegocio,MES_OPERATIVO,[numero asiento],Cuenta,"
                       "Secuencia,CABImporte,[DEBE-HABER],Importe,Periodo,TC,Sucursal,Numero,Letra,Tipo_Reg,Detalle,"
                       "Moneda,Cotizacion,IDCAJAS,IdBanco,NroComprobanteBancario,Clearing,ChPropio,CuentaOrigen,"
                       "CuentaDestino,Tj_Observaciones,USUARIO_LOGEADO,Fechahora_Grabacion) VALUES ('%1T00:00:00',"
                       "'%1T00:00:00','   1',%2,1,'1.1.02.001',3,400.25,'H',100,'%3','PG','0001','00000012','X','PAG',"
                       "'Pago de O''Brien','   1',1,'   1','   1','B-7',0,1,'1.1.02.001','2.1.01.101','','admin',"
                       "'%1T14:07:09')"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubdiario,UNegocio,MES_OPERATIVO,[numero asiento],Cuenta,"
                       "Secuencia,CABImporte,[DEBE-HABER],Importe,Periodo,TC,Sucursal,Numero,Letra,Tipo_Reg,Detalle,"
                       "Moneda,Cotizacion,IDCAJAS,USUARIO_LOGEADO,Fechahora_Grabacion) VALUES ('%1T00:00:00',"
                       "'%1T00:00:00','   1',%2,1,'1.1.01.002',4,400.25,'H',50,'%3','PG','0001','00000012','X','PAG',"
                       "'Pago de O''Brien','   2',1000,'   1','admin','%1T14:07:09')"),
        QStringLiteral("INSERT INTO MV_ASIENTOS (Fecha,FechaSubdiario,UNegocio,MES_OPERATIVO,[numero asiento],Cuenta,"
                       "Secuencia,CABImporte,[DEBE-HABER],Importe,Periodo,TC,Sucursal,Numero,Letra,Tipo_Reg,Detalle,"
                       "Moneda,Cotizacion,IDCAJAS,USUARIO_LOGEADO,Fechahora_Grabacion) VALUES ('%1T00:00:00',"
                       "'%1T00:00:00','   1',%2,1,'1.1.01.001',5,400.25,'H',150.25,'%3','PG','0001','00000012','X',"
                       "'PAG','Pago de O''Brien','   1',1,'   1','admin','%1T14:07:09')"),
        QStringLiteral("INSERT INTO V_MV_CPTE (Fecha,TC,IdComprobante,IdComplemento,Cuenta,Nombre,DOMICILIO,Localidad,"
                       "CodigoPostal,IDPROVINCIA,TELEFONO,DOCUMENTOTIPO,DOCUMENTONUMERO,CondicionIva,IDMOTIVOCPRAVTA,"
                       "RetGan_Importe,RetIBR_Importe,RetIVA_Importe,RetSUSS_Importe,COMENTARIOS,TCOrigen,"
                       "ComprobanteOrigen,Finalizada,Importe,ImpDescuento1,idreparto,sucursal,Numero,Letra,unegocio,"
                       "UNEGOCIO_DESTINO,Usuario) VALUES ('%1T00:00:00','PG','000100000012X',0,'2.1.01.101',Null,"
                       "'Av. Belgrano 1450','San Miguel de Tucuman','4000','  23','381-4301234','  80','30-71234567-8',"
                       "'   1','   1',0,0,0,0,'Pago de O''Brien','PG','000100000012X',1,400.25,0,0,'0001','00000012',"
                       "'X','   1','   1','admin')"),
        QStringLiteral("INSERT INTO V_MV_CpteAcciones (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,"
                       "SYSTEMUSER) VALUES ('PG','000100000012X',0,'A','%1T14:07:00','admin',%4,'')")};
    // The machine name goes in last, so a percent sign in it cannot be taken for one of the other
    // marks.
    for (QString& e : esperados)
        e.replace(QLatin1String("%1"), dia)
            .replace(QLatin1String("%2"), mes)
            .replace(QLatin1String("%3"), periodo)
            .replace(QLatin1String("%4"), equipo);
    // Compares number, order and wording together, so an extra statement fails the test just as a
    // changed one does.
    EXPECT_EQ(inserts, esperados);
}

} // namespace
} // namespace pagostest
