#include "shell/main_progress_status.h"

#include "platform/control_id.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

CMainProgressStatus::CMainProgressStatus(QWidget *parent)
    : QWidget(parent)
{
}

bool CMainProgressStatus::Create(QWidget *parent)
{
    if (bar_)
        return true;
    hide();
    setParent(parent);

    text_ = new QLabel(this);
    platform::setControlId(text_, IDC_PROGRESS_TEXT);
    text_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    platform::setControlId(bar_, IDC_PROGRESS_BAR);
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(text_, 2);
    layout->addWidget(bar_, 3);
    return true;
}

void CMainProgressStatus::SetText(const QString &text)
{
    if (text_)
        text_->setText(text);
}

void CMainProgressStatus::ResetProgress(int n)
{
    if (!bar_)
        return;
    // The whole count: a transfer of a megabyte fills the bar at its end, not after
    // its first 64 KiB.
    rangeMax_ = qMax(0, n);
    // An empty range stays an empty bar; Qt would show it as busy.
    bar_->setRange(0, qMax(rangeMax_, 1));
    bar_->setValue(0);
}

int CMainProgressStatus::SetPos(int position)
{
    if (!bar_)
        return 0;
    const int before = bar_->value();
    bar_->setValue(qBound(0, position, rangeMax_));
    return before;
}
