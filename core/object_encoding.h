#pragma once

#include "core/object.h"

#include <QByteArray>
#include <QString>

#include <memory>

// A record archived as an object reference (class header, fields, nested
// records); empty when the record cannot be archived.
QByteArray ObjectToBytes(const CObject *object);

// The record the bytes hold, of whatever class they name, or null on any
// failure: nothing half read ever comes back. The bytes stay the caller's.
std::unique_ptr<CObject> BytesToObject(const char *bytes, qsizetype count);
std::unique_ptr<CObject> BytesToObject(const QByteArray &bytes);

// Base64 text of ObjectToBytes; empty on failure.
QString ObjectToBase64(const CObject *object);

// The record a Base64 text holds, or null.
std::unique_ptr<CObject> Base64ToObject(const QString &text);
