#pragma once

#include "data/currency_value.h"
#include "data/field_info_record.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class CADOConnection;

// Rows of one query over a borrowed connection, with a scrollable cursor, field
// information and typed getters. Like the connection wrapper it lets no failure
// escape: it keeps the failure's text and answers with false, 0 or an empty text.
class CADORecordset {
public:
    enum EditModes { EditNone = 0, EditAdd = 1, EditInProgress = 2 };

    CADORecordset();
    explicit CADORecordset(const CADOConnection &connection);
    explicit CADORecordset(std::shared_ptr<platform::db::Connection> connection);
    ~CADORecordset();
    CADORecordset(const CADORecordset &) = delete;
    CADORecordset &operator=(const CADORecordset &) = delete;

    // Opens each statement of the text in turn by its form (a query, a command,
    // or a single word naming a table) and holds the rows of the last one. An
    // empty text re-opens the stored query.
    bool Open(const QString &sql, const std::shared_ptr<platform::db::Connection> &connection);
    bool OpenQuery(const QString &sql);
    bool IsOpen() const;
    void Close();
    // Holds rows made by the connection itself (the table schema).
    void OpenRows(platform::db::RowSet rows);

    // A closed recordset is at its end (and the failure is reported).
    bool IsEof();
    bool IsBof();
    bool MoveFirst();
    bool MoveNext();
    // Moves to the record that many records after the first one.
    bool MoveTo(int64_t position);
    int64_t GetRecordCount();
    int64_t GetPageCount();
    void SetPageSize(int64_t count);

    int GetFieldCount() const;
    QString GetFieldName(int index);
    int GetFieldType(const QString &name);
    int GetFieldTypeAt(int index);
    bool FieldExists(const QString &name) const;
    bool GetFieldInfo(const QString &name, FieldInfoRecord *info);
    bool GetFieldInfo(int index, FieldInfoRecord *info);
    // The same operation under the name other parts of the system call it by.
    bool SetFieldValueAt(int index, FieldInfoRecord *info) { return GetFieldInfo(index, info); }

    // Typed getters: false (and the value left as it was) without rows, for a
    // missing field, or for a value of another kind.
    bool GetFieldInt(const QString &name, int &value);
    bool GetFieldInt(int index, int &value);
    // 64-bit, so that big integers never wrap.
    bool GetFieldLong(const QString &name, int64_t &value);
    bool GetFieldLong(int index, int64_t &value);
    bool GetFieldDouble(const QString &name, double &value);
    bool GetFieldDouble(int index, double &value);
    // An empty date format means "%Y-%m-%d %H:%M:%S"; formats use strftime codes.
    bool GetFieldString(const QString &name, QString &value, const QString &dateFormat = QString());
    bool GetFieldString(int index, QString &value, const QString &dateFormat = QString());
    // A null value gives a null QDateTime (status null).
    bool GetFieldDateTime(const QString &name, QDateTime &value);
    bool GetFieldDateTime(int index, QDateTime &value);
    bool GetFieldCurrency(const QString &name, CurrencyValue &value);
    bool GetFieldCurrency(int index, CurrencyValue &value);
    bool IsFieldNull(const QString &name);
    bool IsFieldNull(int index);
    bool IsFieldEmpty(const QString &name);

    // PENDING(display texts, editing): stand-ins until the recordset's
    // display-text and editing half lands; replaced by it on merge.
    QString GetFieldText(const QString &name, int precision, int mode);
    QString GetFieldTextAt(int index, int precision, int mode);
    QString GetFieldDisplayText(const QString &name, int precision, int mode);
    QString GetFieldDisplayTextAt(int index, int precision, int mode);
    QString SumField(const QString &name, int precision);
    QString AverageField(const QString &name, int precision);
    bool AddNew();
    bool Update();
    void CancelUpdate();
    bool SetFilter(const QString &criterion);
    bool SetSort(const QString &criterion);
    bool SetFieldFromText(const QString &text, const QString &name);

    QString GetQuery() const { return Query; }
    QString GetLastErrorText() const { return LastErrorText; }
    uint32_t GetLastErrorCode() const { return LastErrorCode; }
    void ReportError(const platform::db::Error &error);

    // The significant digits of reals read as text by column index (the BaseSet
    // key SoftPrecision, read at start-up).
    static void SetNumberPrecision(int digits);
    static int NumberPrecision();

    // 0 none, 1 adding, 2 editing the current record (set by the writers of
    // existing rows).
    int EditMode = EditNone;

private:
    // The field's value in the current record, or null (the failure reported).
    const platform::db::Value *ReadValue(const QString &name);
    const platform::db::Value *ReadValue(int index);
    // Reads the field and converts its value into `out` (false: left as it was).
    template <typename Key, typename Out, typename Convert>
    bool Read(const Key &key, Out &out, Convert convert)
    {
        const platform::db::Value *v = ReadValue(key);
        return v && convert(*v, out);
    }
    // The failure of a closed recordset's end test; answers "at the end".
    bool ClosedAtEnd();
    // False, with the failure reported, for an index outside the fields.
    bool HasField(int index);
    bool StringOf(const platform::db::Value &value, const QString &dateFormat, bool byIndex, QString &out) const;

    std::shared_ptr<platform::db::Connection> Connection;
    platform::db::Recordset Rows;
    QString Query;
    QString LastErrorText;
    uint32_t LastErrorCode = 0;
};
