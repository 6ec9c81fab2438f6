#pragma once

#include "platform/script_engine.h"

#include <QString>

#include <sys/types.h>

// Scripts of the application server (workflow conditions, Word data formulas)
// run in a helper process, vesk-script, whose address space is limited: the
// script engine bounds an evaluation's time but not what it allocates, and one
// built-in call ('x'.repeat(1e9)) allocates gigabytes before any time limit
// can stop it. An evaluation that runs out of memory or time ends the helper;
// it gives no value, and the next evaluation starts a new helper. One sandbox
// per thread.
class ScriptSandbox {
public:
    ScriptSandbox(QString helperPath, int timeLimitMs, qint64 memoryBytes);
    ~ScriptSandbox();
    ScriptSandbox(const ScriptSandbox &) = delete;
    ScriptSandbox &operator=(const ScriptSandbox &) = delete;

    platform::ScriptResult evaluate(const QString &program);

private:
    bool start();
    void stop();

    const QString helper_;
    const int timeLimitMs_;
    const qint64 memoryBytes_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The helper beside the running program, else the one this build made.
QString DefaultScriptHelperPath();
