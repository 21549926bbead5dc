/*
 * Gives each test a fresh SQLite file with known rows and a small host form in which a line edit
 * is served by the search control. keyUp plays the host: it hands over the connection text and the
 * typed text and then asks for placement, while the slot connected in SetUp takes the chosen code
 * back. Tests change the field's Tag to search another table and read the outcome from the
 * control, the field and m_enters. Dialogs are scripted, so an error is recorded instead of
 * stopping the run.
 */
#pragma once
// A SQLite database with the schema and a few lookup rows, and an offscreen host form whose
// field is served by the code-search control the way the payment-order form serves it.
#include "controls/codesearch/busquedacodigo.h"
#include "controls/codesearch/rt_busquedacodigo.h"
#include "db/engine/connection.h"
#include "db/engine/connection_text.h"
#include "db/schema/schema.h"
#include "scripted_dialogs.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

class CodeSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new UUID in the name keeps tests that run at the same time out of each other's file.
        m_path =
            QDir(platform::paths::dataFolder())
                .filePath(QStringLiteral("cs_%1.db").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        db::Connection crea;
        // Has to come before Open, since the file does not exist yet.
        crea.setCreateIfMissing(true);
        crea.Open(connText());
        QString error;
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // missing control; TearDown still runs.
        ASSERT_TRUE(db::schema::apply(crea, &error)) << error.toStdString();
        // The suppliers differ in the ways the searches need: two with different vendors, one
        // marked as removed, one with no vendor and one with an apostrophe.
        for (const char* sql : {
                 "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, IDVENDEDOR) VALUES ('P0001', 'ABERTURAS "
                 "CDR S.A.', '   1')",
                 "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, IDVENDEDOR) VALUES ('P0002', 'AB "
                 "DISTRIBUIDORA CD', '   2')",
                 "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL, Dada_De_Baja) VALUES ('P0003', 'ABC CDE "
                 "BAJA', 1)",
                 "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL) VALUES ('P0004', 'OTRO PROVEEDOR')",
                 "INSERT INTO V_MA_MANTENIMIENTOS (CODIGO, DESCRIPCION) VALUES ('MANT-00000000000000000001', "
                 "'CODIGO LARGO')",
                 "INSERT INTO MA_PROVEEDORES (CODIGO, RAZON_SOCIAL) VALUES ('P0005', 'O''HARA HNOS')",
                 "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, IdVendedor) VALUES ('vende', 'x', '   1')",
                 "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('admin', 'x')",
                 "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('admin', 'D010301')",
                 "INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES ('   1', 'BANCO NACION')",
                 "INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES ('   5', 'BANCO GALICIA')",
                 "INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES ('  12', 'BANCO MACRO')",
                 "INSERT INTO V_TA_Bancos (IDBanco, DESCRIPCION) VALUES ('8XX', 'CODIGO NO NUMERICO')",
             })
            crea.Execute(QString::fromUtf8(sql));
        crea.Close();

        m_form = std::make_unique<QWidget>();
        m_form->resize(800, 600);
        m_frame = new QFrame(m_form.get());
        // The field sits inside a frame while the control is a child of the form, so placement has
        // to add both offsets: 40 + 20 across and 30 + 50 down.
        m_frame->setGeometry(40, 30, 500, 300);
        m_campo = new QLineEdit(m_frame);
        m_campo->setGeometry(20, 50, 150, 20);
        m_campo->setProperty("Tag", QStringLiteral("VT_PROVEEDORES"));
        m_control = new BusquedaCodigo(m_form.get());
        // The host protocol: take the code, run the field's Enter, hide the control.
        QObject::connect(m_control, &BusquedaCodigo::CodigoSeleccionado, m_form.get(), [this] {
            // The code is trimmed because numeric codes come padded on the left.
            m_campo->setText(m_control->codigo.trimmed());
            m_campo->setFocus();
            ++m_enters;
            m_control->hide();
        });
        m_form->show();
    }

    void TearDown() override {
        // The form goes first and takes the control with it, before the database is deleted;
        // Windows will not remove a file that is still open.
        m_form.reset();
        QFile::remove(m_path);
        // SQLite keeps these two files beside the database in write-ahead mode.
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
    }

    QString connText() const {
        return db::sqliteConnectionText(m_path);
    }

    // What the host does on key-up in its field.
    void keyUp(int tecla, const QString& texto) {
        // The text is set first because Buscar is read back from the field.
        m_campo->setText(texto);
        m_control->setGConnString(connText());
        m_control->Buscar = m_campo->text();
        // The key and the mode are named variables, ready to pass to UbicarBusquedaCodigo. Letters
        // and digits fit in 16 bits; Qt's codes for special keys do not.
        int16_t k = int16_t(tecla);
        QString modo = QStringLiteral("0");
        Rt_BusquedaCodigo::UbicarBusquedaCodigo(*m_control, m_campo, k, modo);
    }

    // A second connection to the same file for rows that one test needs; callers keep it in a
    // block of its own.
    db::Connection abre() const {
        db::Connection c;
        c.Open(connText());
        return c;
    }

    // The rows as shown, in list order. Each ends with its code, so tests can check the code with
    // endsWith.
    QStringList lineas() const {
        QStringList r;
        for (int i = 0; i < m_control->LstBusqueda->count(); ++i)
            r << m_control->LstBusqueda->item(i)->text();
        return r;
    }

    QString m_path;
    // Owns the frame, the field and the control through Qt's parent links; the raw pointers below
    // are valid only until TearDown resets it.
    std::unique_ptr<QWidget> m_form;
    QFrame* m_frame = nullptr;
    QLineEdit* m_campo = nullptr;
    BusquedaCodigo* m_control = nullptr;
    int m_enters = 0;
    testsupport::ScopedDialogs m_dialogs;
};
