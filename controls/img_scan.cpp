/*
 * Scans one page into a reserved temporary bitmap, hands it to a callback, and can turn it into an
 * uploaded JPEG. OnUseScanner holds the CImgScan only while StartScan runs. The callback runs
 * inside StartScan, and destroying the holder afterwards deletes the bitmap, so the page must be
 * used within the callback.
 */
#include "controls/img_scan.h"

#include "controls/control_uploads.h"

#include "core/image_convert.h"
#include "data/data_dialog.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/scanner_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

CImgScan::~CImgScan()
{
    CloseScanner();
    // A bitmap no one took (a failed scan or conversion) goes with its holder.
    if (!imageFile_.isEmpty())
        QFile::remove(imageFile_);
}

void CImgScan::CloseScanner()
{
    if (open_)
        platform::Scanner().Close();
    open_ = false;
}

bool CImgScan::StartScan(QWidget *parent, const std::function<void()> &scanComplete)
{
    platform::ScannerService &scanner = platform::Scanner();
    if (!scanner.HasScanner()) {
        platform::messageBox(parent, QStringLiteral("未能在您的电脑上找到扫描仪"), ApplicationTitle());
        return false;
    }
    // The file of this scan, reserved under a name of its own.
    const QString folder = platform::programFolder() + QStringLiteral("/Temporary");
    QDir().mkpath(folder);
    QTemporaryFile reserved(folder + QStringLiteral("/MyScanPic-XXXXXX.bmp"));
    // Without this the file would be deleted when reserved goes out of scope; the name is kept for
    // the scanner to write into.
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        platform::messageBox(parent, QStringLiteral("启动扫描失败"), ApplicationTitle());
        return false;
    }
    // This is recorded before the scanner opens, so after any later failure the destructor still
    // deletes the reserved file.
    imageFile_ = reserved.fileName();
    reserved.close();

    if (!scanner.Open()) {
        platform::messageBox(parent, QStringLiteral("无法打开扫描仪"), ApplicationTitle());
        return false;
    }
    open_ = true;
    if (!scanner.ScanTo(imageFile_)) {
        CloseScanner();
        platform::messageBox(parent, QStringLiteral("启动扫描失败"), ApplicationTitle());
        return false;
    }
    if (scanComplete)
        scanComplete();
    return true;
}

void OnUseScanner(QWidget *control, std::unique_ptr<CImgScan> &holder,
                  const std::function<void(CImgScan &)> &scanComplete)
{
    holder = std::make_unique<CImgScan>();
    CImgScan *scan = holder.get();
    // The lambda captures by reference, which holds because StartScan calls it before returning,
    // while scan and scanComplete still exist.
    if (scan->StartScan(control, [&] {
            if (scanComplete)
                scanComplete(*scan);
        }))
        scan->CloseScanner();
    holder.reset();
}

QString ScanJpegPath(const QString &bitmapPath)
{
    QString jpeg = bitmapPath;
    // For example "…/MyScanPic-ab12Cd.BMP" becomes "…/MyScanPic-ab12Cd.jpeg"; a path without
    // ".bmp" just gets ".jpeg" appended.
    if (jpeg.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive))
        jpeg.chop(4);
    return jpeg + QStringLiteral(".jpeg");
}

bool ConvertScanToJpeg(const QString &bitmapPath, const QString &jpegPath)
{
    QString written;
    // Success also requires the path SaveImageAs reports to match the one ScanJpegPath chose, and
    // that file to exist.
    return SaveImageAs(bitmapPath, QStringLiteral(".jpg"), written) && written == jpegPath && QFile::exists(jpegPath);
}

void UploadScannedPage(ControlUploads &uploads, quint64 control, const CImgScan &scan)
{
    const QString bitmap = scan.GetImageFile();
    if (bitmap.isEmpty())
        return;
    const QString jpeg = ScanJpegPath(bitmap);
    if (!ConvertScanToJpeg(bitmap, jpeg))
        return;
    QFile::remove(bitmap);
    // When the upload cannot start, the JPEG is removed too, so neither file is left behind.
    if (!uploads.Start(control, jpeg, QStringLiteral("MyScanPic.jpeg"), true))
        QFile::remove(jpeg);
}
