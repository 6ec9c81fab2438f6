/*
 * Holds a query result for the client cursor either as a shared RowSource read in place or as
 * fixed-size slots in Block chunks, with places_ mapping each row number to one or the other.
 * Until the first change (endRow, writableCells, removeRow) listed() is false and row numbers go
 * straight to the source. listPlaces then lists every source row as a tagged odd number, and a
 * source row is copied into a slot the first time it is written. Each slot holds eight payload
 * bytes per column, then one kind byte per column; texts and bytes lie elsewhere in the block
 * behind a four-byte length, and the payload holds their address. Full-size chunks are taken from
 * and given back to one process-wide LentHugePageBlocks pool.
 */
#include "platform/db/row_set.h"

#include "platform/db/ole_date.h"
#include "platform/huge_pages.h"

#include <algorithm>
#include <cstring>


namespace platform::db {

namespace {

// The kind byte of a slot: the variant kind for numbers, others of its own.
enum Kind : unsigned char {
    // Numeric kinds are the VarType numbers themselves (store writes uint8_t(value.type())), so
    // these values sit beside them; load's switch lists both, so a clash would not compile.
    kEmpty = 0,
    kNull = 1,
    kText16 = 8,    // UTF-16 code units, as a QString holds them
    kDecimal16 = 14,
    kText8 = 0x48,  // UTF-8 bytes, as the engine gave them
    kDecimal8 = 0x4e,
    kDate8 = 0x47,  // a date as the engine's UTF-8 text, in the default date format
    kBytes = 0x80,
};

// Each new chunk is four times the last, from 512 bytes up to kLargestChunk: 512, 2048, 8192 and
// so on, so small results stay small.
constexpr size_t kFirstChunk = 512;
constexpr size_t kLargestChunk = kHugePageBytes;

size_t slotBytes(int columns)
{
    // Eight payload bytes per column, then one kind byte per column, rounded up to a multiple of
    // eight so the next slot stays 8-aligned: 3 columns take 27 bytes, rounded to 32.
    return (size_t(columns) * 9 + 7) & ~size_t(7);
}

int64_t integerOf(const unsigned char *payload)
{
    int64_t v;
    std::memcpy(&v, payload, sizeof v);
    return v;
}

double realOf(const unsigned char *payload)
{
    double v;
    std::memcpy(&v, payload, sizeof v);
    return v;
}

// A text or bytes payload holds the address of a uint32_t length followed by the data; the length
// counts UTF-16 units for kText16 and kDecimal16 and bytes for the other kinds.
const unsigned char *dataOf(const unsigned char *payload, uint32_t *size)
{
    const unsigned char *data;
    std::memcpy(&data, payload, sizeof data);
    std::memcpy(size, data, sizeof *size);
    return data + sizeof *size;
}

// Row sets come and go with every query: their huge-page chunks, all of one
// size, are lent to the system when a row set goes and taken again by the next
// one, up to the chunks of a few queries of 100,000 rows. Never destroyed: row
// sets held by objects destroyed at exit still give their chunks back to it.
LentHugePageBlocks &rowSetChunks()
{
    static auto *blocks = new LentHugePageBlocks(kLargestChunk, 32);
    return *blocks;
}

} // namespace

LentHugePageBlocks::Counts RowSet::lentChunks()
{
    return rowSetChunks().counts();
}

void RowSet::unmapLentChunks()
{
    rowSetChunks().unmapLent();
}

// Memory for cells and texts, taken in chunks that never move. The largest
// chunks are huge pages where the system gives them: touching fresh small
// pages costs a fault each, more than reading the rows into them.
class RowSet::Block {
public:
    Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    ~Block()
    {
        // Chunks taken from the shared pool go back to it for the next row set; only chunks made
        // with new[] are deleted.
        for (const Chunk &c : chunks_)
            c.mapped ? rowSetChunks().give(c.data) : delete[] c.data;
    }

