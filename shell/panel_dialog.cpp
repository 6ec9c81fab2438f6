/*
 * Holds one process-wide panel dialog runner. RunPanelDialog uses it when it is set, and otherwise
 * runs the placeholder dialog through the same setter template.
 */
#include "shell/panel_dialog.h"

#include "shell/app_settings.h"
#include "platform/control_id.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

PanelDialogRunner &registered()
{
    static PanelDialogRunner runner;
    return runner;
}

} // namespace

void RegisterPanelDialogRunner(PanelDialogRunner runner)
{
    registered() = std::move(runner);
}

void RunPanelDialog(QWidget *parent, const PanelDialogRequest &request)
{
    // A copy: the panel may register another runner while it runs.
    const PanelDialogRunner runner = registered();
    if (runner) {
        runner(parent, request);
        return;
    }
    RunPanelDialogOf<PlaceholderPanelDialog>(parent, request);
}

PlaceholderPanelDialog::PlaceholderPanelDialog(QWidget *parent)
    : QDialog(parent)
{
    // The placeholder takes the name of the engine's dialog. Its only control is a close button
    // with id 2 that rejects the dialog.
    setObjectName(QStringLiteral("CMyLog"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    platform::setControlId(close, IDC_CLOSE);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(400, 300);
}

int PlaceholderPanelDialog::DoModal()
{
    // The caption is read at each run, so one set after construction still shows.
    setWindowTitle(ApplicationCaption());
    return exec();
}
