#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QTableWidget;
class TransactionRunner;

// The reminder balloon (dialog 295): a child window of the main frame that lists the
// reminders that are due, slides in from below the frame's lower left corner with a
// sound, stays, and slides out again until only a strip of its caption shows. A click
// on a line opens the line's node. Created hidden; it lives as long as the frame.
class CBallonWnd : public QDialog {
public:
    enum { IDD = 295, IDC_TIP_LIST = 1000, IDC_NO_MORE_TIPS = 1016 };
    // The balloon's timers: slide out, slide in, stay.
    enum { SlideOutTimer = 0, SlideInTimer = 1, StayTimer = 2 };
    enum { SlideMs = 50, StayMs = 5000, SlideStep = 5, CaptionStrip = 15 };
    // What a line reminds of, kept with its id: the runner's transaction opens the node
    // of its run code, a workflow step the node whose number is its id.
    enum LineKind { TransactionLine = 0, WorkflowLine = 1 };

    explicit CBallonWnd(QWidget *parent = nullptr);

    // Makes the window, hidden, as a child of `parent`.
    bool Create(QWidget *parent);
    // The runner whose transactions' run codes and parameters the lines open with.
    void SetRunner(TransactionRunner *runner) { runner_ = runner; }

    // Id 0: the text is a notice list (one "ITEM" per reminder, attribute "ID" and the
    // reminder as text) that replaces every line; the balloon slides in only when the
    // lines changed. Any other id adds one line with the text unless the transaction of
    // that id is listed already, and slides the balloon in. Nothing moves while "不再提醒" is
    // checked.
    void ShowDueTips(int id, const QString &text);

    // The body of the balloon's timers.
    void OnTimer(int id);
    // Opens the node of a line.
    void OpenLine(int row);
    bool IsTimerActive(int id) const;
    // Closing only slides it out: the balloon lives as long as the frame.
    void reject() override;

    QTableWidget *TipList() const { return list_; }
    QCheckBox *NoMoreTips() const { return noMore_; }
    // The wave file played when the balloon comes in.
    static QString SoundFile();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void appendLine(const QString &id, const QString &text, LineKind kind);
    void slideIn();
    QRect frameRect() const;
    QBasicTimer &timer(int id);

    QTableWidget *list_ = nullptr;
    QCheckBox *noMore_ = nullptr;
    QPointer<TransactionRunner> runner_;
    QBasicTimer slideOut_;
    QBasicTimer slideIn_;
    QBasicTimer stay_;
};
