#pragma once

#include <QtGlobal>

// Values of CSendData::Command.
namespace RequestCommand {
enum : qint32 {
    UserList = 0, // also the connection test
    Login = 1,
    Query = 2,
    InsertRow = 3,
    UpdateRow = 4,
    DeleteRow = 5,
    FillReport = 6,
    ReportNodesUnder = 7,
    ReportNode = 8,
    Logout = 10,
    ImportRows = 11,
    QueryBatch = 13,
    SchemaUpgrade = 14,
    QueueMessage = 15,
    QueueMessagePerRow = 16,
    UploadFile = 50,
    DownloadFile = 51,
    SaveForm = 52,
    SaveMasterDetail = 53,
    WordOutputData = 54,
    KeepAlive = 55,
    // The node diagram's tree edits, each in one transaction.
    InsertModelNode = 60,
    DeleteModelNode = 61,
    // A user's own password: KeyValue the old digest, Text6 the new one.
    ChangeOwnPassword = 62,
    // The designer's save of a panel from which grids were removed: the
    // grid's triggers and SQL calculations, Number1 = the panel's node id,
    // KeyValue = the grid's name.
    DeleteGridRules = 63,
};
} // namespace RequestCommand
