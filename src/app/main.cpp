#include "app/version.h"
#include "platform/dialogs.h"
#include "platform/ui/widget_dialogs.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orden de Pago"));
    QApplication::setApplicationVersion(app::versionText());
    platform::DialogService::install(platform::makeWidgetDialogService());
    QLabel label(QStringLiteral("Orden de Pago %1").arg(app::versionText()));
    label.show();
    return QApplication::exec();
}
