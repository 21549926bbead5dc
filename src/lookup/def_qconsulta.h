#pragma once
// Lookup of a code when all a form knows is the table or view behind a field.
#include <QDate>
#include <QString>

namespace Def_QConsulta {

// Chooses display, key and item columns from the name, shows the lookup and hands back the
// chosen key in `Clave` and the item value in `Item` ("" both when nothing was chosen).
void ConsultarTabla(QString& Tabla, QString& Display, QString& Clave, QString& Item, bool ConsultaSimple,
                    QString& Condicion);

// The column rules alone (the table name may come back as "VT_TA_Cpte"); false when no rule
// covers the name and the caller's columns stand.
bool ColumnasDeTabla(QString& Tabla, QString& Display, QString& Clave, QString& Item);

// Opens a file with the desktop's program for its type; every failure ends in a message box of
// its own. Programs, scripts and desktop entries are refused. `ventana` is the caller's window.
void AbrirDocumento(long ventana, const QString& Archivo);
// Voucher letter from the company's and the supplier's VAT conditions ("A", "B" or "C"); the
// server's date decides condition 5 (from 1 July 2021 "A").
QString ObtenerLetraComprobante(const QString& CondicionEmpresa, const QString& CondicionProveedor);

// The date lies inside the operating window FECHAOPERDESDE..FECHAOPERHASTA of DATOS, both
// included. A bound that is no date is told in a box and counts as day zero (30/12/1899).
bool ValidarFechaOperativa(const QDate& Fecha);

} // namespace Def_QConsulta
