/*
 * A modeless tool window that pages through the rows of an edit's lookup query and hands a chosen
 * row back to the edit's panel. ShowAssist stores the request, takes the other controls' values
 * once, places the window under the edit and loads page 0. LoadAssistRows fills the query's words,
 * asks for one page, builds the column set on the first reply after ShowAssist, and fills the
 * table. Accept either re-queries a changed filter or sends the selected row's mapped values as
 * one set-value record. closeEvent drops the stored request.
 */
#include "controls/word_shift.h"

#include "data/data_dialog.h"
#include "runtime/control_command.h"

#include "core/date_text.h"
#include "core/decimal_text.h"
#include "core/get_data.h"
#include "core/number_text.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "core/split_head.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_stream_writer.h"
#include "data/debug_message_sink.h"
#include "platform/message_box.h"
#include "shell/app_settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

} // namespace

CWordShift::CWordShift(QWidget *host) : QDialog(host, Qt::Tool)
{
    setWindowTitle(QStringLiteral("辅助录入"));
    setModal(false);
    resize(386, 310); // 257 x 190 dialog units

    list_ = new QTableWidget(this);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    list_->setStyleSheet(QStringLiteral("QTableWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"));

    filterEdit_ = new QLineEdit(this);
    auto *query = new QPushButton(QStringLiteral("查询"), this);
    // This button and those below are not auto-default, so Enter is not taken by a focused button
    // and reaches keyPressEvent, which runs Accept.
    query->setAutoDefault(false);
    recordLabel_ = new QLabel(this);
    pageLabel_ = new QLabel(this);
    pageSelector_ = new QComboBox(this);
    ownerLabel_ = new QLabel(this);
    auto *first = new QPushButton(QStringLiteral("首页"), this);
    auto *previous = new QPushButton(QStringLiteral("上一页"), this);
    auto *next = new QPushButton(QStringLiteral("下一页"), this);
    auto *last = new QPushButton(QStringLiteral("尾页"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *button : {first, previous, next, last, ok, cancel})
        button->setAutoDefault(false);

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(ownerLabel_);
    filterRow->addWidget(filterEdit_, 1);
    filterRow->addWidget(query);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(recordLabel_);
    countRow->addWidget(pageLabel_);
    countRow->addWidget(new QLabel(QStringLiteral("当前为第"), this));
    countRow->addWidget(pageSelector_);
    countRow->addWidget(new QLabel(QStringLiteral("页"), this));
    countRow->addStretch();
    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *button : {first, previous, next, last})
        buttonRow->addWidget(button);
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(list_, 1);
    layout->addLayout(countRow);
    layout->addLayout(buttonRow);
    // Shows zero records and zero pages until a query answers.
    UpdateCounts();

    // textEdited fires on the user's typing but not on setText in ShowAssist, so only typing makes
    // the next Accept query again instead of choosing.
    connect(filterEdit_, &QLineEdit::textEdited, this, [this] { filterChanged_ = true; });
    connect(query, &QPushButton::clicked, this, &CWordShift::Query);
    connect(first, &QPushButton::clicked, this, &CWordShift::FirstPage);
    connect(previous, &QPushButton::clicked, this, &CWordShift::PreviousPage);
    connect(next, &QPushButton::clicked, this, &CWordShift::NextPage);
    connect(last, &QPushButton::clicked, this, &CWordShift::LastPage);
    connect(ok, &QPushButton::clicked, this, &CWordShift::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // activated fires on the user's choice only; the index is the 0-based page, since the items
    // are added as "1" upward in order.
    connect(pageSelector_, &QComboBox::activated, this, [this](int index) { LoadAssistRows(index); });
    // A double click on a row accepts it (Qt reports each double click once).
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (list_->currentRow() >= 0)
            Accept();
    });
}

std::optional<HeldValue> CWordShift::AskValue(const QString &name) const
{
    // Questions go to the owner edit's parent; the QPointer reads as null once the edit is
    // destroyed.
    QWidget *parent = owner_ ? owner_->parentWidget() : nullptr;
    if (!parent)
        return std::nullopt;
    ControlCommandRecord ask;
    ask.target = name;
    SendToWnd(parent, CMD_GET_VALUE, &ask);
    // As the panel holds it; a name nobody answers stands for the empty text.
    return ask.delivered ? AnsweredValue(ask) : HeldValue(QString());
}

