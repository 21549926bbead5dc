#pragma once
// Runs SQL script files (batches separated by "GO" or "/" lines) on the program's database,
// repeating the script while objects are still missing, with a log of the errors.
#include <QString>

namespace stuff3 {

// Where the runner shows its progress: the caller form's status picture.
class Progreso {
public:
    virtual ~Progreso() = default;
    // The caption ("text NN%") and the filled fraction (0..1) of the bar.
    virtual void dibuja(const QString& titulo, double fraccion) = 0;
};

// Runs the script. A non-empty filter runs only the batches that hold it; the permission flag
// lets tables be dropped without the administrator password (a right answer sets it).
// Statement mode runs scripts whose statements each begin with "IF NOT EXISTS".
void Ejecutar(const QString& Ruta, Progreso* Formulario, const QString& Filtro, bool& Permiso,
              bool ModoSentencias = false);
void MuestraEstado(const QString& Texto, Progreso* Formulario);
// A value of -1 keeps the last one.
void DibujaProgreso(Progreso* Picture, double Valor, double Maximo, bool Exacto, const QString& Titulo);
// A fresh path in the temporary folder; an empty name becomes the time as hhmmss.
QString ArchivoTemporal(const QString& Nombre, QString& Extension);

// The administrator password of the table guard: setting "ClaveAdministrador" of section
// "Scripts" in pagos.ini, with the suite's value as default.
QString ClaveAdministrador();
// The log file of the last run (empty before the first run).
QString UltimoLog();

} // namespace stuff3
