/*
 * Encodes text as an EAN-13 or Code 128 symbol with the zint library and paints it with QPainter,
 * reusing one zint symbol for every encoding. Until Encode succeeds, Modules returns 0 and Draw
 * does nothing. Draw makes each module a whole number of pixels where the cell allows it and
 * otherwise keeps a printable minimum. It then scales zint's vector bars and human-readable text
 * into the cell.
 */
#include "reports/output/barcode.h"

#include "reports/model/report_cell.h"

#include <QFont>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>

CBarcode::CBarcode(qint32 kind)
    : kind_(kind)
    , symbol_(ZBarcode_Create())
{
}

CBarcode::~CBarcode()
{
    if (symbol_)
        ZBarcode_Delete(symbol_);
}

bool CBarcode::Encode(const QString &text)
{
    // The flag is cleared first, so a failed call leaves Modules and Draw inert even after an
    // earlier success.
    encoded_ = false;
    if (!symbol_) {
        error_ = QStringLiteral("条码对象无法创建");
        return false;
    }
    ZBarcode_Clear(symbol_);
    symbol_->symbology = kind_ == ReportBarcodeKind::Code128 ? BARCODE_CODE128 : BARCODE_EANX;
    symbol_->input_mode = kind_ == ReportBarcodeKind::Code128 ? UNICODE_MODE : DATA_MODE;
    symbol_->output_options |= BARCODE_QUIET_ZONES;
    symbol_->show_hrt = 1;
    if (kind_ != ReportBarcodeKind::Code128) {
        // EAN-13 takes exactly its 13 digits here (zint would also take add-ons).
        const bool digits = text.size() == 13
                            && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits) {
            error_ = QStringLiteral("EAN-13 条码需要13位数字");
            return false;
        }
    }
    const QByteArray data = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer_Vector(symbol_, reinterpret_cast<const unsigned char *>(data.constData()),
                                                         int(data.size()), 0);
    // Return values below ZINT_ERROR are warnings and still count as success, as long as a vector
    // was produced.
    if (result >= ZINT_ERROR || !symbol_->vector) {
        error_ = QString::fromUtf8(symbol_->errtxt);
        return false;
    }
    encoded_ = true;
    return true;
}

namespace {

// The vector's units per module: its narrowest bar, one module wide in both
// symbologies (the guard bars of EAN-13, the stop pattern of Code 128).
double unitsPerModule(const zint_vector *vector)
{
    double narrowest = 0;
    for (const zint_vector_rect *bar = vector->rectangles; bar; bar = bar->next) {
        if (bar->width > 0 && (narrowest <= 0 || bar->width < narrowest))
            narrowest = bar->width;
    }
    // The result is 0 when no bar has a positive width, and Modules turns that into 0 modules.
    return narrowest;
}

} // namespace

double CBarcode::MinimumModuleMm(qint32 kind)
{
    return kind == ReportBarcodeKind::Code128 ? 0.25 : 0.264;
}

double CBarcode::Modules() const
{
    if (!encoded_ || !symbol_->vector)
        return 0;
    const double unit = unitsPerModule(symbol_->vector);
    // Modules is the total vector width divided by one module's units: a vector 226 units wide
    // whose narrowest bar is 2 gives 113 modules.
    return unit > 0 ? symbol_->vector->width / unit : 0;
}

void CBarcode::Draw(QPainter &painter, const QRectF &rect, double pixelsPerMm) const
{
    if (!encoded_ || rect.width() <= 0 || rect.height() <= 0 || pixelsPerMm <= 0)
        return;
    const zint_vector *vector = symbol_->vector;
    const double modules = Modules();
    if (vector->width <= 0 || vector->height <= 0 || modules <= 0)
        return;
    // Bars a whole number of pixels wide print and scan alike; a module cut to
    // fit a narrow cell would be too thin for any reader.
    const double minimum = MinimumModuleMm(kind_) * pixelsPerMm;
    // Take 113 modules at 4 px/mm. A 400 px cell gives floor(3.54) = 3 px per module, a symbol 339
    // px wide. A 100 px cell gives 0, which is below the 1.056 px minimum, so the module becomes
    // 1.056 px and the 119 px symbol spills past both sides of the cell.
    const double fits = std::floor(rect.width() / modules);
    const double module = fits >= minimum ? fits : std::max(minimum, rect.width() / modules);
    // sx makes the vector span exactly module*modules pixels, while sy stretches it to the cell's
    // full height.
    const double sx = module * modules / vector->width;
    const double sy = rect.height() / vector->height;
    // The symbol is centred in the cell, with its left edge rounded to a whole pixel, so that bar
    // edges fall on pixel boundaries when modules are whole pixels.
    const QRectF symbol(std::round(rect.center().x() - module * modules / 2), rect.top(), module * modules,
                        rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect *bar = vector->rectangles; bar; bar = bar->next) {
        if (bar->colour > 0 && bar->colour != 7)
            continue; // only foreground (and black) shapes are bars
        painter.drawRect(
            QRectF(symbol.left() + bar->x * sx, symbol.top() + bar->y * sy, bar->width * sx, bar->height * sy));
    }
    painter.setPen(Qt::black);
    for (const zint_vector_string *string = vector->strings; string; string = string->next) {
        QFont font(QStringLiteral("DejaVu Sans"));
        // The font size is zint's fsize scaled by the smaller of the two scales, and never less
        // than 1 pixel.
        font.setPixelSize(std::max(1, int(string->fsize * std::min(sx, sy) + 0.5)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(string->text), string->length);
        const double x = symbol.left() + string->x * sx;
        const double baseline = symbol.top() + string->y * sy;
        const double width = painter.fontMetrics().horizontalAdvance(text);
        // halign 1 puts the text's left edge at x, 2 puts its right edge there, and any other
        // value centres it on x. The y position is the baseline.
        const double left = string->halign == 1 ? x : string->halign == 2 ? x - width : x - width / 2;
        painter.drawText(QPointF(left, baseline), text);
    }
    painter.restore();
}
