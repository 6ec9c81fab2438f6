#include "core/control_renames.h"

#include "core/control_rights_document.h"
#include "core/xml_doc.h"

#include <QHash>
#include <QSet>

QString ControlRenames::ToDocument() const
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("RENAMES"));
    for (const QString &name : Removed) {
        doc.AddChildElement(QStringLiteral("REMOVE"));
        doc.SetChildAttribute(QStringLiteral("NAME"), name);
    }
    for (const auto &[from, to] : Moved) {
        doc.AddChildElement(QStringLiteral("MOVE"));
        doc.SetChildAttribute(QStringLiteral("FROM"), from);
        doc.SetChildAttribute(QStringLiteral("TO"), to);
    }
    return doc.GetDocText();
}

bool ControlRenames::FromDocument(const QString &document, ControlRenames *renames)
{
    *renames = ControlRenames();
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.IsWellFormed() || !doc.FindElement(QStringLiteral("RENAMES")))
        return false;
    ControlRenames read;
    while (doc.FindChildElement(QStringLiteral("REMOVE")))
        read.Removed.append(doc.GetChildAttribute(QStringLiteral("NAME")));
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("MOVE")))
        read.Moved.append({doc.GetChildAttribute(QStringLiteral("FROM")), doc.GetChildAttribute(QStringLiteral("TO"))});
    *renames = read;
    return true;
}

QString RenameControlRights(const QString &document, const ControlRenames &renames, bool *changed)
{
    *changed = false;
    ControlRightsArray rights;
    if (document.isEmpty() || renames.IsEmpty() || !ReadControlRights(document, &rights))
        return document;
    const QSet<QString> removed(renames.Removed.cbegin(), renames.Removed.cend());
    QHash<QString, QString> moved;
    for (const auto &[from, to] : renames.Moved)
        moved.insert(from, to);
    ControlRightsArray kept;
    for (qsizetype i = 0; i < rights.GetSize(); ++i) {
        ControlRightsItem item = rights[i];
        if (removed.contains(item.Name)) {
            *changed = true;
            continue;
        }
        if (const auto to = moved.constFind(item.Name); to != moved.cend()) {
            item.Name = *to;
            *changed = true;
        }
        kept.Add(item);
    }
    return *changed ? WriteControlRights(kept) : document;
}
