#include "core/control_rights_document.h"

#include "core/decimal_text.h"
#include "core/xml_doc.h"

bool ReadControlRights(const QString &document, ControlRightsArray *rights)
{
    CXmlDoc doc;
    if (!doc.SetDocText(document) || !doc.IsWellFormed())
        return false;
    const auto flag = [&doc](const char *attribute) {
        return int(DecimalTextValue(doc.GetChildAttribute(QString::fromLatin1(attribute))));
    };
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

qsizetype FindControlRights(const ControlRightsArray &rights, const QString &name)
{
    for (qsizetype i = 0; i < rights.GetSize(); ++i) {
        if (rights[i].Name == name)
            return i;
    }
    return -1;
}
