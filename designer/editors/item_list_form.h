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
        QString Fixed = QString(); // when not empty, written whatever the row holds
    };
    QList<Column> Columns;
    QStringList EmptyAttributes;

    QList<DesignerListColumn> Looks() const;
    // One row per "ITEM"; none for an empty text or one that is not well formed
    // (*readable, when given, then false for the latter).
    QList<QStringList> Read(const QString &stored, bool *readable = nullptr) const;
    QString Write(const QList<QStringList> &rows) const;
};

// A control's or panel's messages: receiver, send condition, message type,
// parameter and the condition expression (the item's text); "EXPRESSIONPAR" is
// written empty in every item.
const ItemListForm &MessageListForm();
// Messages of the check box, drop-down and date dialogs: as MessageListForm, and
// each row keeps its item's "EXPRESSIONPAR" in a hidden sixth column.
const ItemListForm &ExpressionParMessageListForm();
// A button's messages: receiver, send condition, message type and the parameter
// (the item's text).
const ItemListForm &ButtonMessageListForm();
// Verifications: name, moment, statement (the item's text), tip type, tip
// condition, tip text and engine.
const ItemListForm &VerificationListForm();
// A button's verifications: the rows of VerificationListForm with the moment
// hidden; every item is written with the moment "9", the button's own.
const ItemListForm &ButtonVerificationListForm();
// Field and initial calculations: name, result control, engine and the formula
// (the item's text).
const ItemListForm &CalculationListForm();
