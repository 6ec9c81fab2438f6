#pragma once

#include "data/currency_value.h"
#include "data/field_info_record.h"
#include "platform/db/column_traits.h"
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>

class CADOConnection;
class CObject;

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
    // Opens on one statement's result read elsewhere (a batch of queries) as
    // OpenQuery(sql) would have opened on it: the same rows, as updatable, and
    // the same report of its failure.
    bool OpenResult(const QString &sql, platform::db::BatchQuery &result);

    // A closed recordset is at its end (and the failure is reported).
    bool IsEof();
    bool IsBof();
    bool MoveFirst();
    bool MoveNext();
    // Moves to the record that many records after the first one.
    bool MoveTo(int64_t position);
    // The current record's place counted from 0 (the record count at the end).
    int64_t GetAbsolutePosition() const;
    int64_t GetRecordCount();
    int64_t GetPageCount();
    void SetPageSize(int64_t count);

    int GetFieldCount() const;
    QString GetFieldName(int index);
    int GetFieldType(const QString &name);
    int GetFieldTypeAt(int index);
    bool FieldExists(const QString &name) const;
    // The position of the field a name finds (letter case ignored; on
    // PostgreSQL a longer name finds the field of the name the engine cut from
    // it); -1 when none.
    int GetFieldIndex(const QString &name) const;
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
    // The field's value in the current record as the engine gave it (exact
    // decimals stay text); false (the failure reported) without one.
    bool GetFieldValue(int index, platform::db::Value *value) { return ReadValue(index, value); }
    bool IsFieldEmpty(const QString &name);

    // Editing. The record added or edited is written back to the table its
    // fields come from, with the values bound, never pasted into SQL.
    // A failed update is reported and cancels the edit; EditMode is 0 after
    // Update, CancelUpdate and Delete whatever their outcome.
    bool AddNew();
    bool Update();
    void CancelUpdate();
    // Whether Update has anything to write (a record added, or a field set);
    // a written record then holds what the table gave back.
    bool HasPendingWrite() const;
    // Deletes the current record (the only kind of deletion asked for).
    bool Delete(int records = 1);
    // The column the caller found its rows by (a request's key field, a
    // transfer's BID): Update and Delete find the record by it in a table
    // without a primary key. Set after opening; an open forgets it.
    void LocateRowsBy(const QString &column) { Rows.setRowLocator(column.isEmpty() ? QStringList() : QStringList{column}); }
    // ADO's filter ("Name='x' and Age>=18", LIKE with * or %, dates in #…#)
    // and sort ("Name, Age DESC") over the rows held; the criterion becomes the
    // query text the error report shows. Empty removes them.
    bool SetFilter(const QString &criterion);
    bool SetSort(const QString &criterion);

    // Setters, while a record is added or edited (EditMode not 0; false and
    // nothing written otherwise). A value that does not fit its column (70000 in
    // a 16-bit column, a text longer than the column) is refused and reported,
    // never stored cut or wrapped.
    bool SetFieldVariant(const QString &name, const platform::db::Value &value);
    bool SetFieldInt(const QString &name, int value);
    bool SetFieldLong(const QString &name, int64_t value);
    bool SetFieldDouble(const QString &name, double value);
    // A null date stores null.
    bool SetFieldDate(const QString &name, const QDateTime &value);
    // An invalid amount is refused; a null one stores null.
    bool SetFieldCurrency(const QString &name, const CurrencyValue &value);
    // An empty text stores null.
    bool SetFieldString(const QString &name, const QString &value);
    bool SetFieldEmpty(const QString &name);
    bool SetFieldNull(const QString &name);
    // A text (as rows arrive in documents) turned into the column's type:
    // numbers read by their leading digits (empty is 0), dates in the stored
    // forms (empty stores an empty value), long binary data from Base64.
    bool SetFieldFromText(const QString &text, const QString &name);

    // Long binary data. The file (or memory buffer) then holds the whole value
    // and is left at its start.
    bool ReadFieldToFile(const QString &name, QIODevice &file);
    bool ReadFieldToFile(int index, QIODevice &file);
    // Appends to what the field got earlier in this edit (the first chunk of an
    // edit replaces the stored value).
    bool SetFieldBytes(const QString &name, const char *bytes, qsizetype count);
    bool SetFieldBlobFromFile(const QString &name, QIODevice &file);
    // A record stored in a long binary column, archived as an object; null when
    // the field holds none.
    std::unique_ptr<CObject> GetFieldObject(const QString &name);
    bool SetFieldObject(const CObject *object, const QString &name);

    // Values as text, by the column's type. The full form also gives the design
    // columns ("showobject", "navigate", "navigatetip") as Base64 and, by mode,
    // a stored file record's name (1) or the stored file itself in Base64 (2);
    // the display form shows a stored file record as "name:stored name".
    // `precision` is the decimals of reals and currency (0 to 15, else 2); for
    // dates `mode` 0 gives the date, 1 date and time, 2 the time.
    QString GetFieldText(const QString &name, int precision, int mode);
    QString GetFieldTextAt(int index, int precision, int mode);
    QString GetFieldDisplayText(const QString &name, int precision, int mode);
    QString GetFieldDisplayTextAt(int index, int precision, int mode);
    // The text both give for a field in the current record where it is the
    // engine's own text (texts, whole numbers, dates in the default format with
    // mode 1), without a copy; false where the value must be made and printed.
    bool GetFieldCellTextAt(int index, int mode, platform::db::CellText *out);
    // The same for a column whose class (typeClassOf its type) the caller
    // already knows, as a writer of many rows does.
    bool GetFieldCellTextAt(int index, platform::db::TypeClass kind, int mode, platform::db::CellText *out);
    // The number of a real or currency column (`kind`) with every digit it
    // has and at least `minDecimals` decimals ("19.990000" of a single-precision
    // 19.99, "0.1234567", "1234567890123456789.000000"), as result documents
    // carry it: written at `first` with kNumberTextRoom bytes
    // (core/number_text.h), returning the end; null when the value must be
    // made as a text (a decimal, an amount), which GetFieldNumberTextAt gives.
    char *WriteFieldNumberTextAt(int index, platform::db::TypeClass kind, int minDecimals, char *first);
    QString GetFieldNumberTextAt(int index, platform::db::TypeClass kind, int minDecimals);
    // Over every record; the cursor ends on the first record. Empty values add
    // nothing to the sum and count as records in the average.
    QString SumField(const QString &name, int precision);
    QString AverageField(const QString &name, int precision);
    // Both of them from one walk over the records. A request's walk stops at
    // its time: false then (and for a field that has no sum), both empty.
    bool FieldTotals(const QString &name, int precision, QString *sum, QString *average);

    QString GetQuery() const { return Query; }
    // The table a field's values come from; empty for a computed field.
    QString GetBaseTable(int index) const;
    // The engine connection the recordset reads from.
    const std::shared_ptr<platform::db::Connection> &GetConnection() const { return Connection; }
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
    // The field's value in the current record; false (the failure reported)
    // without one.
    bool ReadValue(const QString &name, platform::db::Value *value);
    bool ReadValue(int index, platform::db::Value *value);
    // Reads the field and converts its value into `out` (false: left as it was).
    template <typename Key, typename Out, typename Convert>
    bool Read(const Key &key, Out &out, Convert convert)
    {
        platform::db::Value v;
        return ReadValue(key, &v) && convert(v, out);
    }
    // The failure of a closed recordset's end test; answers "at the end".
    bool ClosedAtEnd();
    // False, with the failure reported, for an index outside the fields.
    bool HasField(int index);
    bool StringOf(const platform::db::Value &value, const QString &dateFormat, bool byIndex, QString &out) const;
    enum class TextForm { Full, Display };
    QString TextAt(int index, int precision, int mode, TextForm form, bool byName);
    QString LongBinaryText(int index, const QByteArray &bytes, int mode, TextForm form) const;
    // Sum of a numeric field over every record, with the column's type and the
    // number of records; false for a type that has no sum.
    struct FieldTotal {
        int Type = 0;
        int64_t Integer = 0;
        double Real = 0;
        int64_t Records = 0;
    };
    bool TotalOf(const QString &name, FieldTotal *total);
    static QString SumText(const FieldTotal &total, int precision);
    static QString AverageText(const FieldTotal &total, int precision);
    // The whole long binary value of a field in the current record.
    bool ReadBytes(int index, QByteArray *bytes);
    // Reports a failure of the rows layer when there is one; returns `ok`.
    bool Reported(bool ok, const platform::db::Error &error);

    std::shared_ptr<platform::db::Connection> Connection;
    platform::db::Recordset Rows;
    QString Query;
    QString LastErrorText;
    uint32_t LastErrorCode = 0;
};
