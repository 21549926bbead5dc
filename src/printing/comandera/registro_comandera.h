#pragma once
// The ticket printer record of "Comanderas.cfg" (910-byte Windows-1252 records, one per
// workstation and printer) as the ticket routine reads it, and the lookup that fills it.
#include <QByteArray>
#include <QString>
#include <functional>

namespace ModImprimeEnComandera {

struct RegistroComandera {
    QString equipo;                // workstation key: computer "|" user
    QString nombre;                // printer name
    QString puerto;                // "COMn" 
    bool conNombreEmpresa = false; // 411
    QString nombreEmpresa;         // 412
    bool conDireccion = false;     // 562
    QString direccion;             // 563
    bool conComprobante = false;   // 713
    bool conCliente = false;       // 714
    bool conPie = false;           // 715
    QString pie;                   // 716
    bool formatoItems = false;     // 907
};

constexpr int kLargoRegistro = 910;

// Fields by offset, split by ModGlobal::LeeRegistroComandera: texts without their blank or NUL
// padding.
RegistroComandera LeeRegistro(const QByteArray& bytes);
// The record as the file holds it, texts padded with blanks.
QByteArray GrabaRegistro(const RegistroComandera& registro);

// Finds this workstation's record of the printer (any printer when the name is empty).
// Signature of the settings lookup: true and the record when found.
using LectorConfigComandera =
    std::function<bool(const QString& nombreComandera, RegistroComandera& registro)>;
// Installs the lookup the program uses (null: the reader below); returns the previous one.
LectorConfigComandera EstableceLectorConfigComandera(LectorConfigComandera lector);
bool LeeConfigComandera(const QString& nombreComandera, RegistroComandera& registro);

// Reader of "Comanderas.cfg" (the one lookup of ModGlobal::BuscaRegistroComandera: data folder,
// else program folder, any letter case): the first record of this workstation (computer "|" user,
// case ignored) with a printer name, and that name when one is asked (case ignored). A missing
// file finds nothing and is not created.
bool LeeArchivoComanderas(const QString& nombreComandera, RegistroComandera& registro);

// The demo's file: printers COCINA and BARRA of this workstation on COM1. The file is the site's
// once it exists (it is prepared outside the program): the demo writes it only where it is absent.
QByteArray ComanderasDemo();

} // namespace ModImprimeEnComandera