void CWordShift::ShowAssist(const AssistRequest &request)
{
    ownerName_ = request.OwnerName;
    ownerLabel_->setText(ownerName_);
    query_ = request.Query;
    showFields_ = request.ShowFields;
    mapping_ = request.Mapping;
    columnFormats_ = request.ColumnFormats;
    filterEdit_->setText(request.FilterText);
    filterChanged_ = false;
    // Emptying the columns makes the next reply rebuild the column set for this request's query.
    columns_.clear();
    shown_.clear();
    ClearList();
    // The other controls' values are taken once, when the window opens.
    openValues_.clear();
    // FillParams runs on a copy only to visit each name the query uses. The owner's own word is
    // left for the typed filter, and each answered value is kept for every later page.
    QString asked = query_;
    FillParams(asked, ParamTarget::Sql, [this](const QString &name) -> std::optional<HeldValue> {
        if (name == ownerName_)
            return std::nullopt;
        const std::optional<HeldValue> value = AskValue(name);
        if (value)
            openValues_.insert(name, *value);
        return value;
    });
    // Just below the owner's screen rectangle, aligned with its left edge.
    move(request.ScreenRect.left(), request.ScreenRect.bottom() + 1);
    show();
    // Page 0 is queried with the filter text the request carried.
    LoadAssistRows(0);
    filterEdit_->setFocus();
    // Selecting all lets the first keystroke replace the carried text.
    filterEdit_->selectAll();
}

void CWordShift::ClearList()
{
    list_->setRowCount(0);
    result_.clear();
}

void CWordShift::UpdateCounts()
{
    recordLabel_->setText(QStringLiteral("符合条件记录共%1条").arg(recordCount_));
    pageLabel_->setText(QStringLiteral("分为%1页").arg(pageCount_));
}

void CWordShift::LoadAssistRows(int page)
{
    // The old rows go first, so a failed or incomplete query leaves an empty list, while the
    // counts and page selector keep their earlier values.
    ClearList();
    if (query_.isEmpty())
        return;
    QString sql = query_;
    // The typed text fills the owner's own word; a value goes into SQL as a value,
    // and a "?" in it is the user's own.
    const ParamLookup valueOf = [this](const QString &name) -> std::optional<HeldValue> {
        if (name == ownerName_)
            return filterEdit_->text();
        if (const auto found = openValues_.constFind(name); found != openValues_.cend())
            return *found;
        // A name with no stored value is asked again on each load.
        return AskValue(name);
    };
    const ParamFill fill = FillParams(sql, ParamTarget::Sql, valueOf, {.identity = true});
    // A word left unfilled stops the load with a debug message carrying the partly filled text,
    // and nothing is sent.
    if (!fill.complete) {
        SendDebugMessage(QStringLiteral("参数不全:") + sql);
        return;
    }
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = sql;
    request.IdentityFilled = true;
    // Number3 carries the page size and Number4 the 0-based page asked. The reply gives the record
    // count in Number4, the page count in Number3 and, in Number2, the index of the page served.
    request.Number3 = kPageSize;
    request.Number4 = page;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != ReplyStatus::Succeeded)
        return;
    recordCount_ = reply.Number4;
    pageCount_ = reply.Number3;
    // The selector is rebuilt on every load: a reply of 3 pages with Number2 = 2 gives items "1"
    // to "3" with "3" current.
    pageSelector_->clear();
    for (int i = 1; i <= pageCount_; ++i)
        pageSelector_->addItem(QString::number(i));
    pageSelector_->setCurrentIndex(reply.Number2);
    // Read back from the selector, so the page buttons step from what it shows.
    currentPage_ = pageSelector_->currentIndex();
    UpdateCounts();
    result_ = reply.ResultXml;

    CXmlDoc doc;
    if (!doc.SetDocText(result_) || !doc.FindElement())
        return;
    // Only the first reply after ShowAssist builds the columns; later pages and filters reuse
    // them, as the query text stays the same.
    if (columns_.isEmpty() && doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL"))) {
            AssistRow column;
            column.Name = doc.GetChildText();
            column.Type = DecimalTextValue(doc.GetChildAttribute(QStringLiteral("TYPE")));
            column.Precision = DefaultPrecision();
            // A column is shown when its name occurs in showFields_, a substring test on that
            // text; shown columns keep the result's order.
            if (showFields_.contains(column.Name))
                shown_.append(columns_.size());
            columns_.append(column);
        }
        doc.LeaveElement();
        CXmlDoc formats;
        if (formats.SetDocText(columnFormats_) && formats.FindElement()) {
            while (formats.FindChildElement(QStringLiteral("ITEM"))) {
                const QString name = formats.GetChildText();
                // Every column with the format's name takes it, as names may repeat. A width or
                // precision of 0 or less falls back to 80 or the default precision.
                for (AssistRow &column : columns_) {
                    if (column.Name != name)
                        continue;
                    const int width = DecimalTextValue(formats.GetChildAttribute(QStringLiteral("WIDTH")));
                    const int precision = DecimalTextValue(formats.GetChildAttribute(QStringLiteral("PRECISION")));
                    column.Width = width > 0 ? width : 80;
                    column.Precision = precision > 0 ? precision : DefaultPrecision();
                    column.DateFormat = formats.GetChildAttribute(QStringLiteral("DATEFORMAT"));
                }
            }
        }
        list_->setColumnCount(shown_.size());
        QStringList headings;
        for (int i = 0; i < shown_.size(); ++i) {
            headings << columns_[shown_[i]].Name;
            list_->setColumnWidth(i, columns_[shown_[i]].Width);
        }
        list_->setHorizontalHeaderLabels(headings);
    }
    // Each shown column's own values, by position: a lookup's columns may share
    // a name ("select a.名称, b.名称").
    QStringList names;
    QList<QStringList> rows;
    ReadResultTexts(result_, &names, &rows);
    list_->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int i = 0; i < shown_.size(); ++i) {
            const AssistRow &column = columns_[shown_[i]];
            // value() gives an empty text where a row has fewer values than the column's index.
            auto *item = new QTableWidgetItem(CellText(column, rows[row].value(shown_[i])));
            item->setTextAlignment(Qt::AlignCenter);
            list_->setItem(row, i, item);
        }
    }
}

