#include "payment/withholdings/alicuotas.h"

#include "payment/withholdings/archivos_retencion.h"
#include "payment/withholdings/codigos_retencion.h"
#include "payment/withholdings/modiibbretperconline.h"

#include "core/config_store.h"
#include "db/dbdll.h"
#include "ext/ext_funciones.h"
#include "platform/dates.h"
#include "platform/dialogs.h"

using platform::Currency;

namespace retenciones {

Currency FuentesAlicuota::AlicuotaArchivo(const QString& codigo, const QString& cuenta,
                                          const std::function<void(const QString&)>& mensaje) {
    return AlicuotaArchivoRetencion(codigo, cuenta, mensaje);
}

void FuentesAlicuota::PideAlicuotaIIBB(std::optional<Currency>& alicuota, const QString& codigo,
                                       const QDate& fecha, const QString& cuenta) {
    ModIIBBRetPercOnLine::PideAlicuotaIIBB(alicuota, codigo, fecha, cuenta);
}

int32_t FuentesAlicuota::BuscaPadron(QString& carpeta, QString& cuit, QString& emision, QString& desde,
                                     QString& hasta, Currency& percepcion, Currency& retencion,
                                     const QDate& fecha) {
    return BuscaCuitPadronIIBBPciaBsAs(carpeta, cuit, emision, desde, hasta, percepcion, retencion, fecha);
}

namespace {

std::shared_ptr<FuentesAlicuota>& fuentesActuales() {
    static std::shared_ptr<FuentesAlicuota> f = std::make_shared<FuentesAlicuota>();
    return f;
}

bool esSi(const QString& clave) {
    return ModGlobal::Cfg(clave).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

// DDMMYYYY as DD/MM/YYYY.
QString conBarras(const QString& d) {
    return d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4);
}

QDate fechaPago(FormularioPago& f) {
    return platform::FechaGuardadaOError(f.TextoCampo(QStringLiteral("FECHA")));
}

// While it lives no dialog is shown: each gets the answer Esc gives, as from a clerk who says
// nothing. The manual switch takes its rates this way; `dichos` counts what was kept back.
class Callados {
public:
    explicit Callados(bool activo) : m_activo(activo) {
        if (m_activo) m_anterior = platform::DialogService::install(std::make_shared<Mudo>(m_dichos));
    }
    ~Callados() {
        if (m_activo) platform::DialogService::install(m_anterior);
    }
    Callados(const Callados&) = delete;
    Callados& operator=(const Callados&) = delete;
    int dichos() const { return m_dichos; }

private:
    struct Mudo : platform::DialogService {
        explicit Mudo(int& dichos) : m_dichos(dichos) {}
        int msgBox(const QString&, int style, const QString&) override {
            ++m_dichos;
            return platform::mb::respuestaEsc(style);
        }
        std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
            ++m_dichos;
            return std::nullopt;
        }
        void timedNotice(const QString&, const QString&, int) override { ++m_dichos; }
        QString fileDialog(const platform::FileDialogRequest&) override {
            ++m_dichos;
            return {};
        }
        QStringList fileDialogMultiple(const platform::FileDialogRequest&) override {
            ++m_dichos;
            return {};
        }
        std::optional<QDate> dateDialog(const platform::DateDialogRequest&) override {
            ++m_dichos;
            return std::nullopt;
        }
        int& m_dichos;
    };
    bool m_activo;
    int m_dichos = 0;
    std::shared_ptr<platform::DialogService> m_anterior;
};

// The supplier's retention rate in the padron of `carpeta` for the payment date (0 when missing);
// nothing when the file was refused (the clerk was told why).
std::optional<Currency> retencionDelProveedor(FormularioPago& f, const QString& carpeta, const QDate& fecha) {
    QString c = carpeta, e, d, h;
    QString cuit = gFunciones().CampoATexto(gDB().DatosTabla(QStringLiteral("vt_proveedores"), CuentaProveedor(f),
                                                             QStringLiteral("NUMERO_DOCUMENTO"),
                                                             QStringLiteral("CODIGO"), 8, QString(), true, false));
    Currency percepcion, retencion;
    if (gFuentesAlicuota().BuscaPadron(c, cuit, e, d, h, percepcion, retencion, fecha) < 0) return std::nullopt;
    return retencion;
}

// The padron fall-back: false when the file is out of date for the payment or cannot be read
// (message shown): no rate then, never a 0 read from a file that is no padron.
bool buscaEnPadron(FormularioPago& f) {
    const QString carpeta = ModGlobal::Cfg(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS")).trimmed();
    const QDate fecha = fechaPago(f);
    FuentesAlicuota& fuentes = gFuentesAlicuota();
    QString c = carpeta, cuit = QStringLiteral("ELPRIMERO"), emision, desde, hasta;
    Currency percepcion, retencion;
    const int32_t primero = fuentes.BuscaPadron(c, cuit, emision, desde, hasta, percepcion, retencion, fecha);
    if (primero < 0) return false;
    if (primero == 0) return true;
    emision = conBarras(emision);
    desde = conBarras(desde);
    hasta = conBarras(hasta);
    const std::optional<QDate> vigeDesde = platform::FechaGuardada(desde);
    const std::optional<QDate> vigeHasta = platform::FechaGuardada(hasta);
    // A file whose first record holds no dates is no padron: the clerk is told which file it is.
    if (!vigeDesde || !vigeHasta) {
        platform::MsgBox(QStringLiteral("No se puede leer el padrón ") + c +
                             QStringLiteral(": su primer registro no tiene las fechas de vigencia (DDMMAAAA)."),
                         platform::mb::Critical, QStringLiteral("Atencion!"));
        return false;
    }
    if (!esSi(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron"))) {
        if (*vigeDesde > fecha || *vigeHasta < fecha) {
            platform::MsgBox(MensajePadronDesactualizado(emision, desde, hasta), platform::mb::Critical,
                             QStringLiteral("Atencion!"));
            return false;
        }
    }
    const std::optional<Currency> delProveedor = retencionDelProveedor(f, carpeta, fecha);
    if (!delProveedor) return false;
    // A supplier missing from the padron gets 0 for the rest of the order.
    gAlicuotaIIBB() = *delProveedor;
    return true;
}

// The padron's rate for the supplier, read without a word: nullopt when there is no file for the
// payment's month, it cannot be read, or it is out of date for the payment (unless the check is
// off). A supplier missing from it gets 0, as when the clerk asks for it.
std::optional<Currency> padronCallado(FormularioPago& f, const QString& carpeta) {
    const Callados callados(true);
    const QDate fecha = fechaPago(f);
    FuentesAlicuota& fuentes = gFuentesAlicuota();
    QString c = carpeta, cuit = QStringLiteral("ELPRIMERO"), emision, desde, hasta;
    Currency percepcion, retencion;
    if (fuentes.BuscaPadron(c, cuit, emision, desde, hasta, percepcion, retencion, fecha) <= 0) return {};
    const std::optional<QDate> vigeDesde = platform::FechaGuardada(conBarras(desde));
    const std::optional<QDate> vigeHasta = platform::FechaGuardada(conBarras(hasta));
    if (!vigeDesde || !vigeHasta) return {};
    if (!esSi(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron")) &&
        (*vigeDesde > fecha || *vigeHasta < fecha))
        return {};
    const std::optional<Currency> delProveedor = retencionDelProveedor(f, carpeta, fecha);
    if (!delProveedor || callados.dichos() > 0) return {};
    return delProveedor;
}

} // namespace

FuentesAlicuota& gFuentesAlicuota() {
    return *fuentesActuales();
}

std::shared_ptr<FuentesAlicuota> instalaFuentesAlicuota(std::shared_ptr<FuentesAlicuota> f) {
    auto anterior = fuentesActuales();
    fuentesActuales() = f ? std::move(f) : std::make_shared<FuentesAlicuota>();
    return anterior;
}

QString MensajePadronDesactualizado(const QString& emision, const QString& desde, const QString& hasta) {
    return QStringLiteral(
               "Atencion el archivo padron de contribuyentes Pcia de BS AS esta desactualizado, su "
               "fecha de emision es: ") +
           emision +
           QStringLiteral(" y las alicuotas informadas son validas para comprobantes emitidos entre ") +
           desde + QStringLiteral(" y ") + hasta +
           QStringLiteral(", verifiquelo en configuracion y vuelva a intentarlo!!!");
}

std::optional<Alicuota> EligeAlicuota(FormularioPago& f, Impuesto impuesto, const CodigoRetencion& codigo,
                                      bool callado) {
    EstadoPago& e = f.estado();
    EstadoRetenciones& estado = Estado(f);
    if (impuesto == Impuesto::IIBB) {
        if (!esSi(QStringLiteral("UsaIIBBRetPercOnLine"))) return Alicuota{codigo.porcentaje};
        std::optional<Currency>& cache = gAlicuotaIIBB();
        FuenteAlicuota fuente = FuenteAlicuota::Cache;
        if (!cache && callado) {
            // Amounts typed by hand: no request, status window or question, and nothing kept in the
            // order's rate, so that unticking the switch asks as usual. The padron, when it serves
            // the payment, else the code's own rate; read once per supplier, date and settings.
            const QString carpeta = ModGlobal::Cfg(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS")).trimmed();
            const QString consulta = CuentaProveedor(f).trimmed() + u'|' +
                                     f.TextoCampo(QStringLiteral("FECHA")).trimmed() + u'|' + carpeta + u'|' +
                                     ModGlobal::Cfg(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron"));
            if (consulta != estado.consultaCallada) {
                estado.consultaCallada = consulta;
                estado.padronCallado.reset();
                if (!carpeta.isEmpty()) estado.padronCallado = padronCallado(f, carpeta);
            }
            if (estado.padronCallado) return Alicuota{*estado.padronCallado, FuenteAlicuota::Padron};
            return Alicuota{codigo.porcentaje};
        }
        if (!cache) {
            // The request, its failure message, the padron question and the out-of-date message
            // come once per supplier, date and padron settings, not at every recomputation of the
            // order (each change of a cell and the save's own would ask them again): what they gave
            // stands until one of those changes.
            const QString carpeta = ModGlobal::Cfg(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS")).trimmed();
            const QString consulta = CuentaProveedor(f).trimmed() + u'|' +
                                     f.TextoCampo(QStringLiteral("FECHA")).trimmed() + u'|' + carpeta + u'|' +
                                     ModGlobal::Cfg(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron"));
            if (consulta != estado.consultaIIBB) {
                estado.consultaIIBB = consulta;
                estado.padronVencido = false;
                gFuentesAlicuota().PideAlicuotaIIBB(cache, codigo.id, fechaPago(f), CuentaProveedor(f));
                fuente = FuenteAlicuota::EnLinea;
                if (!cache && !carpeta.isEmpty() &&
                    platform::MsgBox(QStringLiteral("Desea Buscar por Padron?"), platform::mb::YesNo,
                                     QStringLiteral("Aviso al operador")) == platform::mb::Yes) {
                    estado.padronVencido = !buscaEnPadron(f);
                    fuente = FuenteAlicuota::Padron;
                }
            }
            if (estado.padronVencido) return std::nullopt;
        }
        if (!cache) return Alicuota{codigo.porcentaje};
        return Alicuota{*cache, fuente};
    }

    std::optional<Currency>* caches[kImpuestos] = {&e.mAlicuotaGan, &e.mAlicuotaIIBB, &e.mAlicuotaIVA,
                                                   &e.mAlicuotaSUSS};
    std::optional<Currency>& cache = *caches[size_t(impuesto)];
    QString& codigoCache = estado.codigoAlicuota[size_t(impuesto)];
    QHash<QString, Currency>& porCodigo = estado.alicuotasPorCodigo[size_t(impuesto)];
    // The form empties its cache when the supplier is accepted again: every code is chosen anew.
    if (!cache) porCodigo.clear();
    // Each code keeps the rate first chosen for it in the order, however the code changes between.
    const QString id = codigo.id.trimmed();
    const QString clave = id.toUpper();
    if (const auto elegida = porCodigo.constFind(clave); elegida != porCodigo.constEnd()) {
        cache = *elegida;
        codigoCache = id;
        return Alicuota{*elegida, FuenteAlicuota::Cache};
    }
    Alicuota a{Currency(), FuenteAlicuota::Archivo};
    int dichos = 0;
    {
        const Callados callados(callado);
        a.valor = gFuentesAlicuota().AlicuotaArchivo(
            id, CuentaProveedor(f), [&f](const QString& t) { f.setEtiqueta(QStringLiteral("lblMensaje"), t); });
        dichos = callados.dichos();
    }
    if (a.valor == Currency()) a = Alicuota{codigo.porcentaje, FuenteAlicuota::Porcentaje};
    // A file that had something to say (missing, unreadable) while the clerk types the amounts
    // leaves no rate for the order: once the switch is off it is read, and told, as usual.
    if (dichos > 0) return a;
    cache = a.valor;
    codigoCache = id;
    porCodigo.insert(clave, a.valor);
    return a;
}

} // namespace retenciones
