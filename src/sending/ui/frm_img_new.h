#pragma once
// "Ver imagen": one picture scaled down to fit the window, centred, proportions kept.
#include <QDialog>
#include <QImage>

class QLabel;

class FrmImgNew : public QDialog {
    Q_OBJECT
public:
    explicit FrmImgNew(QWidget* parent = nullptr);
    // The picture to show: full, or relative to the data folder.
    QString pImagen;
    // Loads pImagen (a failure asks Abort, Retry or Ignore) and paints it; the caller shows the window.
    void Cargar();
    // Paints the picture into the box, fitted and centred; a null picture paints nothing.
    void Escalar_Imagen(const QImage& imagen, QLabel* caja);
    // Where the last paint put the picture, in the box's pixels.
    QRect AreaPintada() const { return m_area; }

    QImage Image1;
    QLabel* Picture1;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect m_area;
};
