#pragma once
// What the benchmarks that drive the real payment window share: a world that answers every dialog
// with Yes/OK, report calls timed apart from the save, the cost-centre confirmation accepted as it
// shows, and a private data and temporary folder with the offscreen platform.
#include "payment/accounts/ui/frm_confirma_ccosto.h"
#include "platform/dialogs.h"
#include "printing/salida_reportes.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

namespace bench {

// Yes to every question, OK to every box; keeps their texts.
class RespuestasSi : public platform::DialogService {
public:
    int msgBox(const QString& texto, int estilo, const QString&) override {
        textos << texto;
        switch (platform::mb::buttonsOf(estilo)) {
        case platform::mb::YesNo:
        case platform::mb::YesNoCancel:
            return platform::mb::Yes;
        case platform::mb::AbortRetryIgnore:
            return platform::mb::Abort;
        default:
            return platform::mb::Ok;
        }
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString& d) override { return d; }
    void timedNotice(const QString&, const QString&, int) override {}
    QString fileDialog(const platform::FileDialogRequest&) override { return {}; }
    QStringList textos;
};

// Times the report calls, which are not the save.
class CanalMedido : public printing::CanalReportes {
public:
    void imprimir(printing::engine::ExtReportes& r, const printing::LlamadaReporte& l) override {
        QElapsedTimer t;
        t.start();
        printing::CanalReportes::imprimir(r, l);
        ns += t.nsecsElapsed();
    }
    qint64 ns = 0;
};

// Accepts the cost-centre confirmation once it is shown, from the event loop it runs.
class AceptaCentrosCosto : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<FrmConfirmaCCosto*>(o))
                QTimer::singleShot(0, d, [d] { d->CmdAceptar->click(); });
        return false;
    }
};

// The data and temporary folders in `carpeta`; offscreen unless a platform was asked for. Before
// the application object.
inline void entornoVentanaBench(const QTemporaryDir& carpeta) {
    qputenv("PAGOS_HOME", carpeta.path().toLocal8Bit());
    qputenv("TEMP", carpeta.path().toLocal8Bit());
    qputenv("TMP", carpeta.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

} // namespace bench
