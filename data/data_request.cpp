/*
 * Keeps one process-wide request submitter behind a mutex. Installing a submitter swaps it in and
 * returns the one before. Submitting copies the submitter under the lock and calls it outside the
 * lock, so a long request does not hold the lock.
 */
#include "data/data_request.h"

#include <mutex>

namespace {

std::mutex &submitterGuard()
{
    static std::mutex guard;
    return guard;
}

RequestSubmitter &submitter()
{
    static RequestSubmitter current;
    return current;
}

} // namespace

RequestSubmitter SetRequestSubmitter(RequestSubmitter replacement)
{
    std::lock_guard lock(submitterGuard());
    RequestSubmitter previous = std::move(submitter());
    submitter() = std::move(replacement);
    return previous;
}

int SubmitDataRequest(CGetData &reply, CSendData &request)
{
    RequestSubmitter current;
    {
        std::lock_guard lock(submitterGuard());
        current = submitter();
    }
    return current ? current(reply, request) : 0;
}