    unsigned char *allocate(size_t bytes, size_t align)
    {
        // Bytes that round at_ up to `align`, which must be a power of two for the mask to work:
        // an address ending in 0x0d with align 4 gives pad 3.
        size_t pad = (align - (reinterpret_cast<uintptr_t>(at_) & (align - 1))) & (align - 1);
        // When the current chunk's rest is too small, that rest stays unused and a new chunk
        // starts; its size covers at least this request plus its worst padding, so a request
        // larger than the growth step gets a chunk of its own.
        if (!at_ || pad + bytes > left_) {
            const size_t size = std::max(next_, bytes + align);
            at_ = newChunk(size);
            left_ = size;
            // Resetting pad to 0 relies on a fresh chunk's start already meeting `align`, 8 at
            // most in this file.
            pad = 0;
            next_ = std::min(next_ * 4, kLargestChunk);
        }
        unsigned char *p = at_ + pad;
        at_ = p + bytes;
        left_ -= pad + bytes;
        return p;
    }

private:
    struct Chunk {
        unsigned char *data;
        size_t size;
        bool mapped;
    };

    unsigned char *newChunk(size_t size)
    {
        // Only chunks of exactly the pool's block size can come from the pool; when it gives none,
        // the chunk is made with new[] like smaller ones and marked unmapped so the destructor
        // deletes it.
        if (size == kLargestChunk) {
            // A chunk taken again may hold anything: every byte of it is
            // written before it is read, as of a fresh one.
            if (auto *data = static_cast<unsigned char *>(rowSetChunks().take())) {
                chunks_.push_back({data, size, true});
                return data;
            }
        }
        chunks_.push_back({new unsigned char[size], size, false});
        return chunks_.back().data;
    }

