#pragma once

// Little-endian fields of a file's bytes, read where the caller has checked the
// bytes are there.
#include <QByteArray>
#include <QtEndian>

namespace platform {

inline quint16 leU16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

inline quint32 leU32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace platform
