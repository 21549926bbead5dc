/*
 * Runs a coded query, hangs its rows in a tree under one root and turns the selected or ticked
 * nodes back into values for the caller. The first show connects and loads; accepting then reads
 * the codes out of the node keys, and cancelling empties the results. sql and the key format link
 * the steps: F5 rewrites sql and loads again, and each key is the letter A followed by the code,
 * which accepting strips off. Failures in loading and accepting go to the operator as a question,
 * while those in searching and rebuilding are swallowed unless the build has already asked about
 * them.
 */
#include "lookup/ui/lib_frmcons3tree.h"

#include "formkit/form_theme.h"
#include "db/dbdll.h"
#include "db/engine/connection.h"
#include "ext/ext_funciones.h"
#include "lookup/lib_clscons3.h"
#include "platform/dialogs.h"
#include "widgets/treeview.h"
#include "widgets/vb.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// In the family tree a repeated key is answered with Ignore without asking; see armar.
constexpr long kClaveRepetida = 35602;

bool igual(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
bool contiene(const QString& texto, const QString& buscado) {
    return texto.contains(buscado, Qt::CaseInsensitive);
}

// The routine name is captured by value because the returned treatment is used after this call has
// ended.
platform::StepRunner::Treatment pregunta(const QString& rutina) {
    return
        [rutina](const platform::VbError& e) { return gFunciones().PreguntaError(e, std::nullopt, rutina); };
}

// Swallows VbError alone; any other exception still reaches the caller. Steps that must not stop
// one another are wrapped separately.
void silencioso(const std::function<void()>& paso) {
    try {
        paso();
    } catch (const platform::VbError&) {
    }
}

// Every descendant takes the node's tick, however deep.
void propagar(widgets::TreeNode* nodo, bool marcado) {
    for (int i = 0; i < nodo->childCount(); ++i) {
        auto* hijo = static_cast<widgets::TreeNode*>(nodo->child(i));
        hijo->setChecked(marcado);
        propagar(hijo, marcado);
    }
}

} // namespace

// The third column, relative, is the highest family code that sorts below the row's own and is
// shorter once trimmed. With 01, 0101 and 0102, the relative of 0102 is 01, because 0101 is not
// shorter. A family with no such code gets Null and hangs from the root. The outer order by
// IdFamilia matters: it brings a relative before the rows that hang from it.
QString Lib_FrmCons3Tree::consultaFamilias() {
    return QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, ") +
           QStringLiteral("(SELECT     TOP 1 idfamilia FROM v_ta_familias a  ") +
           QStringLiteral(" Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
                          "Len(LTrim(RTrim(b.IdFamilia)))) ") +
           QStringLiteral(
               " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b ORDER BY IdFamilia");
}

