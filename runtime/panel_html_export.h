#pragma once

#include <QString>

class CDlgFile;
class CObArray;

// A stored panel design written as one HTML fragment: a div for the panel and one
// absolutely positioned element per control, whose attributes carry the control's
// design properties under their property names, for a page script that rebuilds
// the panel in a browser. Texts that hold SQL, rules, message lists or XML travel
// in Base64 of their code page 936 bytes; every other text is escaped for where
// it stands. The design is only read.

// The fragment of the panel; empty for a null root. When the panel has a data
// source, *initCtrl (when given) receives the panel's name; otherwise it is left
// as it was. Empty too, with *refusal (when given) naming the character, when a
// Base64 text holds a character code page 936 lacks.
QString ExportPanelHtml(const CDlgFile *root, QString *initCtrl, QString *refusal = nullptr);

// The elements of a list of child records, in order; group boxes and tab controls
// write their own children inside their element. `groupName` names the radio
// group of radio buttons among them (their container's name).
void ExportControlsHtml(const CObArray &children, const QString &groupName, QString &out);

// Makes ExportPanelHtml the export the main frame's design conversion runs.
void RegisterPanelHtmlExport();
