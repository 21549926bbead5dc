/*
 * Writes three saved views of a data sheet, each in two forms that have to match: a marked-up text
 * kept in the configuration table and a SQL Server view that runs the query. fillDemoVistas
 * composes the text and the SELECT of each view, and guarda turns them into the statements that
 * store both. All of them read from one source view, which is created first if missing. The
 * statements are collected in order and run together at the end.
 */
#include "db/demo/vistas_demo.h"

#include "db/demo/demo.h"
#include "db/demo/demo_sql.h"
#include "db/engine/connection.h"
#include "platform/dates.h"

#include <QStringList>

namespace db::demo {

namespace {

// Ends each line of the stored text, while kSep divides the fields inside a line.
const QString kCrLf = QStringLiteral("\r\n");
const QChar kSep = QChar(0x00FE);

// The statements a save writes: the favourite mark, the view's row and its server view.
QStringList guarda(const QString& vista, const QString& texto, const QString& cuerpo, bool favorito) {
    const QString p = QString::fromLatin1(kProcesoPlanilla);
    const QString t = QStringLiteral("v_ta_configuracion");
    // Updates the row if CLAVE and GRUPO already match one and inserts it otherwise, so filling
    // the demo again leaves no duplicates.
    auto fila = [&](const QString& clave, const QString& aux) {
        const QString donde =
            QStringLiteral(" WHERE CLAVE = ") + q(clave) + QStringLiteral(" AND GRUPO = ") + q(p);
        // With an empty aux, VALORAUX is left out of both branches: an UPDATE keeps what the
        // column had.
        const bool conTexto = !aux.isEmpty();
        return QStringLiteral("IF EXISTS (SELECT 1 FROM ") + t + donde + QStringLiteral(") UPDATE ") + t +
               QStringLiteral(" SET VALOR = ") + q(p) +
               (conTexto ? QStringLiteral(", VALORAUX = ") + q(aux) : QString()) + donde +
               QStringLiteral(" ELSE INSERT INTO ") + t +
               QStringLiteral(" (CLAVE,VALOR,POLITICANEGOCIO,GRUPO") +
               (conTexto ? QStringLiteral(",VALORAUX") : QString()) + QStringLiteral(") VALUES(") + q(clave) +
               u',' + q(p) + QStringLiteral(",0,") + q(p) + (conTexto ? u',' + q(aux) : QString()) + u')';
    };
    QStringList s;
    // Clears the process's earlier favourite marks before adding the new one, so one remains. The
    // order matters, since the DELETE would also match the new row. The brackets in [_] make LIKE
    // take the underscore literally instead of as any character.
    if (favorito)
        s << QStringLiteral("DELETE FROM ") + t +
                 QStringLiteral(" WHERE CLAVE LIKE 'CC[_]FAV[_]%' AND VALOR = ") + q(p) +
                 QStringLiteral(" AND GRUPO = ") + q(p)
          << fila(QStringLiteral("CC_FAV_") + vista, QString());
    s << fila(QStringLiteral("CC_") + vista, texto);
    // Spaces are dropped from the view's name: "Vencen este mes" gives
    // [VTP_pagos_PLAN_PAGOS_Vencenestemes]. Two names differing only in spaces would share a
    // server view.
    const QString n = QStringLiteral("[VTP_") + p + u'_' + QString(vista).remove(u' ') + u']';
    // SQL Server wants CREATE VIEW and ALTER VIEW first in their batch, hence the EXEC around
    // each. A placeholder view is created when none exists, so the ALTER that follows works on
    // both a first and a repeated fill.
    s << QStringLiteral("IF OBJECT_ID(N'dbo.") + n +
             QStringLiteral("','V') IS NULL EXEC(N'CREATE VIEW [dbo].") + n +
             QStringLiteral(" AS SELECT 1 AS X')")
      << QStringLiteral("EXEC(N") +
             q(QStringLiteral("ALTER VIEW [dbo].") + n + QStringLiteral(" AS ") + cuerpo) + u')';
    return s;
}

// Takes two lines of the text, the second without a mark of its own; the time comes from the
// platform's clock.
QString nota() {
    return QStringLiteral("@IUltimo cambio: ") +
           platform::Clock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + kCrLf +
           QStringLiteral("usuario: admin") + kCrLf;
}

// One @C line per column, in the same order as the column list in fillDemoVistas; a change to one
// needs the other.
QString columnas() {
    QString t;
    for (const char* c : {"VENCIMIENTO", "CUENTA", "NOMBRE", "IMPORTE", "TC", "IDCOMPROBANTE", "FECHA"})
        t += QStringLiteral("@C") + QLatin1String(c) + kCrLf;
    return t;
}

} // namespace

// The source view has to come before the calls to guarda, because ALTER VIEW fails on a source
// that doesn't exist.
bool fillDemoVistas(db::Connection& connection, QString* error) {
    const QString origen = QString::fromLatin1(kOrigenPlanilla);
    const QString a = QStringLiteral("@A") + origen + kCrLf;
    const QString lista =
        QStringLiteral("[VENCIMIENTO], [CUENTA], [NOMBRE], [IMPORTE], [TC], [IDCOMPROBANTE], [FECHA]");
    QStringList s;
    // The data sheet's source, where its own schema has not made it yet.
    s << QStringLiteral("IF OBJECT_ID(N'") + origen + QStringLiteral("','V') IS NULL EXEC(N'CREATE VIEW ") +
             origen +
             QStringLiteral(" AS SELECT IdComprobante AS IDCOMPROBANTE, vencimiento AS VENCIMIENTO, Saldo AS "
                            "IMPORTE, TC, cuenta AS CUENTA, Nombre AS NOMBRE, fecha AS FECHA FROM "
                            "CO_cptes_impagos')");

    // The month filter is stored as the relative term MES_ACTUAL, not as dates, so the text
    // doesn't age. @TIMPORTE follows @GCUENTA on the same line, so a mark doesn't always start a
    // line.
    const QString vencen = a + columnas() + QStringLiteral("@FVENCIMIENTO") + kSep +
                           QStringLiteral("RELATIVO") + kSep + QStringLiteral("MES_ACTUAL") + kSep + kCrLf +
                           QStringLiteral("@OVENCIMIENTO") + kSep + QStringLiteral("asc") + kCrLf +
                           QStringLiteral("@DNO") + kCrLf + QStringLiteral("@GCUENTA@TIMPORTE") + kSep +
                           QStringLiteral("SUMA") + kCrLf + QStringLiteral("@TIDCOMPROBANTE") + kSep +
                           QStringLiteral("COUNT") + kCrLf + nota() +
                           QStringLiteral("@YComprobantes impagos que vencen en el mes") + kCrLf;
    // The server view repeats the month filter in SQL. DATEDIFF counts months from January 1900
    // and DATEADD turns the count back into a first day: in March 2024 it is 1490, giving 1 March
    // up to, but not including, 1 April. The open end keeps vouchers with a time on the last day.
    s << guarda(
        QStringLiteral("Vencen este mes"), vencen,
        QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") + origen +
            QStringLiteral(" WHERE [VENCIMIENTO] >= DATEADD(month, DATEDIFF(month, 0, GETDATE()), 0) AND "
                           "[VENCIMIENTO] < DATEADD(month, DATEDIFF(month, 0, GETDATE()) + 1, 0)"),
        true);

    // Both @F lines leave the value between the separators empty, for the user to supply, and the
    // text has @DSI where the other two have @DNO. The Y after the first filter joins it to the
    // second.
    const QString proveedor = a + columnas() + QStringLiteral("@FCUENTA") + kSep + u'=' + kSep + kSep +
                              QStringLiteral("Y") + kCrLf + QStringLiteral("@FTC") + kSep + u'=' + kSep +
                              kSep + kCrLf + QStringLiteral("@DSI") + kCrLf + nota() +
                              QStringLiteral("@YPide el proveedor y el tipo de comprobante") + kCrLf;
    // A view that asks for its filters carries none on the server.
    s << guarda(QStringLiteral("Por proveedor"), proveedor,
                QStringLiteral("SELECT ") + lista + QStringLiteral(" FROM ") + origen, false);

    // Used for both the @Z line and the server view, so the two can't drift apart. Comparing with
    // today's date leaves out vouchers due today.
    const QString consulta =
        QStringLiteral("SELECT IDCOMPROBANTE, TC, CUENTA, NOMBRE, VENCIMIENTO, IMPORTE FROM ") + origen +
        QStringLiteral(" WHERE VENCIMIENTO < CONVERT(date, GETDATE())");
    const QString vencidos = a + QStringLiteral("@DNO") + kCrLf + nota() +
                             QStringLiteral("@YComprobantes impagos ya vencidos") + kCrLf +
                             QStringLiteral("@XAvanzado") + kCrLf + QStringLiteral("@Z") + consulta + kCrLf;
    // Passing true here would move the favourite mark from "Vencen este mes" to this view, as the
    // later call deletes the earlier mark.
    s << guarda(QStringLiteral("Vencidos"), vencidos, consulta, false);
    return runDemoStatements(connection, s, QStringLiteral("las vistas guardadas de la planilla"), error);
}

} // namespace db::demo
