// Number-book choice, the advance after a save and the accounting-entry numbers.
#include "base_numeracion.h"

#include "db/engine/connection.h"

using pagostest::BaseNumeracion;

namespace {

// Carries the arguments that the choice routine both reads and rewrites, so a test can look at the
// answer as one value.
struct Eleccion {
    QString suc, nro, let, hasta;
    bool modifica = false;
};

// Copies the inputs into the result and lets the routine overwrite them there. The chosen book
// does not come back in the result but in ast::gTalonario, so a test reads that before its next
// choice replaces it.
Eleccion elige(const QString& tc, const QString& suc, const QString& let, const QString& unidad = {},
               const QString& nro = {}) {
    Eleccion e{suc, nro, let, QStringLiteral("99999999")};
    ast::Obtener_Nro_Comprobante_Contable(tc, e.suc, e.nro, e.let, e.modifica, unidad, e.hasta);
    return e;
}

// Builds the column map of a book from a short literal list. A column given twice keeps the later
// value, as QMap::insert replaces.
QMap<QString, QString> cols(std::initializer_list<std::pair<const char*, QString>> l) {
    QMap<QString, QString> m;
    for (const auto& p : l)
        m.insert(QString::fromLatin1(p.first), p.second);
    return m;
}

// The quotes belong to the value: the maps hold SQL text, so a list of letters is written quoted
// while the numbers go bare.
const QString kA = QStringLiteral("'A'");

} // namespace

class Talonarios : public BaseNumeracion {};

// The same type and letter are asked twice and differ in the unit alone: unit 2 leads to book 3
// with branch 0002, no unit to book 1 with branch 0001. The second call also shows that nothing of
// the first choice sticks.
TEST_F(Talonarios, LibroDeLaUnidadAntesQueElGeneral) {
    Eleccion e = elige(QStringLiteral("PG"), {}, QStringLiteral("A"), QStringLiteral("2"));
    EXPECT_EQ(ast::gTalonario, 3);
    EXPECT_EQ(e.suc, QStringLiteral("0002"));
    EXPECT_EQ(e.nro, QStringLiteral("00000001")); // a book at 0 proposes 1
    e = elige(QStringLiteral("PG"), {}, QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 1);
    EXPECT_EQ(e.suc, QStringLiteral("0001"));
    EXPECT_EQ(e.nro, QStringLiteral("00000125"));
    EXPECT_EQ(e.hasta, QStringLiteral("99999999"));
    EXPECT_FALSE(e.modifica);
    EXPECT_TRUE(dialogos->calls().empty());
}

// A type whose books are used up and a type without books end differently: the first empties
// branch and number and tells the user, the second falls back to fixed values in silence. Book ZZ
// is used up because its last number, 50, equals its upper limit.
TEST_F(Talonarios, LibroAgotadoYTipoSinLibros) {
    libro(QStringLiteral("ZZ"), 1,
          cols({{"Letras", QStringLiteral("'X'")},
                {"X_ULTIMO_NRO", QStringLiteral("50")},
                {"X_NRO_HASTA", QStringLiteral("50")}}));
    // No book of this test has number 9, so finding it again after the call proves that a failed
    // choice leaves the current book alone.
    ast::gTalonario = 9;
    Eleccion e = elige(QStringLiteral("ZZ"), {}, {});
    EXPECT_EQ(e.suc, QString());
    EXPECT_EQ(e.nro, QString());
    EXPECT_EQ(ast::gTalonario, 9);
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_EQ(dialogos->texts()[0],
              QStringLiteral("Todos los talonarios del comprobante ZZ se encuentran utilizados, "
                             "debe dar de alta un nuevo talonario para el comprobante ZZ"));
    EXPECT_EQ(dialogos->calls()[0].title, QString());

    // No book at all; a code with an apostrophe is an ordinary value.
    for (const QString& tc : {QStringLiteral("QQ"), QStringLiteral("O'K")}) {
        // The branch and letter asked for, 0005 and A, do not survive: without a book the answer
        // is 1, 1 and X, with no zero filling. The apostrophe in O'K would end the string early in
        // a query built by pasting the code in.
        e = elige(tc, QStringLiteral("0005"), QStringLiteral("A"));
        EXPECT_EQ(e.suc, QStringLiteral("1"));
        EXPECT_EQ(e.nro, QStringLiteral("1"));
        EXPECT_EQ(e.let, QStringLiteral("X"));
    }
    // Still the one box of ZZ: neither of the two codes without books added a notice.
    EXPECT_EQ(dialogos->texts().size(), 1u);
}

