#pragma once

// A logged-in main frame, on SQLite and on PostgreSQL, whose automatic transactions
// run on the automation part's runner and on a clock the test sets.
#include "../shell/frame_commands_fixture.h"

#include "automation/automation_registration.h"
#include "automation/transaction_clock.h"
#include "automation/transaction_parameter_editor.h"
#include "automation/transaction_tip.h"
#include "shell/frame_dialogs.h"

#include "core/date_text.h"

#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>
#include <QTableWidget>

namespace vesk::test {

// The transactions' clock: frozen at a time the test sets, or running on from it
// with the computer's clock.
class TestClock {
public:
    TestClock()
        : previous_(SetTransactionClock([this] { return now(); }))
    {
        set(QDateTime(QDate(2030, 5, 1), QTime(9, 0)), false);
    }
    ~TestClock() { SetTransactionClock(previous_); }

    void set(const QDateTime &time, bool running)
    {
        base_ = time;
        running_ = running;
        elapsed_.start();
    }
    QDateTime now() const { return running_ ? base_.addMSecs(elapsed_.elapsed()) : base_; }
    // Moves a frozen clock on.
    void advanceMs(qint64 ms) { base_ = base_.addMSecs(ms); }

private:
    TransactionClock previous_;
    QDateTime base_;
    QElapsedTimer elapsed_;
    bool running_ = false;
};

// Answers modal dialogs of kind T with the given steps in turn, one step per dialog
// shown (a step that leaves its dialog open gets the next step); without a step left
// `otherwise` runs, which cancels the dialog unless it is set.
template <class T>
class ModalSteps {
public:
    ModalSteps()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            if (steps.empty()) {
                if (otherwise)
                    otherwise(*dialog);
                else
                    dialog->reject();
                return;
            }
            auto step = std::move(steps.front());
            steps.pop_front();
            step(*dialog);
        });
        timer_.start();
    }
    std::deque<std::function<void(T &)>> steps;
    std::function<void(T &)> otherwise;
    int shown = 0;

private:
    QTimer timer_;
};

class RunnerTest : public FrameEngineTest {
protected:
    void SetUp() override
    {
        RegisterAutomation();
        FrameEngineTest::SetUp();
        Exec(QStringLiteral("create table Debt(ID int, Amount int)"));
    }
    void TearDown() override
    {
        FrameEngineTest::TearDown();
        RegisterTransactionRunner({});
        RegisterTransactionParameterEditor({});
        RegisterFrameDialog(ID_AUTO_TRANSACTION, {});
    }

    CTransactionTip &tip() { return *dynamic_cast<CTransactionTip *>(frame->TransactionTip()); }
    QTableWidget &list() { return *tip().StatusList(); }

    // One row of table "Auto"; an empty start is stored as NULL.
    void AddAuto(int id, int type, const QString &sql, int cycleMinutes, const QString &start,
                 const QString &parameter = QString(), const QString &runCode = QString())
    {
        const auto text = [](const QString &value) {
            return value.isNull() ? QStringLiteral("NULL") : u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
        };
        Exec(QStringLiteral("insert into Auto(AutoID,TransactionName,TransactionType,TransactionTip,SQLText,Parameter,"
                            "RunCircle,StartTime,RunCode) values(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
                 .arg(id)
                 .arg(text(QStringLiteral("事务%1").arg(id)))
                 .arg(type)
                 .arg(text(QStringLiteral("提醒%1").arg(id)), text(sql), text(parameter))
                 .arg(cycleMinutes)
                 .arg(text(start), text(runCode)));
    }

    // Logs the group's transactions in, as the frame does after login.
    void Load(const QList<int> &ids)
    {
        QString autoSet = QStringLiteral("<CONTENTS>");
        for (int id : ids)
            autoSet += QStringLiteral("<ITEM AUTOID=\"%1\">事务%1</ITEM>").arg(id);
        frame->GroupAutoSet = autoSet + QStringLiteral("</CONTENTS>");
        frame->LoadAutoTransactions();
    }

    QString StoredStart(int id)
    {
        return Scalar(QStringLiteral("select StartTime from Auto where AutoID=%1").arg(id));
    }

    int RowOf(int id)
    {
        for (int row = 0; row < list().rowCount(); ++row)
            if (list().item(row, 0)->text() == QString::number(id))
                return row;
        return -1;
    }
    QString RowStatus(int id) { return RowOf(id) < 0 ? QString() : list().item(RowOf(id), 2)->text(); }
    QColor RowColour(int id) { return list().item(RowOf(id), 1)->foreground().color(); }

    // The texts of the balloon's lines.
    QStringList BalloonLines()
    {
        QStringList lines;
        for (int row = 0; row < frame->Balloon()->TipList()->rowCount(); ++row)
            lines << frame->Balloon()->TipList()->item(row, 1)->text();
        return lines;
    }

    void Click(int id) { platform::controlById<QPushButton>(&tip(), id)->click(); }
    void Select(int autoId) { list().setCurrentCell(RowOf(autoId), 0); }

    static QString Text(const QDateTime &time) { return FormatDateTime(time); }

    TestClock clock;
};

#define VESK_RUNNER_SUITE(suite) VESK_FRAME_ENGINE_SUITE(suite)

} // namespace vesk::test
