/*
 * Converts the CtrlSet rights document to and from a ControlRightsArray and lays an editor's
 * changes over the rights stored now. RebaseControlRights reads three versions: as the editor read
 * it, as the editor gave it, and as stored now. An entry the editor changed is taken only where
 * the stored entry still matches the one that was read. A new document is written only when at
 * least one entry was taken.
 */
#include "core/control_rights_document.h"

#include "core/decimal_text.h"
#include "core/xml_doc.h"

bool ReadControlRights(const QString &document, ControlRightsArray *rights)
{
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.IsWellFormed())
        return false;
    const auto flag = [&doc](const char *attribute) {
        // DecimalTextValue turns a missing or non-numeric attribute into 0 and reads only the
        // leading digits, so "12x" gives 12.
        return int(DecimalTextValue(doc.GetChildAttribute(QString::fromLatin1(attribute))));
    };
    // Items are appended to whatever *rights already holds, so a caller wanting only this document
    // passes an empty array.
    while (doc.FindChildElement(QStringLiteral("CTRL"))) {
        ControlRightsItem item;
        item.Name = doc.GetChildAttribute(QStringLiteral("Name"));
        item.ReadOnly = flag("ReadOnly");
        item.NoAdd = flag("NoAdd");
        item.NoDelete = flag("NoDelete");
        item.Hide = flag("Hide");
        item.Disabled = flag("Disabled");
        rights->Add(item);
    }
    return true;
}

QString WriteControlRights(const ControlRightsArray &rights)
{
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Data"));
    for (qsizetype i = 0; i < rights.GetSize(); ++i) {
        const ControlRightsItem &item = rights[i];
        doc.AddChildElement(QStringLiteral("CTRL"));
        doc.SetChildAttribute(QStringLiteral("Name"), item.Name);
        doc.SetChildAttributeInt(QStringLiteral("ReadOnly"), item.ReadOnly);
        doc.SetChildAttributeInt(QStringLiteral("NoAdd"), item.NoAdd);
        doc.SetChildAttributeInt(QStringLiteral("NoDelete"), item.NoDelete);
        doc.SetChildAttributeInt(QStringLiteral("Disabled"), item.Disabled);
        doc.SetChildAttributeInt(QStringLiteral("Hide"), item.Hide);
    }
    return doc.GetDocText();
}

// A linear search that returns the first match. Later entries with the same name are never found.
qsizetype FindControlRights(const ControlRightsArray &rights, const QString &name)
{
    for (qsizetype i = 0; i < rights.GetSize(); ++i) {
        if (rights[i].Name == name)
            return i;
    }
    return -1;
}

namespace {

bool SameFlags(const ControlRightsItem &a, const ControlRightsItem &b)
{
    return a.ReadOnly == b.ReadOnly && a.NoAdd == b.NoAdd && a.NoDelete == b.NoDelete && a.Disabled == b.Disabled
           && a.Hide == b.Hide;
}

// The entry of that name, or one with every flag 0 when there is none.
ControlRightsItem EntryOrNone(const ControlRightsArray &rights, const QString &name)
{
    const qsizetype at = FindControlRights(rights, name);
    if (at >= 0)
        return rights[at];
    // An absent entry compares as one with every flag 0. An editor entry with all flags 0
    // therefore counts as no change when the name was not in the document as read.
    ControlRightsItem none;
    none.Name = name;
    return none;
}

bool ReadDocument(const QString &document, ControlRightsArray *rights)
{
    // An empty text reads as no entries rather than as a failure.
    return document.isEmpty() || ReadControlRights(document, rights);
}

} // namespace

bool RebaseControlRights(const QString &asRead, const QString &given, const QString &stored, QString *rebased,
                         QStringList *lost)
{
    ControlRightsArray read, editor, now;
    if (!ReadDocument(asRead, &read) || !ReadDocument(given, &editor) || !ReadDocument(stored, &now))
        return false;
    bool laid = false;
    for (qsizetype i = 0; i < editor.GetSize(); ++i) {
        const ControlRightsItem &mine = editor[i];
        // Only the editor's first entry for a name is considered, matching FindControlRights.
        // Entries whose flags equal those read, or all 0 when none was read, are left alone.
        if (FindControlRights(editor, mine.Name) != i || SameFlags(mine, EntryOrNone(read, mine.Name)))
            continue;
        const qsizetype wasAt = FindControlRights(read, mine.Name);
        const qsizetype isAt = FindControlRights(now, mine.Name);
        // Example: read ReadOnly=1, editor ReadOnly=0. If stored still has ReadOnly=1 the editor's
        // entry is laid; if stored has ReadOnly=0 or lacks the entry, the name goes to *lost.
        const bool untouched = wasAt < 0 ? isAt < 0 : isAt >= 0 && SameFlags(read[wasAt], now[isAt]);
        if (!untouched) {
            lost->append(mine.Name);
            continue;
        }
        // The editor's entry replaces the first stored entry of that name, or is appended when
        // stored has none.
        if (isAt >= 0)
            now[isAt] = mine;
        else
            now.Add(mine);
        laid = true;
    }
    *rebased = laid ? WriteControlRights(now) : stored;
    return true;
}
