#pragma once

// Shared by the fuzz targets: a check that names what broke before stopping the
// run, and the offscreen application that widgets, pictures and fonts need,
// made once on the first input.
#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition)                                                            \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// For targets that lay out text: fontconfig loses a few hundred bytes of its
// caches the first time it looks a font up, which LeakSanitizer would report
// against whichever input came first. Not ours to fix; use once per target.
#define FUZZ_IGNORE_FONTCONFIG_LEAKS                                                       \
    extern "C" const char *__lsan_default_suppressions()                                   \
    {                                                                                      \
        return "leak:libfontconfig.so\n";                                                  \
    }

template <class Application>
Application &FuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static Application *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new Application(argc, argv);
    }();
    return *app;
}
