// A refusal every later step of one action would repeat reaches the clerk once per action.
#include "platform/dialogs.h"
#include "scripted_dialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The clerk's key, as the event loop hands it to the window.
void tecla() {
    QObject ventana;
    QKeyEvent k(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(&ventana, &k);
}

// A box the clerk answers with a key (Enter on its button): that key is the box's, no new action.
class ConTeclaEnLaCaja : public testsupport::ScriptedDialogs {
public:
    int msgBox(const QString& text, int style, const QString& title) override {
        tecla();
        return ScriptedDialogs::msgBox(text, style, title);
    }
};

TEST(UnaVezPorAccion, ARefusalIsShownOncePerKeyOrClickOfTheClerk) {
    auto dialogos = std::make_shared<ConTeclaEnLaCaja>();
    const auto previo = platform::DialogService::install(dialogos);
    const QString rechazo = QStringLiteral("El archivo %1 cambió de nombre.").arg(QUuid::createUuid().toString());
    platform::UnaVezPorAccion(rechazo);
    const int estilo = platform::mb::AbortRetryIgnore | platform::mb::Critical;

    // One action meets it three times (two reads and a check): one box, the others get Esc's answer.
    dialogos->answer(platform::mb::Ignore);
    EXPECT_EQ(platform::MsgBox(QStringLiteral("Ha ocurrido el Siguiente Error (-2147467259) ") + rechazo, estilo),
              platform::mb::Ignore);
    EXPECT_EQ(platform::MsgBox(rechazo, estilo, QStringLiteral("AbrirRecordset")), platform::mb::Abort);
    EXPECT_EQ(platform::MsgBox(rechazo, platform::mb::YesNo), platform::mb::No);
    // Any other box is shown as ever.
    platform::MsgBox(QStringLiteral("Otro aviso"));
    ASSERT_EQ(dialogos->calls().size(), 2u);
    EXPECT_EQ(dialogos->calls()[1].text, QStringLiteral("Otro aviso"));

    // The clerk's next key is a new action: told once again.
    tecla();
    dialogos->answer(platform::mb::Abort);
    EXPECT_EQ(platform::MsgBox(rechazo, estilo), platform::mb::Abort);
    EXPECT_EQ(platform::MsgBox(rechazo, estilo), platform::mb::Abort);
    EXPECT_EQ(dialogos->calls().size(), 3u);
    EXPECT_TRUE(dialogos->allAnswersUsed());
    platform::DialogService::install(previo);
}

} // namespace
