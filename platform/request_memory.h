#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// While it lives, the rows that the calling thread's statements read are
// measured against `fits` (the application server's memory budget, for the
// reply made of them), each result on its own as it grows: a result that
// does not fit fails its statement with `refusal` instead of growing.
class RequestMemoryScope {
public:
    RequestMemoryScope(std::function<bool(int64_t resultBytes)> fits, QString refusal);
    ~RequestMemoryScope();
    RequestMemoryScope(const RequestMemoryScope &) = delete;
    RequestMemoryScope &operator=(const RequestMemoryScope &) = delete;

private:
    friend bool resultFits(int64_t bytes, QString *refusal);
    std::function<bool(int64_t)> take_;
    QString refusal_;
    RequestMemoryScope *previous_;
};

// Whether a result of the calling thread's statement may hold `bytes` in
// all: always outside a scope; false with the scope's refusal.
bool resultFits(int64_t bytes, QString *refusal);

} // namespace platform
