#pragma once

#include "runtime/placeholder_control.h"

#include <QList>
#include <QPointer>

// Stands in for the tab control: a strip of page captions over the pages, each page
// a stand-in of the tab page that holds its own controls. Pressing a caption shows
// its page.
class PlaceholderTabCtrl : public PlaceholderControl {
public:
    static constexpr int StripHeight = 22;

    PlaceholderTabCtrl(const CDlgFile &record, QWidget *parent);

    // A new page for a page record, named and captioned by it; null when the tab
    // control has no window.
    PlaceholderControl *AddPage(const CDlgFile &pageRecord);
    void RecalcLayout();
    // Shows page `index` (the first for a negative index).
    void SetActivePage(int index);

    int GetActivePage() const { return active_; }
    QList<PlaceholderControl *> Pages() const;
    // The area the pages take.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect CaptionRect(int index) const;

    QList<QPointer<PlaceholderControl>> pages_;
    int active_ = -1;
};
