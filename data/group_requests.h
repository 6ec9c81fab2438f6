#pragma once

class CDataService;
class CGetData;
class CSendData;

// The rights management's writes to the user groups, each in one transaction on
// the main connection, answering status 1 only after its commit. A group's
// subtree is every group whose code begins with the group's code, compared as
// the leading characters of the code, never by LIKE or by the collation.

// Add (command 68): a sub-group named Text6 under the group of code KeyValue
// (or under the root, the administrators' parent code). Its code is made
// inside the transaction, from the child codes stored then and by the code
// alphabet, so two administrators adding at once get two codes. The reply
// names the new group's AutoID in NewKey and its code in Text6. Refused when
// the parent is gone or has no code left.
void ExecuteAddGroup(CDataService &service, CSendData &request, CGetData &reply);

// Delete (command 64): KeyValue = the group's code. The group, every group
// below it, their users and their rights rows go. The requester's own group
// and the groups above it are refused. Number4 of the reply is the number of
// groups deleted.
void ExecuteDeleteGroup(CDataService &service, CSendData &request, CGetData &reply);

// Initialisation (command 65): every group, user and rights row goes; what
// remains is the administrators' group "00" under "0" with the design right,
// its administrator "管理员" with the password digest of Text6, and a rights
// row of that group for every model node of type 0, 1, 2 or 5, visible and
// without restrictions.
void ExecuteInitialiseRights(CDataService &service, CSendData &request, CGetData &reply);

// Rename (command 66): the group of AutoID Number1 and code KeyValue is named
// Text6, and so are the rights rows of that code that carried the name it bore
// as stored (FileName, the name the requester showed, is not relied on). Refused
// when no such group is stored.
void ExecuteRenameGroup(CDataService &service, CSendData &request, CGetData &reply);
