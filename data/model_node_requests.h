#pragma once

class CDataService;
class CGetData;
class CSendData;

// The node diagram's writes to the model tree. Each runs in one transaction on
// the main connection and answers status 1 only after its commit.
//
// Insert: Number1 = parent node id, KeyValue = the node's name. The new id is
// taken as the greatest id plus one while the model table is locked against
// other writers, so two designers inserting at once never get the same id.
// The session's group gets the node's rights row, visible and unrestricted,
// in the same transaction. The reply's NewKey and Number1 carry the new id;
// Number2 is 1 when the rights row was written (0 when the session's group is
// not in UserOption).
void ExecuteInsertModelNode(CDataService &service, CSendData &request, CGetData &reply);

// Delete: Number1 = node id. The node and every node below it go, with
// everything that hangs off them: rights rows (UserFuction), SQL calculations,
// triggers, workflow and short-message rules. Number4 of the reply is the count
// of model nodes deleted.
void ExecuteDeleteModelNode(CDataService &service, CSendData &request, CGetData &reply);
