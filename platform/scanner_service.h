#pragma once

#include <QString>

#include <memory>

namespace platform {

// The scanner of the picture and attachment controls: one page scanned from the
// first scanner the system knows into a bitmap file. The steps follow the order
// the controls take them in: is there a scanner, open it, scan, close.
class ScannerService {
public:
    virtual ~ScannerService() = default;

    // Whether any scanner is attached.
    virtual bool HasScanner() = 0;
    // Opens the first scanner; false when it cannot be opened.
    virtual bool Open() = 0;
    // Scans one page into a BMP file at the path; false when the scan could not
    // be started or ended in an error (no file is left then).
    virtual bool ScanTo(const QString &bitmapPath) = 0;
    // Closes the scanner Open opened; nothing when none is open.
    virtual void Close() = 0;
};

// The scanner service in use: SANE's first device unless another was installed.
ScannerService &Scanner();

// Installs a service (tests, another driver); null brings SANE back. Returns the
// one installed before.
std::unique_ptr<ScannerService> SetScannerService(std::unique_ptr<ScannerService> service);

// The service on SANE (libsane); devices as SANE's configuration names them
// (SANE_CONFIG_DIR chooses another configuration folder).
std::unique_ptr<ScannerService> MakeSaneScanner();

} // namespace platform
