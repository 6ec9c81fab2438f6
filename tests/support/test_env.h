#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vesk::test {

// Connection string of the throw-away PostgreSQL cluster that scripts/test starts
// ("host=… port=… user=… dbname=…"), or empty when none is running.
QString postgresConnInfo();

// Skips the calling test when no cluster is running, unless the run demands one
// (VESK_REQUIRE_PG=1, set by scripts/test), in which case the test fails.
#define VESK_REQUIRE_POSTGRES()                                                         \
    do {                                                                                \
        if (::vesk::test::postgresConnInfo().isEmpty()) {                               \
            if (::vesk::test::postgresRequired())                                       \
                FAIL() << "PostgreSQL is required (VESK_TEST_PG not set by scripts/test)"; \
            GTEST_SKIP() << "no PostgreSQL cluster (VESK_TEST_PG unset)";               \
        }                                                                               \
    } while (0)

bool postgresRequired();

// A fresh program folder for one test; the platform layer points at it while the
// object lives and goes back to the previous folder afterwards.
class ProgramFolderScope {
public:
    ProgramFolderScope();
    ~ProgramFolderScope();
    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const { return dir_.filePath(relative); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Reference data kept with the tests (tests/data), such as the LZARI vectors that
// the published 1989 coder made.
QString testDataPath(const QString &relative);

} // namespace vesk::test
