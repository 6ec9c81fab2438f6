#include "controls/numeric_input_filter.h"

#include <QLineEdit>

NumericInputFilter::NumericInputFilter(QLineEdit *edit) : QValidator(edit), edit_(edit), accepted_(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { accepted_ = text; });
}

bool NumericInputFilter::IsAccepted(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

void NumericInputFilter::SetProgramText(const QString &text)
{
    programText_ = true;
    edit_->setText(text);
    programText_ = false;
}

QValidator::State NumericInputFilter::validate(QString &input, int &pos) const
{
    if (programText_)
        return Acceptable;
    // What was put in lies between the part the old and the new text begin with
    // and the part they end with.
    const qsizetype shorter = qMin(input.size(), accepted_.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == accepted_[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && input[input.size() - 1 - tail] == accepted_[accepted_.size() - 1 - tail])
        ++tail;

    const qsizetype end = input.size() - tail;
    if (end <= head)
        return Acceptable; // nothing put in: a deletion
    QString kept = input.left(head);
    int cursor = pos;
    for (qsizetype i = head; i < end; ++i) {
        if (IsAccepted(input[i]))
            kept += input[i];
        else if (i < pos)
            --cursor;
    }
    // Nothing of it may stay: the change is dropped, and the text is as it was.
    if (kept.size() == head)
        return Invalid;
    kept += input.right(tail);
    input = kept;
    pos = qBound(0, cursor, int(input.size()));
    return Acceptable;
}
