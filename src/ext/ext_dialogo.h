#pragma once
// File-open dialog through the dialog service. The filter is written the old way:
// description, "|", patterns separated by ";" (several pairs may follow).
#include <QString>

class ExtDialogo {
public:
    QString Titulo;
    QString Filtro;
    QString CarpetaInicial;
    // Option settings of the old dialog: kept, they change nothing here.
    long Opciones = 0;
    bool CancelarError = false;

    // Shows the dialog; true when a file was chosen.
    bool MostrarAbrir();
    QString NombreArchivo() const { return m_archivo; }
    bool Cancelado() const { return m_cancelado; }

    // "Bases|*.mdb;*.db|Todos|*.*" -> "Bases (*.mdb *.db);;Todos (*)".
    static QString FiltroQt(const QString& filtro);

private:
    QString m_archivo;
    bool m_cancelado = false;
};
