#pragma once
// The ticket-printer settings file "Comanderas.cfg": fixed records of 910 bytes, one per
// workstation and ticket printer, prepared outside the program. The ticket routine reads the record
// found here.
#include <QByteArray>
#include <QString>

namespace ModGlobal {

// One record, each field cleaned of its blank or NUL padding.
struct RegistroComandera {
    QString puesto;          // workstation key: identity 1 + "|" + identity 2
    QString impresora;       // ticket printer name
    QString puerto;          // "COM" + number
    QString reservado1;      // 2 bytes at 409
    QString imprimeLinea1;   // "S": print linea1
    QString linea1;          // first header line
    QString imprimeLinea2;   // "S": print linea2
    QString linea2;          // second header line
    QString imprimeCpte;     // "S": type and identifier line
    QString imprimeNombre;   // "S": the voucher's name
    QString imprimePie;      // "S": print pie
    QString pie;             // footer line
    QString reservado2;      // 1 byte at 866
    QString reservado3;      // 20 bytes at 867
    QString reservado4;      // 20 bytes at 887
    QString imprimeImportes; // "S": amounts block
    QString reservado5;      // 2 bytes at 908
};

constexpr int kLargoRegistroComandera = 910;

// The program-wide ticket printer record.
extern RegistroComandera gComandera;

// Splits one 910-byte record (Windows-1252).
RegistroComandera LeeRegistroComandera(const QByteArray& registro);

// The settings file to read: the data folder's, else the program folder's (any case); "" when
// neither exists. The file is never created.
QString ArchivoConfigComandera();

// The raw record of this workstation and of `impresora` (empty: any printer of it), the first
// with a printer name, names compared without regard to case; "" when none. `ultimo`, when given,
// gets the last whole record read. A missing or unreadable file finds nothing.
QByteArray BuscaRegistroComandera(const QString& impresora, QByteArray* ultimo = nullptr);

// Finds the record of this workstation and of `impresora` (empty: any printer of it) and leaves it
// in gComandera; `encontrado` becomes true when found, else stays as the caller set it. Without a
// match gComandera holds the last record read. Errors are skipped.
void LeeConfigComandera(bool& encontrado, const QString& impresora);

} // namespace ModGlobal
