#pragma once
// A fresh SQLite database with the schema, opened on the program-wide database object (and,
// when asked, a second one on the statistics object), for the configuration tests.
#include "core/config_store.h"
#include "core/login_context.h"
#include "db/dbdll.h"
#include "db/engine/recordset.h"
#include "schema_db.h"
#include "scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace configtest {

using testsupport::abreBase;
using testsupport::cierraBase;

class BaseConfiguracion : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        abreBase(gDB(), dir.filePath(QStringLiteral("pagos.db")));
        ModGlobal::gTablaConfiguracion = QStringLiteral("ta_configuracion");
        ModGlobal::CfgCacheQuitar({}, {});
    }
    void TearDown() override {
        cierraBase(gDB());
        cierraBase(ModGlobal::gDBEstadisticas());
        EXPECT_TRUE(dialogos->allAnswersUsed());
    }

    // Runs a statement on the open database and fails the test on a provider error.
    void ejecuta(const QString& sql) {
        gDB().gCnn.errors().Clear();
        gDB().EjecutaConsultaSQL(sql);
        ASSERT_TRUE(gDB().gCnn.errors().isEmpty()) << sql.toStdString();
    }
    void fila(const QString& clave, const QString& valor, const QString& grupo = QStringLiteral("DATOS"),
              const QString& aux = {}) {
        ejecuta(
            QStringLiteral(
                "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, VALORAUX) VALUES (%1, %2, %3, %4)")
                .arg(lit(grupo), lit(clave), lit(valor), aux.isNull() ? QStringLiteral("NULL") : lit(aux)));
    }
    static QString lit(const QString& t) { return gDB().SQLValue(t, QStringLiteral("'")).toString(); }

    // The columns of the first row joined by "|" ("<sin filas>" when there is none).
    QString uno(const QString& sql) {
        db::Recordset rs;
        rs.Open(sql, gDB().gCnn);
        if (rs.Eof()) return QStringLiteral("<sin filas>");
        QStringList partes;
        for (int i = 0; i < rs.fieldCount(); ++i)
            partes << rs.Fields(i).toString();
        return partes.join(QLatin1Char('|'));
    }

    QTemporaryDir dir;
    testsupport::ScopedDialogs dialogos;
};

} // namespace configtest
