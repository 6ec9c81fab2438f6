#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

// Keeps what the user puts into a numbers-only edit to the digits, "." and "-":
// typed, pasted, dropped or composed, any other character is dropped without
// effect, and an input of nothing else leaves the text as it was (also the
// selection it would have replaced). Only what is being put in is filtered;
// text the program set stays as it was (the edit shows a value unchanged).
class NumericInputFilter : public QValidator {
public:
    explicit NumericInputFilter(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;

    // Puts text the program shows into the edit, unfiltered.
    void SetProgramText(const QString &text);

    static bool IsAccepted(QChar c);

private:
    QLineEdit *edit_;
    // The text before the change being validated.
    QString accepted_;
    bool programText_ = false;
};
