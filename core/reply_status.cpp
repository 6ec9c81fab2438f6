/*
 * Maps a reply status to its fixed text by indexing a table kept in enum order.
 */
#include "core/reply_status.h"

QString ReplyStatusText(qint32 status)
{
    static const char16_t *const texts[] = {
        u"请求数据失败", u"请求数据成功", u"令牌过期",     u"创建套接字失败",
        u"连接服务器失败", u"等待数据超时", u"发送数据失败", u"接收数据超时",
        u"接收数据失败", u"地址未设定",   u"该用户已登陆",
    };
    // Negative or past-the-end values, such as 11, give an empty string.
    if (status < 0 || status >= qint32(std::size(texts)))
        return QString();
    return QString::fromUtf16(texts[status]);
}
