#pragma once

#include <QString>

#include <functional>

// The database engines the start-up connection looks for and starts. Where SQL
// Server has processes by name, PostgreSQL has:
// - the server engine ("sqlservr.exe"): any PostgreSQL server process on this computer;
// - the packaged engine ("Sql2k.exe", server ".\Lanchuansoft"): the cluster kept in
//   the program folder's "Lanchuansoft" folder (data in "data", socket beside it),
//   which the client starts with pg_ctl;
// - the service manager ("sqlmangr.exe", server "(local)"): the computer's own
//   PostgreSQL service.
// Each probe and start is replaceable, so that the decisions built on them can be
// run where the computer's own service must not be touched.
struct LocalEngines {
    std::function<bool()> ServerEngineRuns;
    std::function<bool()> PackagedEngineRuns;
    std::function<bool()> PackagedEngineInstalled;
    // Starts without waiting for the engine to accept connections.
    std::function<bool()> StartPackagedEngine;
    std::function<bool()> ServiceEngineRuns;
    std::function<bool()> ServiceEngineInstalled;
    std::function<bool()> StartServiceEngine;
};

// The engines of this computer.
LocalEngines SystemLocalEngines();
// What the start-up connection uses; SystemLocalEngines unless replaced.
LocalEngines CurrentLocalEngines();
// Replaces them and returns the ones before.
LocalEngines SetLocalEngines(LocalEngines engines);

// The packaged engine's folder and its cluster's data folder.
QString PackagedEngineFolder();
QString PackagedEngineDataFolder();

// The running cluster's server process, from its postmaster.pid; 0 when none runs.
qint64 ClusterServerProcess(const QString &dataFolder);

// Starts or stops a cluster with pg_ctl as the owner of its data folder (PostgreSQL
// refuses to run as root). Start listens only on the socket in `socketFolder`.
bool StartCluster(const QString &dataFolder, const QString &socketFolder, bool wait);
bool StopCluster(const QString &dataFolder);
