#pragma once

#include "core/object.h"
#include "data/ado_connection.h"

// The main frame's holder of the main connection; the frame destroys it last,
// and it closes the connection when it is still open.
class CDbHolder : public CObject {
public:
    CDbHolder() = default;
    ~CDbHolder() override;
    CDbHolder(const CDbHolder &) = delete;
    CDbHolder &operator=(const CDbHolder &) = delete;

    CADOConnection &Connection() { return Connection_; }
    const CADOConnection &Connection() const { return Connection_; }

private:
    CADOConnection Connection_;
};
