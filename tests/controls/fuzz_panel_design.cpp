// Panel designs come from the database: whatever the bytes stored as a panel's
// design, the panel engine opens it in both hosts (a dialog and a tab form),
// building each control through the control factory, or says the design is
// damaged; it never crashes. Controls that show web pages are built as
// stand-ins here: a browser per input would be too slow to fuzz.
#include "controls/register_controls.h"
#include "core/login_state.h"
#include "core/request_environment.h"
#include "platform/message_box_recorder.h"
#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/my_log.h"
#include "runtime/placeholder_kinds.h"
#include "runtime/sheet_form_view.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_system_database.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kNode = 1;

bool setUp()
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    RegisterControls();
    RegisterPlaceholderKinds([](int kind, ControlBuilder builder) {
        if (kind == CONTROL_HTML || kind == CONTROL_CHART || kind == CONTROL_MAP)
            RegisterControlKind(kind, std::move(builder));
    });
    SetNetworkMode(0);
    SetLoginState(LoginState{7, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
    return true;
}

} // namespace

FUZZ_IGNORE_FONTCONFIG_LEAKS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApplication<QApplication>();
    static const bool ready = setUp();
    static FuzzSystemDatabase database(QStringLiteral("panel"), true);
    static platform::MessageBoxRecorder boxes;
    (void)ready;
    if (size > (1 << 16))
        return 0;
    boxes.clear();
    if (!database.storeNodeDesign(kNode, 2, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    {
        CMyLog dialog;
        dialog.SetNodeID(kNode);
        dialog.LoadPanel();
    }
    {
        CSheetFormView form(nullptr);
        form.resize(520, 305);
        form.NodeID = kNode;
        form.LoadPanel();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
