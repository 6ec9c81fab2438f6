#pragma once

#include <QtGlobal>

class CDataService;
class CGetData;
class CSendData;

// One handler per request command. A handler reports only through the reply;
// it may change the working copy of the request (the query runner fills in
// its SQL, the page index is clamped).
using RequestHandler = void (*)(CDataService &service, CSendData &request, CGetData &reply);

// The handler of a command, or null for a command the local executor answers
// without one.
RequestHandler FindRequestHandler(qint32 command);
