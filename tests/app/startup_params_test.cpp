/*
 * Checks how a session text such as "@Usuario=ana; @Caja=5" is split into its fields, and how a
 * server text is cut down to its host. LeeParametrosSesion takes the text, and optionally a set of
 * earlier values, and returns a struct whose members the tests compare one by one. The tests share
 * no state, so their order does not matter.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

namespace {

using ModGlobal::LeeParametrosSesion;

TEST(StartupParametros, EveryKeyInAnyCaseWithBlanksAndEqualsRemoved) {
    // "pagos@" stands between two keys without being one, and must not leak into the value before
    // it, which stays "PROV 12". The password has an "=" in its middle to show that equals signs
    // are dropped inside a value too, while the blank inside "Ana Perez" stays.
    const auto p =
        LeeParametrosSesion(QStringLiteral(" ; @SERVER=srv01\\inst; @dbname= Contab ; @usuario=ana; "
                                           "@Password=s=ecreta; @ParametroAdicional=PROV 12;"
                                           " pagos@ ; @UsuarioLogeado = Ana Perez; @caja = 2 ; @menu=OP;"));
    EXPECT_EQ(p.server, QStringLiteral("srv01\\inst"));
    EXPECT_EQ(p.dbName, QStringLiteral("Contab"));
    EXPECT_EQ(p.usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.password.value_or(QStringLiteral("<none>")), QStringLiteral("secreta"));
    EXPECT_EQ(p.parametroAdicional, QStringLiteral("PROV 12"));
    EXPECT_EQ(p.usuarioLogeado, QStringLiteral("Ana Perez"));
    EXPECT_EQ(p.caja, QStringLiteral("2"));
    EXPECT_EQ(p.menu, QStringLiteral("OP"));
}

TEST(StartupParametros, DefaultsAndFallBacks) {
    // An absent key and an empty one differ. Without @Caja the result is "1", but "@Caja=;" gives
    // an empty text; "@Password=;" gives a password that has a value, while leaving the key out
    // gives none. A blank @UsuarioLogeado falls back to @Usuario, so the second row expects "ana".
    struct Caso {
        const char* texto;
        const char* usuarioLogeado;
        const char* caja;
        bool hayPassword;
    } casos[] = {
        {"@Server=s;@DbName=d;@Usuario= ana ;", "ana", "1", false},
        {"@Server=s;@Usuario=ana;@UsuarioLogeado=  ;@Caja=;", "ana", "", false},
        {"@UsuarioLogeado=luis;@Usuario=ana;@Password=;", "luis", "1", true},
        {"", "", "1", false},
    };
    for (const auto& c : casos) {
        const auto p = LeeParametrosSesion(QString::fromLatin1(c.texto));
        EXPECT_EQ(p.usuarioLogeado, QString::fromLatin1(c.usuarioLogeado)) << c.texto;
        EXPECT_EQ(p.caja, QString::fromLatin1(c.caja)) << c.texto;
        EXPECT_EQ(p.password.has_value(), c.hayPassword) << c.texto;
    }
    // Keys match whole: "@Usuario" is not read out of "@UsuarioLogeado", whichever comes first.
    for (const char* texto : {"@UsuarioLogeado=luis;@Usuario=ana;", "@usuariologeado=luis;@Server=s;@Usuario=ana;",
                              "@Usuario=ana;@UsuarioLogeado=luis;", "@UsuarioLogeado=luis @Usuario=ana"}) {
        const auto p = LeeParametrosSesion(QString::fromLatin1(texto));
        EXPECT_EQ(p.usuario, QStringLiteral("ana")) << texto;
        EXPECT_EQ(p.usuarioLogeado, QStringLiteral("luis")) << texto;
    }
    EXPECT_EQ(LeeParametrosSesion(QStringLiteral("@UsuarioLogeado=luis;")).usuario, QString());
}

TEST(StartupParametros, AValueWithoutSemicolonRunsToTheNextKeyOrTheEnd) {
    ModGlobal::ParametrosSesion antes;
    antes.dbName = QStringLiteral("Vieja");
    antes.caja = QStringLiteral("3");
    // The text wins over both earlier values. If a value ended at ";" alone, dbName would become
    // "Nueva @Caja=5".
    const auto p = LeeParametrosSesion(QStringLiteral("@Usuario=ana; @DbName=Nueva @Caja=5"), antes);
    EXPECT_EQ(p.dbName, QStringLiteral("Nueva"));
    EXPECT_EQ(p.caja, QStringLiteral("5"));
    EXPECT_EQ(p.usuario, QStringLiteral("ana"));
    EXPECT_EQ(p.usuarioLogeado, QStringLiteral("ana"));
    // The hand-typed text whose last value lacks its ";".
    const auto q =
        LeeParametrosSesion(QStringLiteral("@Server=SQLITE;@DbName=demo.db;@Usuario=admin;@Password=admin"));
    EXPECT_EQ(q.password.value_or(QStringLiteral("<none>")), QStringLiteral("admin"));
    EXPECT_EQ(LeeParametrosSesion(QStringLiteral("@ParametroAdicional=ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                  .parametroAdicional,
              QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
}

TEST(StartupParametros, HostPartOfAServerText) {
    // The protocol before "/" and the port after ":" go, but an instance name after a backslash
    // stays.
    const char* casos[][2] = {{"tcp/SRV01:1433", "SRV01"},
                              {"SRV01", "SRV01"},
                              {"srv\\inst", "srv\\inst"},
                              {"srv:1450", "srv"},
                              {"SQLITE", "SQLITE"}};
    for (const auto& c : casos)
        EXPECT_EQ(ModGlobal::ObtieneIP(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

} // namespace