    std::vector<Chunk> chunks_;
    unsigned char *at_ = nullptr;
    size_t left_ = 0;
    size_t next_ = kFirstChunk;
};

RowSet::RowSet() = default;
RowSet::~RowSet() = default;
RowSet::RowSet(RowSet &&other) noexcept = default;
RowSet &RowSet::operator=(RowSet &&other) noexcept = default;

// Null with *sourceRow set while the row still lies in the source, else the slot's address. Source
// row 5 is listed as 11, odd, and 11 >> 1 gives 5 again; slot addresses are 8-aligned and so even.
const unsigned char *RowSet::cellsOf(int64_t row, int64_t *sourceRow) const
{
    if (!listed()) {
        *sourceRow = row;
        return nullptr;
    }
    const Place place = places_[size_t(row)];
    if (place & 1) {
        *sourceRow = int64_t(place >> 1);
        return nullptr;
    }
    return reinterpret_cast<const unsigned char *>(place);
}

Value RowSet::value(int64_t row, int column) const
{
    int64_t sourceRow = 0;
    const unsigned char *cells = cellsOf(row, &sourceRow);
    return cells ? load(cells, column) : source_->value(sourceRow, column);
}

QString CellText::toString() const
{
    if (utf16)
        return QString(reinterpret_cast<const QChar *>(utf16), size);
    return utf8 ? QString::fromUtf8(utf8, size) : QString();
}

// Only empty, null, UTF-8 text, UTF-16 text and, with withDates, kDate8 cells give their text;
// numbers, decimals and bytes return false so the caller makes a Value. The pointers lead into the
// block.
bool RowSet::plainText(int64_t row, int column, bool withDates, CellText *out, VarType *kind) const
{
    int64_t sourceRow = 0;
    const unsigned char *cells = cellsOf(row, &sourceRow);
    if (!cells)
        return source_ && source_->plainText(sourceRow, column, withDates, out, kind);
    const unsigned char *payload = cells + size_t(column) * 8;
    uint32_t size = 0;
    VarType is = VarType::BStr;
    switch (cells[columns.size() * 8 + size_t(column)]) {
    case kEmpty:
    case kNull:
        *out = CellText();
        is = VarType::Null;
        break;
    case kText16: {
        const unsigned char *data = dataOf(payload, &size);
        *out = CellText{nullptr, reinterpret_cast<const char16_t *>(data), qsizetype(size)};
        break;
    }
    case kDate8:
        if (!withDates)
            return false;
        is = VarType::Date;
        [[fallthrough]];
    case kText8: {
        const unsigned char *data = dataOf(payload, &size);
        *out = CellText{reinterpret_cast<const char *>(data), nullptr, qsizetype(size)};
        break;
    }
    default:
        return false;
    }
    if (kind)
        *kind = is;
    return true;
}

std::vector<Value> RowSet::rowValues(int64_t row) const
{
    std::vector<Value> values;
    values.reserve(columns.size());
    for (int c = 0; c < columnCount(); ++c)
        values.push_back(value(row, c));
    return values;
}

Value RowSet::load(const unsigned char *cells, int column) const
{
    const unsigned char *payload = cells + size_t(column) * 8;
    // The kind byte of a column sits after all the payloads, at columns.size() * 8 + column.
    const unsigned char kind = cells[columns.size() * 8 + size_t(column)];
    uint32_t size = 0;
    // Numbers come back narrowed from the int64_t or double they were stored as; an unknown kind
    // reads as Empty.
    switch (kind) {
    case kEmpty:
        return Value();
    case kNull:
        return Value::null();
    case uint8_t(VarType::I2):
        return Value::fromI2(int16_t(integerOf(payload)));
    case uint8_t(VarType::I4):
        return Value::fromI4(int32_t(integerOf(payload)));
    case uint8_t(VarType::I8):
        return Value::fromI8(integerOf(payload));
    case uint8_t(VarType::UI1):
        return Value::fromUI1(uint8_t(integerOf(payload)));
    case uint8_t(VarType::UI4):
        return Value::fromUI4(uint32_t(integerOf(payload)));
    case uint8_t(VarType::Bool):
        return Value::fromBool(integerOf(payload) != 0);
    case uint8_t(VarType::Cy):
        return Value::fromCurrencyUnits(integerOf(payload));
    case uint8_t(VarType::R4):
        return Value::fromR4(float(realOf(payload)));
    case uint8_t(VarType::R8):
        return Value::fromR8(realOf(payload));
    case uint8_t(VarType::Date):
        return Value::fromDate(realOf(payload));
    case kText16:
    case kDecimal16: {
        const unsigned char *data = dataOf(payload, &size);
        QString text(reinterpret_cast<const QChar *>(data), qsizetype(size));
        return kind == kText16 ? Value::fromText(std::move(text)) : Value::fromDecimal(std::move(text));
    }
    case kText8:
    case kDecimal8: {
        const unsigned char *data = dataOf(payload, &size);
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
        return kind == kText8 ? Value::fromText(std::move(text)) : Value::fromDecimal(std::move(text));
    }
    case kDate8: {
        const unsigned char *data = dataOf(payload, &size);
        double date = 0;
        parseDateText(QLatin1String(reinterpret_cast<const char *>(data), qsizetype(size)), &date);
        return Value::fromDate(date);
    }
    case kBytes: {
        const unsigned char *data = dataOf(payload, &size);
        return Value::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    }
    default:
        return Value();
    }
}

// Only the kind bytes and the padding after them are cleared, so every column reads as Empty until
// stored; payloads may hold anything, which load never reads unless the kind says so. The 8-byte
// alignment also keeps the address even, as Place needs.
unsigned char *RowSet::newCells()
{
    if (!block_)
        block_ = std::make_unique<Block>();
    const size_t bytes = slotBytes(columnCount());
    unsigned char *cells = block_->allocate(bytes, 8);
    std::memset(cells + columns.size() * 8, kEmpty, bytes - columns.size() * 8);
    return cells;
}

void RowSet::store(unsigned char *cells, int column, const Value &value)
{
    unsigned char *payload = cells + size_t(column) * 8;
    unsigned char &kind = cells[columns.size() * 8 + size_t(column)];
    // A cell written again gets a new copy of its data; the old one stays in the block until the
    // block goes.
    const auto keepData = [&](const void *data, size_t bytes, unsigned char k) {
        const uint32_t size = uint32_t(k == kText16 || k == kDecimal16 ? bytes / 2 : bytes);
        unsigned char *at = block_->allocate(sizeof size + bytes, alignof(uint32_t));
        std::memcpy(at, &size, sizeof size);
        if (bytes > 0)
            std::memcpy(at + sizeof size, data, bytes);
        std::memcpy(payload, &at, sizeof at);
        kind = k;
    };
    switch (value.type()) {
    case VarType::Empty:
        kind = kEmpty;
        break;
    case VarType::Null:
        kind = kNull;
        break;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date: {
        const double d = value.real();
        std::memcpy(payload, &d, sizeof d);
        kind = uint8_t(value.type());
        break;
    }
    case VarType::BStr:
    case VarType::Decimal: {
        const QString &text = value.text();
        keepData(text.utf16(), size_t(text.size()) * 2, value.type() == VarType::BStr ? kText16 : kDecimal16);
        break;
    }
    case VarType::Bytes:
        keepData(value.bytes().constData(), size_t(value.bytes().size()), kBytes);
        break;
    // Every other type, integers, Bool and currency among them, is kept as value.integer() with
    // its VarType number as the kind.
    default: {
        const int64_t i = value.integer();
        std::memcpy(payload, &i, sizeof i);
        kind = uint8_t(value.type());
        break;
    }
    }
}

void RowSet::appendRow(const Value *values)
{
    beginRow();
    for (int c = 0; c < columnCount(); ++c)
        put(values[c]);
    endRow();
}

void RowSet::beginRow()
{
    building_ = newCells();
    next_ = 0;
}

// Values past the last column are dropped; columns never put stay Empty because newCells cleared
// their kinds.
void RowSet::put(const Value &value)
{
    if (next_ < columnCount())
        store(building_, next_++, value);
}

void RowSet::putUtf8(const char *data, int size, VarType type)
{
    putData(data, size, type == VarType::Decimal ? kDecimal8 : type == VarType::Date ? kDate8 : kText8);
}

void RowSet::putBytes(const char *data, int size)
{
    putData(data, size, kBytes);
}

// Needs beginRow first, which made block_ and building_. A negative size counts as zero.
void RowSet::putData(const char *data, int size, unsigned char kind)
{
    if (next_ >= columnCount())
        return;
    const uint32_t length = uint32_t(std::max(size, 0));
    unsigned char *at = block_->allocate(sizeof length + length, alignof(uint32_t));
    std::memcpy(at, &length, sizeof length);
    if (length > 0)
        std::memcpy(at + sizeof length, data, length);
    unsigned char *payload = building_ + size_t(next_) * 8;
    std::memcpy(payload, &at, sizeof at);
    building_[columns.size() * 8 + size_t(next_)] = kind;
    ++next_;
}

void RowSet::endRow()
{
    // The source's rows are listed first so the new row gets the number after the last source row.
    listPlaces();
    places_.push_back(reinterpret_cast<Place>(building_));
    building_ = nullptr;
}

void RowSet::listPlaces()
{
    if (listed())
        return;
    const int64_t n = source_->rowCount();
    places_.reserve(size_t(n) + 1);
    for (int64_t r = 0; r < n; ++r)
        places_.push_back((Place(r) << 1) | 1);
    listed_ = true;
}

unsigned char *RowSet::writableCells(int64_t row)
{
    listPlaces();
    Place &place = places_[size_t(row)];
    if (!(place & 1))
        return reinterpret_cast<unsigned char *>(place);
    // A row of the source is copied into the blocks when it first changes.
    const int64_t sourceRow = int64_t(place >> 1);
    unsigned char *cells = newCells();
    // Every column is copied before the caller overwrites any of them; from then on the row never
    // reads from the source.
    for (int c = 0; c < columnCount(); ++c)
        store(cells, c, source_->value(sourceRow, c));
    place = reinterpret_cast<Place>(cells);
    return cells;
}

void RowSet::setValue(int64_t row, int column, const Value &value)
{
    // Out-of-range rows or columns are ignored without an error.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    store(writableCells(row), column, value);
}

void RowSet::setRow(int64_t row, const Value *values)
{
    if (row < 0 || row >= rowCount())
        return;
    unsigned char *cells = writableCells(row);
    for (int c = 0; c < columnCount(); ++c)
        store(cells, c, values[c]);
}

void RowSet::removeRow(int64_t row)
{
    if (row < 0 || row >= rowCount())
        return;
    listPlaces();
    // Only the place goes; the row's cells stay in the block until it is reset.
    places_.erase(places_.begin() + row);
}

void RowSet::holdSource(std::shared_ptr<const RowSource> source)
{
    // Dropping the block makes every CellText handed out earlier point to freed memory.
    block_.reset();
    places_.clear();
    source_ = std::move(source);
    sourceRows_ = source_ ? source_->rowCount() : 0;
    listed_ = false;
}

// sourceRows_ is left as it was: with source_ gone listed() is true, so rowCount() counts places_,
// now empty.
void RowSet::clear()
{
    columns.clear();
    block_.reset();
    source_.reset();
    places_.clear();
    listed_ = false;
    building_ = nullptr;
    next_ = 0;
    measure_.release();
}

} // namespace platform::db
