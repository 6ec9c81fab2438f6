#pragma once

#include <QByteArray>
#include <QString>

// Base64 with the standard alphabet, "=" padding and no line breaks.
QString BytesToBase64(const char *bytes, qsizetype count);
QString BytesToBase64(const QByteArray &bytes);

// Decodes whatever the text holds: characters outside the alphabet (line
// breaks, "=", anything else) are skipped, so every text decodes.
QByteArray Base64ToBytes(const QString &text);

// Base64 of the text in code page 936 followed by two zero bytes; empty for an empty text.
QString TextToBase64(const QString &text);