QString CWordShift::CellText(const AssistRow &column, const QString &value) const
{
    // Types 4 to 6 become numbers at the column's precision, and 7 and 133 to 135 become dates in
    // the column's format; any other type is shown as received.
    switch (column.Type) {
    case 4:
    case 5:
    case 6:
        return FormatNumber(column.Precision, value.toDouble());
    case 7: // a date column as SQLite reports it, shown as the other engines' dates
    case 133:
    case 134:
    case 135: {
        QDateTime moment;
        // An empty or unparseable date is shown as received.
        if (value.isEmpty() || !ParseDateText(value, &moment))
            return value;
        // An exact match of the format text picks the date-time or time-only format; any other
        // text, empty included, gives the date alone.
        const QString format = column.DateFormat == QStringLiteral("日期时间") ? DateTimeFormat()
                               : column.DateFormat == QStringLiteral("时间")   ? TimeOnlyFormat()
                                                                             : DateOnlyFormat();
        return FormatDateTime(moment, format);
    }
    default:
        return value;
    }
}

void CWordShift::Accept()
{
    // Typing since the last load makes OK or Enter re-query from page 0 first, so the user picks
    // from rows that match the text; the next press then chooses.
    if (filterChanged_) {
        filterChanged_ = false;
        LoadAssistRows(0);
        return;
    }
    const int selected = list_->currentRow();
    // The current row can stay set while no row is selected, hence both checks.
    if (selected < 0 || list_->selectionModel()->selectedRows().isEmpty()) {
        platform::messageBox(this, QStringLiteral("请选择要辅助录入的行"), ApplicationTitle(), platform::MB_OK);
        return;
    }
    QList<ResultRow> rows;
    // Values come from result_ rather than the table's cells; the selected table row indexes the
    // result's rows directly.
    ReadResultRows(result_, &rows);
    if (selected >= rows.size())
        return;
    XmlStreamWriter values(QStringLiteral("Contents"));
    QString pairs = mapping_;
    // mapping_ is read as target=column pairs split by ";". For example, "code=id;name=nm" gives
    // items keyed code and name holding the row's ID and NM, since the column is upper-cased
    // before lookup. A pair without a target is skipped.
    while (!pairs.isEmpty()) {
        QString pair = SplitHead(pairs, QStringLiteral(";"));
        const QString target = SplitHead(pair, QStringLiteral("="));
        if (target.isEmpty())
            continue;
        // The value as read: the list shows a number with its column's decimals
        // and a date in its column's format, which would store less of it.
        values.AddElement(u"ITEM", ResultRowValue(rows[selected], pair.toUpper()), u"KEY", target);
    }
    ControlCommandRecord record;
    record.value = values.Finish();
    // From the edit the lookup serves, so that a group box it lies in hands the
    // values on rather than taking them for its own.
    record.param = owner_.data();
    // With the owner edit gone nothing is sent, yet the window still closes as accepted.
    if (QWidget *parent = owner_ ? owner_->parentWidget() : nullptr)
        SendDataChange(parent, CMD_SET_VALUE, &record);
    done(QDialog::Accepted);
}

void CWordShift::FirstPage()
{
    // Each page button loads only an existing page other than the current one; with no pages, none
    // of them loads.
    if (pageCount_ >= 1 && currentPage_ != 0)
        LoadAssistRows(0);
}

void CWordShift::PreviousPage()
{
    if (currentPage_ - 1 >= 0 && currentPage_ - 1 < pageCount_)
        LoadAssistRows(currentPage_ - 1);
}

void CWordShift::NextPage()
{
    if (currentPage_ + 1 < pageCount_)
        LoadAssistRows(currentPage_ + 1);
}

void CWordShift::LastPage()
{
    if (pageCount_ >= 1 && currentPage_ != pageCount_ - 1)
        LoadAssistRows(pageCount_ - 1);
}

void CWordShift::Query()
{
    // Page 0 loads before the flag clears, so the next Accept chooses a row.
    LoadAssistRows(0);
    filterChanged_ = false;
}

void CWordShift::keyPressEvent(QKeyEvent *event)
{
    // Enter anywhere in the window runs Accept; every other key goes to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CWordShift::closeEvent(QCloseEvent *event)
{
    // With query_ empty, a later LoadAssistRows loads nothing until ShowAssist gives a new
    // request; the columns and list are reset there instead.
    query_.clear();
    openValues_.clear();
    showFields_.clear();
    mapping_.clear();
    filterEdit_->clear();
    result_.clear();
    QDialog::closeEvent(event);
}
