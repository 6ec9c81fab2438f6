#pragma once

#include "designer/properties/message_property_dialog.h"

#include <QPointer>

class CDlgFile;
class CGroupBox;
class CObjectHtml;
class COleContainer;
class CPictureCh;
class CRichEditCh;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The small property dialogs of the group box, the HTML object, the file
// attachment, the picture and the rich edit. Each shows the control's settings,
// writes them back on its first button and closes; the second closes without
// writing. None checks its entries: an empty name is stored as it is.

// "GroupBox属性设置": name, caption and value type (the position in the preset
// list, -1 with none).
class CGroupProperty : public CDesignerDialog {
public:
    explicit CGroupProperty(QWidget *parent = nullptr);

    QPointer<CGroupBox> Group;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QLineEdit *CaptionEdit;
    QComboBox *ValueTypes;
};

// "HTML属性": name, default page (a web address or a file below the program
// folder), scroll bars and the messages the page's bridge runs. Without a
// control "确定" does nothing.
class CHtmlProperty : public MessagePropertyDialog {
public:
    explicit CHtmlProperty(QWidget *parent = nullptr);

    QPointer<CObjectHtml> Html;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QLineEdit *PageEdit;
    QCheckBox *ScrollBarsCheck;
};

// "OLE属性设置": the attachment's name.
class COleProperty : public CDesignerDialog {
public:
    explicit COleProperty(QWidget *parent = nullptr);

    QPointer<COleContainer> Attachment;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
};

// "PictureBox属性设置": name and display mode (1 keeps the picture's
// proportions, 0 fills the control).
class CPictureProperty : public CDesignerDialog {
public:
    explicit CPictureProperty(QWidget *parent = nullptr);

    QPointer<CPictureCh> Picture;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QRadioButton *KeepAspectButton;
    QRadioButton *FillButton;
};

// "RichEdit属性设置": name and whether the text may be empty.
class CRichEditProperty : public CDesignerDialog {
public:
    explicit CRichEditProperty(QWidget *parent = nullptr);

    QPointer<CRichEditCh> RichEdit;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QCheckBox *AllowNullCheck;
};

// The design slots each dialog edits (the rest of the record stays).
void WriteGroupBoxDesign(const CGroupBox &group, CDlgFile &record);      // S1, S2, I5
void WriteObjectHtmlDesign(const CObjectHtml &html, CDlgFile &record);   // S1 to S3, E1
void WriteAttachmentDesign(const COleContainer &attachment, CDlgFile &record); // S1
void WritePictureDesign(const CPictureCh &picture, CDlgFile &record);    // S1, E2
void WriteRichEditDesign(const CRichEditCh &richEdit, CDlgFile &record); // S1, E1

// "属性设置" on a control of the canvas.
int OpenGroupProperty(CDlgView &canvas, QWidget *control);
int OpenHtmlProperty(CDlgView &canvas, QWidget *control);
int OpenOleProperty(CDlgView &canvas, QWidget *control);
int OpenPictureProperty(CDlgView &canvas, QWidget *control);
int OpenRichEditProperty(CDlgView &canvas, QWidget *control);
