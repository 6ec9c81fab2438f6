/*
 * Shows a modal warning box, parented to the control, with the name formatted in.
 */
#include "controls/empty_value_warning.h"

#include "platform/message_box.h"

void WarnEmptyValue(QWidget *control, const QString &name)
{
    // The %ls conversion takes the name as the UTF-16 text that qUtf16Printable gives.
    platform::messageBox(control, QString::asprintf("%ls不能为空", qUtf16Printable(name)), QStringLiteral("警告"));
}
