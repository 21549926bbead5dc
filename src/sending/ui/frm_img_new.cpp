/*
 * Shows one picture in a window that keeps it fitted as the size changes. Cargar reads pImagen
 * into Image1 at full size, and Escalar_Imagen draws that image onto a white pixmap for Picture1.
 * resizeEvent draws again from Image1 and not from the last pixmap, so repeated resizing does not
 * wear the picture down.
 */
#include "sending/ui/frm_img_new.h"

#include "core/modglobal_errors.h"
#include "formkit/form_theme.h"
#include "sending/rt_imgthumbs.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

FrmImgNew::FrmImgNew(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    setModal(true);
    resize(7590 / 15, 7215 / 15);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->move(0, 0);
    Picture1->resize(size());
}

void FrmImgNew::Cargar() {
    setWindowTitle(pImagen);
    // The theme on every load, then white behind the picture.
    ModGlobal::AplicaEstiloFormulario(this, true, -1);
    setStyleSheet(QStringLiteral("QDialog#FrmImgNew, QLabel#Picture1 { background: white; }"));
    for (;;) {
        const QString ruta = Rt_ImgThumbs::ResuelveRutaImagen(pImagen);
        QImageReader lector(ruta);
        Image1 = lector.read();
        if (!Image1.isNull()) break;
        const platform::VbError e(481, QStringLiteral("Imagen no válida: ") + pImagen,
                                  QStringLiteral("FrmImgNew"));
        // The answer 4 is Retry and reads the file again; another answer leaves Image1 null, so
        // nothing is painted.
        if (ModGlobal::TrataErrorGeneral(e, std::nullopt, QStringLiteral("Load")) != 4) break;
    }
    Picture1->resize(size());
    Escalar_Imagen(Image1, Picture1);
}

void FrmImgNew::Escalar_Imagen(const QImage& imagen, QLabel* caja) {
    m_area = {};
    if (imagen.isNull() || !caja) return;
    QPixmap lienzo(caja->size());
    lienzo.fill(Qt::white);
    const QSizeF ajustado = Rt_ImgThumbs::AjustaEnCaja(QSizeF(imagen.size()), QSizeF(caja->size()));
    // The margin left over is split evenly: 1000x500 in a 506x481 box fits as 506x253, placed at
    // left 0 and top 114.
    const QRectF destino((caja->width() - ajustado.width()) / 2, (caja->height() - ajustado.height()) / 2,
                         ajustado.width(), ajustado.height());
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destino, imagen);
    p.end();
    caja->setPixmap(lienzo);
    m_area = destino.toRect();
}

void FrmImgNew::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Picture1->resize(e->size());
    Escalar_Imagen(Image1, Picture1);
}
