// vesk-script: evaluates the application server's scripts in a process of its
// own, so that what one evaluation allocates is bounded by the process's
// address space (the script engine itself has no allocation limit). Requests
// on standard input, replies on standard output, until input ends:
//   request: 4-byte little-endian length, the program in UTF-8
//   reply:   1 byte (1: a value, 0: no value), 4-byte length, the text in UTF-8
// Before the first request the helper writes one byte (1) once its engine is
// made and has evaluated once: starting takes no evaluation's time.
// Arguments: the time limit per evaluation in milliseconds, the address space
// in bytes. A script that needs more memory ends the process; the server
// starts another.
#include "platform/helper_main.h"
#include "platform/script_engine.h"

#include <QCoreApplication>
#include <QtEndian>

#include <unistd.h>

#include <cstdlib>

namespace {

bool readAll(char *into, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(0, into, size);
        if (n <= 0)
            return false;
        into += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const long milliseconds = std::atol(argv[1]);
    const long long addressSpace = std::atoll(argv[2]);
    platform::boundHelperProcess(addressSpace);
    QCoreApplication app(argc, argv);
    platform::ScriptEngine engine{std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 1000)};
    engine.evaluate(QStringLiteral("0"));
    const char ready = 1;
    if (!platform::writeHelperOutput(&ready, 1))
        return 0;
    for (;;) {
        char length[4];
        if (!readAll(length, sizeof length))
            return 0;
        const quint32 size = qFromLittleEndian<quint32>(length);
        if (size > (64u << 20))
            return 1;
        QByteArray program(qsizetype(size), Qt::Uninitialized);
        if (!readAll(program.data(), size))
            return 0;
        const platform::ScriptResult result = engine.evaluate(QString::fromUtf8(program));
        const QByteArray text = (result.ok ? result.text : result.error).toUtf8();
        char head[5];
        head[0] = result.ok ? 1 : 0;
        qToLittleEndian<quint32>(quint32(text.size()), head + 1);
        if (!platform::writeHelperOutput(head, sizeof head)
            || !platform::writeHelperOutput(text.constData(), size_t(text.size())))
            return 0;
    }
}
