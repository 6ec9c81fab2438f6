#pragma once

#include <QString>

#include <functional>
#include <memory>

class ControlUploads;
class QWidget;

// One scan of the picture and attachment controls, on the system's scanner
// service. Each scan writes its own temporary bitmap in "Temporary", so two
// scans never share a file.
class CImgScan {
public:
    CImgScan() = default;
    ~CImgScan();
    CImgScan(const CImgScan &) = delete;
    CImgScan &operator=(const CImgScan &) = delete;

    // Finds and opens the scanner and scans one page. Failures are told under the
    // control ("未能在您的电脑上找到扫描仪", "无法打开扫描仪", "启动扫描失败") and
    // answered false. `scanComplete` runs once the bitmap is written, before this returns.
    bool StartScan(QWidget *parent, const std::function<void()> &scanComplete);
    // The bitmap the scan wrote.
    QString GetImageFile() const { return imageFile_; }
    // Closes the scanner.
    void CloseScanner();

private:
    QString imageFile_;
    bool open_ = false;
};

// The menu command "使用扫描仪" of both controls: a scan holder lives in `holder`
// while the scan runs; `scanComplete` gets the holder when the page is written.
void OnUseScanner(QWidget *control, std::unique_ptr<CImgScan> &holder,
                  const std::function<void(CImgScan &)> &scanComplete);

// The JPEG copy of a scanned bitmap: the same path with ".jpeg" for ".bmp".
QString ScanJpegPath(const QString &bitmapPath);

// Converts the bitmap into the JPEG file; false when it cannot be read or written.
bool ConvertScanToJpeg(const QString &bitmapPath, const QString &jpegPath);

// Both controls' scan-complete step: the scanned page as a JPEG (the bitmap
// removed), uploaded as "MyScanPic.jpeg" for the control's window among its
// uploads, which remove the JPEG when the server has answered.
void UploadScannedPage(ControlUploads &uploads, quint64 control, const CImgScan &scan);
