#pragma once

// What the panel benchmarks share: a system database in an SQLite file holding one
// panel design (and whatever tables the benchmark adds), with requests running on it
// in this process as the administrator; and the plain Qt widgets of a design, the
// peer a user would build by hand.
#include "core/dlg_file.h"
#include "core/login_state.h"
#include "core/request_environment.h"
#include "data/ado_connection.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "runtime/control_type_code.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace vesk::bench {

class PanelDatabase {
public:
    ~PanelDatabase() { SetLocalExecutor(nullptr); }

    // The database, prepared by `prepare`, with `design` as the panel node `nodeId`
    // (type 2); false with the reason printed.
    bool Open(const char *program, int nodeId, const CDlgFile &design,
              const std::function<bool(CADOConnection &)> &prepare = {})
    {
        const QString file = folder_.filePath(QStringLiteral("vesk.db"));
        QString error;
        if (!CreateSystemDatabaseFile(file, &error)) {
            std::fprintf(stderr, "%s: %s\n", program, qUtf8Printable(error));
            return false;
        }
        {
            CADOConnection db;
            CADORecordset rs(db);
            if (!db.Open(FileConnectionString(file)) || (prepare && !prepare(db))
                || !rs.OpenQuery(QStringLiteral("select * from model where 1=2"))
                || !rs.AddNew() || !rs.SetFieldInt(QStringLiteral("ID"), nodeId)
                || !rs.SetFieldInt(QStringLiteral("NodeType"), 2)
                || !rs.SetFieldString(QStringLiteral("NodeName"), QStringLiteral("面板"))
                || !rs.SetFieldObject(&design, QStringLiteral("ShowObject")) || !rs.Update()) {
                std::fprintf(stderr, "%s: %s %s\n", program, qUtf8Printable(db.GetLastErrorText()),
                             qUtf8Printable(rs.GetLastErrorText()));
                return false;
            }
        }
        auto service = std::make_shared<CDataService>();
        if (!service->m_MainConnection.Open(FileConnectionString(file)))
            return false;
        SetLocalExecutor(service);
        SetLoginState(LoginState{1, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
        return true;
    }

    QString file() const { return folder_.filePath(QStringLiteral("vesk.db")); }

private:
    QTemporaryDir folder_;
};

// The plain Qt widget a programmer would pick for a control of the design:
// the Qt class the control is made of, or the nearest one, set up as the
// design asks (a drop-down of the editable type is an editable combo box).
inline QWidget *PlainWidgetOf(const CDlgFile &record, QWidget *parent)
{
    switch (record.ControlKind) {
    case CONTROL_STATIC: return new QLabel(QStringLiteral("标题"), parent);
    case CONTROL_GROUPBOX: return new QGroupBox(QStringLiteral("标题"), parent);
    case CONTROL_EDIT: return new QLineEdit(parent);
    case CONTROL_RICHEDIT: return new QTextEdit(parent);
    case CONTROL_CHECKBOX: return new QCheckBox(QStringLiteral("标题"), parent);
    case CONTROL_DROPDOWN: {
        auto *combo = new QComboBox(parent);
        combo->setEditable(record.Int6 == 0); // the drop-down's type: 0 editable
        return combo;
    }
    case CONTROL_DATETIME: return new QDateTimeEdit(parent);
    case CONTROL_GRID: return new QTableWidget(parent);
    case CONTROL_PICTURE: return new QLabel(parent);
    case CONTROL_ATTACHMENT: return new QLabel(QStringLiteral("附件"), parent);
    case CONTROL_RADIO: return new QRadioButton(QStringLiteral("标题"), parent);
    case CONTROL_TABCTRL: return new QTabWidget(parent);
    case CONTROL_CHECKLIST: return new QListWidget(parent);
    case CONTROL_TREE: return new QTreeWidget(parent);
    case CONTROL_SELFLIST: return new QTableWidget(parent);
    case CONTROL_ICONBOARD: {
        auto *board = new QListWidget(parent);
        board->setViewMode(QListView::IconMode);
        return board;
    }
    default: return new QPushButton(QStringLiteral("标题"), parent);
    }
}

// The controls of a design record's children as plain widgets at the same
// rectangles, those of group boxes inside them and those of tab pages on pages
// of a QTabWidget; the number of widgets made.
inline int AddPlainWidgets(const CDlgFile &record, QWidget *parent)
{
    int made = 0;
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        const CDlgFile *child = record.Child(i);
        if (!child)
            continue;
        QWidget *widget = PlainWidgetOf(*child, parent);
        widget->setObjectName(child->Name);
        widget->setGeometry(child->Left, child->Top, child->Width, child->Height);
        ++made;
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            for (qsizetype p = 0; p < child->Children.GetSize(); ++p) {
                auto *page = new QWidget;
                made += AddPlainWidgets(*child->Child(p), page);
                tabs->addTab(page, child->Child(p)->Name);
            }
        } else {
            made += AddPlainWidgets(*child, widget);
        }
        widget->show();
    }
    return made;
}

} // namespace vesk::bench
