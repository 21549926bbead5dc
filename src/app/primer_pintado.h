#pragma once
// The start-up benchmark's end: after the first paint of a window, "pintado <ns>" (the
// CLOCK_MONOTONIC time) on standard output and the event loop ended. Header only, so the empty
// window the benchmark compares with uses the same without the program's libraries.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <memory>

namespace app {

class FinAlPrimerPintado : public QObject {
public:
    explicit FinAlPrimerPintado(QWidget* ventana) : m_ventana(ventana) { ventana->installEventFilter(this); }
    ~FinAlPrimerPintado() override { m_ventana->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_ventana && e->type() == QEvent::Paint && !m_hecho) {
            m_hecho = true;
            // Once this paint is done.
            QTimer::singleShot(0, this, [] {
                timespec t{};
                clock_gettime(CLOCK_MONOTONIC, &t);
                std::printf("pintado %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_ventana;
    bool m_hecho = false;
};

} // namespace app
