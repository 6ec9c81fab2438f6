#include "grid/shared_text_release.h"

#include <utility>

SharedTextRelease::~SharedTextRelease()
{
    Flush();
}

void SharedTextRelease::Take(QString &text)
{
    QString::DataPointer &data = text.data_ptr();
    QTypedArrayData<char16_t> *block = data.d_ptr();
    // A null text, or one over static characters, holds no reference.
    if (!block) {
        text = QString();
        return;
    }
    if (block != block_) {
        Flush();
        block_ = block;
    }
    ++references_;
    // The text lets go of its block without giving back its reference: that is
    // counted here. The holder never ends, so it never gives it back itself.
    union Holder {
        explicit Holder(QString::DataPointer &&taken) : pointer(std::move(taken)) {}
        ~Holder() {}
        QString::DataPointer pointer;
    } holder(std::move(data));
}

void SharedTextRelease::Flush()
{
    if (!block_)
        return;
    // All but one go at once; the last goes as any reference does, and frees the
    // block when no other text holds it.
    if (references_ > 1)
        block_->ref_.fetchAndSubRelease(references_ - 1);
    QString::DataPointer last(block_, nullptr);
    block_ = nullptr;
    references_ = 0;
}
