#pragma once
// A stand-in of the lookup list window for the payment tests: it runs the query it gets on the
// program-wide database and accepts the rows the test picks (none: cancel).
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "ext/ext_funciones.h"
#include "lookup/lookup_window.h"

#include <functional>
#include <memory>
#include <vector>

namespace pagostest {

struct Fila {
    QStringList columnas, valores;
    QString valor(const QString& c) const {
        for (int i = 0; i < columnas.size(); ++i)
            if (columnas[i].compare(c, Qt::CaseInsensitive) == 0) return valores[i];
        return {};
    }
};

// What the window got and what it answers: the rows to accept (none: cancel).
struct Guion {
    std::function<std::vector<int>(const std::vector<Fila>&)> elegir;
    int mostradas = 0;
    QString sql;
    bool checks = false;
    std::vector<Fila> filas;
};

inline Guion& guion() {
    static Guion g;
    return g;
}

// The rows whose column holds the value, in list order.
inline std::function<std::vector<int>(const std::vector<Fila>&)> donde(const char* columna,
                                                                       QStringList valores) {
    return [columna, valores](const std::vector<Fila>& filas) {
        std::vector<int> r;
        for (const QString& v : valores)
            for (size_t i = 0; i < filas.size(); ++i)
                if (filas[i].valor(QLatin1String(columna)).trimmed() == v) r.push_back(int(i));
        return r;
    };
}

class VentanaFalsa : public lookup::VentanaLista {
public:
    void cargar() override {
        if (m_cargada) return;
        m_cargada = true;
        db::Recordset rs;
        gDB().AbrirRecordset(sql, rs);
        QStringList columnas;
        for (int i = 0; i < rs.fieldCount(); ++i)
            columnas << rs.Fields(i).Name();
        for (; !rs.Eof(); rs.MoveNext()) {
            Fila f{columnas, {}};
            for (int i = 0; i < rs.fieldCount(); ++i)
                f.valores << gFunciones().CampoATexto(rs.Fields(i).Value());
            m_filas.push_back(f);
        }
    }
    void desmarcarFilas() override { cargar(); }
    void mostrarModal() override {
        cargar();
        Guion& g = guion();
        ++g.mostradas;
        g.sql = sql;
        g.checks = CheckBoxes;
        g.filas = m_filas;
        const std::vector<int> elegidas = g.elegir ? g.elegir(m_filas) : std::vector<int>{};
        if (elegidas.empty()) {
            ValorDevuelto = QString();
            Valores.reset();
            return;
        }
        if (CheckBoxes) {
            for (int i : elegidas)
                Valores->append(m_filas[size_t(i)].valor(CampoDevuelto));
            return;
        }
        ValorDevuelto = m_filas[size_t(elegidas.front())].valor(CampoDevuelto);
    }
    void setTitulo(const QString&) override {}
    void ocultarNuevaBusqueda() override {}
    void prepararColumnaUnica(const QString&, bool) override {}
    void agregarFila(const QString&, bool) override {}
    void setAnchoTwips(int) override {}
    int anchoPantallaTwips() const override { return 15000; }

private:
    bool m_cargada = false;
    std::vector<Fila> m_filas;
};

// Installs the stand-in for one test, with an empty script.
class VentanaListaFalsa {
public:
    VentanaListaFalsa() {
        guion() = Guion{};
        lookup::setFabricaVentanaLista([] { return std::make_unique<VentanaFalsa>(); });
    }
    ~VentanaListaFalsa() { lookup::setFabricaVentanaLista(nullptr); }
};

} // namespace pagostest
