/*
 * Checks how ModGlobal reports an error: TrataErrorGeneral shows a box, returns the button pressed
 * and appends a line to BXERR.LOG. The fixture fixes the clock, sends TEMP and TMP to separate
 * temporary folders and scripts the dialog answers, so box and line can be compared exactly.
 * Further tests cover the masking of passwords and the word logged for each button. The clock and
 * gPasswordSistema are global and are put back after each fixture test.
 */
#include "core/login_context.h"
#include "core/modglobal_errors.h"
#include "ext/ext_sistema.h"
#include "platform/dates.h"
#include "platform/dialogs.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ModGlobal;

namespace {
using testsupport::ScopedEnv;

// Gives a marker text when the file cannot be opened, so a missing log differs from an empty one.
QString leeArchivo(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QStringLiteral("<no existe>");
}

class ErrorGeneral : public ::testing::Test {
protected:
    // The members are already built when this runs, so the environment points at the temporary
    // folders. The fixed time makes the start of each log line predictable.
    void SetUp() override {
        platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 41, 7)));
        QFile::remove(m_tmp.filePath("BXERR.LOG"));
    }
    // A password left in the global would go on masking matching words in later tests.
    void TearDown() override {
        platform::Clock::reset();
        gPasswordSistema.clear();
    }
    QString log() const { return leeArchivo(m_tmp.filePath("BXERR.LOG")); }

    // The folders must stay above the ScopedEnv members, whose initializers read their paths.
    // Members are destroyed in reverse order, so the folders outlive those objects.
    QTemporaryDir m_temp, m_tmp;
    ScopedEnv m_envTemp{"TEMP", m_temp.path()};
    ScopedEnv m_envTmp{"TMP", m_tmp.path()};
    // Variable names are case-sensitive on Linux, where the lower-case pair is separate and could
    // otherwise bring in a folder of the machine.
    ScopedEnv m_envTempMin{"temp", QString()};
    ScopedEnv m_envTmpMin{"tmp", QString()};
    testsupport::ScopedDialogs m_dialogs;
};

TEST_F(ErrorGeneral, WritesTheExactLineToTmpAndReturnsTheButton) {
    m_dialogs->answer(platform::mb::Retry);
    // The blanks around the description are there to be trimmed: neither the box text nor the log
    // line keeps them.
    const platform::VbError error(91, QStringLiteral(" Variable de objeto no establecida "),
                                  QStringLiteral("Pagos"));
    EXPECT_EQ(TrataErrorGeneral(error, std::nullopt, QStringLiteral("MenuExes")), platform::mb::Retry);

    ASSERT_EQ(m_dialogs->calls().size(), 1u);
    const auto& c = m_dialogs->calls()[0];
    EXPECT_EQ(c.title, QStringLiteral("Pagos - MenuExes Aviso al operador!!! - 2 "));
    EXPECT_EQ(c.text,
              QStringLiteral("Ha ocurrido el Siguiente Error (91) Variable de objeto no establecida"));
    // No style was passed (std::nullopt), so this value is the helper's own choice.
    EXPECT_EQ(c.style, 18);
    // The date is written month first. The source, "Pagos", appears in the box title but not in
    // the log line, which carries the routine and the answer.
    EXPECT_EQ(log(),
              QStringLiteral("03-15-2026 09:41:07 Rutina: - MenuExes Mensaje Ha ocurrido el Siguiente Error "
                             "(91) Variable de objeto no establecida Respondio : Reintentar\r\n"));
    // Appends, one line per error.
    m_dialogs->answer(platform::mb::Ignore);
    EXPECT_EQ(TrataErrorGeneral(error, std::nullopt, QStringLiteral("MenuExes")), platform::mb::Ignore);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Respondio : Ignorar\r\n")));
    EXPECT_EQ(log().count(QStringLiteral("\r\n")), 2);
    // TEMP is set too, yet the log goes to the TMP folder; two different folders make that
    // visible.
    EXPECT_FALSE(QFile::exists(QDir(m_temp.path()).filePath("BXERR.LOG")));
}

TEST_F(ErrorGeneral, WithoutRoutineAndWithYesNoStyle) {
    m_dialogs->answer(platform::mb::Yes);
    const platform::VbError error(-2147217900, QStringLiteral("Sintaxis"), QStringLiteral("Src"));
    EXPECT_EQ(TrataErrorGeneral(error, platform::mb::YesNo), platform::mb::Yes);
    EXPECT_EQ(m_dialogs->calls()[0].title, QStringLiteral("Src Aviso al operador!!! - 2 "));
    // With no routine its place stays empty, which leaves two blanks after "Rutina:".
    EXPECT_EQ(log(), QStringLiteral("03-15-2026 09:41:07 Rutina:  Mensaje Ha ocurrido el Siguiente Error "
                                    "(-2147217900) Sintaxis Respondio : Si\r\n"));
}

