#pragma once
// Configuration rows of group "DATOS" written straight into the demo copy of a test.
#include "db/dbdll.h"
#include "db/engine/connection.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace pagostest {

inline void fijaClave(const QString& clave, const QString& valor) {
    DB_Dll& base = gDB();
    base.gCnn.Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ") + db::sqlLiteral(clave));
    base.gCnn.Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, VALORAUX, "
                                     "PoliticaNegocio) VALUES (%1, 'DATOS', %2, '', 0)")
                          .arg(db::sqlLiteral(clave), db::sqlLiteral(valor)));
}

// The six digit counts, from Capitulo to SubCuenta.
inline void fijaDigitos(std::initializer_list<const char*> cuentas) {
    const char* claves[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                            "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
    int i = 0;
    for (const char* c : cuentas)
        fijaClave(QString::fromLatin1(claves[i++]), QString::fromLatin1(c));
}

} // namespace pagostest
