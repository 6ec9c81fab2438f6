/*
 * Reads the test run's PostgreSQL settings from the environment, points the platform layer at a
 * temporary program folder for a ProgramFolderScope's lifetime, and resolves test data paths.
 */
#include "support/test_env.h"

#include "platform/program_folder.h"

#include <QDir>

namespace vesk::test {

QString postgresConnInfo()
{
    return qEnvironmentVariable("VESK_TEST_PG");
}

bool postgresRequired()
{
    return qEnvironmentVariable("VESK_REQUIRE_PG") == QLatin1String("1");
}

// dir_ is declared before previous_, so it already exists when its path is passed.
ProgramFolderScope::ProgramFolderScope()
    : previous_(platform::setProgramFolder(dir_.path()))
{
}

ProgramFolderScope::~ProgramFolderScope()
{
    platform::setProgramFolder(previous_);
}

QString testDataPath(const QString &relative)
{
#ifdef VESK_TESTDATA_DIR
    return QDir(QStringLiteral(VESK_TESTDATA_DIR)).filePath(relative);
#else
    return QDir(QStringLiteral("tests/data")).filePath(relative);
#endif
}

} // namespace vesk::test
