#pragma once
// The lookup request: turns a table, view or SELECT into one query, shows it in the list or
// tree window and keeps the user's choice in its members.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Lib_ClsCons3 {
public:
    Lib_ClsCons3();

    QVariant StkNivel1, StkNivel2, StkNivel3, StkNivel4;
    QString MuestraStock;
    std::optional<QStringList> CmpsDevueltos{QStringList{}};
    std::optional<QVariantList> Valores{QVariantList{}};
    std::optional<QVariantList> Cantidades;
    bool Checks = false;
    QVariant ValorDevuelto;
    QString gConnString;
    QString gRutaMascaraConsultas;
    bool gUsarMascarasConsultas = false;
    bool UsaCantidades = false;
    QString CampoDevuelto;

    // Option lists (no query): a check list whose ticked texts come back in Valores ("" is
    // returned); a one-choice menu; a choice among the lines of a text file.
    QString CheckOpciones(const QString& Titulo, const QStringList& Opc);
    QString MenuOpciones(const QString& Titulo, const QStringList& Opc);
    QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo,
                                 const QString& Separador = {});

    // Shows the lookup. `CmpsDevueltos` may be null; a non-null collection comes back as
    // nothing. `Where` and `SentenciaOpcional` come from the program's own code only.
    // Returns false when no window was shown (ValorDevuelto is then "": nothing chosen).
    bool ConsultaSearch(const QString& sql, std::optional<QStringList>* CmpsDevueltos, QString& Clave,
                        QString& CampoBusqueda, QString& Where, QString& SentenciaOpcional, bool TreeView,
                        QString& ValoresDefault);
    // Convenience for callers without in/out arguments.
    bool ConsultaSearch(const QString& sql, std::optional<QStringList>* CmpsDevueltos = nullptr,
                        const QString& Clave = {}, const QString& CampoBusqueda = {},
                        const QString& Where = {}, const QString& SentenciaOpcional = {},
                        bool TreeView = false);

    void GrabaConsultaDefault() {}

    // The query the last lookup handed to its window (what the list ran).
    const QString& ultimaConsulta() const { return m_ultimaConsulta; }

private:
    bool m_usaConsultaLike = false;
    QString m_ultimaConsulta;

    QString caminoPorDefecto(const QString& pedido, QString& CampoBusqueda, const QString& Where,
                             const QString& SentenciaOpcional, int n);
    QString opciones(const QString& Titulo, const QStringList& Opc, bool casillas, bool conMarca);
};

// The program-wide instance, created on first use.
Lib_ClsCons3& gConsultas();
