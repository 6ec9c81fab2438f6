#pragma once

// The helper programs' side of runHelper (helper_process.h): a helper bounds
// itself before it reads anything from users and writes its answer whole.
// Header only: the helpers are built from the few sources they need.
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

namespace platform {

// No core files; the address space limited to `addressSpace` bytes (none when
// not positive), so an allocation past it fails inside this process alone.
inline void boundHelperProcess(long long addressSpace)
{
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    if (addressSpace > 0) {
        rlimit space{rlim_t(addressSpace), rlim_t(addressSpace)};
        ::setrlimit(RLIMIT_AS, &space);
    }
}

// Writes the bytes to standard output; false when it is closed.
inline bool writeHelperOutput(const char *from, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(1, from, size);
        if (n <= 0)
            return false;
        from += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace platform
