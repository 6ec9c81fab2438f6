#pragma once

#include "data/ado_connection.h"

#include <QString>

class QWidget;

// The main frame's holder of the main connection, destroyed last of the frame's
// members; it closes the connection when it is still open.
class FrameDbHolder {
public:
    FrameDbHolder() = default;
    ~FrameDbHolder();
    FrameDbHolder(const FrameDbHolder &) = delete;
    FrameDbHolder &operator=(const FrameDbHolder &) = delete;

    CADOConnection &Connection() { return connection_; }
    const CADOConnection &Connection() const { return connection_; }

private:
    CADOConnection connection_;
};

// Opens the holder's connection from "Data.dlk" of the program folder; 1 when open.
int ConnectFrameDatabase(QWidget *frame, FrameDbHolder &holder);
