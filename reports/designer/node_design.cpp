/*
 * Reads a model node's type and stored design text with one query and decodes that text into a
 * design-record tree. StoredNodeDesign builds on ReadNodeDesign and turns a failed read, a missing
 * row, an empty text or a type outside the list alike into null.
 */
#include "reports/designer/node_design.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "shell/shell_requests.h"

#include <algorithm>

bool ReadNodeDesign(int nodeId, int *nodeType, QString *showObject)
{
    QList<ResultRow> rows;
    if (!QueryRows(QString::asprintf("select NodeType,ShowObject from model where id=%d", nodeId), &rows, true))
        return false;
    if (rows.isEmpty()) {
        *nodeType = -1;
        showObject->clear();
        return true;
    }
    *nodeType = rows[0].value(QStringLiteral("NODETYPE")).trimmed().toInt();
    *showObject = rows[0].value(QStringLiteral("SHOWOBJECT"));
    return true;
}

std::unique_ptr<CDlgFile> StoredNodeDesign(int nodeId, std::initializer_list<int> types)
{
    int nodeType = -1;
    QString text;
    if (!ReadNodeDesign(nodeId, &nodeType, &text) || text.isEmpty()
        || std::find(types.begin(), types.end(), nodeType) == types.end())
        return nullptr;
    return ObjectCast<CDlgFile>(Base64ToObject(text));
}
