#pragma once

#include <QString>
#include <QUrl>

// The web address a stored text names, for opening in the desktop's browser:
// "http://…" and "https://…" as they are, a bare host ("www.example.com/page")
// as "http://…". Anything else (another scheme, a file path, a program) gives an
// invalid address, so a setting can never make the shell run or open a file.
QUrl WebAddressUrl(const QString &text);
