#pragma once

#include <exception>

// Thrown by the archive on every failure; the conversions of object_encoding.h
// catch it, so a damaged record never reaches a caller half read.
class CArchiveException : public std::exception {
public:
    enum Cause {
        endOfFile,       // the bytes end before the record does
        badClass,        // a class name no registered class bears, or of an unexpected class
        badSchema,       // stored schema differs from the registered one
        badIndex,        // a class or object index outside the map, or of the wrong kind
        badLength,       // a length or count that cannot be right
        tooDeep,         // records nested deeper than any design holds
        readOnly,        // writing into a loading archive
        writeOnly,       // reading from a storing archive
        tooLarge,        // the stored bytes would not fit into the request's memory
    };

    explicit CArchiveException(Cause cause) : m_cause(cause) {}
    Cause cause() const { return m_cause; }
    const char *what() const noexcept override;

private:
    Cause m_cause;
};
