// The quotation request through the window interface, with a fake window on the demo's rates.
#include "base_demo_pagos.h"

#include "payment/accounts/cotizacion.h"

#include "core/login_context.h"
#include "platform/regional.h"

#include <QDate>

namespace {

using pagostest::BaseDemoPagos;

// What the fake saw when it was shown, and what the clerk "types" before it closes.
struct Vista {
    // The counters sit here and not in the window, because the window is destroyed before the test
    // can look at it. Each creation should be matched by one destruction.
    int creadas = 0, destruidas = 0, mostradas = 0;
    // No entry of the list has index -2, so this value remains only when no window was shown.
    int indice = -2;
    bool habilitada = true;
    QString cotizacion, cantidad, importe;
    // Runs after the fields above are filled in. Left empty, it stands for a clerk who closes the
    // window without touching anything.
    std::function<void(ModMediosDePago::VentanaCotiz&)> alMostrar;
};

// Stands in for the real window: it keeps the texts in memory and reports to a Vista that outlives
// it.
class VentanaFalsa : public ModMediosDePago::VentanaCotiz {
public:
    explicit VentanaFalsa(Vista& v) : m_vista(v) { ++m_vista.creadas; }
    ~VentanaFalsa() override { ++m_vista.destruidas; }
    QString Cantidad() const override { return m_cantidad; }
    void setCantidad(const QString& t) override { m_cantidad = t; }
    QString Importe() const override { return m_importe; }
    void setImporte(const QString& t) override { m_importe = t; }
    QString Cotizacion() const override { return m_cotizacion; }
    void setCotizacion(const QString& t) override { m_cotizacion = t; }
    // Three currencies, indexes 0 to 2. Currency "2" is index 1, while currency "7" would need
    // index 6 and so has no entry.
    int ListCount() const override { return 3; }
    int ListIndex() const override { return m_indice; }
    // Takes any index without complaint, so the error 380 expected for currency 7 is not raised by
    // this window.
    void setListIndex(int i) override { m_indice = i; }
    void setMonedaHabilitada(bool h) override { m_habilitada = h; }
    // The snapshot is taken before alMostrar runs. Vista therefore holds what the routine put into
    // the window, and what the clerk types shows only in the routine's output arguments.
    void mostrarModal() override {
        ++m_vista.mostradas;
        m_vista.indice = m_indice;
        m_vista.habilitada = m_habilitada;
        m_vista.cotizacion = m_cotizacion;
        m_vista.cantidad = m_cantidad;
        m_vista.importe = m_importe;
        if (m_vista.alMostrar) m_vista.alMostrar(*this);
    }

private:
    Vista& m_vista;
    QString m_cantidad, m_importe, m_cotizacion;
    // This is also what the routine reads back when its own choice failed: index 0 returns as
    // currency "1".
    int m_indice = 0; // the list chooses its first currency on loading
    bool m_habilitada = true;
};

class Cotizacion : public BaseDemoPagos {
protected:
    // The default regional settings give the decimal comma and the thousands point that the
    // expected texts use, and two decimals fix the form of the amount.
    void SetUp() override {
        BaseDemoPagos::SetUp();
        platform::RegionalSettings::resetToDefault();
        ModGlobal::gCantidadDecimales = QStringLiteral("2");
        // The factory captures this fixture and is kept outside it, so it must be taken out again
        // before the fixture goes away.
        ModMediosDePago::setFabricaVentanaCotiz([this] { return std::make_unique<VentanaFalsa>(vista); });
    }
    // The factory goes first, so that no later test can build a window on a destroyed Vista.
    void TearDown() override {
        ModMediosDePago::setFabricaVentanaCotiz({});
        BaseDemoPagos::TearDown();
    }
    QString hoy() const { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }
    Vista vista;
};

// The window must open on index 1 with the currency locked and the day's rate filled in. The
// clerk's 100 at 350,5 then replaces that rate and returns as 100 × 350,5 = 35050,00.
TEST_F(Cotizacion, ForeignCurrencyOpensFixedOnItWithTheDaysRate) {
    vista.alMostrar = [](ModMediosDePago::VentanaCotiz& v) {
        v.setCantidad(QStringLiteral("100"));
        v.setCotizacion(QStringLiteral("350,5"));
        v.setImporte(ModMediosDePago::ImporteCotizado(v.Cantidad(), v.Cotizacion()));
    };
    // The "x" must not reach the window: the quotation passed in is replaced by the day's rate,
    // whereas quantity and amount are shown as they came.
    QString moneda = QStringLiteral("2"), cotizacion = QStringLiteral("x"), cantidad, importe;
    ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe, hoy());
    EXPECT_EQ(vista.indice, 1);
    EXPECT_FALSE(vista.habilitada);
    EXPECT_EQ(vista.cotizacion, QStringLiteral("1015,75"));
    EXPECT_EQ(vista.cantidad, QString());
    EXPECT_EQ(vista.importe, QString());
    EXPECT_EQ(moneda, QStringLiteral("2"));
    EXPECT_EQ(cotizacion, QStringLiteral("350,5"));
    EXPECT_EQ(cantidad, QStringLiteral("100"));
    EXPECT_EQ(importe, QStringLiteral("35050,00"));
    // Every line gets a fresh dialog, released afterwards.
    moneda = QStringLiteral("3");
    // The arguments still hold the first answer. The quantity 100 is shown again, but the typed
    // 350,5 gives way to the rate of currency 3.
    ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe, hoy());
    EXPECT_EQ(vista.cotizacion, QStringLiteral("1098,4"));
    EXPECT_EQ(vista.cantidad, QStringLiteral("100"));
    EXPECT_EQ(vista.creadas, 2);
    EXPECT_EQ(vista.destruidas, 2);
    EXPECT_TRUE(dialogos->calls().empty());
}

