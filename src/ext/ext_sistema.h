#pragma once
// Workstation names, temporary folder and opening a document with its program.
// One program-wide instance: gSistema().
#include <QString>
#include <cstdint>
#include <functional>

class QObject;

class ExtSistema {
public:
    // The computer's name (first identity text) and the user's (second identity text).
    QString NombreEquipo() const;
    QString NombreUsuario() const;
    QString PrimeraIdentidad() const { return NombreEquipo(); }
    QString SegundaIdentidad() const { return NombreUsuario(); }
    // The folder for temporary files, without a trailing separator.
    QString CarpetaTemporal() const;
    // Opens a file, document, URL or program with the default action. Show modes 1 normal,
    // 6 minimised; there is no window handle on this platform. Returns 33 when it started,
    // 2 when it did not (the codes the shell gave).
    long AbrirConShell(intptr_t ventana, const QString& operacion, const QString& archivo,
                       const QString& parametros, const QString& carpeta, int modo) const;

    // Window messages: the only one the program sends widens a drop-down list. Start-up installs
    // the form kit's handler; without one nothing happens and 0 comes back.
    static constexpr int MensajeAnchoLista = 0x0160;
    using ManejadorMensajes = std::function<long(QObject* ventana, int mensaje, long p1, long p2)>;
    static void EstableceManejadorMensajes(ManejadorMensajes manejador);
    long EnviarMensajeVentana(QObject* ventana, int mensaje, long p1, long p2) const;
};

ExtSistema& gSistema();
