#pragma once

#include "platform/db/value.h"
#include "platform/huge_pages.h"
#include "platform/request_memory.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::db {

// What the engine said about one column of a result.
struct Column {
    QString name;
    int type = 202;           // ADO data type number
    int32_t definedSize = 0;
    int32_t attributes = 0;   // ADO field attributes
    uint8_t precision = 255;
    uint8_t numericScale = 255;
    // The table column the values come from; empty for computed columns.
    QString baseTable;
    QString baseColumn;
};

// A cell's text where the rows hold it, without a copy: UTF-8 bytes as the
// engine gave them, or UTF-16 units where the cell was written since; neither
// for a null. Valid while the rows are unchanged.
struct CellText {
    const char *utf8 = nullptr;
    const char16_t *utf16 = nullptr;
    qsizetype size = 0; // bytes or units
    QString toString() const;
};

// Rows of an engine's result kept as the engine gave them; a value is made
// when it is asked for.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int64_t rowCount() const = 0;
    virtual Value value(int64_t row, int column) const = 0;
    // The cell's text straight from the engine's result, where it is the very
    // text its value gives as a string (a null: empty); `withDates` lets dates
    // in the default format count. False where only the value can say. With
    // `kind`, also the type of the value the text stands for.
    virtual bool plainText(int64_t, int, bool, CellText *, VarType *) const { return false; }
};

// A whole result held in memory, row after row: the client-side cursor's rows.
// Rows are kept compactly rather than as Value objects: each row is one record
// of fixed slots (a one-byte kind and eight bytes: the number, or where its
// text or bytes lie) in large blocks, texts as the engine gave them (UTF-8)
// until read. A result whose engine keeps its rows anyway (PostgreSQL) is held
// as that engine's result, without a copy; rows changed, added or taken out
// afterwards live in the blocks. Values are made when they are read.
class RowSet {
public:
    std::vector<Column> columns;

    RowSet();
    ~RowSet();
    RowSet(RowSet &&other) noexcept;
    RowSet &operator=(RowSet &&other) noexcept;
    RowSet(const RowSet &) = delete;
    RowSet &operator=(const RowSet &) = delete;

    int columnCount() const { return int(columns.size()); }
    int64_t rowCount() const { return listed() ? int64_t(places_.size()) : sourceRows_; }
    Value value(int64_t row, int column) const;
    // RowSource::plainText: the cell's text where it is the very text its value
    // gives as a string (a null: empty); false where only the value can say.
    bool plainText(int64_t row, int column, bool withDates, CellText *out, VarType *kind = nullptr) const;
    // The row's values, columnCount() of them.
    std::vector<Value> rowValues(int64_t row) const;

    // A new last row of columnCount() values.
    void appendRow(const Value *values);
    // The same cell by cell, in column order, for engines that read rows:
    // beginRow(), one put per column, endRow().
    void beginRow();
    void put(const Value &value);
    // A text (or decimal) cell from the engine's UTF-8 bytes, kept as they are;
    // a date cell too, when its text isPlainDateTimeText.
    void putUtf8(const char *data, int size, VarType type = VarType::BStr);
    // A binary cell from the engine's bytes, without a copy of its own on the way.
    void putBytes(const char *data, int size);
    void endRow();

    void setValue(int64_t row, int column, const Value &value);
    void setRow(int64_t row, const Value *values);
    // Takes one row out; the rows after it move up by one.
    void removeRow(int64_t row);
    // Holds the rows of `source` (after the columns are set); rows held before go.
    void holdSource(std::shared_ptr<const RowSource> source);
    void clear();

    // Whether the calling thread's request takes these rows as holding
    // `bytes` in all, beside what else it holds (platform::ResultMeasure);
    // false with its refusal. They count until cleared or gone.
    bool measure(int64_t bytes, QString *refusal) { return measure_.hold(bytes, refusal); }

    // The large chunks of row sets gone, lent to the system for the next row
    // sets of any thread: how many are lent now and how many were taken again.
    static LentHugePageBlocks::Counts lentChunks();
    // Gives the chunks kept lent back to the system: later row sets start on
    // memory never touched, as a program does whose memory others took.
    static void unmapLentChunks();

private:
    class Block;
    // Where each row lies: the address of its cells in the blocks, or (odd
    // numbers) twice its number in the source plus one.
    using Place = uintptr_t;

    bool listed() const { return !source_ || listed_; }
    // Lists the places of the source's rows, before the first change.
    void listPlaces();
    const unsigned char *cellsOf(int64_t row, int64_t *sourceRow) const;
    unsigned char *newCells();
    unsigned char *writableCells(int64_t row);
    void store(unsigned char *cells, int column, const Value &value);
    void putData(const char *data, int size, unsigned char kind);
    Value load(const unsigned char *cells, int column) const;

    std::unique_ptr<Block> block_;
    std::shared_ptr<const RowSource> source_;
    int64_t sourceRows_ = 0; // the source's rowCount(), which never changes
    std::vector<Place> places_;
    bool listed_ = false;               // places_ holds every row of the source too
    unsigned char *building_ = nullptr; // the row between beginRow() and endRow()
    int next_ = 0;                      // its next column
    platform::ResultMeasure measure_;
};

} // namespace platform::db
