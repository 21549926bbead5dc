// A fault at every engine call of reference saves: before the commit nothing of the order stays
// and the next save takes the same number; after it the order is whole and is not saved again.
#include "base_numeracion.h"
#include "estacion.h"

#include "payment/form/formulario_memoria.h"
#include "payment/form/servicios_pago.h"
#include "payment/saving/grabacion.h"

#include "db/demo/demo.h"
#include "db/engine/connection_text.h"
#include "db/engine/backend.h"
#include "platform/dialogs.h"

#include <QDate>

namespace pagostest {
namespace {

namespace mb = platform::mb;
using platform::Currency;

// Repeats the save of one payment order on a fresh demo database, each round failing a later
// engine call, and checks that the order is either absent or whole. An engine wrapper and the test
// share one counter, which picks the failing call; scripted dialogs give the error question the
// reply under test. recorre drives the rounds: it fills the form, installs the wrapper, reopens
// the database so that the wrapper takes hold, switches the counter on for the save alone and then
// reads the tables. The first round whose chosen call is not reached ends the sweep.
struct Contador {
    bool activo = false;
    int llamadas = 0;
    int fallaEn = 0;
    bool falla() { return activo && ++llamadas == fallaEn; }
    static db::ProviderError error() {
        db::ProviderError e;
        e.number = -2147217900;
        e.nativeError = 50000;
        e.sqlState = QStringLiteral("42000");
        e.description = QStringLiteral("Falla inyectada");
        return e;
    }
};

// The embedded engine with its Nth call (after the counter starts) failing; rollbacks always pass.
class MotorConFalla : public db::detail::Backend {
public:
    // Owns the engine but only refers to the counter, which belongs to the fixture: the test can
    // arm it and read it while the connection holds this wrapper, and the counter has to outlive
    // the wrapper.
    MotorConFalla(std::unique_ptr<Backend> b, Contador& c) : m_b(std::move(b)), m_c(c) {}
    // Opening, closing, primaryKey and tranCount pass through without being counted, so a call
    // number stands for a statement, a row write, a begin or a commit.
    bool open(const db::ConnectionSpec& t, int s, std::vector<db::ProviderError>& e) override {
        return m_b->open(t, s, e);
    }
    void close() override { m_b->close(); }
    bool isOpen() const override { return m_b->isOpen(); }
    void execute(const QString& text, int timeout, db::detail::BatchResult& out) override {
        // The ROLLBACK check stands before falla() so that a rollback sent as text neither fails
        // nor uses up a number. A refused statement returns before the inner engine sees it, so it
        // changes nothing in the file.
        if (!text.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) && m_c.falla()) {
            out.errors.push_back(Contador::error());
            return;
        }
        m_b->execute(text, timeout, out);
    }
    bool beginTrans(std::vector<db::ProviderError>& e) override {
        // The comma expression records the error and then yields false: the caller is told that no
        // transaction opened, and the inner engine was not asked for one.
        if (m_c.falla()) return e.push_back(Contador::error()), false;
        return m_b->beginTrans(e);
    }
    bool commitTrans(std::vector<db::ProviderError>& e) override {
        // A refused commit does not reach the inner engine either, so the transaction is still
        // open there. The save has to roll it back itself, which recorre verifies through
        // @@TRANCOUNT.
        if (m_c.falla()) return e.push_back(Contador::error()), false;
        return m_b->commitTrans(e);
    }
    bool rollbackTrans(std::vector<db::ProviderError>& e) override { return m_b->rollbackTrans(e); }
    int tranCount() const override { return m_b->tranCount(); }
    QStringList primaryKey(const QString& t) override { return m_b->primaryKey(t); }
    bool writeRow(const db::detail::RowWrite& r, db::detail::BatchResult& out, QVariant* id) override {
        // Rows may be written here instead of through execute, so this path has to be counted too.
        // One row is one call.
        if (m_c.falla()) return out.errors.push_back(Contador::error()), false;
        return m_b->writeRow(r, out, id);
    }
    Backend* wrapped() override { return m_b.get(); }

private:
    std::unique_ptr<Backend> m_b;
    Contador& m_c;
};

// Error questions get the answer under test; Yes/No questions Yes; the rest OK.
class DialogosFalla : public testsupport::ScriptedDialogs {
public:
    int respuesta = mb::Abort;
    int preguntas = 0;
    int msgBox(const QString& text, int style, const QString& title) override {
        const int botones = mb::buttonsOf(style);
        // The reply is queued just before the base class shows the box and takes it, so a round
        // with several error questions gets the same answer to each, and none is left over for
        // another kind of box.
        if (botones == mb::AbortRetryIgnore) {
            ++preguntas;
            ScriptedDialogs::answer(respuesta);
        } else if (botones == mb::YesNo) {
            ScriptedDialogs::answer(mb::Yes);
        }
        return ScriptedDialogs::msgBox(text, style, title);
    }
};

class GrabacionFallas : public BaseNumeracion {
protected:
    void SetUp() override {
        BaseNumeracion::SetUp();
        // Comes after the base fixture's own set-up so that the boxes of a save reach m_dialogos.
        // The service it displaces is kept, because TearDown has to put it back.
        m_anterior = platform::DialogService::install(m_dialogos);
    }
    void TearDown() override {
        // Removed before anything else so that the database opened by the next SetUp gets a bare
        // engine, and the rows prepara inserts there are not counted or refused.
        db::detail::setBackendWrapper({});
        platform::DialogService::install(m_anterior);
        BaseNumeracion::TearDown();
    }

