#include "core/node_name_id.h"

#include "core/decimal_text.h"

int NodeIdAfterFirstDash(const QString &name)
{
    const qsizetype dash = name.indexOf(u'-');
    return dash < 0 ? 0 : DecimalTextValue(name.mid(dash + 1));
}

int NodeIdAfterFirstDashOrWhole(const QString &name)
{
    const qsizetype dash = name.indexOf(u'-');
    return DecimalTextValue(dash < 0 ? name : name.mid(dash + 1));
}

int NodeIdAfterLastDash(const QString &name)
{
    const qsizetype dash = name.lastIndexOf(u'-');
    return dash < 0 ? 0 : DecimalTextValue(name.mid(dash + 1));
}
