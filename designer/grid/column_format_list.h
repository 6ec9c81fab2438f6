#pragma once

#include "controls/edit_list_ctrl.h"

#include <QString>
#include <QStringList>

// The list of column display formats that a grid's "显示格式" and an edit's input
// assist share: one row per column with its width (typed), its precision (an empty
// choice or "1" to "6") and its date format (an empty choice, "日期", "日期时间" or
// "时间"), edited in place, blue text on RGB(247, 247, 255).
//
// Stored form: a root "ITEM" with one child "ITEM" per row in list order, the
// column name as its text and the attributes "WIDTH", "PRECISION" and
// "DATEFORMAT" in this order, each the cell's text (empty ones included). The root
// is written even for an empty list.
class CColumnFormatList : public CEditListCtrl {
public:
    // `choicesWithEmpty`: the two drop-down columns offer an empty first choice.
    explicit CColumnFormatList(bool choicesWithEmpty, QWidget *parent = nullptr);

    // One row per column name, formats empty; the rows before go.
    void SetColumnNames(const QStringList &names);
    QStringList ColumnNames() const;
    // Gives each stored item's formats to the row of the same column name; items
    // without such a row change nothing. A text that does not parse is said so
    // and kept: the list takes no edits and StoredText() gives it back.
    void ApplyStored(const QString &stored);
    QString StoredText() const;
    // The stored text when it holds exactly the list's rows, else StoredText():
    // an unchanged list keeps the bytes it was stored with.
    QString StoredTextKeeping(const QString &stored) const;
    bool StoredReadable() const { return unread_.isNull(); }

private:
    QString unread_; // a stored text that did not parse; null otherwise
};

// Blue text on RGB(247, 247, 255), as the designer's lists show.
void UseDesignerListColours(QWidget *list);
