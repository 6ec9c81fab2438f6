#pragma once

#include "designer/properties/message_property_dialog.h"

#include <QPointer>

class CDlgFile;
class CRadioBtn;
class QLineEdit;

// "Radio属性设置": a radio button's name, caption, default state (the position in
// the preset list, -1 with none) and the messages sent when it is selected.
// Nothing reaches the button before "应用".
class CRadioProperty : public MessagePropertyDialog {
public:
    explicit CRadioProperty(QWidget *parent = nullptr);

    QPointer<CRadioBtn> Radio;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QLineEdit *CaptionEdit;
    QComboBox *DefaultStates;
};

// The design slots the dialog edits: integer 5 and strings 1 to 3.
void WriteRadioDesign(const CRadioBtn &radio, CDlgFile &record);

// "属性设置" on a radio button of the canvas.
int OpenRadioProperty(CDlgView &canvas, QWidget *control);
