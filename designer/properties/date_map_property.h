#pragma once

#include "designer/properties/message_property_dialog.h"

#include <QPointer>

class CDateTimeCtrlCh;
class CDlgFile;
class CDTHtmlView;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// "DateTime属性设置": a date field's name, display format (the position in the
// preset list, -1 with none), whether it may start empty, and the messages sent
// when its date changes. Nothing reaches the field before "应用".
class CDateTimeProperty : public MessagePropertyDialog {
public:
    explicit CDateTimeProperty(QWidget *parent = nullptr);

    QPointer<CDateTimeCtrlCh> DateTime;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QComboBox *Formats;
    QCheckBox *StartNullCheck;
};

// "地图": a map's name, the panel that supplies its line query's values, the
// line query and the marker query, stored as typed without a check.
class CDituProperty : public CDesignerDialog {
public:
    explicit CDituProperty(QWidget *parent = nullptr);

    QPointer<CDTHtmlView> Map;
    CDlgView *Canvas = nullptr;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *NameEdit;
    QComboBox *ParamPanels;
    QPlainTextEdit *LineSqlEdit;
    QPlainTextEdit *MarkSqlEdit;
};

// The design slots the dialogs edit: the date field's integer 6, trailing 1 and
// strings 1 and 2; the map's strings 1 to 4.
void WriteDateTimeDesign(const CDateTimeCtrlCh &dateTime, CDlgFile &record);
void WriteMapDesign(const CDTHtmlView &map, CDlgFile &record);

// "属性设置" on a date field or a map of the canvas.
int OpenDateTimeProperty(CDlgView &canvas, QWidget *control);
int OpenDituProperty(CDlgView &canvas, QWidget *control);
