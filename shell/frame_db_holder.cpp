/*
 * Owns the frame's main connection, opening it from the program folder's link file.
 */
#include "shell/frame_db_holder.h"

#include "platform/program_folder.h"

FrameDbHolder::~FrameDbHolder()
{
    if (connection_.IsOpen())
        connection_.Close();
}

int ConnectFrameDatabase(QWidget *, FrameDbHolder &holder)
{
    return holder.Connection().OpenFromUdl(platform::programPath(QStringLiteral("Data.dlk"))) ? 1 : 0;
}
