#include "automation/automation_registration.h"

#include "automation/transaction_tip.h"

void RegisterAutomation()
{
    RegisterTransactionRunner([] { return new CTransactionTip; });
}
