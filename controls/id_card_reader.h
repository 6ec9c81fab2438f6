#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// A Chinese resident identity card as the reader fills its record: fixed-width
// UTF-16LE fields at fixed byte offsets. The dates are eight digits, year,
// month and day.
struct IdCardRecord {
    QString Name;      // offset 0, 16 characters
    QString Sex;       // 32, 2
    QString Nation;    // 36, 10
    QString BirthDate; // 56, 10
    QString Address;   // 76, 36
    QString IdNumber;  // 148, 20
    QString Authority; // 188, 16
    QString ValidFrom; // 220, 10
    QString ValidTo;   // 240, 10
};

// The size of the record buffer handed to a reader: the fields above and room to
// spare for what a reader writes beyond the last one.
constexpr int kIdCardRecordBytes = 512;

// The fields of a record buffer; each ends at its first NUL, trailing blanks cut.
IdCardRecord ParseIdCardRecord(const QByteArray &bytes);

// The identity-card reader, one read at a time: the edit field loads it, finds its
// functions, opens the device, reads a card with its photo, closes it, and frees
// it by destroying the object. On Windows this is the vendor's reader library and
// its driver; that library does not exist on Linux, where the reader cannot be
// loaded. `error` starts as the caller's general failure text; a reader that can
// say more (the library's own error text) writes over it.
class IdCardReader {
public:
    virtual ~IdCardReader() = default;
    // Loads the reader's library; false when there is none.
    virtual bool Load() = 0;
    // Finds the library's functions; false when one is missing.
    virtual bool FindFunctions(QString &error) = 0;
    // Opens the device (port 0, mode 2, 115200 baud).
    virtual bool Open(QString &error) = 0;
    // Reads the card on the device into `record` (kIdCardRecordBytes long) and
    // writes its photo to `photoPath` as a bitmap.
    virtual bool ReadCard(QByteArray &record, const QString &photoPath, QString &error) = 0;
    virtual void Close() = 0;
};

// Makes the reader for one read. The program's own says the library cannot be
// loaded; tests install a reader of their own. Returns the factory installed
// before (empty for the program's own).
using IdCardReaderFactory = std::function<std::unique_ptr<IdCardReader>()>;
IdCardReaderFactory SetIdCardReaderFactory(IdCardReaderFactory factory);
std::unique_ptr<IdCardReader> CreateIdCardReader();
