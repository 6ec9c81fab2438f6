#pragma once

#include "designer/editors/designer_list.h"

#include <QList>
#include <QString>
#include <QStringList>

// The stored form of the designer's lists (messages, button messages,
// verifications, calculations): the empty text for an empty list, else a
// "Contents" root with one "ITEM" per row in list order. One column of the row is
// the item's text; the others are its attributes, written in column order, then
// the form's constant attributes (written empty).
struct ItemListForm {
    struct Column {
        DesignerListColumn Look;
        QString Attribute; // empty: the item's text
    };
    QList<Column> Columns;
    QStringList EmptyAttributes;

    QList<DesignerListColumn> Looks() const;
    // One row per "ITEM"; none for an empty text or one that is not well formed.
    QList<QStringList> Read(const QString &stored) const;
    QString Write(const QList<QStringList> &rows) const;
};

// A control's or panel's messages: receiver, send condition, message type,
// parameter and the condition expression (the item's text); "EXPRESSIONPAR" is
// written empty in every item.
const ItemListForm &MessageListForm();
// A button's messages: receiver, send condition, message type and the parameter
// (the item's text).
const ItemListForm &ButtonMessageListForm();
// Verifications: name, moment, statement (the item's text), tip type, tip
// condition, tip text and engine.
const ItemListForm &VerificationListForm();
// Field and initial calculations: name, result control, engine and the formula
// (the item's text).
const ItemListForm &CalculationListForm();
