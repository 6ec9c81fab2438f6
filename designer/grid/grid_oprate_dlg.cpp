/*
 * Edits one grid row operation: its icon number, tip, SQL statement, success and failure tips,
 * verification rows and message rows. The opener fills Canvas, Operations and Index before exec.
 * OnInitDialog then loads the operation at Index, or leaves the fields empty for a new one. OnOK
 * checks the tip and the icon, collects every field into Operation and accepts. The icon board on
 * the right only shows which picture each number from 0 to 8 stands for.
 */
#include "designer/grid/grid_oprate_dlg.h"
#include "designer/grid/grid_property_set.h"

#include "designer/editors/button_message_edit.h"
#include "designer/editors/item_list_editor.h"

#include "grid/grid_resources.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The nine operation images with their numbers, three to a line.
class OperationIconBoard : public QWidget {
public:
    // The images are loaded once here and kept; painting reads only this list.
    explicit OperationIconBoard(QWidget *parent) : QWidget(parent), images_(LoadGridImageList())
    {
        setMinimumSize(150, 150);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        int x = 20;
        int y = 30;
        // At most nine images are drawn even if the list holds more, and fewer if it holds fewer;
        // each number is centred in a 16 by 14 box just below its image.
        for (int index = 0; index < 9 && index < images_.size(); ++index) {
            painter.drawImage(x, y, images_[index]);
            painter.drawText(QRect(x, y + 16, 16, 14), Qt::AlignCenter, QString::number(index));
            // After images 2 and 5 drawing returns to x 20 and drops 40 pixels, giving three rows
            // of three: 0 to 2 at y 30, 3 to 5 at y 70, 6 to 8 at y 110. Within a row x advances
            // by the image width plus 21, e.g. from 20 to 57 for 16-pixel images.
            if (index == 2 || index == 5) {
                y += 40;
                x = 20;
            } else {
                x += images_[index].width() + 21;
            }
        }
    }

private:
    QList<QImage> images_;
};

void CaptionButtons(ItemListEditor *list)
{
    list->AddButton()->setText(QStringLiteral("增加"));
    list->EditButton()->setText(QStringLiteral("编辑"));
    list->DeleteButton()->setText(QStringLiteral("删除"));
}

} // namespace

CGridOprateDlg::CGridOprateDlg(QWidget *parent)
    : CDesignerDialog(parent)
    , Icons(new QComboBox(this))
    , TipEdit(new QLineEdit(this))
    , SqlEdit(new QPlainTextEdit(this))
    , SuccessTipEdit(new QLineEdit(this))
    , FailedTipEdit(new QLineEdit(this))
    , Verifications(NewButtonVerificationList(this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          ButtonMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditButtonMessageRow(Canvas, row, owner); }, this))
{
    setWindowTitle(QStringLiteral("表格操作"));
    // Entry positions equal the icon numbers 0 to 8, which OnInitDialog and OnOK rely on to
    // convert between the index and IMAGENUM.
    for (int index = 0; index <= 8; ++index)
        Icons->addItem(QString::number(index));
    Icons->setCurrentIndex(-1);
    CaptionButtons(Verifications);
    CaptionButtons(Messages);

    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("控件图标"), Icons);
    top->addRow(QStringLiteral("控件提示"), TipEdit);

    auto *sql = new QWidget(this);
    auto *sqlLayout = new QVBoxLayout(sql);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    sqlLayout->addWidget(SqlEdit);
    auto *note = new QLabel(QStringLiteral("注:此处可以使用参数,但参数名称必须是控件所在表格的字段名称"), sql);
    note->setWordWrap(true);
    sqlLayout->addWidget(note);

    auto *tips = new QFormLayout;
    tips->addRow(QStringLiteral("成功提示"), SuccessTipEdit);
    tips->addRow(QStringLiteral("失败提示"), FailedTipEdit);

    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(FramedWidget(QStringLiteral("执行前验证"), Verifications, this), 1);
    left->addWidget(FramedWidget(QStringLiteral("SQL命令"), sql, this), 1);
    left->addLayout(tips);
    left->addWidget(FramedWidget(QStringLiteral("功能完成后发送消息"), Messages, this), 1);

    auto *right = new QVBoxLayout;
    right->addWidget(FramedWidget(QStringLiteral("控件图标列表"), new OperationIconBoard(this), this));
    right->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    AddOkCancel(layout);
    resize(640, 620);
}

void CGridOprateDlg::OnInitDialog()
{
    // Index -1, or any index outside the list, means a new operation: every field stays empty and
    // no icon is chosen.
    if (Index < 0 || Index >= Operations.size())
        return;
    const GridOperation &operation = Operations[Index];
    bool numeric = false;
    // Example: " 4 " trims to 4 and selects entry 4; "12" is out of range and "a" is not a number,
    // so both leave no icon selected, which OnOK then refuses.
    const int icon = operation.IMAGENUM.trimmed().toInt(&numeric);
    Icons->setCurrentIndex(numeric && icon >= 0 && icon < Icons->count() ? icon : -1);
    TipEdit->setText(operation.IMAGETIP);
    SqlEdit->setPlainText(operation.SQL);
    SuccessTipEdit->setText(operation.SUCCESSTIP);
    FailedTipEdit->setText(operation.FAILEDTIP);
    Messages->Load(operation.MESSAGE);
    Verifications->Load(operation.VERIFY);
}

void CGridOprateDlg::OnOK()
{
    if (!PassChecks(this,
                    {
                        {TipEdit->text().isEmpty(), QStringLiteral("提示信息不能为空")},
                        {Icons->currentIndex() < 0, QStringLiteral("图标没有选择")},
                    },
                    QStringLiteral("提示")))
        return;
    // The icon is stored as the bare index, so a stored " 4 " comes back as "4".
    Operation.IMAGENUM = QString::number(Icons->currentIndex());
    Operation.IMAGETIP = TipEdit->text();
    Operation.SQL = SqlEdit->toPlainText();
    Operation.SUCCESSTIP = SuccessTipEdit->text();
    Operation.FAILEDTIP = FailedTipEdit->text();
    Operation.MESSAGE = Messages->StoredText();
    Operation.VERIFY = Verifications->StoredText();
    accept();
}
