#include "shell/ballon_wnd.h"

#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/control_id.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

CBallonWnd::CBallonWnd(QWidget *parent)
    : QDialog(parent)
{
}

bool CBallonWnd::Create(QWidget *parent)
{
    setParent(parent, Qt::Widget);
    setWindowTitle(QStringLiteral("自动提醒"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    noMore_ = new QCheckBox(QStringLiteral("不再提醒"), this);
    platform::setControlId(noMore_, IDC_NO_MORE_TIPS);
    layout->addWidget(noMore_);
    list_ = new QTableWidget(0, 2, this);
    platform::setControlId(list_, IDC_TIP_LIST);
    list_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("事务名称")});
    list_->setColumnHidden(0, true);
    list_->setColumnWidth(1, 500);
    StyleResultList(list_);
    layout->addWidget(list_);
    layout->addWidget(new QLabel(QStringLiteral("点击行则打开查看详细"), this));
    resize(300, 180);
    hide();
    return true;
}

void CBallonWnd::appendLine(const QString &id, const QString &text)
{
    const int row = list_->rowCount();
    list_->insertRow(row);
    list_->setItem(row, 0, new QTableWidgetItem(id));
    list_->setItem(row, 1, new QTableWidgetItem(text));
}

void CBallonWnd::ShowDueTips(int id, const QString &text)
{
    if (!list_)
        return;
    if (id != 0) {
        bool listed = false;
        for (int row = 0; row < list_->rowCount() && !listed; ++row)
            listed = list_->item(row, 0) && list_->item(row, 0)->text().toInt() == id;
        if (!listed)
            appendLine(QString::number(id), text);
    } else {
        list_->setRowCount(0);
        CXmlDoc doc(text);
        while (doc.FindChildElement(QStringLiteral("ITEM")))
            appendLine(doc.GetChildAttribute(QStringLiteral("ID")), doc.GetChildText());
    }
    if (list_->rowCount() < 1 || noMore_->isChecked())
        return;
    if (QWidget *frame = parentWidget())
        move(0, qMax(0, frame->height() - height()));
    show();
    raise();
}
