#pragma once

#include <QLabel>
#include <QString>

// A static text that behaves as a hyperlink: blue, purple once visited and
// underlined while the mouse is over it, with the hand cursor and a tooltip; a
// click opens its address in the desktop's browser, and a failure is told in a
// box that says why.
class CLinkStatic : public QLabel {
public:
    explicit CLinkStatic(QWidget *parent = nullptr);

    // Keeps the address; it is the tooltip while no tooltip text is set.
    void SetURL(const QString &address);
    QString GetURL() const { return url_; }
    void SetTooltipText(const QString &text);
    QString GetTooltipText() const { return toolTip(); }
    // The static's text; with adjust-to-text on, the static takes the text's width.
    void SetText(const QString &text);

    void OnClicked();
    bool IsHovering() const { return hovering_ != 0; }
    bool IsVisited() const { return visited_ != 0; }

    int m_bAdjustToFit = 1;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void OnMouseMove(const QPoint &point);
    void UpdateLook();

    int hovering_ = 0;
    int visited_ = 0;
    QString url_;
    QString tooltipText_;
};

// Opens the address as the shell does; the shell's result code: above 32 when it
// opened, else the reason (2 no address, 5 refused because it is no web address,
// 31 no program to open it).
int OpenUrl(const QString &address);

// The reason a result code gives, as the link's failure box says it.
QString HyperlinkErrorText(int code);