// Builds the controls from sizes in twips. Each control has a Qt parent, so the window frees them
// and the destructor deletes none.
Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
    setWindowTitle(QStringLiteral("Consulta..."));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);

    picFields = new QWidget(this);
    picFields->setObjectName(QStringLiteral("picFields"));
    picFields->setGeometry(0, 0, px(5955), px(4185));
    CmbSearch = new QComboBox(picFields);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch"));
    CmbSearch->setEditable(true);
    // Enter in the box must not add the typed text to its list.
    CmbSearch->setInsertPolicy(QComboBox::NoInsert);
    CmbSearch->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
    CmbSearch->setGeometry(0, 0, px(5895), px(315));
    TreeV = new widgets::TreeView(picFields);
    TreeV->setObjectName(QStringLiteral("TreeV"));
    TreeV->setGeometry(0, px(330), px(5895), px(3825));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(0, px(4215), px(5910), px(255));
    auto boton = [&](const QString& nombre, const QString& texto, int x) {
        auto* b = new QPushButton(texto, Frame1);
        b->setObjectName(nombre);
        // An auto-default button takes over Enter while it has the focus; switching that off
        // leaves Enter with Aceptar.
        b->setAutoDefault(false);
        b->setGeometry(px(x), 0, px(1695), px(255));
        return b;
    };
    CmdAceptar = boton(QStringLiteral("CmdAceptar"), QStringLiteral("&Aceptar"), 120);
    CmdAceptar->setDefault(true);
    CmdCancelar = boton(QStringLiteral("CmdCancelar"), QStringLiteral("&Cancelar"), 2040);
    CmdCancelar->setProperty("Cancel", true);
    CmdNueva = boton(QStringLiteral("CmdNueva"), QStringLiteral("&Nueva Busqueda"), 3915);
    resize(px(5910), px(4530));
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->geometry().center() - rect().center());

    connect(CmdAceptar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdAceptar_Click);
    connect(CmdCancelar, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdCancelar_Click);
    connect(CmdNueva, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdNueva_Click);
    connect(TreeV, &widgets::TreeView::DblClick, this, &Lib_FrmCons3Tree::CmdAceptar_Click);
    connect(TreeV, &widgets::TreeView::NodeCheck, this, &Lib_FrmCons3Tree::TreeV_NodeCheck);
    // Typing and picking an entry both lead to the same search in the tree.
    connect(CmbSearch, &QComboBox::editTextChanged, this, [this] { tipeo(); });
    connect(CmbSearch, &QComboBox::textActivated, this, [this] { tipeo(); });
    // The filter goes on both the combo box and its inner line edit, since a key press can be
    // delivered to either; eventFilter accepts both.
    CmbSearch->installEventFilter(this);
    CmbSearch->lineEdit()->installEventFilter(this);
}

// Closes the connection only if this window opened it, as closing a shared one would cut off the
// rest of the program. Errors are caught here because an exception leaving a destructor ends the
// program.
Lib_FrmCons3Tree::~Lib_FrmCons3Tree() {
    try {
        if (m_db && !m_compartida && m_db->gCnn.State() == db::adStateOpen) m_db->gCnn.Close();
        m_db.reset();
        TreeV->NodesClear();
    } catch (const platform::VbError& e) {
        platform::MsgBox(e.description(), platform::mb::Critical, QStringLiteral("Aviso al Operador"));
    }
}

int Lib_FrmCons3Tree::px(int tw) const {
    return widgets::twipsToPixels(tw, this);
}

// The load runs on the first show only, so showing the same window again keeps the tree as it was
// left. The flag is set before the load, so a failed load is not repeated by the next show either.
void Lib_FrmCons3Tree::mostrarModal() {
    if (!m_cargada) {
        m_cargada = true;
        Form_Load();
    }
    exec();
}

// Gives m_db a usable connection and records in m_compartida who owns it, which the destructor
// relies on.
void Lib_FrmCons3Tree::conectar() {
    if (!m_db) m_db = std::make_unique<DB_Dll>();
    DB_Dll& programa = gDB();
    // A SQLite file (or an in-memory base) is the program's own: a second connection could
    // miss what the program has not committed yet, or see another database altogether.
    if (programa.gCnn.State() == db::adStateOpen &&
        programa.gCnn.engine() == db::Connection::Engine::Sqlite) {
        m_compartida = true;
        m_db->gCnn = programa.gCnn;
        m_db->gConnString = programa.gConnString;
        // No open call is made on this path, so the flag is set by hand.
        m_db->gOpenFlag = true;
        return;
    }
    m_compartida = false;
    // The first text that is not empty wins: the window's own, then the lookup library's, then the
    // program's.
    QString texto = gConnString;
    if (texto.isEmpty()) texto = gConsultas().gConnString;
    if (texto.isEmpty()) texto = programa.gConnString;
    m_db->OpenServerADODB(false, 3, texto, true, true);
}

// Connects, empties Valores and builds the tree, in that order, because the build queries through
// m_db. F5 comes through here too, so it discards values gathered earlier.
void Lib_FrmCons3Tree::Form_Load() {
    platform::StepRunner pasos(pregunta(QStringLiteral("FORM_LOAD")));
    const bool completa = pasos.run({
        [&] { conectar(); },
        [&] { Valores = QVariantList{}; },
        [&] {
            TreeV->NodesClear();
            TreeV->setCheckBoxes(CheckBoxes);
        },
        [&] {
            // The name of the families view anywhere in sql, in upper or lower case, selects the
            // family tree.
            if (contiene(sql, QStringLiteral("v_ta_familias")))
                ArmarTreeVFamilias();
            else
                ArmarTreeVAutomatico();
        },
    });
    if (!completa) ModGlobal::AplicaEstiloFormulario(this, true, -1);
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
    armar(true);
}
void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
    armar(false);
}