TEST_F(Talonarios, LetrasDeLosLibros) {
    // "*B" keeps the books that serve B.
    libro(QStringLiteral("ZL"), 1,
          cols({{"Letras", kA},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"A_NRO_HASTA", QStringLiteral("999")}}));
    libro(QStringLiteral("ZL"), 2,
          cols({{"Letras", QStringLiteral("'AB'")},
                {"B_SUC_DEFAULT", QStringLiteral("4")},
                {"B_ULTIMO_NRO", QStringLiteral("7")},
                {"B_NRO_HASTA", QStringLiteral("999")}}));
    // The star is a filter mark and does not come back in the letter. Book 1 serves A alone and
    // drops out, so book 2 answers with its B columns: branch 4 becomes 0004 and the stored 7 is
    // proposed as it is, not 8.
    Eleccion e = elige(QStringLiteral("ZL"), {}, QStringLiteral("*B"));
    EXPECT_EQ(ast::gTalonario, 2);
    EXPECT_EQ(e.let, QStringLiteral("B"));
    EXPECT_EQ(e.suc, QStringLiteral("0004"));
    EXPECT_EQ(e.nro, QStringLiteral("00000007"));

    // "B" against a book "A" used up for A, then a book "AB": the second, with B.
    libro(
        QStringLiteral("ZM"), 1,
        cols(
            {{"Letras", kA}, {"A_ULTIMO_NRO", QStringLiteral("10")}, {"A_NRO_HASTA", QStringLiteral("10")}}));
    // Both letters of this book have room, with different numbers, so the answer shows which
    // columns were read: 5 comes from B, while 3 would mean the letter of the first book had been
    // carried over.
    libro(QStringLiteral("ZM"), 2,
          cols({{"Letras", QStringLiteral("'AB'")},
                {"A_ULTIMO_NRO", QStringLiteral("3")},
                {"A_NRO_HASTA", QStringLiteral("999")},
                {"B_SUC_DEFAULT", QStringLiteral("2")},
                {"B_ULTIMO_NRO", QStringLiteral("5")},
                {"B_NRO_HASTA", QStringLiteral("999")}}));
    e = elige(QStringLiteral("ZM"), {}, QStringLiteral("B"));
    EXPECT_EQ(ast::gTalonario, 2);
    EXPECT_EQ(e.let, QStringLiteral("B"));
    EXPECT_EQ(e.nro, QStringLiteral("00000005"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// FC and ZO get identical books, one for branch 1 and one for branch 3, so a difference in the
// answers can come from the type alone. FC keeps to the branch asked for and takes book 2; ZO
// takes the first book and has its branch rewritten from 0003 to 0001.
TEST_F(Talonarios, SucursalDeLosTiposQueLaRespetan) {
    for (const QString& tc : {QStringLiteral("FC"), QStringLiteral("ZO")}) {
        libro(tc, 1,
              cols({{"Letras", kA},
                    {"A_SUC_DEFAULT", QStringLiteral("1")},
                    {"A_ULTIMO_NRO", QStringLiteral("9")},
                    {"A_NRO_HASTA", QStringLiteral("999")}}));
        libro(tc, 2,
              cols({{"Letras", kA},
                    {"A_SUC_DEFAULT", QStringLiteral("3")},
                    {"A_ULTIMO_NRO", QStringLiteral("20")},
                    {"A_NRO_HASTA", QStringLiteral("999")}}));
    }
    Eleccion e = elige(QStringLiteral("FC"), QStringLiteral("0003"), QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 2);
    EXPECT_EQ(e.nro, QStringLiteral("00000020"));
    e = elige(QStringLiteral("ZO"), QStringLiteral("0003"), QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 1);
    EXPECT_EQ(e.suc, QStringLiteral("0001"));
    // A forced branch that no book has lists every book; FC still tests the branch.
    e = elige(QStringLiteral("FC"), QStringLiteral("*0003"), QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 2);
    e = elige(QStringLiteral("FC"), QStringLiteral("*0007"), QStringLiteral("A"), {}, QStringLiteral("1"));
    // No FC book has branch 7, so the branch comes back without its star, unfilled by a book, and
    // the number stays at 1.
    EXPECT_EQ(e.suc, QStringLiteral("0007"));
    EXPECT_EQ(e.nro, QStringLiteral("1"));

    // The user's own branch and letters, for FC without a branch.
    libro(QStringLiteral("FC"), 3,
          cols({{"Letras", QStringLiteral("'AB'")},
                {"B_SUC_DEFAULT", QStringLiteral("3")},
                {"B_ULTIMO_NRO", QStringLiteral("44")},
                {"B_NRO_HASTA", QStringLiteral("999")}}));
    // The user's row outweighs the letter passed in: A is asked, yet B in branch 3 is served. Book
    // 3 is the one FC book with B columns, which makes its 44 recognisable in the answer.
    exec(QStringLiteral("UPDATE TA_USUARIOS SET sucot = '0003', letot = 'B' WHERE NOMBRE = 'admin'"));
    e = elige(QStringLiteral("FC"), {}, QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 3);
    EXPECT_EQ(e.suc + e.nro + e.let, QStringLiteral("000300000044B"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// The advance after a save.
class AvanceTalonario : public BaseNumeracion {
protected:
    // The base set-up comes first because the book is written into the database it prepares.
    // Setting the current book to 1 stands for the choice that precedes a save.
    void SetUp() override {
        BaseNumeracion::SetUp();
        libro(QStringLiteral("ZA"), 1,
              cols({{"Letras", kA},
                    {"A_SUC_DEFAULT", QStringLiteral("1")},
                    {"A_ULTIMO_NRO", QStringLiteral("125")},
                    {"A_NRO_HASTA", QStringLiteral("99999999")}}));
        ast::gTalonario = 1;
    }
    // Reads by code alone, which is enough while ZA has a single book; the test with two books of
    // one type filters by TALONARIO as well.
    QString actual() {
        return valor(QStringLiteral("SELECT A_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'ZA'"));
    }
};

// The number passed is the next free one, one past the number just saved: saving 125 sends 126.
// The steps build on the value left by the one before, so their order matters: 126, then 130 kept
// against 126, then NULL raised to 126, then 127.
TEST_F(AvanceTalonario, SoloHaciaAdelante) {
    EXPECT_TRUE(ast::ConsultaComprobante(QStringLiteral("ZA"), QStringLiteral("COMPRAS"),
                                         QStringLiteral("0001"), QStringLiteral("126"), QStringLiteral("A")));
    EXPECT_EQ(actual(), QStringLiteral("126"));
    EXPECT_FALSE(
        valor(QStringLiteral("SELECT FechaHora_Modificacion FROM V_TA_CPTE WHERE CODIGO = 'ZA'")).isEmpty());
    exec(QStringLiteral("UPDATE V_TA_CPTE SET A_ULTIMO_NRO = 130 WHERE CODIGO = 'ZA'"));
    ast::ConsultaComprobante(QStringLiteral("ZA"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("126"), QStringLiteral("A"));
    EXPECT_EQ(actual(), QStringLiteral("130"));
    // In SQL a comparison with NULL is neither true nor false, so a plain "stored below new"
    // condition would skip this row and the book would never start moving.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET A_ULTIMO_NRO = NULL WHERE CODIGO = 'ZA'"));
    ast::ConsultaComprobante(QStringLiteral("ZA"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("126"), QStringLiteral("A"));
    EXPECT_EQ(actual(), QStringLiteral("126"));
    // Another branch changes nothing.
    ast::ConsultaComprobante(QStringLiteral("ZA"), QStringLiteral("COMPRAS"), QStringLiteral("0002"),
                             QStringLiteral("140"), QStringLiteral("A"));
    EXPECT_EQ(actual(), QStringLiteral("126"));
    // A type numbered from another type's books moves those.
    cfg(QStringLiteral("NUM_ZB"), QStringLiteral("ZA"));
    // The setting above points ZB at the books of ZA, so a save under ZB raises the ZA row from
    // 126 to 127.
    ast::ConsultaComprobante(QStringLiteral("ZB"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("127"), QStringLiteral("A"));
    EXPECT_EQ(actual(), QStringLiteral("127"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// Two books of one branch and letter with adjoining ranges, 1 to 131 and 132 to 200. The number
// alone has to tell which of them a save belongs to.
TEST_F(AvanceTalonario, UltimoNumeroDelRangoPasaAlLibroSiguiente) {
    libro(QStringLiteral("ZC"), 1,
          cols({{"Letras", kA},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"A_ULTIMO_NRO", QStringLiteral("130")},
                {"A_NRO_DESDE", QStringLiteral("1")},
                {"A_NRO_HASTA", QStringLiteral("131")}}));
    libro(QStringLiteral("ZC"), 2,
          cols({{"Letras", kA},
                {"A_SUC_DEFAULT", QStringLiteral("1")},
                {"A_ULTIMO_NRO", QStringLiteral("132")},
                {"A_NRO_DESDE", QStringLiteral("132")},
                {"A_NRO_HASTA", QStringLiteral("200")}}));
    auto ultimo = [&](int talonario) {
        return valor(
            QStringLiteral("SELECT A_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'ZC' AND TALONARIO = %1")
                .arg(talonario));
    };
    Eleccion e = elige(QStringLiteral("ZC"), {}, QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 1);
    EXPECT_EQ(e.nro, QStringLiteral("00000130"));
    // Saving the last number the book proposes moves it past its range; the next choice takes
    // the next book.
    ast::ConsultaComprobante(QStringLiteral("ZC"), QStringLiteral("COMPRAS"), e.suc, QStringLiteral("131"),
                             e.let);
    EXPECT_EQ(ultimo(1), QStringLiteral("131"));
    // Book 1 now holds 131, equal to its upper limit, so the choice counts it as used up and goes
    // on to book 2.
    e = elige(QStringLiteral("ZC"), {}, QStringLiteral("A"));
    EXPECT_EQ(ast::gTalonario, 2);
    EXPECT_EQ(e.nro, QStringLiteral("00000132"));
    // A number typed from the first book's range advances that book, not the current one.
    ast::ConsultaComprobante(QStringLiteral("ZC"), QStringLiteral("COMPRAS"), e.suc, QStringLiteral("132"),
                             e.let);
    // The 132 passed means that 131 was saved, and 131 lies in the range of book 1. That book
    // therefore becomes current and goes to 132, past its limit, while book 2 keeps its own 132.
    EXPECT_EQ(ast::gTalonario, 1);
    EXPECT_EQ(ultimo(1), QStringLiteral("132"));
    EXPECT_EQ(ultimo(2), QStringLiteral("132"));
    // The first number of the second book advances the second.
    ast::ConsultaComprobante(QStringLiteral("ZC"), QStringLiteral("COMPRAS"), e.suc, QStringLiteral("133"),
                             e.let);
    // Here 133 stands for a saved 132, the first number of the range 132 to 200, so book 2 becomes
    // current again and moves.
    EXPECT_EQ(ast::gTalonario, 2);
    EXPECT_EQ(ultimo(2), QStringLiteral("133"));
}

TEST_F(AvanceTalonario, TiposSinLibroYTablaDeTipos) {
    ast::ConsultaComprobante(QStringLiteral("ZN"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("2"), QString());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_EQ(
        dialogos->calls()[0].text,
        QStringLiteral("Error en grabacion del Comprobante, no se ha encontrado el comprobante configurado"));
    EXPECT_EQ(dialogos->calls()[0].title, QStringLiteral("ATENCION"));
    EXPECT_EQ(dialogos->calls()[0].icon(), platform::mb::Critical);

    // ZT has a row in the voucher-type table and no number book, so the advance has to fall back
    // on that table; ZN above had neither and got the error box.
    exec(QStringLiteral("INSERT INTO TA_COMPROBANTES (CODIGO, Sistema, A_SUC_DEFAULT, A_ULTIMO_NRO) "
                        "VALUES ('ZT', 'COMPRAS', 1, 50)"));
    // A book of the voucher-type table is never set back: 41 would give 41 to 50 again.
    ast::ConsultaComprobante(QStringLiteral("ZT"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("41"), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT A_ULTIMO_NRO FROM TA_COMPROBANTES WHERE CODIGO = 'ZT'")),
              QStringLiteral("50"));
    ast::ConsultaComprobante(QStringLiteral("ZT"), QStringLiteral("COMPRAS"), QStringLiteral("0001"),
                             QStringLiteral("51"), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT A_ULTIMO_NRO FROM TA_COMPROBANTES WHERE CODIGO = 'ZT'")),
              QStringLiteral("51"));
    EXPECT_EQ(dialogos->calls().size(), 1u);
}

// Entry numbers per month, period and entry type, past the cost-centre rows.
TEST_F(Talonarios, NumerosDeAsiento) {
    // With no entries stored yet the numbering starts at 1.
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("ZAS")), 1);
    for (int n = 1; n <= 7; ++n)
        asiento(QStringLiteral("PG"), QStringLiteral("0001"),
                QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')), QStringLiteral("A"), 5, n,
                QStringLiteral("1"), QStringLiteral("ZAS"));
    // Three decoys, each differing from the wanted key in one part: month 6, period 2, type OTR.
    // Losing one of the filters would give 51, 61 or 71 in place of 8.
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000050"), QStringLiteral("A"), 6,
            50, QStringLiteral("1"), QStringLiteral("ZAS"));
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000060"), QStringLiteral("A"), 5,
            60, QStringLiteral("2"), QStringLiteral("ZAS"));
    asiento(QStringLiteral("PG"), QStringLiteral("0001"), QStringLiteral("00000070"), QStringLiteral("A"), 5,
            70, QStringLiteral("1"), QStringLiteral("OTR"));
    // The blanks around the period and type are trimmed before comparing; the highest matching
    // entry is 7, so 8 follows.
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1 "), QStringLiteral(" ZAS ")), 8);
    auto ccosto = [&](int n) {
        exec(QStringLiteral(
                 "INSERT INTO MV_ASIENTOSCCOSTO (Cuenta, CCosto, [numero asiento], MES_OPERATIVO, Periodo, "
                 "Tipo_Reg) VALUES ('1.1.01.001', '   1', %1, 5, '1', 'ZAS')")
                 .arg(n));
    };
    // A cost-centre row at 5 lies below the 8 already due and changes nothing. Rows at 8 and 9
    // occupy those numbers without an entry, so the next free one is 10.
    ccosto(5);
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("ZAS")), 8);
    ccosto(8);
    ccosto(9);
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("ZAS")), 10);
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("Z'S")), 1);
    EXPECT_TRUE(dialogos->calls().empty());
}

// The layer's date literal is a date on the embedded engine: a date column stores it in its one form
// and compares it with the regional form (two bare literals compare as text, as on the server).
TEST_F(Talonarios, LiteralDeFecha) {
    const QString lit = db::sqlDateLiteral(QDateTime(QDate(2021, 7, 1), QTime(0, 0)));
    EXPECT_EQ(lit, QStringLiteral("'2021-07-01T00:00:00'"));
    // The data holds two PG books, hence the count of 2 in both checks. One column gets a bare day
    // and the other a time as well, so both forms of the literal are stored and found again.
    exec(QStringLiteral("UPDATE V_TA_CPTE SET VenceA = %1, FechaHora_Modificacion = %2 WHERE CODIGO = 'PG'")
             .arg(lit, db::sqlDateLiteral(QDateTime(QDate(2021, 7, 1), QTime(10, 30)))));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_CPTE WHERE VenceA = '01/07/2021'")),
              QStringLiteral("2"));
    EXPECT_EQ(valor(QStringLiteral(
                  "SELECT COUNT(*) FROM V_TA_CPTE WHERE FechaHora_Modificacion = '01/07/2021 10:30'")),
              QStringLiteral("2"));
}

// A failed read never yields entry 0: the routine answers nothing and the save ends.
TEST_F(Talonarios, NumeroDeAsientoFallidoNoEsCero) {
    // Without this table the cost-centre part of the numbering cannot be read. The failure is
    // asked about twice, by the read and by the routine, so two answers are queued for each call.
    exec(QStringLiteral("DROP TABLE MV_ASIENTOSCCOSTO"));
    dialogos->answer(platform::mb::Abort); // the read's own question
    dialogos->answer(platform::mb::Abort); // the routine's
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("ZAS")), std::nullopt);
    // Inside the save's transaction Ignore leaves too.
    dialogos->answer(platform::mb::Ignore);
    dialogos->answer(platform::mb::Ignore);
    EXPECT_EQ(ast::ValidaTCRegistraciones(5, QStringLiteral("1"), QStringLiteral("ZAS"), true), std::nullopt);
    const auto& ultima = dialogos->calls().back();
    EXPECT_TRUE(ultima.text.contains(QStringLiteral("ValidaTCRegistraciones")) ||
                ultima.title.contains(QStringLiteral("ValidaTCRegistraciones")));
}
