/*
 * Joins a file name and a stored name with ":" and splits such text back.
 */
#include "core/file_value.h"

QString FileValueText(const QString &fileName, const QString &storedName)
{
    return fileName + u':' + storedName;
}

FileValueParts SplitFileValue(const QString &text)
{
    FileValueParts parts;
    // The last colon separates, so "a:b:c" gives file name "a:b" and stored name "c".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0) {
        parts.FileName = text;
        return parts;
    }
    parts.FileName = text.left(colon);
    parts.StoredName = text.mid(colon + 1);
    parts.Separated = true;
    return parts;
}