// Builds the tree in two stages: the query is read completely into memory, then each row becomes a
// node. The families mode takes the parent from the third column; the automatic mode works it out
// from the codes already in the tree.
void Lib_FrmCons3Tree::armar(bool familias) {
    // The build can be called without a load before it, so the connection is made here if needed.
    if (!m_db) conectar();
    const QString rutina =
        familias ? QStringLiteral("ArmarTreeVFamilias") : QStringLiteral("ArmarTreeVAutomatico");
    auto tratar = pregunta(rutina);
    platform::StepRunner pasos([&](const platform::VbError& e) {
        if (familias && e.number() == kClaveRepetida) return static_cast<int>(platform::mb::Ignore);
        return tratar(e);
    });
    const ExtFunciones& f = gFunciones();
    db::Recordset rs;
    std::vector<std::vector<QVariant>> filas;
    bool vacia = false;
    const bool sigue = pasos.run({
        [&] {
            // Nueva Busqueda arrives without the load's clearing, and the root's key A would
            // otherwise be added a second time.
            TreeV->NodesClear();
            TreeV->setRootIsDecorated(true);
        },
        [&] {
            widgets::TreeNode* raiz = TreeV->NodesAdd(QString(), widgets::TreeView::tvwLast,
                                                      QStringLiteral("A"), QStringLiteral("Consulta..."));
            raiz->setExpanded(true);
        },
        [&] {
            if (familias) sql = consultaFamilias();
        },
        [&] {
            // The call gets a temporary copy, so it cannot alter sql, which F5 later extends.
            m_db->AbrirRecordset(QString(sql), rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1,
                                 true);
            // A recordset left closed is turned into an error here, so that it is treated like the
            // others before Bof and Eof are read.
            if (rs.State() != db::adStateOpen)
                throw platform::VbError(
                    3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
            vacia = rs.Bof() && rs.Eof();
        },
        [&] {
            // A query with no rows leaves just the root and is not an error.
            if (vacia) return;
            // Code and description are taken by position, so at least two columns are required
            // whatever their names.
            if (rs.fieldCount() < 2)
                throw platform::VbError(9, QStringLiteral("Subíndice fuera del intervalo"));
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                std::vector<QVariant> fila;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    fila.push_back(rs.Fields(i).Value());
                filas.push_back(std::move(fila));
            }
        },
    });
    if (!sigue || vacia) return;
    for (const std::vector<QVariant>& fila : filas) {
        // Each row runs as a step of its own, so an error is treated for that row, and a false
        // result ends the build with the nodes added so far.
        const bool continua = pasos.run({[&] {
            if (fila[0].isNull() || !fila[0].isValid())
                throw platform::VbError(94, QStringLiteral("Uso no válido de Null"));
            const QString codigo = f.CampoATexto(fila[0]);
            const QString clave = QStringLiteral("A") + codigo;
            const QString texto = codigo + QStringLiteral(" - ") + f.CampoATexto(fila[1]);
            QString padre = QStringLiteral("A");
            if (familias) {
                if (fila.size() > 2 && !fila[2].isNull() && fila[2].isValid())
                    padre = QStringLiteral("A") + f.CampoATexto(fila[2]);
            } else {
                // The longest existing key that begins the new one becomes the parent. With A, A1
                // and A11 in the tree, code 112 has key A112 and goes under A11; code 2 matches
                // only A, the root. Only nodes already added are compared, so the query must
                // return shorter codes before the longer ones they begin.
                qsizetype largo = 0;
                for (int i = 1; i <= TreeV->NodesCount(); ++i) {
                    const QString& k = TreeV->Nodes(i)->Key();
                    if (k.size() > largo && clave.left(k.size()).compare(k, Qt::CaseInsensitive) == 0) {
                        padre = k;
                        largo = k.size();
                    }
                }
            }
            TreeV->NodesAdd(padre, widgets::TreeView::tvwChild, clave, texto)->setExpanded(false);
        }});
        if (!continua) return;
    }
}