// Nobody types here, so the rate the window opened with, 950,5 instead of today's 1015,75, comes
// back unchanged in the argument.
TEST_F(Cotizacion, AnEarlierDateTakesTheRateInForceThen) {
    QString moneda = QStringLiteral("2"), cotizacion, cantidad, importe;
    ModMediosDePago::PideCotizacionMoneda(
        moneda, cotizacion, cantidad, importe,
        QDate::currentDate().addDays(-5).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(vista.cotizacion, QStringLiteral("950,5"));
    EXPECT_EQ(cotizacion, QStringLiteral("950,5"));
}

TEST_F(Cotizacion, ACurrencyTheListLacksTakesTheErrorRoad) {
    // Abort: the routine leaves with its arguments as they were.
    dialogos->answer(platform::mb::Abort);
    QString moneda = QStringLiteral("7"), cotizacion = QStringLiteral("c"), cantidad = QStringLiteral("5"),
            importe = QStringLiteral("i");
    ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe, hoy());
    ASSERT_EQ(dialogos->calls().size(), 1u);
    EXPECT_TRUE(dialogos->calls()[0].title.contains(QStringLiteral("PideCotizacionMoneda")));
    EXPECT_TRUE(dialogos->calls()[0].text.contains(QStringLiteral("380")));
    EXPECT_EQ(vista.mostradas, 0);
    // The window already existed when the error came up, and it must be released although it was
    // never shown.
    EXPECT_EQ(vista.destruidas, 1);
    // The four arguments are joined to compare them at once; each has a different text, so a
    // changed one would show.
    EXPECT_EQ(moneda + cotizacion + cantidad + importe, QStringLiteral("7c5i"));
    // Ignore: it goes on; a currency without a rate column reads 0.
    dialogos->clear();
    dialogos->answer(platform::mb::Ignore);
    ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe, hoy());
    EXPECT_EQ(vista.mostradas, 1);
    EXPECT_EQ(vista.cotizacion, QStringLiteral("0"));
    // The currency is read back from the list, which stayed on index 0, so 0 + 1 gives "1" and the
    // "7" passed in is lost.
    EXPECT_EQ(moneda, QStringLiteral("1"));
    EXPECT_EQ(cantidad, QStringLiteral("5"));
}

