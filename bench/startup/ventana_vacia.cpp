// The yardstick of the start-up benchmark: an empty Qt main window, ended at its first paint as
// the program is.
#include "app/primer_pintado.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow ventana;
    app::FinAlPrimerPintado fin(&ventana);
    ventana.resize(1024, 768);
    ventana.show();
    return QApplication::exec();
}
