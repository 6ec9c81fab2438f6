#pragma once

#include <QRectF>
#include <QString>

class QPainter;
struct zint_symbol;

// A barcode of a report cell: the symbology (ReportBarcodeKind) encodes the
// text with libzint, which checks it as the standard wants (an EAN-13 check
// digit that does not match is refused), and the symbol is drawn as shapes on
// the target, so it stays sharp at every scale and in PDF.
class CBarcode {
public:
    explicit CBarcode(qint32 kind);
    ~CBarcode();
    CBarcode(const CBarcode &) = delete;
    CBarcode &operator=(const CBarcode &) = delete;

    // False, with the reason in Error(), when the symbology refuses the text.
    bool Encode(const QString &text);
    QString Error() const { return error_; }

    // The smallest module (narrowest bar) readers are made for: EAN-13's
    // 80 % size, 0.264 mm; 0.25 mm for Code 128.
    static double MinimumModuleMm(qint32 kind);
    // The encoded symbol's width in modules, its quiet zones included (0 when
    // not encoded).
    double Modules() const;
    // The narrowest the encoded symbol may be drawn, in mm.
    double MinimumWidthMm() const { return Modules() * MinimumModuleMm(kind_); }

    // The encoded symbol in the device rectangle, `pixelsPerMm` device pixels
    // to the millimetre across: bars in black, the digits under them, with its
    // quiet zones, centred. Each module is a whole number of device pixels as
    // wide as the rectangle allows, never narrower than the minimum module
    // (the symbol then stands out of a rectangle too narrow for it); the bars
    // take the rectangle's height. The painter's state is left as it was.
    // Nothing for an empty rectangle or a symbol not encoded.
    void Draw(QPainter &painter, const QRectF &rect, double pixelsPerMm) const;

private:
    qint32 kind_;
    zint_symbol *symbol_ = nullptr;
    bool encoded_ = false;
    QString error_;
};