    // The reference saves on a fresh copy of the demo.
    void prepara(bool liquidacion) {
        // A new form for each round: flags, grids and totals left by the save before must not
        // reach this one.
        f = std::make_unique<FormularioMemoria>(&servicios);
        f->InicializaGrids();
        f->MSFlexGrid1().setCols(9);
        f->MSFlexGrid1().setRows(1);
        f->MSFlexGrid2().setCols(18);
        f->MSFlexGrid2().setRows(1);
        f->setTextoCampo(QStringLiteral("CABCUENTA"), QStringLiteral("2.1.01.101"));
        f->setTextoCampo(QStringLiteral("CABNOMBRE"), QStringLiteral("Ferreteria Industrial del Norte S.A."));
        f->setTextoCampo(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        f->setTextoCampo(QStringLiteral("NUMERO"), QStringLiteral("00000012"));
        f->setTextoCampo(QStringLiteral("LETRA"), QStringLiteral("X"));
        f->setTextoCampo(QStringLiteral("Fecha"),
                         QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        f->setTextoCampo(QStringLiteral("Concepto"), QStringLiteral("Pago"));
        // Appends one line to a grid. Row 0 is the heading, so the row count before growing is the
        // index of the new row: the first call fills row 1.
        auto celdas = [](GrillaPago& g, std::initializer_list<std::pair<int, const char*>> c) {
            const int fila = g.Rows();
            g.setRows(fila + 1);
            for (const auto& [col, v] : c)
                g.setTextMatrix(fila, col, QString::fromLatin1(v));
        };
        // The order to settle and its application must be stored beforehand, since the save
        // replaces them. Voucher and cash are both 500, so nothing is asked about a difference,
        // and the entry has two lines, supplier and cash.
        if (liquidacion) {
            exec(QStringLiteral(
                "INSERT INTO V_MV_CPTE (TC, IdComprobante, IdComplemento, Cuenta, Importe, sucursal, "
                "Numero, Letra) VALUES ('OPG', '000100000001X', 0, '2.1.01.101', 500, '0001', "
                "'00000001', 'X')"));
            exec(QStringLiteral(
                "INSERT INTO MV_APLICACION (Cuenta, TC, Sucursal, Numero, Letra, Tco_Origen, "
                "Sucursal_Origen, numero_Origen, Letra_Origen, Importe, TC_PRINT, "
                "IdComprobante_PRINT) VALUES ('2.1.01.101', 'OPG', '0001', '00000001', 'X', 'FCC', "
                "'0001', '00001234', 'A', 500, 'OPG', '000100000001X')"));
            f->estado().mLiquidacion = true;
            f->estado().mIdOrdenALiquidar = QStringLiteral("000100000001X");
            celdas(f->MSFlexGrid1(), {{0, "FCC"}, {1, "0001"}, {2, "00001234"}, {3, "A"}, {5, "500"}});
            celdas(f->MSFlexGrid2(), {{0, "CAJA"}, {7, "500"}});
            f->Total(TotalPago::Cobrado).setText(QStringLiteral("500"));
            f->Total(TotalPago::Debitos).setText(QStringLiteral("500"));
            return;
        }
        // A credit note, cash, a cheque of others and a withholding of an agent.
        exec(QStringLiteral(
            "INSERT INTO V_MV_CPTE (Fecha, TC, IdComprobante, IdComplemento, Cuenta, Importe, "
            "sucursal, Numero, Letra, unegocio) VALUES ('2024-01-10', 'NCC', '000100000900A', 0, "
            "'2.1.01.101', 300, '0001', '00000900', 'A', '   1')"));
        // The sums agree, so no question about a difference comes up: cash 500, cheque 100 and
        // withholding 100 make the 700 paid, and the credit of 300 completes the 1000 of debits.
        // The entry has four lines, for the supplier, the cash, the cheque and the withholding;
        // the credit adds none.
        f->estado().mAgenteRetencion = true;
        f->estado().mCodRetGan = QStringLiteral("   1");
        f->setTextoCampo(QStringLiteral("RETGAN_IdRetencion"), QStringLiteral("   1"));
        celdas(f->MSFlexGrid1(), {{0, "FCC"}, {1, "0001"}, {2, "00001234"}, {3, "A"}, {5, "1000"}});
        celdas(f->MSFlexGrid2(), {{0, "NCC"}, {4, "A"}, {5, "000100000900"}, {7, "300"}});
        celdas(f->MSFlexGrid2(), {{0, "CAJA"}, {7, "500"}});
        celdas(f->MSFlexGrid2(), {{0, "VALT"},
                                  {2, "   1"},
                                  {4, "0001"},
                                  {5, "00012345"},
                                  {6, "01/01/2030"},
                                  {7, "100"},
                                  {14, "1.1.04.101"}});
        f->Total(TotalPago::Cobrado).setText(QStringLiteral("700"));
        f->Total(TotalPago::Creditos).setText(QStringLiteral("300"));
        f->Total(TotalPago::Debitos).setText(QStringLiteral("1000"));
        f->Total(TotalPago::RetGan).setText(QStringLiteral("100"));
    }

    void reabre() {
        // The same file is opened again, so what prepara inserted is kept. Only a connection
        // opened after the wrapper was installed goes through it, hence the close first.
        cierraBase(gDB());
        gDB().OpenServerADODB(false, db::adUseClient, db::sqliteConnectionText(ruta), false, false);
        gDB().gEsAdmin = true;
    }

    QString huella() {
        return valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM V_MV_CPTE) || '/' || (SELECT COUNT(*) FROM "
                                    "MV_ASIENTOS) || '/' || (SELECT "
                                    "COUNT(*) FROM MV_APLICACION) || '/' || (SELECT SUM(Importe) FROM "
                                    "MV_APLICACION) || '/' || (SELECT "
                                    "COUNT(*) FROM V_MV_CPTEACCIONES) || '/' || (SELECT X_ULTIMO_NRO FROM "
                                    "V_TA_CPTE WHERE CODIGO = 'PG' AND "
                                    "TALONARIO = 1) || '/' || (SELECT COUNT(*) FROM v_ta_motivovta) || '/' "
                                    "|| (SELECT IFNULL(Finalizada, 0) "
                                    "FROM V_MV_CPTE WHERE TC = 'OPG' AND IdComprobante = '000100000001X')"));
    }
    int pagos() {
        return entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = 'PG' AND IdComprobante = "
                                     "'000100000012X'"));
    }
    // The order is whole: header, audit row, balanced entry, applications, book moved once.
    void ordenCompleta(int lineas) {
        EXPECT_EQ(pagos(), 1);
        EXPECT_EQ(entero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEACCIONES WHERE IdComprobante = "
                                        "'000100000012X'")),
                  1);
        EXPECT_EQ(entero(QStringLiteral(
                      "SELECT COUNT(*) FROM MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012'")),
                  lineas);
        // SQLite gives 1 for a true comparison, so the text 1 means that debits less credits come
        // to exactly zero.
        EXPECT_EQ(valor(QStringLiteral(
                      "SELECT SUM(CASE WHEN [DEBE-HABER] = 'D' THEN Importe ELSE -Importe END) = 0 "
                      "FROM MV_ASIENTOS WHERE TC = 'PG' AND Numero = '00000012'")),
                  QStringLiteral("1"));
        EXPECT_GT(entero(QStringLiteral("SELECT COUNT(*) FROM MV_APLICACION WHERE IdComprobante_PRINT = "
                                        "'000100000012X'")),
                  0);
        // X_ULTIMO_NRO holds the next number to hand out. With order 12 saved once it must read
        // 13: still 12 would mean the book did not move, 14 that it moved twice.
        EXPECT_EQ(entero(QStringLiteral(
                      "SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PG' AND TALONARIO = 1")),
                  13);
    }

    void recorre(bool liquidacion, int respuesta, int lineas) {
        int n = 1;
        for (; n < 600; ++n) {
            SCOPED_TRACE(QStringLiteral("falla en la llamada %1").arg(n).toStdString());
            if (n > 1) {
                // A save that passed leaves number 12 used, so each round after the first starts
                // again from a new copy of the database.
                TearDown();
                SetUp();
            }
            m_dialogos->clear();
            m_dialogos->respuesta = respuesta;
            prepara(liquidacion);
            // Assigned in place, since the wrapper keeps a reference to this very object. activo
            // is false again, so the reopening and the counts taken below use up no call numbers.
            m_contador = Contador{};
            Contador& contador = m_contador;
            db::detail::setBackendWrapper([&](std::unique_ptr<db::detail::Backend> b) {
                return std::make_unique<MotorConFalla>(std::move(b), contador);
            });
            reabre();
            const QString antes = huella();
            const int errores = entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR"));
            // Armed only around the save. The counter goes on counting after the fault, but equals
            // fallaEn once, so a single call fails and the clean-up after it meets a working
            // engine.
            contador.fallaEn = n;
            contador.activo = true;
            pago::ActualizarDatos(*f);
            contador.activo = false;
            // If the save makes 50 counted calls, round 51 ends with llamadas at 50: no fault
            // happened, the order is checked as an ordinary save, and the loop stops.
            const bool alcanzada = contador.llamadas >= n;
            EXPECT_EQ(entero(QStringLiteral("SELECT @@TRANCOUNT")), 0);
            // A failed save may log one error row. More would mean that the same fault was
            // reported twice.
            EXPECT_LE(entero(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")), errores + 1);
            if (pagos() == 0) {
                // An order that is not there without a fault having struck is a failure of the
                // save itself, so the round stops here.
                ASSERT_TRUE(alcanzada);
                EXPECT_TRUE(f->estado().mErrorValidacion);
                EXPECT_EQ(huella(), antes);
                // The same form saves the same number once the fault is gone.
                f->estado().mErrorValidacion = f->estado().mNumeracionDuplicada = false;
                pago::ActualizarDatos(*f);
                EXPECT_FALSE(f->estado().mErrorValidacion);
                ordenCompleta(lineas);
            } else {
                ordenCompleta(lineas);
                // Committed: the save command starts a new order instead of saving again.
                EXPECT_FALSE(f->estado().mErrorValidacion);
                EXPECT_FALSE(f->estado().mNumeracionDuplicada);
            }
            if (!alcanzada) break;
        }
        // The lower bound shows that the faults really went deep into the save; the upper one that
        // the loop ended by its break and not by running out of rounds.
        EXPECT_GT(n, 20);
        EXPECT_LT(n, 600);
    }

    Contador m_contador;
    std::shared_ptr<DialogosFalla> m_dialogos = std::make_shared<DialogosFalla>();
    std::shared_ptr<platform::DialogService> m_anterior;
    ServiciosFijos servicios;
    std::unique_ptr<FormularioMemoria> f;
};

TEST_F(GrabacionFallas, PlainSaveAnsweringAbort) {
    // Four entry lines are expected: supplier, cash, cheque and withholding.
    recorre(false, mb::Abort, 4);
}

TEST_F(GrabacionFallas, PlainSaveAnsweringIgnore) {
    // Ignoring the error must not let a half-written order through: the same checks hold as for
    // Abort.
    recorre(false, mb::Ignore, 4);
}

TEST_F(GrabacionFallas, LiquidationAnsweringAbort) {
    // Two entry lines are expected: supplier and cash.
    recorre(true, mb::Abort, 2);
}

TEST_F(GrabacionFallas, LiquidationAnsweringIgnore) {
    // Here the form also carries the order being settled, so ignoring a fault must not leave it
    // closed without its payment, or the payment without its entry.
    recorre(true, mb::Ignore, 2);
}

} // namespace
} // namespace pagostest
