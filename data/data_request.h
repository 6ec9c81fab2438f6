#pragma once

#include <functional>

class CGetData;
class CSendData;

// How the data layer's windows submit a request synchronously: the request layer's
// SubmitRequest, which the program installs at start-up. The result is that of
// SubmitRequest (1 when a reply came and was copied into `reply`); 0 while none is
// installed.
using RequestSubmitter = std::function<int(CGetData &reply, CSendData &request)>;

// Installs the submitter and returns the one before.
RequestSubmitter SetRequestSubmitter(RequestSubmitter submitter);
int SubmitDataRequest(CGetData &reply, CSendData &request);
