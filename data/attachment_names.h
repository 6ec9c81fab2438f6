#pragma once

#include <QString>

// Attachment records in rows name their file by its bare name: the file of
// "Temporary" an upload made, kept in "UserData" once the row is saved. Only
// such a name is ever used as a path, so no row value can make the executor
// read, write or delete anything outside those folders.
bool IsPlainFileName(const QString &name);
