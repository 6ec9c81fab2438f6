#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QListWidget>

// The check list of a running panel (control kind 20): items with a check box
// each, from a fixed list, its own query, the panel's initial list or a command
// that replaces them. Its value is the checked items' texts joined by ";".
class CCheckListBoxCh : public QListWidget, public RuntimeControl {
public:
    // The reply kind of the reload query.
    enum : int { ReplyItems = 1 };

    explicit CCheckListBoxCh(QWidget *parent = nullptr);

    // S0 (name), S1 (DataCommand). The design's font is not taken.
    void ReadDesign(const CDlgFile &record) override;

    // The checked, non-empty items in list order, joined by ";".
    QString Value() const override;
    // Empty: every item unchecked. Otherwise each ";"-separated part checks the
    // first item of exactly that text; the other items keep their state.
    void SetValue(const QString &value) override;

    // Whether DataCommand is a query rather than a fixed list.
    bool HasQuery() const;
    // Empties the list and fills it: the fixed list, or the query's rows, waited
    // for (`wait`) or taken when the reply comes.
    void FillItems(bool wait);
    // Adds the texts that are not items yet.
    void AddNewItems(const QStringList &texts);
    // Every item checked or unchecked.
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
    void AppendItems(const QStringList &texts);
    // The flags of an item: checkable by the user unless the list is read-only.
    Qt::ItemFlags ItemFlags() const;

    bool readOnly_ = false; // code 46
};
