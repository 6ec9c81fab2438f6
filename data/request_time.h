#pragma once

#include <QString>

// The executor's loops over what a request holds (rows, value items, grids)
// look at the request's time between one piece and the next, as its
// statements do: past it they stop with this text, and the request's
// transaction is rolled back.
QString RequestTimeUpText();

// Whether the calling thread's request has run out of time; when it has, the
// text above is the latest database error too.
bool RequestTimeIsUp();
