/*
 * Keeps the single registered exporter in a function-local static and renders Base64 designs
 * through it.
 */
#include "shell/design_html.h"

#include "core/dlg_file.h"
#include "core/object_encoding.h"

namespace {

PanelHtmlExporter &installed()
{
    // This is empty until a registration; later registrations overwrite it in place.
    static PanelHtmlExporter exporter;
    return exporter;
}

} // namespace

void RegisterPanelHtmlExporter(PanelHtmlExporter exporter)
{
    installed() = std::move(exporter);
}

bool HasPanelHtmlExporter()
{
    return bool(installed());
}

QString RenderDesignHtml(const QString &base64, QString *initCtrl, QString *refusal)
{
    if (!installed() || base64.isEmpty())
        return QString();
    // The decoded object is owned here and freed on return; only a CDlgFile root is rendered.
    const std::unique_ptr<CObject> object = Base64ToObject(base64);
    auto *root = dynamic_cast<CDlgFile *>(object.get());
    if (!root)
        return QString();
    // The export always gets a refusal slot, even when the caller passes none.
    QString refused;
    const QString html = installed()(*root, initCtrl, &refused);
    if (refusal)
        *refusal = refused;
    return html;
}
