#pragma once

#include "shell/icon_button.h"

#include "core/log_font.h"

#include <QPointer>
#include <QPoint>
#include <QStringList>

#include <optional>

class CIconView;
class CXmlDoc;

// The button that stands for one row of an icon board: the row's icon and caption
// over the board's background, the row's column values ("name=value" each), the
// board's click messages run with those values, the board's right-click menu, and
// dragging while the board is arranged. Only the board makes it.
class CImgButton : public CIconButton {
public:
    explicit CImgButton(CIconView *board, QWidget *parent = nullptr);

    // Moves the rectangle to the stored position text when there is one, creates the
    // window with the caption and sets the font, cursor and flat look.
    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent);

    // The value of the first field named exactly `name`; empty when none.
    QString GetFieldValue(const QString &name) const;
    // The same, telling a name no field bears.
    std::optional<QString> FieldAnswer(const QString &name) const;

    // The board's click messages, each ITEM in order while each yields non-zero.
    void RunClickMessages();
    // The board's row menu at the cursor; nothing when it has no item.
    void ShowRowMenu();
    // The menu item `index` chosen: that ITEM of the board's menu list run as a
    // click message.
    void OnCommand(int index);

    // One message ITEM of a list (the list's current child): 0 stops the list (no
    // control took its message, or it could not be sent).
    int RunMessageItem(const CXmlDoc &list);
    // The "?name" words of a script condition filled with this row's values,
    // escaped for where they stand (a name no field bears stands for the empty
    // text); false when a value cannot stand there.
    bool FillScriptParams(QString &condition) const;

    QStringList FieldList;
    QString Caption;
    QString PositionText;
    QString KeyValue;
    int Arrange = 0;
    int LButtonDown = 0;
    QPoint LastPoint; // in the parent's client coordinates
    CLogFont LogFont;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<CIconView> board_;
};
