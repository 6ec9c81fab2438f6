#pragma once

#include <QString>

class CDataService;
class CGetData;
class CSendData;

// Command 0: the user names (also the connection test).
void ExecuteUserList(CDataService &service, CSendData &request, CGetData &reply);

// Command 1: checks FileName (user name) and KeyValue (password digest)
// against UserList; on success Text2 holds the session document and
// ResultXml the rights rows of the user's group. Both values are bound, so a
// failing statement never carries a digest into the database's own log.
void ExecuteLogin(CDataService &service, CSendData &request, CGetData &reply);

// Whether a text can be a user name at all: no quote and no NUL. PostgreSQL
// ends a text value at a NUL, so "clerk\0x" would be checked as "clerk" and
// its session would run under a name no user has (a name that ends there in
// every statement text it is put into).
bool IsAcceptableUserName(const QString &name);
