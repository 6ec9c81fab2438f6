/*
 * Maps control kinds to run-time class names in both directions through one constant table.
 * ControlClassName goes from a kind to its name. GetControlTypeCode takes a live object, reaches
 * its RuntimeClass interface with dynamic_cast, and turns its class name back into a kind. Both
 * scan linearly and return the first match, so table order decides whenever a kind or a name would
 * appear twice.
 */
#include "runtime/control_type_code.h"

#include "runtime/runtime_class.h"

#include <QObject>

namespace {

struct KindClass {
    int kind;
    const char16_t *className;
};

// In the order GetControlTypeCode compares them.
constexpr KindClass kClasses[] = {
    {CONTROL_PANEL, u"CMyLog"},
    {CONTROL_STATIC, u"CStaticCh"},
    {CONTROL_GROUPBOX, u"CGroupBox"},
    {CONTROL_EDIT, u"CEditCh"},
    {CONTROL_RICHEDIT, u"CRichEditCh"},
    {CONTROL_CHECKBOX, u"CCheckButton"},
    {CONTROL_DROPDOWN, u"CListBoxCh"},
    {CONTROL_DATETIME, u"CDateTimeCtrlCh"},
    {CONTROL_GRID, u"CGridCtrl"},
    {CONTROL_PICTURE, u"CPictureCh"},
    {CONTROL_ATTACHMENT, u"COleContainer"},
    {CONTROL_RADIO, u"CRadioBtn"},
    {CONTROL_BUTTON, u"CWBButton"},
    {CONTROL_TABCTRL, u"CCoolTabCtrl"},
    {CONTROL_TABPAGE, u"CTabCtrlTemplate"},
    {CONTROL_CHART, u"CChartView"},
    {CONTROL_CHECKLIST, u"CCheckListBoxCh"},
    {CONTROL_TREE, u"CTreeCtrlCh"},
    {CONTROL_SELFLIST, u"CSelfListCtrl"},
    {CONTROL_FORM, u"CSheetFormView"},
    {CONTROL_MAP, u"CDTHtmlView"},
    {CONTROL_ICONBOARD, u"CIconView"},
    {CONTROL_HTML, u"CObjectHtml"},
};

} // namespace

QString ControlClassName(int kind)
{
    for (const KindClass &entry : kClasses) {
        if (entry.kind == kind)
            return QString::fromUtf16(entry.className);
    }
    return QString();
}

int GetControlTypeCode(const QObject *object)
{
    // dynamic_cast of a null pointer yields null, so a null object takes the same CONTROL_NONE
    // path as an object without a run-time class.
    const auto *runtimeClass = dynamic_cast<const RuntimeClass *>(object);
    if (!runtimeClass)
        return CONTROL_NONE;
    const QString name = runtimeClass->GetRuntimeClassName();
    for (const KindClass &entry : kClasses) {
        // Whole-name, case-sensitive comparison: a derived or renamed class does not match its
        // base's entry.
        if (name == QStringView(entry.className))
            return entry.kind;
    }
    return CONTROL_NONE;
}
