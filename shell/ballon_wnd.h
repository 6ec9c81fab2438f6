#pragma once

#include <QDialog>

class QCheckBox;
class QTableWidget;

// The reminder balloon (dialog 295): a child window of the main frame that lists the
// reminders that are due, shown at the frame's lower left corner when a reminder
// arrives. Created hidden; it lives as long as the frame.
class CBallonWnd : public QDialog {
public:
    enum { IDD = 295, IDC_TIP_LIST = 1000, IDC_NO_MORE_TIPS = 1016 };

    explicit CBallonWnd(QWidget *parent = nullptr);

    // Makes the window, hidden, as a child of `parent`.
    bool Create(QWidget *parent);

    // Id 0: the text is a notice list (one "ITEM" per reminder, attribute "ID" and the
    // reminder as text) that replaces every line. Any other id adds one line with the
    // text unless a line of that id is listed already. Then, with lines and "不再提醒"
    // unchecked, the balloon shows.
    void ShowDueTips(int id, const QString &text);

    QTableWidget *TipList() const { return list_; }
    QCheckBox *NoMoreTips() const { return noMore_; }

private:
    void appendLine(const QString &id, const QString &text);

    QTableWidget *list_ = nullptr;
    QCheckBox *noMore_ = nullptr;
};
