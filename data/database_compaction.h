#pragma once

#include "platform/db/database_compact.h"

#include <QString>

class CDbHolder;

// Compacts the main connection's database file: it is closed, compacted into
// a checked copy that takes its place in one rename, and opened again with the
// same connection string. Whatever fails, the database stays whole and the
// connection is opened again when it can be. False, with the reason in
// *errorText, when the database was not compacted (a connection that names no
// file, a server database, included).
bool CompactMainDatabase(CDbHolder &holder, QString *errorText,
                         const platform::db::CompactObserver &observer = {});
