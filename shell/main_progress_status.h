#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress pane of the status bar: a text and a progress bar. The frame routes the
// program's status text and progress calls here. All of it runs on the user-interface
// thread; before Create the pane has no controls and every call does nothing.
class CMainProgressStatus : public QWidget {
public:
    enum { IDD = 313, IDC_PROGRESS_TEXT = 1067, IDC_PROGRESS_BAR = 1075 };

    explicit CMainProgressStatus(QWidget *parent = nullptr);

    // Creates the pane's controls as a hidden child of `parent`; the frame places and
    // shows it.
    bool Create(QWidget *parent);

    void SetText(const QString &text);
    // Range 0..n (a negative n counts as 0) and position 0.
    void ResetProgress(int n);
    // Moves the bar, kept within its range; returns the position before, 0 without a bar.
    int SetPos(int position);

    QLabel *StaticText() const { return text_; }
    QProgressBar *ProgressBar() const { return bar_; }

private:
    QLabel *text_ = nullptr;
    QProgressBar *bar_ = nullptr;
    int rangeMax_ = 100;
};
