#include "automation/automation_registration.h"

#include "automation/auto_par_set.h"
#include "automation/auto_transaction.h"
#include "automation/auto_transaction_set.h"
#include "automation/transaction_tip.h"

void RegisterAutomation()
{
    RegisterTransactionRunner([] { return new CTransactionTip; });
    RegisterAutoParSet();
    RegisterAutoTransactionEditor();
    RegisterAutoTransactionSet();
}
