#pragma once

#include <QString>

// The executor's loops over what a request holds (rows, value items, grids)
// look between one piece and the next whether the request must stop, as its
// statements do: its time is up, or something it built would not fit into its
// memory (platform::requestMemoryRefusal). Past that they stop with this text,
// and the request's transaction is rolled back.
QString RequestTimeUpText();

// Whether the calling thread's request must stop (its time ran out, or its
// memory refused what it built); when it must, the text above is the latest
// database error too.
bool RequestTimeIsUp();
