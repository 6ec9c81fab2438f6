/*
 * Archives one window-design record with its subtree and gives numbered access to its slots. Three
 * tables of member pointers list the integer, text and trailing slots in archive order. Serialize
 * walks the tables in that order, and Integer, String and Trailing index the same tables from 1,
 * so a slot's number and its archive position agree. Children go through the object array, and
 * after loading no child entry may be null.
 */
#include "core/dlg_file.h"

#include "core/archive.h"

#include <array>

VESK_IMPLEMENT_SERIAL(CDlgFile, CObject, 1)

namespace {

using D = CDlgFile;

// The order of each table is the archive order; inserting or moving an entry changes the file
// format and shifts every later slot number.
constexpr std::array<qint32 D::*, 18> integerSlots = {
    &D::Left,  &D::Top,   &D::Width, &D::Height, &D::Page,  &D::Int6,
    &D::Int7,  &D::Int8,  &D::Int9,  &D::Int10,  &D::Int11, &D::Int12,
    &D::Int13, &D::Int14, &D::Int15, &D::Int16,  &D::Int17, &D::Int18,
};

constexpr std::array<QString D::*, 35> stringSlots = {
    &D::Name,  &D::Caption, &D::Str3,  &D::Str4,  &D::Str5,  &D::Str6,  &D::Str7,
    &D::Str8,  &D::Str9,    &D::Str10, &D::Str11, &D::Str12, &D::Str13, &D::Str14,
    &D::Str15, &D::Str16,   &D::Str17, &D::Str18, &D::Str19, &D::Str20, &D::Str21,
    &D::Str22, &D::Str23,   &D::Str24, &D::Str25, &D::Str26, &D::Str27, &D::Str28,
    &D::Str29, &D::Str30,   &D::Str31, &D::Str32, &D::Str33, &D::Str34, &D::Str35,
};

constexpr std::array<qint32 D::*, 6> trailingSlots = {
    &D::Ext1, &D::Ext2, &D::Ext3, &D::Ext4, &D::Ext5, &D::Ext6,
};

} // namespace

qint32 &CDlgFile::Integer(int n)
{
    // n counts from 1: n = 1 gives index 0 (Left), and n = 0 wraps to a huge index that at()
    // rejects with std::out_of_range.
    return this->*integerSlots.at(size_t(n - 1));
}

QString &CDlgFile::String(int n)
{
    return this->*stringSlots.at(size_t(n - 1));
}

qint32 &CDlgFile::Trailing(int n)
{
    return this->*trailingSlots.at(size_t(n - 1));
}

CDlgFile *CDlgFile::Child(qsizetype index) const
{
    // The cast gives null for an entry that is not a CDlgFile.
    return dynamic_cast<CDlgFile *>(Children.GetAt(index));
}

void CDlgFile::AddChild(std::unique_ptr<CDlgFile> child)
{
    Children.Add(std::move(child));
}

void CDlgFile::Serialize(CArchive &ar)
{
    ar.Field(ControlKind);
    for (auto slot : integerSlots)
        ar.Field(this->*slot);
    for (auto slot : stringSlots)
        ar.Field(this->*slot);
    for (auto slot : trailingSlots)
        ar.Field(this->*slot);
    // Both lengths are taken before either block, so the archive holds the two lengths ahead of
    // the two blocks.
    const qint32 data1Length = ar.BlockLength(Data1);
    const qint32 data2Length = ar.BlockLength(Data2);
    ar.Block(Data1, data1Length);
    ar.Block(Data2, data2Length);
    Font.Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteObArray(Children);
    } else {
        ar.ReadObArray(Children, &classCDlgFile);
        // Every reader of a design walks its children as records; an empty
        // entry would be a hole in the tree that no designer ever writes.
        for (const auto &child : Children) {
            if (!child)
                throw CArchiveException(CArchiveException::badIndex);
        }
    }
}
