#include "data/attachment_names.h"

bool IsPlainFileName(const QString &name)
{
    // Accepts only a bare name: non-empty, neither "." nor "..", and free of slash, backslash and
    // NUL.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}
