#pragma once

#include <QtGlobal>

// Values of CSendData::Command.
namespace RequestCommand {
enum : qint32 {
    UserList = 0, // also the connection test
    Login = 1,
    Query = 2,
    InsertRow = 3,
    // A panel design's save (table MODEL) may carry in Text14 what the
    // design changed of its controls' names, a document of root "RENAMES"
    // (DesignRenames): the node's rules and rights follow in the same
    // transaction, against the design stored when it lands. Any other Text14
    // (a grid's parameters) is no such document.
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
    // 63 is no longer sent: a removed control's rules now go with the
    // design's own save (UpdateRow).
    // The rights management's group writes, each in one transaction and for
    // administrators only. Delete: KeyValue = the group's code; the group and
    // every group below it go with their users and rights rows.
    DeleteGroup = 64,
    // Every group, user and rights row replaced by the administrators' group
    // and its administrator, whose password digest is Text6.
    InitialiseRights = 65,
    // Number1 = the group's AutoID, KeyValue = its code, FileName = its old
    // name, Text6 = the new name, also in its rights rows.
    RenameGroup = 66,
    // The columns of the query in SqlText, as command 2 gives them in its
    // "FIELD" list, without any row: the statement is described by the
    // engine, never run. A column of its table's primary key carries
    // KEY="1" and the table's name in TABLE. A peer that does not know the
    // command answers status 0, and nothing runs there either.
    DescribeQuery = 67,
    // The rights management's new sub-group: KeyValue = the parent's code,
    // Text6 = the name. The code is made where the row is stored; the reply
    // names the group's AutoID in NewKey and its code in Text6.
    AddGroup = 68,
};
} // namespace RequestCommand
