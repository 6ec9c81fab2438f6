#pragma once

#include <QString>

namespace vesk::test {

// How many strings hold the block a text's characters lie in; 0 for a text
// without a block (null, or over static characters).
inline int TextBlockHolders(QString &text)
{
    return text.data_ptr().d_ptr() ? text.data_ptr().d_ptr()->ref_.loadRelaxed() : 0;
}

} // namespace vesk::test
