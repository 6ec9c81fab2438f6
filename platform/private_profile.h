#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// Settings files in the Windows private-profile layout ("[Section]" lines and
// "Key=Value" lines), stored in code page 936, or in UTF-8 or UTF-16 with a
// byte-order mark (UTF-16 also without one), lines ended by CR LF, LF or CR.
// Section and key names compare without regard to case; the first matching
// section and key count.

// Settings files hold a few keys; a file past this size is none, and is neither
// read nor written to: its keys read as missing.
constexpr qint64 MaxProfileFileSize = qint64(1) << 20;

// The bytes of a settings file. False when it cannot be opened, or when it is
// past MaxProfileFileSize (then with `problem` saying so), having read no more
// than that.
bool readProfileFile(const QString &filePath, QByteArray *content, QString *problem = nullptr);

// The key's whole value with surrounding blanks removed and one pair of matching
// quotes stripped; defaultValue when the file, section or key is missing.
QString readProfileString(const QString &filePath, const QString &section, const QString &key,
                          const QString &defaultValue = QString());

// The text lines of a settings file's bytes in any of the forms above.
QStringList decodeProfileLines(const QByteArray &content);

// Sets the key: an existing key line is rewritten where it stands, a new key goes
// after the section's last entry, a new section at the end of the file, which is
// created when missing, all in the file's own encoding and line ends. Every
// other byte of the file stays as it was, except that a code page 936 file
// whose key needs a character that code page lacks is rewritten whole, as it
// reads, in UTF-8 with a byte-order mark (never with a "?" for it). Refused
// (false, nothing written) for names or values that would break the line layout.
bool writeProfileString(const QString &filePath, const QString &section, const QString &key,
                        const QString &value);

} // namespace platform
