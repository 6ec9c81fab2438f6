// vesk-xls: reads a binary .xls workbook with libfreexl for the program, in a
// process of its own whose address space is limited, so that a file the
// library cannot cope with ends this process and never the program.
// Arguments: the file, the address space in bytes, then the sheet limits
// (rows, columns, area, values). The answer (see readXlsWithLibrary) goes to
// standard output.
#include "platform/helper_main.h"
#include "platform/workbook_books.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 7)
        return 2;
    platform::boundHelperProcess(std::atoll(argv[2]));
    platform::SheetLimits limits;
    limits.maxRows = std::atoll(argv[3]);
    limits.maxColumns = std::atoll(argv[4]);
    limits.maxArea = std::atoll(argv[5]);
    limits.maxCells = std::atoll(argv[6]);
    const QByteArray answer = platform::readXlsWithLibrary(QString::fromUtf8(argv[1]), limits);
    return platform::writeHelperOutput(answer.constData(), size_t(answer.size())) ? 0 : 1;
}
