#pragma once

#include "core/get_data.h"

#include <QtGlobal>

#include <cstdint>

// The most bytes the archived reply takes: its class's head, each text's
// length and UTF-16 units, the numbers and the block.
qsizetype ArchivedReplySizeBound(const CGetData &reply);

// The room framing the reply takes at its peak beside what the request
// already holds (its texts included): the archive, then the coder's output or
// the frame made of it. A request that must not make anything lasting unless
// its reply can go out takes this room before it commits.
int64_t ReplyFrameRoom(const CGetData &reply);
