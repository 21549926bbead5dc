// The whole-order check's holds: what they keep while the check runs.
#include "payment/validation/recorrido_pago.h"

#include "ext/ext_funciones.h"

namespace validacion::recorrido {

QHash<QString, Currency>* gImportes = nullptr;

// Without a running check each call converts afresh. With one, a conversion that throws stores
// nothing, so the next call tries again.
Currency importeDeTexto(const QString& texto) {
    if (!gImportes) return gFunciones().TextoAImporte(texto);
    const auto it = gImportes->constFind(texto);
    if (it != gImportes->cend()) return *it;
    const Currency importe = gFunciones().TextoAImporte(texto);
    gImportes->insert(texto, importe);
    return importe;
}

QString claveDeLinea(const GrillaPago& g, int fila) {
    return g.TextMatrix(fila, 0) + g.TextMatrix(fila, 1) + g.TextMatrix(fila, 2) + g.TextMatrix(fila, 3);
}

// Hashes the case-folded characters because keys that igual holds equal must share a hash: "Ab"
// and "aB" would otherwise miss each other.
size_t qHash(const SinCaso& k, size_t semilla) {
    size_t h = semilla;
    for (const QChar c : k.texto)
        h = h * 31 + c.toCaseFolded().unicode();
    return h;
}

IndiceDocumentos* gIndice = nullptr;

// Compares the grid's address, so a grid other than the indexed one gets null and its callers do
// without the index.
IndiceDocumentos* indicePara(const GrillaPago& g) {
    return gIndice && gIndice->grilla == &g ? gIndice : nullptr;
}

void olvidaFilas(const GrillaPago& g) {
    if (IndiceDocumentos* x = indicePara(g)) {
        // Clearing the flag makes the next lookup rebuild the index.
        x->conFilas = false;
        x->filas.clear();
    }
}

int lineaDelComprobante(GrillaPago& g, const QString& clave) {
    if (IndiceDocumentos* x = indicePara(g)) {
        if (!x->conFilas) {
            x->filas.reserve(g.Rows());
            // From the last line up, so the first line of a key is the one kept.
            for (int i = g.Rows() - 1; i >= 1; --i)
                x->filas.insert(SinCaso{claveDeLinea(g, i)}, i);
            x->conFilas = true;
        }
        const int i = x->filas.value(SinCaso{clave}, 0);
        if (i > 0 && i < g.Rows() && igual(claveDeLinea(g, i), clave)) return i;
    }
    for (int i = 1; i < g.Rows(); ++i)
        if (igual(claveDeLinea(g, i), clave)) return i;
    return 0;
}

bool enChequeo = false;

CuentasDelChequeo* gCuentas = nullptr;

} // namespace validacion::recorrido
