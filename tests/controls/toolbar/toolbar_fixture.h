/*
 * Builds a UtilBrix on a shown QWidget and turns item keys into mouse clicks and pixel reads.
 * SetUp points PAGOS_HOME at a temporary folder before the bar is created, and TearDown destroys
 * the host, which owns the bar, before it puts the variable back. A test can therefore use bar
 * until TearDown, but must not delete it.
 */
#pragma once
// A toolbar on a shown host window, with no workstation INI unless a test writes one.
#include "controls/toolbar/modutilbrixbar.h"
#include "controls/toolbar/utilbrix.h"
#include "platform/encoding.h"
#include "platform/paths.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace toolbartest {

inline QString iniPath() {
    return platform::paths::dataFile(QStringLiteral("Vk712ds.INI"));
}

// A failed ASSERT_TRUE leaves this function but not the calling test, which goes on.
inline void writeIni(const QStringList& lines) {
    ASSERT_TRUE(platform::writeCp1252Lines(iniPath(), lines));
}

// The second removal catches a file whose name differs in case, which a case-sensitive file system
// treats as another file.
inline void removeIni() {
    QFile::remove(iniPath());
    QFile::remove(platform::paths::findCaseInsensitive(iniPath()));
}

class ToolbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Never touch a real data folder: each test gets its own.
        m_oldHome = qgetenv("PAGOS_HOME");
        qputenv("PAGOS_HOME", m_home.path().toUtf8());
        removeIni();
        host = std::make_unique<QWidget>();
        host->resize(1000, 120);
        bar = new UtilBrix(host.get());
        bar->setGeometry(0, 0, 1000, 70);
        host->show();
    }
    void TearDown() override {
        host.reset();
        removeIni();
        qputenv("PAGOS_HOME", m_oldHome);
    }
    QPoint faceCentre(const QString& key) const {
        return bar->toPixels(bar->placement(bar->FindItem(key)).face).center();
    }
    void press(const QString& key) { QTest::mouseClick(bar, Qt::LeftButton, {}, faceCentre(key)); }
    QColor pixel(const QPoint& p) const { return bar->grab().toImage().pixelColor(p); }

    QTemporaryDir m_home;
    QByteArray m_oldHome;
    std::unique_ptr<QWidget> host;
    UtilBrix* bar = nullptr;
};

inline QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

} // namespace toolbartest
