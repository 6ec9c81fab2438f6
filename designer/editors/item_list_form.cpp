/*
 * Turns a designer list's rows into the stored XML text and back, and defines the list forms the
 * designer's dialogs use. An ItemListForm maps each column either to an attribute of the item or
 * to the item's text. Read walks the ITEM children and fills one cell per column, and Write builds
 * a Contents root with one ITEM per row. Each named form function builds its form once in a
 * function-static, so the reference it returns, which ItemListEditor holds, stays valid.
 */
#include "designer/editors/item_list_form.h"

#include "runtime/check_tip_conditions.h"

#include "core/xml_doc.h"

QList<DesignerListColumn> ItemListForm::Looks() const
{
    QList<DesignerListColumn> looks;
    for (const ItemListForm::Column &column : Columns)
        looks.append(column.Look);
    return looks;
}

QList<QStringList> ItemListForm::Read(const QString &stored, bool *readable) const
{
    QList<QStringList> rows;
    CXmlDoc doc;
    // A text counts as readable until a step fails, so an empty text is an empty list, not an
    // unreadable one.
    if (readable)
        *readable = true;
    if (stored.isEmpty())
        return rows;
    if (!doc.SetDocText(stored) || !doc.FindElement()) {
        if (readable)
            *readable = false;
        return rows;
    }
    while (doc.FindChildElement(QStringLiteral("ITEM"))) {
        QStringList row;
        for (const ItemListForm::Column &column : Columns)
            row.append(column.Attribute.isEmpty() ? doc.GetChildText() : doc.GetChildAttribute(column.Attribute));
        rows.append(row);
    }
    return rows;
}

QString ItemListForm::Write(const QList<QStringList> &rows) const
{
    // An empty list writes the empty text, which Read turns back into no rows.
    if (rows.isEmpty())
        return QString();
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (const QStringList &row : rows) {
        QString text;
        // The item's text comes from the column without an attribute, so a form with no such
        // column writes an empty text.
        for (qsizetype i = 0; i < Columns.size(); ++i)
            if (Columns[i].Attribute.isEmpty())
                text = row.value(i);
        doc.AddChildElement(QStringLiteral("ITEM"), text);
        // Example with MessageListForm: the row "A", "B", "C", "D", "x>1" becomes an ITEM with the
        // text "x>1" and the attributes ACCEPT "A", SENDCON "B", MESSAGETYPE "C" and MESSAGEPAR
        // "D", followed by an empty EXPRESSIONPAR.
        for (qsizetype i = 0; i < Columns.size(); ++i)
            if (!Columns[i].Attribute.isEmpty())
                doc.SetChildAttribute(Columns[i].Attribute,
                                      Columns[i].Fixed.isEmpty() ? row.value(i) : Columns[i].Fixed);
        for (const QString &attribute : EmptyAttributes)
            doc.SetChildAttribute(attribute, QString());
    }
    return doc.GetDocText();
}

namespace {

// The messages' forms share their first three columns; the parameter, what
// follows it and the attributes written empty are what tells them apart.
ItemListForm MessageFormWith(const ItemListForm::Column &parameter, const QList<ItemListForm::Column> &after,
                             const QStringList &emptyAttributes)
{
    // Each column is its look (caption and width) plus its attribute. The parameter column comes
    // fourth, followed by the columns in after.
    ItemListForm form{{{{QStringLiteral("接收控件"), 80}, QStringLiteral("ACCEPT")},
                       {{QStringLiteral("发送条件"), 80}, QStringLiteral("SENDCON")},
                       {{QStringLiteral("消息类型"), 80}, QStringLiteral("MESSAGETYPE")},
                       parameter},
                      emptyAttributes};
    form.Columns.append(after);
    return form;
}

const ItemListForm::Column kMessageParameterColumn{{QStringLiteral("消息参数"), 80}, QStringLiteral("MESSAGEPAR")};
const ItemListForm::Column kMessageExpressionColumn{{QStringLiteral("表达式"), 160}, QString()};

// The verifications' forms differ only in their moment column.
ItemListForm VerificationFormWith(const ItemListForm::Column &moment)
{
    // The statement column has no attribute, so it becomes each item's text.
    return {{{{QStringLiteral("名称"), 80}, QStringLiteral("NAME")},
             moment,
             {{QStringLiteral("执行语句"), 80}, QString()},
             {{QStringLiteral("提示类型"), 80}, QStringLiteral("TIPTYPE")},
             {{QStringLiteral("提示条件"), 80}, QStringLiteral("TIPCONDITION")},
             {{QStringLiteral("提示语句"), 80}, QStringLiteral("TIPCONTENTS")},
             {{QStringLiteral("执行引擎"), 80}, QStringLiteral("ENGINE")}},
            {}};
}

} // namespace

const ItemListForm &MessageListForm()
{
    static const ItemListForm form =
        MessageFormWith(kMessageParameterColumn, {kMessageExpressionColumn}, {QStringLiteral("EXPRESSIONPAR")});
    return form;
}

const ItemListForm &ExpressionParMessageListForm()
{
    static const ItemListForm form = MessageFormWith(
        kMessageParameterColumn,
        {kMessageExpressionColumn, {{QStringLiteral("EXPRESSIONPAR"), 0, true}, QStringLiteral("EXPRESSIONPAR")}}, {});
    return form;
}

const ItemListForm &ButtonMessageListForm()
{
    // The parameter has no attribute and becomes the item's text, and there is no expression
    // column.
    static const ItemListForm form = MessageFormWith({{QStringLiteral("消息参数"), 80}, QString()}, {}, {});
    return form;
}

const ItemListForm &VerificationListForm()
{
    static const ItemListForm form = VerificationFormWith({{QStringLiteral("触发时刻"), 80}, QStringLiteral("TIME")});
    return form;
}

const ItemListForm &ButtonVerificationListForm()
{
    // The moment column is hidden and fixed to TIP_AFTER_BUTTON_CLICK as decimal text, so every
    // written item carries that moment whatever the row holds.
    static const ItemListForm form = VerificationFormWith(
        {{QStringLiteral("触发时刻"), 0, true}, QStringLiteral("TIME"), QString::number(TIP_AFTER_BUTTON_CLICK)});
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
