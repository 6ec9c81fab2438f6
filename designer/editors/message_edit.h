#pragma once

#include "designer/editors/designer_dialog.h"
#include "designer/editors/message_types.h"

#include <QPointer>

class CDlgView;
class QGridLayout;
class QLabel;
class QPlainTextEdit;

// One entry of a control's or the panel's message list: the receiving control (or
// the panel's name), the send condition (0 always, 1 when the condition's result
// is not "0", 2 when it is "0"), the message type (a control command code), the
// parameter and the condition expression.
struct ControlMessage {
    QString Receiver;
    int SendCondition = -1;
    int MessageType = -1;
    QString Parameter;
    QString Condition;

    // The cells of its row in a message list, codes in decimal; and back, codes read
    // as integers.
    QStringList Row() const;
    static ControlMessage FromRow(const QStringList &row);
};

// "消息编辑": one entry of a control's (or the panel's) message list. The opener
// sets the canvas and, for an existing entry, the four values; after IDOK it reads
// them back. The receivers are the canvas's controls with the panel first; the
// types offered follow the receiver's kind.
class CMessageEdit : public CDesignerDialog {
public:
    explicit CMessageEdit(QWidget *parent = nullptr);

    CDlgView *Canvas = nullptr;
    QString Receiver;
    int MessageType = -1;
    int SendCondition = -1;
    QString Parameter;
    QString Condition;
    // Set by the chosen type; not an input.
    int ParamRequired = 0;

    void OnInitDialog() override;
    void OnReceiverChanged();
    void OnTypeChanged();
    void OnOK() override;

    QComboBox *Receivers;
    QComboBox *SendConditions;
    QComboBox *Types;
    QPlainTextEdit *ParameterEdit;
    QPlainTextEdit *ConditionEdit; // none in an editor without conditions
    QLabel *Hint;

protected:
    // An editor of another vocabulary (the button messages): without a condition
    // box when `withCondition` is false, with its own notes.
    CMessageEdit(const MessageVocabulary &vocabulary, bool withCondition, const QStringList &notes,
                 QWidget *parent);

    // The type selected by the user or on opening, before its hint is applied.
    virtual void OnTypeSelected(const ::MessageType *) {}
    // The checks of confirmation after the data are read; true when all pass.
    virtual bool CheckFields();

    const MessageVocabulary &Vocabulary() const { return vocabulary_; }
    // The row of the parameter box, to which an editor may add a button.
    QGridLayout *Fields() const { return fields_; }
    int ParameterRow() const { return parameterRow_; }

private:
    void BuildTypes();
    void ApplyHint();
    const ::MessageType *SelectedType() const;

    const MessageVocabulary &vocabulary_;
    KeyValueArray receivers_;
    QGridLayout *fields_ = nullptr;
    int parameterRow_ = 0;
};

// Runs the message editor on a row of a message list (receiver, send condition,
// message type, parameter, condition; empty for a new entry); true with the
// confirmed row.
bool EditMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent);
// The same for a row that also keeps its item's "EXPRESSIONPAR" in a sixth cell:
// empty for a new entry, the row's own for an edited one.
bool EditExpressionParMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent);
