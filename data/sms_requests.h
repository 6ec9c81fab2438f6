#pragma once

class CDataService;
class CGetData;
class CSendData;

// Command 15: queues the message TableName for each number of FileName.
// Status 1 when every number went into the outbox; Number3 the messages queued.
void ExecuteSendSms(CDataService &service, CSendData &request, CGetData &reply);

// Command 16: one message per row of the query SqlText ("Filter()" of its
// code reads "(1=1)"). KeyField is the column
// of the number, "@", then the message with "?column" words filled from the
// row. Only mobile numbers (11 characters starting with "1") are queued;
// Number3 the messages queued.
void ExecuteQuerySms(CDataService &service, CSendData &request, CGetData &reply);
