#pragma once
// Keys and clicks through the X server, each waited for until the program took it, for the roads
// that a clerk walks on a real X screen.
#include "camino_fixture.h"

#include "plazos.h"

namespace caminotest {

class TeclasX : public CaminoX {
protected:
    bool teclas(const QStringList& orden) {
        QWidget* activa = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : frm;
        activa->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(activa));
        return xdo(orden);
    }
    // A key ("ctrl+a", "Delete") pressed, and waited for until its release reached the program
    // (xdo waits on it). `clave` names the key for the reader.
    bool teclaX(const QString& tecla, int /*clave*/) { return teclas({QStringLiteral("key"), tecla}); }
    // A text typed, each key waited for in turn.
    bool escribeX(const QString& texto) {
        for (const QChar c : texto) {
            const QString tecla = c == u' '   ? QStringLiteral("space")
                                  : c == u'-' ? QStringLiteral("minus")
                                  : c == u'/' ? QStringLiteral("slash")
                                              : QString(c);
            const int clave = c == u'/' ? int(Qt::Key_Slash) : c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode());
            if (!teclaX(tecla, clave)) return false;
        }
        return true;
    }
    // The window made as large as the screen through the manager, so every box can be clicked.
    void aLaPantalla(int ancho = 1366, int alto = 740) {
        ASSERT_TRUE(xdo({QStringLiteral("windowsize"), QString::number(frm->winId()), QString::number(ancho),
                         QString::number(alto)}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return frm->width() <= ancho && frm->height() <= alto; },
                                    testsupport::plazo(10000)));
    }
    bool clicEn(const QPoint& global) {
        return xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                    QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    bool clicX(QWidget* w) { return clicEn(w->mapToGlobal(w->rect().center())); }
    // The clerk's click on a cell of a grid, its tab shown first.
    bool clicCelda(int grilla, int fila, int col) {
        widgets::FlexGrid* g = grilla == 1 ? frm->grid1() : frm->grid2();
        frm->setTab(grilla - 1);
        espera();
        return clicEn(g->mapToGlobal(g->cellRect(fila, col).center()));
    }
    QLineEdit* campoDe(const char* dataField) {
        for (int i = 0; i < 13; ++i)
            if (frm->campo(i)->property("DataField").toString().compare(QLatin1String(dataField),
                                                                         Qt::CaseInsensitive) == 0)
                return frm->campo(i);
        return nullptr;
    }
    std::string mensajes() {
        QStringList t;
        for (const QString& m : dialogos->texts())
            t << m;
        return t.join(u'|').toStdString();
    }
};

} // namespace caminotest
