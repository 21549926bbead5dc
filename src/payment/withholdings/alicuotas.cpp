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

void FuentesAlicuota::PideAlicuotaIIBB(QString& alicuota, const QString& codigo, const QDate& fecha,
                                       const QString& cuenta) {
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
    return ComoFecha(f.TextoCampo(QStringLiteral("FECHA")));
}

// The padron fall-back: false when the file is out of date for the payment (message shown).
bool buscaEnPadron(FormularioPago& f) {
    const QString carpeta = ModGlobal::Cfg(QStringLiteral("RUTA_PADRON_IIBB_PCIA_BSAS")).trimmed();
    const QDate fecha = fechaPago(f);
    FuentesAlicuota& fuentes = gFuentesAlicuota();
    QString c = carpeta, cuit = QStringLiteral("ELPRIMERO"), emision, desde, hasta;
    Currency percepcion, retencion;
    if (fuentes.BuscaPadron(c, cuit, emision, desde, hasta, percepcion, retencion, fecha) == 0) return true;
    emision = conBarras(emision);
    desde = conBarras(desde);
    hasta = conBarras(hasta);
    // A file whose first record holds no dates is no padron: the clerk is told which file it is.
    if (!platform::IsDate(desde) || !platform::IsDate(hasta)) {
        platform::MsgBox(QStringLiteral("No se puede leer el padron ") + c +
                             QStringLiteral(": su primer registro no tiene las fechas de vigencia (DDMMAAAA)."),
                         platform::mb::Critical, QStringLiteral("Atencion!"));
        return false;
    }
    if (!esSi(QStringLiteral("AgenteRecaudacionIIBBNoValidaFechaPadron"))) {
        if (ComoFecha(desde) > fecha || ComoFecha(hasta) < fecha) {
            platform::MsgBox(MensajePadronDesactualizado(emision, desde, hasta), platform::mb::Critical,
                             QStringLiteral("Atencion!"));
            return false;
        }
    }
    cuit = gFunciones().CampoATexto(gDB().DatosTabla(QStringLiteral("vt_proveedores"), CuentaProveedor(f),
                                                     QStringLiteral("NUMERO_DOCUMENTO"),
                                                     QStringLiteral("CODIGO"), 8, QString(), true, false));
    c = carpeta;
    QString e2, d2, h2;
    percepcion = retencion = Currency();
    fuentes.BuscaPadron(c, cuit, e2, d2, h2, percepcion, retencion, fecha);
    // A supplier missing from the padron gets 0 for the rest of the order.
    gAlicuotaIIBB() = retencion.toSqlString();
    return true;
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

std::optional<Alicuota> EligeAlicuota(FormularioPago& f, Impuesto impuesto, const CodigoRetencion& codigo) {
    EstadoPago& e = f.estado();
    EstadoRetenciones& estado = Estado(f);
    if (impuesto == Impuesto::IIBB) {
        if (!esSi(QStringLiteral("UsaIIBBRetPercOnLine"))) return Alicuota{codigo.porcentaje};
        QString& cache = gAlicuotaIIBB();
        FuenteAlicuota fuente = FuenteAlicuota::Cache;
        if (cache.isEmpty()) {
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
                if (cache.isEmpty() && !carpeta.isEmpty() &&
                    platform::MsgBox(QStringLiteral("Desea Buscar por Padron?"), platform::mb::YesNo,
                                     QStringLiteral("Aviso al operador")) == platform::mb::Yes) {
                    estado.padronVencido = !buscaEnPadron(f);
                    fuente = FuenteAlicuota::Padron;
                }
            }
            if (estado.padronVencido) return std::nullopt;
        }
        if (cache.isEmpty()) return Alicuota{codigo.porcentaje};
        return Alicuota{LeeAlicuota(cache), fuente};
    }

    QString* caches[kImpuestos] = {&e.mAlicuotaGan, &e.mAlicuotaIIBB, &e.mAlicuotaIVA, &e.mAlicuotaSUSS};
    QString& cache = *caches[size_t(impuesto)];
    QString& codigoCache = estado.codigoAlicuota[size_t(impuesto)];
    QHash<QString, QString>& porCodigo = estado.alicuotasPorCodigo[size_t(impuesto)];
    // The form empties its cache when the supplier is accepted again: every code is chosen anew.
    if (cache.isEmpty()) porCodigo.clear();
    // Each code keeps the rate first chosen for it in the order, however the code changes between.
    const QString id = codigo.id.trimmed();
    const QString clave = id.toUpper();
    if (const auto elegida = porCodigo.constFind(clave); elegida != porCodigo.constEnd()) {
        cache = *elegida;
        codigoCache = id;
        return Alicuota{LeeAlicuota(cache), FuenteAlicuota::Cache};
    }
    Alicuota a{gFuentesAlicuota().AlicuotaArchivo(
                   id, CuentaProveedor(f),
                   [&f](const QString& t) { f.setEtiqueta(QStringLiteral("lblMensaje"), t); }),
               FuenteAlicuota::Archivo};
    if (a.valor == Currency()) a = Alicuota{codigo.porcentaje, FuenteAlicuota::Porcentaje};
    cache = TextoAlicuota(a.valor);
    codigoCache = id;
    porCodigo.insert(clave, cache);
    return a;
}

} // namespace retenciones
