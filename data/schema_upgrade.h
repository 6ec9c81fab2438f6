#pragma once

class CDataService;
class CGetData;
class CSendData;

// Command 14, sent after every login: brings a design database up to schema
// 7.0 (tables WorkFlow and Msg, column model.FlowFlag) and records the version.
// Running it again changes nothing but the version. Status is 1 whatever
// happened; the statements that failed are told in Message.
void UpgradeDesignSchema(CDataService &service, CSendData &request, CGetData &reply);
