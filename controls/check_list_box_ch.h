#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QListWidget>

// The check list of a running panel (control kind 20): items with a check box
// each, from a fixed list, its own query, the panel's initial list or a command
// that replaces them. Its value is the checked items' texts joined by ";".
//
// The list shows the value it is given: setting one ticks exactly the items it
// names. A part no item bears is kept in the value, after the ticked items, until
// the value is set again, and a new set of items (a reload, a replaced or initial
// list) ticks the items the value names, so that neither loses a stored part.
class CCheckListBoxCh : public QListWidget, public RuntimeControl {
public:
    // The reply kind of the reload query.
    enum : int { ReplyItems = 1 };

    explicit CCheckListBoxCh(QWidget *parent = nullptr);

    // S0 (name), S1 (DataCommand). The design's font is not taken.
    void ReadDesign(const CDlgFile &record) override;

    // The checked, non-empty items in list order, then the kept parts, joined by ";".
    QString Value() const override;
    // Each ";"-separated part checks the first unchecked item of exactly that text,
    // or is kept when there is none; every other item is unchecked. Empty: nothing
    // checked, nothing kept.
    void SetValue(const QString &value) override;

    // Whether DataCommand is a query rather than a fixed list.
    bool HasQuery() const;
    // Empties the list and fills it: the fixed list, or the query's rows, waited
    // for (`wait`) or taken when the reply comes.
    void FillItems(bool wait);
    // Adds the texts that are not items yet.
    void AddNewItems(const QStringList &texts);
    // Every item checked or unchecked; the kept parts stay.
    void CheckAll(bool check);

    QStringList ItemTexts() const;

    QString DataCommand;
    CLogFont LogFont;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;

private:
    // Appends the items, checking those that kept parts of the value name.
    void AppendItems(const QStringList &texts);
    // Empties the list; the value it held is kept for the items that come next.
    void ClearItemsKeepingValue();
    // The value's parts: the checked items' texts, then the kept parts.
    QStringList ValueParts() const;
    // The flags of an item: checkable by the user unless the list is read-only.
    Qt::ItemFlags ItemFlags() const;

    bool readOnly_ = false; // code 46
    QStringList keptParts_;  // parts of the value no item bears
};