// The empty factory replaces the one from SetUp. The routine must then return quietly, with no
// message and its arguments untouched.
TEST_F(Cotizacion, WithoutAWindowNothingChanges) {
    ModMediosDePago::setFabricaVentanaCotiz({});
    QString moneda = QStringLiteral("2"), cotizacion = QStringLiteral("c"), cantidad, importe;
    ModMediosDePago::PideCotizacionMoneda(moneda, cotizacion, cantidad, importe, hoy());
    EXPECT_EQ(moneda + cotizacion, QStringLiteral("2c"));
    EXPECT_TRUE(dialogos->calls().empty());
}

// There is no fixture here, so the test sets the regional settings and the number of decimals
// itself.
TEST(ImporteCotizado, QuantityTimesQuotationWithTheConfiguredDecimals) {
    platform::RegionalSettings::resetToDefault();
    ModGlobal::gCantidadDecimales = QStringLiteral("2");
    EXPECT_EQ(ModMediosDePago::ImporteCotizado(QStringLiteral("100"), QStringLiteral("350,5")),
              QStringLiteral("35050,00"));
    // The point groups thousands on input and is not written on output: 1000,5 × 1015,75 =
    // 1016257,875, which rounds to 1016257,88.
    EXPECT_EQ(ModMediosDePago::ImporteCotizado(QStringLiteral("1.000,5"), QStringLiteral("1015,75")),
              QStringLiteral("1016257,88"));
    // An empty text and one that is no number both count as zero.
    EXPECT_EQ(ModMediosDePago::ImporteCotizado(QString(), QStringLiteral("abc")), QStringLiteral("0,00"));
    // 1,2 × 10,2958 = 12,354 96: rounded once, not by way of 12,3550.
    EXPECT_EQ(ModMediosDePago::ImporteCotizado(QStringLiteral("1,2"), QStringLiteral("10,2958")),
              QStringLiteral("12,35"));
    EXPECT_EQ(ModMediosDePago::ImporteCotizado(QStringLiteral("10"), QStringLiteral("-2,5")),
              QStringLiteral("-25,00"));
    // The raw value counts ten-thousandths: 10157500 is 1015,7500, written without its trailing
    // zeros.
    EXPECT_EQ(ModMediosDePago::TextoCotizacion(platform::Currency::fromRaw(10157500)),
              QStringLiteral("1015,75"));
    EXPECT_EQ(ModMediosDePago::TextoCotizacion(platform::Currency()), QStringLiteral("0"));
}

// A quotation the entry's decimal(18,4) cannot hold is refused in the dialog: a fifth decimal would
// be saved rounded, fifteen figures not at all.
TEST(RechazoCotizacion, TakesOnlyWhatTheEntryStores) {
    platform::RegionalSettings::resetToDefault();
    // An empty answer means accepted. The last value is the upper limit itself, fourteen whole
    // digits and four decimals, and "1.015,7525" shows that the grouping point is not taken for a
    // decimal.
    for (const char* buena : {"350,5", "1015,7525", "1.015,7525", "-2,5", "99999999999999,9999"})
        EXPECT_EQ(ModMediosDePago::RechazoCotizacion(QString::fromLatin1(buena)), QString()) << buena;
    EXPECT_EQ(ModMediosDePago::RechazoCotizacion(QStringLiteral("1015,75251")),
              QStringLiteral("La cotización admite hasta 4 decimales"));
    // Fifteen figures are one too many, with either sign. The twenty nines do not even fit a
    // 64-bit integer and must still get this message and not another error.
    for (const char* grande : {"100000000000000", "-100000000000000", "99999999999999999999"})
        EXPECT_EQ(ModMediosDePago::RechazoCotizacion(QString::fromLatin1(grande)),
                  QStringLiteral("La cotización no puede superar 99.999.999.999.999,9999"))
            << grande;
}

} // namespace
