#pragma once

#include <QListWidget>

// A check list whose checked items each carry a colour the user chose, shown as
// the item's background. The colour is the item's data word (0x00BBGGRR); 0 means
// none. A press on the selected item, once the check box has had it, asks for a
// colour when the item is checked and takes its colour away when it is not.
class CColorListBox : public QListWidget {
public:
    explicit CColorListBox(QWidget *parent = nullptr);

    // The index of the new, unchecked item without colour.
    int AddString(const QString &text);
    int GetCount() const { return count(); }
    QString GetText(int index) const;
    bool GetCheck(int index) const;
    void SetCheck(int index, bool checked);
    quint32 GetItemData(int index) const;
    void SetItemData(int index, quint32 colour);

    // After the base has handled the press on the item (its check box toggled when
    // hit): the colour dialog for a checked item (initial colour 0), no colour for
    // an unchecked one.
    void OnLButtonDown();

protected:
    // A press on an item's check box selects the item too.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
