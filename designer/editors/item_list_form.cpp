#include "designer/editors/item_list_form.h"

#include "runtime/check_tip_conditions.h"

#include "core/xml_doc.h"

QList<DesignerListColumn> ItemListForm::Looks() const
{
    QList<DesignerListColumn> looks;
    for (const Column &column : Columns)
        looks.append(column.Look);
    return looks;
}

QList<QStringList> ItemListForm::Read(const QString &stored) const
{
    QList<QStringList> rows;
    CXmlDoc doc;
    if (stored.isEmpty() || !doc.SetDocText(stored) || !doc.FindElement())
        return rows;
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        QStringList row;
        for (const Column &column : Columns)
            row.append(column.Attribute.isEmpty() ? doc.GetChildText() : doc.GetChildAttribute(column.Attribute));
        rows.append(row);
    }
    return rows;
}

QString ItemListForm::Write(const QList<QStringList> &rows) const
{
    if (rows.isEmpty())
        return QString();
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const QStringList &row : rows) {
        QString text;
        for (qsizetype i = 0; i < Columns.size(); ++i)
            if (Columns[i].Attribute.isEmpty())
                text = row.value(i);
        doc.AddChildElement(QStringLiteral("ITEM"), text);
        for (qsizetype i = 0; i < Columns.size(); ++i)
            if (!Columns[i].Attribute.isEmpty())
                doc.SetChildAttribute(Columns[i].Attribute,
                                      Columns[i].Fixed.isEmpty() ? row.value(i) : Columns[i].Fixed);
        for (const QString &attribute : EmptyAttributes)
            doc.SetChildAttribute(attribute, QString());
    }
    return doc.GetDocText();
}

const ItemListForm &MessageListForm()
{
    static const ItemListForm form{{{{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                                    {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                                    {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                                    {{QStringLiteral("消息参数"), 80}, QStringLiteral("MESSAGEPAR")},
                                    {{QStringLiteral("表达式"), 160}, QString()}},
                                   {QStringLiteral("EXPRESSIONPAR")}};
    return form;
}

const ItemListForm &ExpressionParMessageListForm()
{
    static const ItemListForm form{{{{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                                    {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                                    {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                                    {{QStringLiteral("消息参数"), 80}, QStringLiteral("MESSAGEPAR")},
                                    {{QStringLiteral("表达式"), 160}, QString()},
                                    {{QStringLiteral("EXPRESSIONPAR"), 0, true}, QStringLiteral("EXPRESSIONPAR")}},
                                   {}};
    return form;
}

const ItemListForm &ButtonMessageListForm()
{
    static const ItemListForm form{{{{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                                    {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                                    {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                                    {{QStringLiteral("消息参数"), 80}, QString()}},
                                   {}};
    return form;
}

const ItemListForm &VerificationListForm()
{
    static const ItemListForm form{{{{QStringLiteral("名称"), 80}, QStringLiteral("NAME")},
                                    {{QStringLiteral("触发时刻"), 80}, QStringLiteral("TIME")},
                                    {{QStringLiteral("执行语句"), 80}, QString()},
                                    {{QStringLiteral("提示类型"), 80}, QStringLiteral("TIPTYPE")},
                                    {{QStringLiteral("提示条件"), 80}, QStringLiteral("TIPCONDITION")},
                                    {{QStringLiteral("提示语句"), 80}, QStringLiteral("TIPCONTENTS")},
                                    {{QStringLiteral("执行引擎"), 80}, QStringLiteral("ENGINE")}},
                                   {}};
    return form;
}

const ItemListForm &ButtonVerificationListForm()
{
    static const ItemListForm form{{{{QStringLiteral("名称"), 80}, QStringLiteral("NAME")},
                                    {{QStringLiteral("触发时刻"), 0, true},
                                     QStringLiteral("TIME"),
                                     QString::number(TIP_AFTER_BUTTON_CLICK)},
                                    {{QStringLiteral("执行语句"), 80}, QString()},
                                    {{QStringLiteral("提示类型"), 80}, QStringLiteral("TIPTYPE")},
                                    {{QStringLiteral("提示条件"), 80}, QStringLiteral("TIPCONDITION")},
                                    {{QStringLiteral("提示语句"), 80}, QStringLiteral("TIPCONTENTS")},
                                    {{QStringLiteral("执行引擎"), 80}, QStringLiteral("ENGINE")}},
                                   {}};
    return form;
}

const ItemListForm &CalculationListForm()
{
    static const ItemListForm form{{{{QStringLiteral("名称"), 80}, QStringLiteral("NAME")},
                                    {{QStringLiteral("结果控件"), 80}, QStringLiteral("RESULT")},
                                    {{QStringLiteral("执行引擎"), 80}, QStringLiteral("ENGINE")},
                                    {{QStringLiteral("计算公式"), 160}, QString()}},
                                   {}};
    return form;
}
