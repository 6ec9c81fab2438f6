#pragma once

#include "core/log_font.h"
#include "core/ob_array.h"
#include "core/object.h"

#include <QByteArray>
#include <QString>

// One node of a stored window design: the window itself (kind 0) or one of its
// controls, with the owned records of its children. The member order is the
// archived order; which slot means what depends on the control kind.
class CDlgFile : public CObject {
    VESK_DECLARE_SERIAL(CDlgFile)
public:
    CDlgFile() = default;

    void Serialize(CArchive &ar) override;

    // Slots by their place in the archive, counted from 1 as the designers name
    // them: the 18 integers after the kind (1 Left ... 5 Page, 6 Int6 ...), the
    // 35 texts (1 Name, 2 Caption, 3 Str3 ...) and the 6 trailing integers.
    // A number outside the range throws std::out_of_range.
    qint32 &Integer(int n);
    QString &String(int n);
    qint32 &Trailing(int n);

    qint32 Data1Length() const { return qint32(Data1.size()); }
    qint32 Data2Length() const { return qint32(Data2.size()); }

    // Child n as a design record (null when some other record was put there).
    CDlgFile *Child(qsizetype index) const;
    void AddChild(std::unique_ptr<CDlgFile> child);

    qint32 ControlKind = -1;
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Width = 0;
    qint32 Height = 0;
    qint32 Page = 0;
    qint32 Int6 = 0, Int7 = 0, Int8 = 0, Int9 = 0, Int10 = 0, Int11 = 0, Int12 = 0;
    qint32 Int13 = 0, Int14 = 0, Int15 = 0, Int16 = 0, Int17 = 0, Int18 = 0;
    QString Name;
    QString Caption;
    QString Str3, Str4, Str5, Str6, Str7, Str8, Str9, Str10, Str11, Str12, Str13;
    QString Str14, Str15, Str16, Str17, Str18, Str19, Str20, Str21, Str22, Str23, Str24;
    QString Str25, Str26, Str27, Str28, Str29, Str30, Str31, Str32, Str33, Str34, Str35;
    qint32 Ext1 = 0, Ext2 = 0, Ext3 = 0, Ext4 = 0, Ext5 = 0, Ext6 = 0;
    QByteArray Data1;
    QByteArray Data2;
    CLogFont Font;
    CObArray Children;
};