TEST_F(ErrorGeneral, NumberZeroShowsNothingButLeavesTheFile) {
    // Number 0 means no error: no box appears and 0 is returned. The log is still created, since
    // an empty text is read back and not the missing-file marker.
    EXPECT_EQ(TrataErrorGeneral(platform::VbError(0, {}), std::nullopt, QStringLiteral("x")), 0);
    EXPECT_TRUE(m_dialogs->calls().empty());
    EXPECT_EQ(log(), QString());
}

TEST_F(ErrorGeneral, TempUnsetUsesTheLibraryTemporaryFolder) {
    // TMP still points at the fixture's folder, but without TEMP it is not used: TEMP decides
    // whether the environment counts at all.
    ScopedEnv sinTemp("TEMP", QString());
    EXPECT_EQ(CarpetaLogErrores(), gSistema().CarpetaTemporal() + u'/');
}

TEST_F(ErrorGeneral, NoPasswordReachesTheLogOrTheBox) {
    // Two secrets are in play. Tigre2026 is known through this global, while Sup3r appears just in
    // the connection text and has to be recognised by its PWD key.
    gPasswordSistema = QStringLiteral("Tigre2026");
    m_dialogs->answer(platform::mb::Abort);
    const platform::VbError error(
        -2147467259,
        QStringLiteral("No se pudo abrir Server=s;UID=sa;PWD=Sup3r;Database=d (clave Tigre2026)"),
        QStringLiteral("DB"));
    EXPECT_EQ(TrataErrorGeneral(error, std::nullopt, QStringLiteral("Conectar @Password=Tigre2026;")),
              platform::mb::Abort);
    const QString linea = log();
    EXPECT_TRUE(linea.endsWith(QStringLiteral("Respondio : Abortar\r\n")));
    // The routine name goes into the title as well as the log, so the title is searched along with
    // the text.
    for (const QString& secreto : {QStringLiteral("Sup3r"), QStringLiteral("Tigre2026")}) {
        EXPECT_FALSE(linea.contains(secreto));
        EXPECT_FALSE(m_dialogs->calls()[0].text.contains(secreto));
        EXPECT_FALSE(m_dialogs->calls()[0].title.contains(secreto));
    }
}

// The password is masked where it stands whole: as a password item's value or a word of its own,
// never inside another word, where the mask would give it away.
TEST_F(ErrorGeneral, ThePasswordIsMaskedOnlyWhereItStandsWhole) {
    gPasswordSistema = QStringLiteral("admin");
    // PWD=xadminx is masked although it is not the password, because the key marks the value. In
    // admin_x the underscore counts as part of the word and prevents masking, while quotes,
    // brackets and a full stop end the word.
    const std::pair<const char*, const char*> casos[] = {
        {"Pida al administrador permiso de escritura", "Pida al administrador permiso de escritura"},
        {"el usuario nobody, clave admin, sin permiso", "el usuario nobody, clave ***, sin permiso"},
        {"Server=s;Password=admin;Database=d", "Server=s;Password=***;Database=d"},
        {"Server=s;PWD=xadminx;Database=d", "Server=s;PWD=***;Database=d"},
        {"@Password=admin; @Caja=1;", "@Password=***; @Caja=1;"},
        {"(admin) 'admin' admin.", "(***) '***' ***."},
        {"admin", "***"},
        {"admin1 sysadmin admin_x", "admin1 sysadmin admin_x"},
    };
    for (const auto& [texto, esperado] : casos) {
        SCOPED_TRACE(texto);
        const QString linea = LineaLogErrores(platform::Now(), QString(), QString::fromUtf8(texto), 3, false);
        // The words on both sides are part of the search, so text left over before or after the
        // expected message would fail the row.
        EXPECT_TRUE(linea.contains(QStringLiteral(" Mensaje ") + QString::fromUtf8(esperado) +
                                   QStringLiteral(" Respondio")))
            << linea.toStdString();
    }
}

TEST(PalabraRespuesta, Table) {
    // The second column is the plain form, the third the accented one; they differ just for code
    // 6. A code without a word, such as 1, gives an empty text.
    const std::tuple<int, const char*, const char*> casos[] = {
        {4, "Reintentar", "Reintentar"},
        {5, "Ignorar", "Ignorar"},
        {3, "Abortar", "Abortar"},
        {2, "Cancelar", "Cancelar"},
        {6, "Si", "Sí"},
        {7, "No", "No"},
        {1, "", ""},
    };
    for (const auto& [codigo, sin, con] : casos) {
        EXPECT_EQ(PalabraRespuesta(codigo, false), QString::fromUtf8(sin));
        EXPECT_EQ(PalabraRespuesta(codigo, true), QString::fromUtf8(con));
    }
}

} // namespace
