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

    // The encoded symbol stretched into the device rectangle: bars in black,
    // the digits under them; the painter's state is left as it was. Nothing
    // for an empty rectangle or a symbol not encoded.
    void Draw(QPainter &painter, const QRectF &rect) const;

private:
    qint32 kind_;
    zint_symbol *symbol_ = nullptr;
    bool encoded_ = false;
    QString error_;
};
