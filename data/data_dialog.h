#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QRect;
class QTableWidget;

// Base of the data layer's dialogs: OnInitDialog runs once, before the dialog is
// first shown (or when a test asks for it), after the controls exist.
class DataDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataDialog(QWidget *parent = nullptr);

    // Runs OnInitDialog unless it has run.
    void InitDialog();

protected:
    virtual bool OnInitDialog() { return true; }
    void showEvent(QShowEvent *event) override;

    // A push button with its id, wired to `handler`.
    QPushButton *AddButton(int id, const QString &text, const QRect &dialogUnits, void (DataDialog::*handler)());
    template <class D>
    QPushButton *AddButton(int id, const QString &text, const QRect &dialogUnits, void (D::*handler)())
    {
        return AddButton(id, text, dialogUnits, static_cast<void (DataDialog::*)()>(handler));
    }
    // A static text.
    void AddStatic(const QString &text, const QRect &dialogUnits, int id = 0);

private:
    bool initialised_ = false;
};

// A list of rows as the data dialogs show them: grid lines, whole rows selected,
// blue text on a pale background, read only.
void StyleResultList(QTableWidget *list);

// The caption of the dialogs' own message boxes: the application's title.
QString ApplicationTitle();

// A notice with an OK button under "提示", the caption most notices carry.
void ShowNotice(QWidget *parent, const QString &text);
// A notice with an OK button under the application's title.
void ShowTitledNotice(QWidget *parent, const QString &text);

// The question a design window asks when it closes with changes; true for "yes".
bool AskToSaveChanges(QWidget *parent);

// Control ids every dialog shares.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;
