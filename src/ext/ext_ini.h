#pragma once
// Keys of the suite's INI files. A bare file name lies in the data folder (where the program
// writes); when it is not there, a copy shipped in the program folder is read.
#include <QString>

class ExtIni {
public:
    QString LeerClave(const QString& archivo, const QString& seccion, const QString& clave,
                      const QString& defecto) const;
    bool GrabarClave(const QString& archivo, const QString& seccion, const QString& clave,
                     const QString& valor) const;
    // The path a file name stands for when read and when written.
    static QString RutaLectura(const QString& archivo);
    static QString RutaEscritura(const QString& archivo);
};

ExtIni& gIni();