// CmbSearch_KeyDown sets the code to 0 when it has used the key, and the event then stops here.
// Other keys continue to the control.
bool Lib_FrmCons3Tree::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == CmbSearch || objeto == CmbSearch->lineEdit()) && evento->type() == QEvent::KeyPress) {
        int codigo = widgets::keyCode(static_cast<QKeyEvent*>(evento));
        CmbSearch_KeyDown(codigo);
        if (codigo == 0) return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void Lib_FrmCons3Tree::CmbSearch_KeyDown(int& KeyCode) {
    // Down, Up, Page Down and Page Up move the focus to the tree. The code is left as it is, so
    // the event is not consumed.
    if (KeyCode == 40 || KeyCode == 38 || KeyCode == 34 || KeyCode == 33) {
        TreeV->setFocus();
        return;
    }
    // 116 is F5.
    if (KeyCode != 116) return;
    KeyCode = 0;
    silencioso([&] {
        // The condition has to go before the ordering, so sql is cut at order by and joined again.
        // With "SELECT Codigo, Descripcion FROM T ORDER BY Codigo" and "caja" typed, it gains a
        // where asking for Descripcion like %caja%, ahead of ORDER BY. As sql keeps the result, a
        // second F5 finds that where and adds its condition with and, narrowing the first search.
        SqlOrden.clear();
        const qsizetype orden = sql.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
        if (orden >= 0) {
            SqlOrden = sql.mid(orden);
            SqlBase = sql.left(orden);
        } else {
            SqlBase = sql;
        }
        // The typed text goes in as one literal, apostrophes doubled.
        const QString condicion =
            QStringLiteral("Descripcion") + QStringLiteral(" like ") +
            db::sqlLiteral(QStringLiteral("%") + CmbSearch->currentText() + QStringLiteral("%")) +
            QLatin1Char(' ');
        const QString union_ =
            contiene(sql, QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
        sql = SqlBase + union_ + condicion + SqlOrden;
    });
    // The box is emptied after the condition has taken its text. Being a separate step, a failure
    // here does not prevent the reload.
    silencioso([&] { CmbSearch->setEditText(QString()); });
    silencioso([&] { Form_Load(); });
}

// Selects the first node, in the tree's index order, whose code or description begins with the
// typed text, ignoring case. For "112 - Cajas", both "11" and "caj" match. With no match the
// selection stays where it was.
void Lib_FrmCons3Tree::tipeo() {
    silencioso([&] {
        const QString buscado = CmbSearch->currentText();
        for (int i = 1; i <= TreeV->NodesCount(); ++i) {
            widgets::TreeNode* nodo = TreeV->Nodes(i);
            const QString texto = nodo->Text();
            const qsizetype guion = texto.indexOf(u'-');
            const QString codigo = guion < 0 ? QString() : texto.left(guion).trimmed();
            const QString descripcion = guion < 0 ? texto.trimmed() : texto.mid(guion + 1).trimmed();
            if (codigo.startsWith(buscado, Qt::CaseInsensitive) ||
                descripcion.startsWith(buscado, Qt::CaseInsensitive)) {
                TreeV->setSelectedItem(nodo);
                nodo->EnsureVisible();
                return;
            }
        }
    });
}

// Rebuilds the tree from sql as it stands, without reconnecting and without touching Valores or
// the search box.
void Lib_FrmCons3Tree::CmdNueva_Click() {
    silencioso([&] {
        if (contiene(sql, QStringLiteral("v_ta_familias")))
            ArmarTreeVFamilias();
        else
            ArmarTreeVAutomatico();
    });
}

// Unticking spreads downwards just as ticking does, while the nodes above are not changed here.
// Ticking the root therefore ticks the whole tree.
void Lib_FrmCons3Tree::TreeV_NodeCheck(widgets::TreeNode* nodo) {
    if (nodo) propagar(nodo, nodo->Checked());
}

// With check boxes the results are added to Valores; otherwise the selected node fills
// ValorDevuelto. CampoDevuelto decides whether the code itself is returned or a column looked up
// by it.
void Lib_FrmCons3Tree::CmdAceptar_Click() {
    const ExtFunciones& f = gFunciones();
    const QString campo = CampoDevuelto.trimmed();
    // The value of the returned column in the table that holds the code, "" when it is not there.
    auto busca = [&](const QString& tabla, const QString& codigo, QString& valor) {
        db::Recordset rs;
        if (!m_db->ExisteEnTabla(tabla, codigo, campo, &rs, 8, QString(), true)) return false;
        valor = f.CampoATexto(rs.Fields(campo).Value());
        return true;
    };
    platform::StepRunner pasos(pregunta(QStringLiteral("CmdAceptar_Click")));
    bool oculta = true;
    if (CheckBoxes) {
        // Cancelling drops the list and a second show does not load again, so it may have to be
        // created here.
        if (!Valores) Valores = QVariantList{};
        oculta = pasos.run({[&] {
            if (!m_db) conectar();
            // The root stands for no code: a ticked root adds nothing.
            for (int i = 2; i <= TreeV->NodesCount(); ++i) {
                widgets::TreeNode* nodo = TreeV->Nodes(i);
                if (!nodo->Checked()) continue;
                // Drops the leading A of the key: A112 gives 112.
                const QString codigo = nodo->Key().mid(1);
                if (igual(campo, QStringLiteral("IDFAMILIA")) || igual(campo, QStringLiteral("CODIGO"))) {
                    Valores->append(codigo.trimmed());
                } else if (igual(campo, QStringLiteral("IDPOSICION"))) {
                    QString valor;
                    // A position missing from the table adds nothing to the list.
                    if (busca(QStringLiteral("MA_POSICIONES"), codigo, valor)) Valores->append(valor);
                }
            }
        }});
    } else {
        oculta = pasos.run({[&] {
            if (!m_db) conectar();
            widgets::TreeNode* nodo = TreeV->SelectedItem();
            // Raising an error for a missing selection puts it through the same question as the
            // other failures, instead of using a null node.
            if (!nodo) throw platform::VbError(91, QStringLiteral("No hay un elemento seleccionado"));
            const QString codigo = nodo->Key().mid(1);
            QString valor;
            if (igual(campo, QStringLiteral("IDFAMILIA"))) {
                busca(QStringLiteral("@admin_V_TA_FAMILIAS"), codigo, valor);
                ValorDevuelto = valor;
            } else if (igual(campo, QStringLiteral("IDPOSICION"))) {
                busca(QStringLiteral("MA_POSICIONES"), codigo, valor);
                ValorDevuelto = valor;
            } else if (igual(campo, QStringLiteral("CODIGO"))) {
                // The second table is tried only when the first lacks the code. If neither has it,
                // the value returned is empty.
                if (!busca(QStringLiteral("TA_CCOSTO"), codigo, valor))
                    busca(QStringLiteral("MA_CUENTAS"), codigo, valor);
                ValorDevuelto = valor;
            }
        }});
    }
    // If the steps did not complete, the window stays open with its nodes and ticks.
    if (oculta) done(QDialog::Accepted);
}

// The caller recognises a cancelled lookup by the emptied results as well as by the dialog code.
void Lib_FrmCons3Tree::CmdCancelar_Click() {
    ValorDevuelto = QString();
    CmpsDevueltos.reset();
    Valores.reset();
    QDialog::done(QDialog::Rejected);
}

void Lib_FrmCons3Tree::reject() {
    CmdCancelar_Click();
}

// Ends the dialog directly instead of going through reject, which would run Cancelar and wipe the
// result variables; here they keep what they held.
void Lib_FrmCons3Tree::closeEvent(QCloseEvent* evento) {
    QDialog::done(QDialog::Rejected);
    evento->accept();
}
