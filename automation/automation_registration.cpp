/*
 * Connects the automation dialogs to the parts that open them: the transaction runner, the
 * parameter and transaction editors, the group assignment editor, the panel designer's workflow
 * and short-message rule editors, and the short-message centre.
 */
#include "automation/automation_registration.h"

#include "automation/auto_par_set.h"
#include "automation/auto_transaction.h"
#include "automation/auto_transaction_set.h"
#include "automation/msg_trigger.h"
#include "automation/sms_dialog.h"
#include "automation/transaction_tip.h"
#include "automation/work_flow.h"

#include "designer/rule_editors.h"

void RegisterAutomation()
{
    RegisterTransactionRunner([] { return new CTransactionTip; });
    RegisterAutoParSet();
    RegisterAutoTransactionEditor();
    RegisterAutoTransactionSet();
    RegisterWorkflowAndSmsEditors();
    RegisterSmsCenter();
}

void RegisterWorkflowAndSmsEditors()
{
    RegisterRuleEditors(
        [](QWidget *parent, const RulesOwner &owner) {
            CWorkFlow dialog(parent);
            dialog.SetOwner(owner);
            dialog.exec();
        },
        [](QWidget *parent, const RulesOwner &owner, const QString &tableName) {
            // The message rule editor needs the control's table so that it can offer the table's
            // text columns as phone fields.
            CMsgTrigger dialog(parent);
            dialog.SetOwner(owner);
            dialog.TableName = tableName;
            dialog.exec();
        });
}
