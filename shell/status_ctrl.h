#pragma once

#include <QIcon>
#include <QLabel>

// A pane of the main frame's status bar (the welcome and the company pane): its icon
// at the left and its text beside it. A pane without an icon draws nothing; the
// company pane only hosts the news line.
class CStatusCtrl : public QLabel {
public:
    explicit CStatusCtrl(QWidget *parent = nullptr);

    // Makes the pane a visible child of `parent` at `rect` with that text.
    bool Create(const QString &text, const QRect &rect, QWidget *parent);

    void SetIcon(int resourceId);
    bool HasIcon() const { return !icon_.isNull(); }

    // A fly-by help text drawn in place of the pane's text; an empty one gives the
    // pane its own text back. The text itself is never changed.
    void SetHelpText(const QString &help);
    const QString &HelpText() const { return help_; }
    QString ShownText() const { return help_.isEmpty() ? text() : help_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon icon_;
    QString help_;
};
