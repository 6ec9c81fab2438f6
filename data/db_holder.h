#pragma once

#include "core/object.h"
#include "data/ado_connection.h"
#include "data/data_service.h"

// The main frame's holder of the main connection; the frame destroys it last.
// The connection is the local data service's: the executor of local requests
// and the start-up code work on the same one, and it is closed with the service.
class CDbHolder : public CObject {
public:
    CDbHolder() = default;
    ~CDbHolder() override;
    CDbHolder(const CDbHolder &) = delete;
    CDbHolder &operator=(const CDbHolder &) = delete;

    CADOConnection &Connection() { return Service_.m_MainConnection; }
    const CADOConnection &Connection() const { return Service_.m_MainConnection; }
    CDataService &Service() { return Service_; }

private:
    CDataService Service_;
};
