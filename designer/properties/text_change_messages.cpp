/*
 * Gives the column layout of the message list shared by text-changed messages. It is one static
 * form of five columns, four of them written as named attributes, built once on first call and
 * then reused.
 */
#include "designer/properties/text_change_messages.h"

const ItemListForm &TextChangeMessageListForm()
{
    static const ItemListForm form{{{{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                                    {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                                    {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                                    {{QStringLiteral("消息参数"), 80}, QStringLiteral("MESSAGEPAR")},
                                    {{QStringLiteral("表达式"), 160}, QString()}},
                                   {}};
    return form;
}
