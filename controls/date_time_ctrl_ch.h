#pragma once

#include "controls/runtime_control.h"

#include <QDateTimeEdit>

class QCheckBox;

// The date, date-and-time or time field of a running panel (control kind 7). Its
// value is the text it shows in one of three fixed formats, or the empty text
// when the field may hold no date (StartNull) and holds none: such a field
// carries a check box before its date, unchecked while there is no date.
class CDateTimeCtrlCh : public QDateTimeEdit, public RuntimeControl {
public:
    // DateFormat values.
    enum : int { FormatDate = 0, FormatDateTime = 1, FormatTime = 2 };

    explicit CDateTimeCtrlCh(QWidget *parent = nullptr);

    // I4, I5; E0; S0 (name), S1.
    void ReadDesign(const CDlgFile &record) override;

    // The empty text when there is no date, else the text shown.
    QString Value() const override;
    // Reads the text as the system writes dates; a text that is no date (or a date
    // before the year 100) empties a field that may be empty and leaves any other
    // field's date as it was. The messages run after every set.
    void SetValue(const QString &value) override;
    int TabIndex() const override { return tabindex; }

    // Shows the date in its DateFormat; a value outside the three keeps the format shown.
    void ApplyDateFormat();

    // Whether a field that may be empty holds a date.
    bool HasDate() const { return !noDate_; }

    QString MessageQueue;
    int tabindex = -1;
    int DateFormat = FormatDateTime;
    int StartNull = 0;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;

    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A change of the date by the user (typed, stepped, picked, or the box).
    void OnDateTimeChange();
    void SetNoDate(bool none);
    // Typing into the sections: digits fill the section in hand, which passes to the
    // next once it is full; a separator passes on from a section begun. True when
    // the key was taken.
    bool TypeIntoSection(QKeyEvent *event);
    void TypeDigit(int digit);
    void SelectSection(int index);

    QCheckBox *dateBox_ = nullptr; // only with StartNull
    bool noDate_ = false;
    bool readOnlyByRights_ = false; // code 46
    bool setting_ = false; // a date set by the program is no change of the user's
    QString typed_;         // the digits typed so far into the section typedSection_
    int typedSection_ = -1;
};
