#pragma once

#include <QRect>
#include <QString>

class QWidget;

// What an edit field hands the panel's lookup window when it asks for input
// assist: its lookup definition and where it stands on the screen.
struct AssistRequest {
    QString OwnerName;     // the asking control's name
    QString Query;         // AssistSql
    QString ShowFields;    // ShowField
    QString Mapping;       // ShiftField
    QString ColumnFormats; // FieldTypeXml
    QString FilterText;    // the edit's current text
    int Mode = 0;          // RecordOnlyShift
    QRect ScreenRect;      // the edit's window in screen coordinates
};

// The panel's input-assist lookup window, as the edit field that asks for it
// sees it. The host hands it out in the record of input assist (code 32); the
// edit makes itself the lookup's target and shows it with its definition.
class InputAssistLookup {
public:
    virtual ~InputAssistLookup() = default;
    virtual void SetTargetControl(QWidget *control) = 0;
    virtual void ShowAssist(const AssistRequest &request) = 0;
};
