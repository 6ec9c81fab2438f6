// vesk-xls: reads a binary .xls workbook with libfreexl for the program, in a
// process of its own whose address space is limited, so that a file the
// library cannot cope with ends this process and never the program.
// Arguments: the file, the address space in bytes, then the sheet limits
// (rows, columns, area, values). The answer (see readXlsWithLibrary) goes to
// standard output.
#include "platform/workbook_books.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void limit(int resource, rlim_t value)
{
    rlimit r{value, value};
    ::setrlimit(resource, &r);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    limit(RLIMIT_CORE, 0);
    const long long addressSpace = std::atoll(argv[2]);
    if (addressSpace > 0)
        limit(RLIMIT_AS, rlim_t(addressSpace));
    platform::SheetLimits limits;
    limits.maxRows = std::atoll(argv[3]);
    limits.maxColumns = std::atoll(argv[4]);
    limits.maxArea = std::atoll(argv[5]);
    limits.maxCells = std::atoll(argv[6]);
    const QByteArray answer = platform::readXlsWithLibrary(QString::fromUtf8(argv[1]), limits);
    const char *from = answer.constData();
    size_t left = size_t(answer.size());
    while (left > 0) {
        const ssize_t n = ::write(1, from, left);
        if (n <= 0)
            return 1;
        from += n;
        left -= size_t(n);
    }
    return 0;
}
