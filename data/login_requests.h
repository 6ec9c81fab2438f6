#pragma once

class CDataService;
class CGetData;
class CSendData;

// Command 0: the user names (also the connection test).
void ExecuteUserList(CDataService &service, CSendData &request, CGetData &reply);

// Command 1: checks FileName (user name) and KeyValue (password digest)
// against UserList; on success Text2 holds the session document and
// ResultXml the rights rows of the user's group.
void ExecuteLogin(CDataService &service, CSendData &request, CGetData &reply);
