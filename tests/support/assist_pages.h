#pragma once

// The program's chart and map pages with their browser libraries, laid into a
// test's program folder by the same script that lays out a runnable one.
#include <QProcess>
#include <QString>

namespace vesk::test {

inline bool LayAssistPages(const QString &programFolder)
{
    return QProcess::execute(QStringLiteral(VESK_SOURCE_DIR "/scripts/lib/lay_assist_pages"), {programFolder}) == 0;
}

} // namespace vesk::test
