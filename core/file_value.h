#pragma once

#include <QString>

// A stored file shown as one text, "file name:stored name" (a picture's or an
// attachment's value, a record's attachment column). The stored name is the
// system's own and holds no ":"; the file name is the user's and may hold any
// ("会议:纪要.txt"), so the text is cut at its last ":".

// The two names as one text.
QString FileValueText(const QString &fileName, const QString &storedName);

struct FileValueParts {
    QString FileName;
    QString StoredName;
    bool Separated = false; // the text held a ":"; without one it is all file name
};

FileValueParts SplitFileValue(const QString &text);
