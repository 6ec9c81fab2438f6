#pragma once

#include "data/local_engines.h"
#include "data/startup_connection.h"
#include "support/grab_png.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>

namespace vesk::test {

// Engines with fixed answers that record what was started.
struct FakeEngineState {
    bool serverRuns = true;
    bool packagedRuns = false;
    bool packagedInstalled = false;
    bool serviceRuns = false;
    bool serviceInstalled = false;
    QStringList started;
};

// Replaces the start-up connection's engines while it lives.
class EnginesScope {
public:
    explicit EnginesScope(LocalEngines engines) : previous_(SetLocalEngines(std::move(engines))) {}
    explicit EnginesScope(FakeEngineState &state) : EnginesScope(fake(state)) {}
    ~EnginesScope() { SetLocalEngines(previous_); }

    static LocalEngines fake(FakeEngineState &s)
    {
        LocalEngines e;
        e.ServerEngineRuns = [&s] { return s.serverRuns; };
        e.PackagedEngineRuns = [&s] { return s.packagedRuns; };
        e.PackagedEngineInstalled = [&s] { return s.packagedInstalled; };
        e.StartPackagedEngine = [&s] { s.started << QStringLiteral("packaged"); return true; };
        e.ServiceEngineRuns = [&s] { return s.serviceRuns; };
        e.ServiceEngineInstalled = [&s] { return s.serviceInstalled; };
        e.StartServiceEngine = [&s] { s.started << QStringLiteral("service"); return true; };
        return e;
    }

private:
    LocalEngines previous_;
};

// Records the quit messages posted while it lives.
class QuitRecorder {
public:
    QuitRecorder() : previous_(SetQuitHandler([this](int code) { codes << code; })) {}
    ~QuitRecorder() { SetQuitHandler(previous_); }
    QList<int> codes;

private:
    QuitHandler previous_;
};

// Runs `act` on the first modal dialog that opens (from inside its event loop),
// and records the dialog's class name and title.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget *)> act) : act_(std::move(act))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                timer_.stop();
                className = QString::fromLatin1(modal->metaObject()->className());
                title = modal->windowTitle();
                act_(modal);
            }
        });
        timer_.start();
    }
    QString className;
    QString title;

private:
    std::function<void(QWidget *)> act_;
    QTimer timer_;
};

} // namespace vesk::test
