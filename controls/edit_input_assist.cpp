#include "controls/edit_ch.h"

#include "controls/id_card_reader.h"
#include "controls/input_assist_lookup.h"
#include "runtime/control_command.h"

#include "core/file_helpers.h"
#include "core/xml_stream_writer.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QFile>

namespace {

// The card's eight-digit dates as the system writes dates: "19900102" → "1990-01-02".
QString DashedDate(const QString &digits)
{
    return QString::asprintf("%ls-%ls-%ls", qUtf16Printable(digits.mid(0, 4)), qUtf16Printable(digits.mid(4, 2)),
                             qUtf16Printable(digits.mid(6, 2)));
}

// The card field a label of the card field map names; false for an unknown label.
bool CardField(const IdCardRecord &card, const QString &label, QString *value)
{
    const struct {
        const char16_t *label;
        const QString IdCardRecord::*field;
        bool date;
    } fields[] = {
        {u"姓名", &IdCardRecord::Name, false},           {u"性别", &IdCardRecord::Sex, false},
        {u"民族", &IdCardRecord::Nation, false},         {u"身份证号码", &IdCardRecord::IdNumber, false},
        {u"地址", &IdCardRecord::Address, false},        {u"签发机构", &IdCardRecord::Authority, false},
        {u"出生年月", &IdCardRecord::BirthDate, true},   {u"有效起始时间", &IdCardRecord::ValidFrom, true},
        {u"有效终止时间", &IdCardRecord::ValidTo, true},
    };
    for (const auto &f : fields) {
        if (label == QStringView(f.label)) {
            *value = f.date ? DashedDate(card.*f.field) : card.*f.field;
            return true;
        }
    }
    return false;
}

} // namespace

void CEditCh::InputAssist()
{
    if (readOnlyByRights_)
        return;
    if (RecordOnlyShift == AssistIdCard) {
        ReadIdCard();
        return;
    }
    if (RecordOnlyShift < 0 || RecordOnlyShift > AssistIdCard || AssistSql.isEmpty())
        return;
    AssistRequest request;
    request.OwnerName = ControlName();
    request.Query = AssistSql;
    request.ShowFields = ShowField;
    request.Mapping = ShiftField;
    request.ColumnFormats = FieldTypeXml;
    request.FilterText = text();
    request.Mode = RecordOnlyShift;
    request.ScreenRect = QRect(mapToGlobal(QPoint(0, 0)), size());
    // The host answers with its lookup window.
    ControlCommandRecord ask;
    SendParentCommand(CMD_INPUT_ASSIST, ask);
    if (auto *lookup = dynamic_cast<InputAssistLookup *>(ask.param.data())) {
        lookup->SetTargetControl(this);
        lookup->ShowAssist(request);
    }
}

void CEditCh::ReadIdCard()
{
    const QString caption = QStringLiteral("警告");
    // The reader is freed (destroyed) at the end of every read, also after a failure.
    const std::unique_ptr<IdCardReader> reader = CreateIdCardReader();
    if (!reader->Load()) {
        platform::messageBox(this, QStringLiteral("加载驱动失败"), caption);
        return;
    }
    QString error = QStringLiteral("动态库函数调用失败");
    if (!reader->FindFunctions(error) || !reader->Open(error)) {
        platform::messageBox(this, error, caption);
        return;
    }
    EnsureDirectory(platform::programPath(QStringLiteral("Temporary")));
    const QString photo = platform::programPath(QStringLiteral("Temporary\\CardImage.bmp"));
    QByteArray bytes(kIdCardRecordBytes, '\0');
    if (!reader->ReadCard(bytes, photo, error)) {
        platform::messageBox(this, error, caption);
        reader->Close();
        QFile::remove(photo);
        return;
    }
    const IdCardRecord card = ParseIdCardRecord(bytes);

    // Each entry of the map is a control name, "=" and a card field's label.
    XmlStreamWriter values(QStringLiteral("Contents"));
    bool photoHandedOver = false;
    for (const QString &entry : ShiftField.split(u';')) {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString control = entry.left(equals);
        const QString label = entry.mid(equals + 1);
        QString value;
        if (CardField(card, label, &value)) {
            values.AddElement(u"ITEM", value, u"KEY", control);
        } else if (label == u"照片") {
            // The picture control takes the file at once, before the texts arrive:
            // the local path as the part, the name it is kept under as the value.
            ControlCommandRecord picture;
            picture.target = control;
            picture.part = photo;
            picture.value = QStringLiteral("身份证照片.bmp");
            SendParentToWnd(CMD_SHOW_PICTURE_FILE, picture);
            photoHandedOver = true;
        }
    }
    ControlCommandRecord distribute;
    distribute.value = values.Finish();
    SendParentCommand(CMD_SET_VALUE, distribute);

    reader->Close();
    // A picture control reads the photo when its upload goes out and once more
    // when it is answered, which in network mode comes later: a photo handed
    // over stays until the next card overwrites it. One nobody took goes now.
    if (!photoHandedOver)
        QFile::remove(photo);
}
