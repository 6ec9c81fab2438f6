#include "core/clear_unresolved_params.h"

#include <gtest/gtest.h>

namespace {

// Each occurrence takes the literal that fits where it stands; a "#...#" date
// becomes the date literal of the engine (0 the file engine, 1 the server engine).
TEST(ClearUnresolvedParamsTest, EachParameterBecomesANeutralLiteral)
{
    const struct {
        const char *sql;
        const char *file;   // database kind 0
        const char *server; // database kind 1 where it differs
    } cases[] = {
        {"select * from T where A='?x' and B=#?d# and N=?n",
         "select * from T where A=NULL and B='1900-01-01 00:00:00' and N=0",
         "select * from T where A=NULL and B=TIMESTAMP '1900-01-01 00:00:00' and N=0"},
        {"select * from T where A=~x and B='~y'", "select * from T where A=0 and B=NULL", nullptr},
        // Not the first occurrence alone: each one where it stands.
        {"select * from T where A='?x' or B=?x", "select * from T where A=NULL or B=0", nullptr},
        {"select * from T where A=?x or B like '%?x%'", "select * from T where A=0 or B like '%%'", nullptr},
        {"select * from T where A=#?d# or B>'?d' or C=?d", "select * from T where A='1900-01-01 00:00:00' or B>NULL or C=0",
         "select * from T where A=TIMESTAMP '1900-01-01 00:00:00' or B>NULL or C=0"},
        // A literal the word fills alone takes NULL, which a number or a date
        // column takes on every engine; one it shares, with a doubled quote or
        // after a prefix, stays a text.
        {"select * from T where ID='?编号' and D>='?起始' and N like '?名%'",
         "select * from T where ID=NULL and D>=NULL and N like '%'", nullptr},
        {"select * from T where A='it''?x' or B='?x''s' or C=N'?x' or D=E'?x'",
         "select * from T where A='it''' or B='''s' or C=N'' or D=E''", nullptr},
        {"'?x'", "NULL", nullptr},
        {"insert into T(A,B) values('?a','?b')", "insert into T(A,B) values(NULL,NULL)", nullptr},
        // A Jet date with a time after the word; a "#" in a literal is the literal's.
        {"select * from T where A>=#?d 08:00:00# and B='#?e#'", "select * from T where A>='1900-01-01 00:00:00' and B='##'",
         "select * from T where A>=TIMESTAMP '1900-01-01 00:00:00' and B='##'"},
        {"select * from T where A=#~d#", "select * from T where A='1900-01-01 00:00:00'",
         "select * from T where A=TIMESTAMP '1900-01-01 00:00:00'"},
        {"select * from T where A=?A and B=?AB", "select * from T where A=0 and B=0", nullptr},
        {"?n", "0", nullptr},
        {"select 1", "select 1", nullptr},
        {"", "", nullptr},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClearUnresolvedParams(QString::fromUtf8(c.sql), 0), QString::fromUtf8(c.file)) << c.sql;
        EXPECT_EQ(ClearUnresolvedParams(QString::fromUtf8(c.sql), 1), QString::fromUtf8(c.server ? c.server : c.file))
            << c.sql;
    }
}

} // namespace
