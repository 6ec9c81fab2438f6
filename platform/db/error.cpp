/*
 * Turns result codes into the platform's own message texts and fills Error records. Every failure
 * path returns false through fail, so callers write `return fail(...)`, and the error may be null
 * when the caller does not want the details.
 */
#include "platform/db/error.h"

#include "platform/db/ado_types.h"

namespace platform::db {

QString codeMeaning(uint32_t code)
{
    // Codes of the interface facility from 0x80040200 up are numbered by the
    // provider; the error object shows their offset.
    if (code >= 0x80040200u && code <= 0x8004FFFFu)
        return QStringLiteral("IDispatch error #%1").arg(code - 0x80040200u);
    switch (code) {
    case hr::kUnspecified:
        return QStringLiteral("未指定的错误");
    case 0x80004001u:
        return QStringLiteral("未实现");
    case 0x8007000Eu:
        return QStringLiteral("存储空间不足,无法完成此操作。");
    case 0x80070057u:
        return QStringLiteral("参数错误。");
    default:
        // Unknown codes show in upper-case hex without padding.
        return QStringLiteral("未知错误 0x%1").arg(QString::number(code, 16).toUpper());
    }
}

bool fail(Error *error, uint32_t code, const QString &source, const QString &description)
{
    if (error) {
        error->code = code;
        error->source = source;
        error->description = description;
    }
    return false;
}

bool objectClosed(Error *error, const QString &source)
{
    // Fixed code and text; only the source varies by caller.
    return fail(error, hr::kObjectClosed, source, QStringLiteral("对象关闭时,不允许操作。"));
}

bool itemNotFound(Error *error, const QString &source)
{
    return fail(error, hr::kItemNotFound, source,
                QStringLiteral("在对应所需名称或序数的集合中,未找到项目。"));
}

} // namespace platform::db
