#include "core/clear_unresolved_params.h"

#include <gtest/gtest.h>

namespace {

TEST(ClearUnresolvedParamsTest, EachParameterBecomesANeutralLiteral)
{
    const struct {
        const char *sql;
        const char *cleared;
    } cases[] = {
        {"select * from T where A='?x' and B=#?d# and N=?n", "select * from T where A='' and B=#1900-01-01# and N=0"},
        {"select * from T where A=~x and B='~y'", "select * from T where A=0 and B=''"},
        // The first occurrence decides for all of them.
        {"select * from T where A='?x' or B=?x", "select * from T where A='' or B="},
        {"select * from T where A=?A and B=?AB", "select * from T where A=0 and B=0"},
        {"?n", "0"},
        {"select 1", "select 1"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClearUnresolvedParams(QString::fromUtf8(c.sql)), QString::fromUtf8(c.cleared)) << c.sql;
}

} // namespace
