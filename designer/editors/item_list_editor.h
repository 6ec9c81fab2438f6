#pragma once

#include "designer/editors/designer_list.h"
#include "designer/editors/item_list_form.h"

#include <functional>

// A list of a property dialog that is stored with the dialog (messages,
// verifications, calculations): "新增" runs the entry's editor on an empty row and
// appends the row it confirms, "编辑" runs it on the marked row and rewrites the
// row, "删除" removes the marked row without asking. The host loads the stored
// text when it opens and takes StoredText() only when it is confirmed.
class ItemListEditor : public CDesignerListBox {
public:
    // Runs the entry's editor over `owner` on the row's cells (empty for a new
    // entry); true with the cells of the confirmed entry.
    using RowEditor = std::function<bool(QStringList &row, QWidget *owner)>;

    ItemListEditor(const ItemListForm &form, RowEditor editor, QWidget *parent = nullptr);

    // A stored text that does not read is said so, shown as no rows and kept:
    // the list takes no entries, and StoredText() gives the text back unchanged.
    void Load(const QString &stored);
    QString StoredText() const;
    bool Readable() const { return readable_; }

protected:
    void OnAdd() override;
    void OnEdit(int row) override;
    void OnDelete(int row) override;

private:
    const ItemListForm &form_;
    RowEditor editor_;
    QString stored_;
    bool readable_ = true;
};

class CDlgView;

// The lists of the three kinds of entries, each with its editor on the canvas.
ItemListEditor *NewMessageList(CDlgView *canvas, QWidget *parent = nullptr);
ItemListEditor *NewVerificationList(QWidget *parent = nullptr);
// A button's verifications (the moment hidden, stored as the button's own).
ItemListEditor *NewButtonVerificationList(QWidget *parent = nullptr);
ItemListEditor *NewCalculationList(CDlgView *canvas, QWidget *parent = nullptr);
