#include "shell/placeholder_view.h"

#include "platform/window_message.h"
#include "core/registered_messages.h"
#include "shell/sheet_frame.h"
#include "shell/view_class.h"

PlaceholderView::PlaceholderView(Role role, QWidget *frame, QWidget *parent)
    : QWidget(parent)
    , platform::MessageTarget(this)
    , role_(role)
    , frame_(frame)
{
    setObjectName(role == Role::Navigation ? QStringLiteral("CVeskView") : QStringLiteral("CSheetFormView"));
}

LRESULT PlaceholderView::CloseSheet()
{
    // The frame may destroy this view while handling the message; nothing of it is
    // touched afterwards.
    return platform::SendMessage(frame_.data(), WM_REMOVESHEET, 0, 0);
}

LRESULT PlaceholderView::OnMessage(UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_REFRESHVIEW)
        OnRefreshView(lParam);
    return 0;
}

void PlaceholderView::OnRefreshView(LPARAM lParam)
{
    ++refreshCount_;
    // The main view does not use the record; a form takes it, or the frame's
    // current-tab fields when the splitter sends none.
    if (role_ == Role::Navigation)
        sheet_ = SheetTabItem();
    else if (lParam)
        sheet_ = *reinterpret_cast<const SheetTabItem *>(lParam);
    else if (auto *frame = dynamic_cast<SheetFrame *>(frame_.data()))
        sheet_ = frame->CurrentSheet;
    update();
}

void RegisterPlaceholderViews()
{
    const auto classFor = [](const QString &name, PlaceholderView::Role role) {
        return ViewClass{name, [role](QWidget *parent, const ViewCreateContext &context) -> QWidget * {
                             return new PlaceholderView(role, context.CurrentFrame, parent);
                         }};
    };
    RegisterViewClassIfAbsent(classFor(QStringLiteral("CVeskView"), PlaceholderView::Role::Navigation));
    RegisterViewClassIfAbsent(classFor(QStringLiteral("CSheetFormView"), PlaceholderView::Role::Form));
}
