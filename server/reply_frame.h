#pragma once

#include "core/get_data.h"

#include <QByteArray>

#include <memory>
#include <optional>

// The frame a reply goes out in (its header and its archived record,
// LZARI-compressed when `compress` is set and the record is long enough),
// made within the calling thread's request memory: the archive, the coder's
// output and the frame count as they are made, beside the reply's own texts
// (counted by whoever built them), and the reply is let go once archived.
// None when they would not fit: the request is then refused
// (platform::requestMemoryRefusal).
std::optional<QByteArray> CountedReplyFrame(std::unique_ptr<CGetData> reply, bool compress);
