#include "controls/control_builder.h"

#include "runtime/panel_host.h"

#include <QVariant>
#include <QWidget>

namespace {

// The first id of a panel's controls, above the ids of the program's own dialogs.
constexpr int kFirstControlId = 1000;
constexpr const char *kNextIdProperty = "veskNextControlId";

} // namespace

int NextControlId(const ControlSite &site)
{
    // Counted on the host's window, so that the controls inside group boxes and
    // tab pages, which are created before their container is registered, are
    // numbered with the rest.
    QWidget *host = site.Host.HostWindow();
    if (!host)
        return kFirstControlId;
    const int id = qMax(kFirstControlId, host->property(kNextIdProperty).toInt());
    host->setProperty(kNextIdProperty, id + 1);
    return id;
}
