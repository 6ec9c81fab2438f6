#pragma once

#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QComboBox>

// The drop-down of a running panel (control kind 6). Its options come from a fixed
// list, its own query or the panel's initial lists; its value is the typed text of
// an editable drop-down, or the chosen option.
class CListBoxCh : public QComboBox, public RuntimeControl {
public:
    // ListType values; other values make a drop-down without a value.
    enum : int { TypeEditable = 0, TypeListOnly = 1 };
    // The reply kind of the options query.
    enum : int { ReplyOptions = 1 };

    explicit CListBoxCh(QWidget *parent = nullptr);

    // I4, I5; E0, E1; S0 (name), S1, S2, S3; the design's font.
    void ReadDesign(const CDlgFile &record) override;

    // Editable: the window text while the user typed last, else the chosen
    // option; list only: the chosen option, else the value set that no option
    // held; empty without either.
    QString Value() const override;
    // Editable: the window text (a decimal number with the system's decimals);
    // list only: the option of exactly that text; a value no option holds
    // chooses none and is shown and answered until an option is chosen. With
    // MessagesOnSet the messages run afterwards.
    void SetValue(const QString &value) override;

    // Whether DataCommand is a query rather than a fixed list.
    bool HasQuery() const;
    // Empties the options; a fill still out adds nothing to them any more. The
    // value stays (shown and answered), and its option is chosen again when a
    // fill brings it back.
    void ClearOptions();
    // Empties the options and adds the fixed list (a query adds nothing here).
    void FillFixedOptions();
    // Empties the options and fills them again: the fixed list, or the query
    // once its parameters are filled (its rows arrive as a reply).
    void ReloadOptions();
    // Adds the texts that are not options yet; then the default selection.
    void AddNewOptions(const QStringList &texts);
    // The design's default, for a list without a value: "@n" the n-th option
    // (none when out of range), otherwise the option of exactly that text.
    void SelectDefault();

    bool IsModified() const { return modified_; }
    bool IsTyped() const { return typed_; }

    QString DataCommand;
    QString MessageQueue;
    QString DefaultValue;
    int tabindex = -1;
    int ListType = TypeEditable;
    int AllowNull = 1;
    int MessagesOnSet = 0;
    CLogFont LogFont;

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QStringList OptionTexts() const;
    void AppendOptions(const QStringList &texts);
    // Empties the list and adds the ITEM texts of a document; false when the
    // value is not a document.
    bool ReplaceOptions(const QString &document);
    void OnInitData(const QString &document);

    bool typed_ = true;
    bool modified_ = false;
};
