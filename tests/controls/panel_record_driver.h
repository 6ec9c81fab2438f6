#pragma once

// The record's part for panels a test hosts on its own, and the save, which is not
// yet the engine's: row values go to the controls named by the columns with set
// value (22), the controls that validate do so (40) before a save, and the save
// collects the column values with get value (31) into an update by key (request
// command 4). A panel opened through the engine loads its record itself.
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/panel_host.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/xml_stream_writer.h"

#include <gtest/gtest.h>

#include <map>

namespace vesk::test {

class PanelRecordDriver {
public:
    PanelRecordDriver(QString table, QStringList columns, int nodeId)
        : table_(std::move(table)), columns_(std::move(columns)), nodeId_(nodeId)
    {
    }

    static PanelHost &Host(QWidget *window) { return *dynamic_cast<PanelHost *>(window); }

    template <class Control>
    static Control *Find(QWidget *window, const QString &name)
    {
        for (const KeyValueItem &item : Host(window).Controls)
            if (item.Name == name)
                return dynamic_cast<Control *>(item.Value.data());
        return nullptr;
    }

    // The record's row as the data request's reply brings it: each value to every
    // control of its column's name.
    void LoadRecord(QWidget *window, int id) const
    {
        CSendData request;
        request.Command = RequestCommand::Query;
        request.SqlText = QStringLiteral("select * from %1 where ID=%2").arg(table_).arg(id);
        CGetData reply;
        ASSERT_EQ(SubmitRequest(reply, request), 1);
        ASSERT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        QStringList columns;
        QList<ResultRow> rows;
        ASSERT_TRUE(ReadResultColumns(reply.ResultXml, &columns) && ReadResultRows(reply.ResultXml, &rows));
        ASSERT_EQ(rows.size(), 1);
        for (const QString &column : columns)
            for (const KeyValueItem &item : Host(window).Controls)
                if (item.Name == column) {
                    ControlCommandRecord set;
                    set.target = column;
                    set.value = rows[0].value(column);
                    set.delivered = 1;
                    SendDataChange(item.Value.data(), CMD_SET_VALUE, &set);
                }
    }

    // The values the panel shows, column by column, as get value answers them.
    std::map<QString, QString> ShownValues(QWidget *window) const
    {
        std::map<QString, QString> values;
        for (const QString &column : columns_) {
            ControlCommandRecord get;
            get.target = column;
            EXPECT_EQ(SendToWnd(window, CMD_GET_VALUE, &get), 1) << qPrintable(column);
            values[column] = get.value;
        }
        return values;
    }

    // The save: every control of the kinds that validate does, then the columns'
    // values update the row by key. False when a control refused.
    bool SaveRecord(QWidget *window, int id, const QList<int> &validatingKinds = {CONTROL_EDIT}) const
    {
        for (const KeyValueItem &item : Host(window).Controls) {
            if (!validatingKinds.contains(GetControlTypeCode(item.Value.data())))
                continue;
            ControlCommandRecord validate;
            validate.target = item.Name;
            SendToWnd(window, CMD_VALIDATE, &validate);
            if (validate.value == QLatin1String("0"))
                return false;
        }
        XmlStreamWriter document(QStringLiteral("Contents"));
        for (const auto &[column, value] : ShownValues(window))
            document.AddElement(u"ITEM", value, u"KEY", column);
        CSendData request;
        request.Command = RequestCommand::UpdateRow;
        request.Number1 = nodeId_;
        request.FileName = Host(window).Name;
        request.TableName = table_;
        request.KeyField = QStringLiteral("ID");
        request.KeyValue = QString::number(id);
        request.XmlData = document.Finish();
        CGetData reply;
        EXPECT_EQ(SubmitRequest(reply, request), 1);
        EXPECT_EQ(reply.Status, 1) << qPrintable(reply.Message);
        return reply.Status == 1;
    }

private:
    QString table_;
    QStringList columns_;
    int nodeId_;
};

} // namespace vesk::test
