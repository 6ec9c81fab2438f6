#pragma once

#include <QString>

#include <functional>

class CDlgFile;

// The panel engine's export of a stored panel design to HTML: the fragment, and
// in *initCtrl the controls the page has to initialise; an empty fragment, with
// *refusal saying why, for a design it cannot write. The engine registers it
// when the program starts; the shell only calls it.
using PanelHtmlExporter = std::function<QString(CDlgFile &root, QString *initCtrl, QString *refusal)>;

// Replaces the registered export; an empty one takes it away.
void RegisterPanelHtmlExporter(PanelHtmlExporter exporter);
bool HasPanelHtmlExporter();

// A design stored as Base64 text rendered as HTML; empty text for a design that
// does not decode to a design record, and while no export is registered; empty
// with *refusal (when given) saying why for one the export cannot write.
QString RenderDesignHtml(const QString &base64, QString *initCtrl, QString *refusal = nullptr);
