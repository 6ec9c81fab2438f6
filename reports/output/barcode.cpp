#include "reports/output/barcode.h"

#include "reports/model/report_cell.h"

#include <QFont>
#include <QPainter>

#include <zint.h>

#include <algorithm>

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
    if (result >= ZINT_ERROR || !symbol_->vector) {
        error_ = QString::fromUtf8(symbol_->errtxt);
        return false;
    }
    encoded_ = true;
    return true;
}

void CBarcode::Draw(QPainter &painter, const QRectF &rect) const
{
    if (!encoded_ || rect.width() <= 0 || rect.height() <= 0)
        return;
    const zint_vector *vector = symbol_->vector;
    if (vector->width <= 0 || vector->height <= 0)
        return;
    const double sx = rect.width() / vector->width;
    const double sy = rect.height() / vector->height;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect *bar = vector->rectangles; bar; bar = bar->next) {
        if (bar->colour > 0 && bar->colour != 7)
            continue; // only foreground (and black) shapes are bars
        painter.drawRect(QRectF(rect.left() + bar->x * sx, rect.top() + bar->y * sy, bar->width * sx, bar->height * sy));
    }
    painter.setPen(Qt::black);
    for (const zint_vector_string *string = vector->strings; string; string = string->next) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(std::max(1, int(string->fsize * std::min(sx, sy) + 0.5)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(string->text), string->length);
        const double x = rect.left() + string->x * sx;
        const double baseline = rect.top() + string->y * sy;
        const double width = painter.fontMetrics().horizontalAdvance(text);
        const double left = string->halign == 1 ? x : string->halign == 2 ? x - width : x - width / 2;
        painter.drawText(QPointF(left, baseline), text);
    }
    painter.restore();
}
