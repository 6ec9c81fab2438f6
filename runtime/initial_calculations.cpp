#include "runtime/panel_host.h"

#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "data/eval_java_script.h"

void PanelHost::RunInitialCalculations()
{
    CXmlDoc list;
    if (InitCalText.isEmpty() || !list.SetDocText(InitCalText) || !list.FindElement())
        return;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        // Stored formulas run as they were designed: no values are put into them.
        const QString formula = list.GetChildText();
        const QString result = list.GetChildAttribute(QStringLiteral("RESULT"));
        const int engine = list.GetChildAttribute(QStringLiteral("ENGINE")).trimmed().toInt();
        if (engine != CALC_SCRIPT) {
            EvaluateCalculation(result, engine, formula);
            continue;
        }
        // A script that fails stops the list.
        QString value;
        if (!TryEvalJavaScript(formula, &value)) {
            SendDebugMessage(QStringLiteral("初始计算出错,后面的计算不再执行:") + formula);
            return;
        }
        SetControlValue(result, value);
    }
}
