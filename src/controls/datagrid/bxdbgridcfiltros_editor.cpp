// The query panel over the grid ("Editar Consulta"): an EDITABLE view opens its query here
// instead of running it; "Ejecutar" runs the panel's text in the grid.
#include "controls/datagrid/bxdbgridcfiltros.h"
#include "controls/datagrid/filters/editor_sql.h"
#include "db/dbdll.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fl = datagrid::filtros;

// Sets up a text box for SQL: a fixed-width font, no line wrapping, and a highlighter that
// ResaltadorSql::De supplies for the box's document. A null box is ignored.
void BxDbGridCFiltros::PrepararEditorSql(QPlainTextEdit* caja) {
    if (!caja) return;
    QFont letra(QStringLiteral("Courier New"), 10);
    // The font families are checked first because Qt silently substitutes another face for a
    // missing one, and that face need not be fixed-width.
    if (!QFontDatabase::families().contains(QStringLiteral("Courier New"), Qt::CaseInsensitive)) {
        letra = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The system's fixed font brings its own size, so 10 points is set again to match the
        // first choice.
        letra.setPointSize(10);
    }
    letra.setStyleHint(QFont::Monospace);
    caja->setFont(letra);
    caja->setLineWrapMode(QPlainTextEdit::NoWrap);
    fl::ResaltadorSql::De(caja->document());
}

void BxDbGridCFiltros::construirEditorSql() {
    auto* capa = new QVBoxLayout(frmEditar);
    capa->setContentsMargins(4, 4, 4, 4);
    auto* arriba = new QHBoxLayout;
    cmdEjecutarSql = new QPushButton(QStringLiteral("Ejecutar"), frmEditar);
    cmdEjecutarSql->setObjectName(QStringLiteral("cmdEjecutarSql"));
    arriba->addWidget(cmdEjecutarSql);
    // The close image sits on the right, placed with the other images.
    arriba->addStretch(1);
    arriba->addSpacing(40);
    capa->addLayout(arriba);
    txtSql = new QPlainTextEdit(frmEditar);
    txtSql->setObjectName(QStringLiteral("txtSql"));
    PrepararEditorSql(txtSql);
    capa->addWidget(txtSql, 1);
    frmEditar->setFrameShape(QFrame::StyledPanel);
    frmEditar->setAutoFillBackground(true);
    connect(cmdEjecutarSql, &QPushButton::clicked, this, [this] { cmdEjecutarSql_Click(); });
}

// Asks De for the document's highlighter, as the set-up does, and forces a full pass over the
// text.
void BxDbGridCFiltros::ColorearSQL(QPlainTextEdit* caja) {
    if (!caja) return;
    fl::ResaltadorSql::De(caja->document())->rehighlight();
}

// Does nothing until construirEditorSql has made the box. Read-only stops typing but not
// setPlainText, so the text is replaced whoever the user is. raise() puts the panel above its
// sibling widgets.
void BxDbGridCFiltros::MostrarEditorSql(const QString& texto) {
    if (!frmEditar || !txtSql) return;
    txtSql->setPlainText(texto);
    // Only an administrator types a query of his own here.
    txtSql->setReadOnly(!gDB().gEsAdmin);
    ColorearSQL(txtSql);
    frmEditar->show();
    frmEditar->raise();
}

void BxDbGridCFiltros::cmdEjecutarSql_Click() {
    if (MostrarCartel)
        MostrarMensajeEstado(QStringLiteral("Cargando Datos"), QStringLiteral("Vista:"),
                             cboVista->currentText());
    // The rights are checked again at run time: a user who is no administrator runs TextoEditable,
    // whatever the box holds.
    const QString texto = gDB().gEsAdmin ? txtSql->toPlainText() : TextoEditable;
    // The query text is stored in m_q before the column and start-up calls below.
    m_q.sql = texto;
    TrazarSQL(QStringLiteral("cmdEjecutarSql_Click.pSQL"), texto, OrderBy());
    setPageSize(2000);
    setColumnas(true);
    AjustarAnchoColumnas();
    InicializarConsulta();
    frmEditar->hide();
    if (MostrarCartel) LimpiarMensajeEstado();
}

// Follows the same sequence as cmdEjecutarSql_Click, but the query comes from the caller. Totals
// and grouping field are set before InicializarConsulta, and page size and panel are left alone.
void BxDbGridCFiltros::EjecutarConsultaFiltro(const QString& consulta, const QString& orden,
                                              const QStringList& totales, const QString& grupo) {
    if (MostrarCartel)
        MostrarMensajeEstado(QStringLiteral("Cargando Datos"), QStringLiteral("Vista:"),
                             cboVista->currentText());
    AplicarTotalesVista(totales);
    gCampoAgrupar = grupo;
    m_q.sql = consulta;
    TrazarSQL(QStringLiteral("CmdEjecutar_Click.pSQL"), consulta, orden);
    AjustarAnchoColumnas();
    InicializarConsulta();
    if (MostrarCartel) LimpiarMensajeEstado();
}

// dialogoFiltro() may give no dialog, in which case the call does nothing.
void BxDbGridCFiltros::EditarVista() {
    if (datagrid::DialogoFiltro* d = dialogoFiltro()) d->EditarVista();
}
