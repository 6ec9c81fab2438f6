/*
 * Shows Windows-style message boxes with Qt: the type bits choose the buttons, icon and default
 * button, and the clicked button maps back to an ID answer. messageBox resolves the caption, then
 * defers to an installed handler, prints to standard error where there is no QApplication, shows
 * the box directly on the application's thread, or else runs it there through a blocking queued
 * call. One mutex guards both the handler and the program title.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

#include <cstdio>

namespace platform {

namespace {

QMutex handlerMutex;
MessageBoxHandler installedHandler;
QString installedTitle;

// Returns a copy taken under the lock, so the handler is later called without holding it.
MessageBoxHandler currentHandler()
{
    QMutexLocker lock(&handlerMutex);
    return installedHandler;
}

QString buttonText(int answer)
{
    switch (answer) {
    case IDOK: return QStringLiteral("确定");
    case IDCANCEL: return QStringLiteral("取消");
    case IDABORT: return QStringLiteral("中止");
    case IDRETRY: return QStringLiteral("重试");
    case IDIGNORE: return QStringLiteral("忽略");
    case IDYES: return QStringLiteral("是");
    case IDNO: return QStringLiteral("否");
    }
    return QString();
}

QMessageBox::ButtonRole buttonRole(int answer)
{
    switch (answer) {
    case IDOK: return QMessageBox::AcceptRole;
    case IDCANCEL: return QMessageBox::RejectRole;
    case IDYES: return QMessageBox::YesRole;
    case IDNO: return QMessageBox::NoRole;
    }
    // Abort, Retry and Ignore have no matching role and fall to ActionRole.
    return QMessageBox::ActionRole;
}

QMessageBox::Icon boxIcon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The answer when the box is closed without a button: Cancel where there is one,
// otherwise what Windows gives for such boxes (OK, or No for a yes/no question).
int closeAnswer(UINT type)
{
    // For MB_ABORTRETRYIGNORE there is neither Cancel nor No, so the first answer, IDABORT, is
    // given.
    const QList<int> answers = messageBoxAnswers(type);
    if (answers.contains(IDCANCEL))
        return IDCANCEL;
    if (answers.contains(IDNO))
        return IDNO;
    return answers.first();
}

// What a title bar takes beside its caption: the window's icon and its buttons.
constexpr int kTitleBarExtra = 150;

int showBox(QWidget *parent, const QString &text, const QString &caption, UINT type)
{
    QMessageBox box(boxIcon(type), caption, text, QMessageBox::NoButton, parent);
    QHash<QAbstractButton *, int> answerOf;
    const QList<int> answers = messageBoxAnswers(type);
    const int defaultAnswer = messageBoxDefaultAnswer(type);
    for (int answer : answers) {
        QPushButton *button = box.addButton(buttonText(answer), buttonRole(answer));
        answerOf.insert(button, answer);
        if (answer == defaultAnswer)
            box.setDefaultButton(button);
        // Escape closes with Cancel, or with the only button of an OK box.
        if (answer == IDCANCEL || (answers.size() == 1))
            box.setEscapeButton(button);
    }
    // The title bar draws the caption in a bold face beside the window's icon and
    // buttons; a box narrower than that would show the caption cut to "…".
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // A caption 200 pixels wide in bold asks for a spacer of 350 pixels across every column of a
    // new bottom row, which keeps the box at least that wide; a layout that is not a grid gets
    // none.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarExtra;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0,
                      1, grid->columnCount());
    box.exec();
    // A close through no button in the map falls back to closeAnswer.
    return answerOf.value(box.clickedButton(), closeAnswer(type));
}

} // namespace

QList<int> messageBoxAnswers(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    }
    return {IDOK};
}

int messageBoxDefaultAnswer(UINT type)
{
    const QList<int> answers = messageBoxAnswers(type);
    // The default-button bits give a zero-based index: MB_YESNO | MB_DEFBUTTON2 gives 1, so IDNO;
    // MB_DEFBUTTON3 on the same box is out of range and gives the first, IDYES.
    const qsizetype index = (type & MB_DEFMASK) >> 8;
    return index < answers.size() ? answers.at(index) : answers.first();
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    QMutexLocker lock(&handlerMutex);
    std::swap(installedHandler, handler);
    return handler;
}

QString programTitle()
{
    QMutexLocker lock(&handlerMutex);
    return installedTitle.isEmpty() ? QStringLiteral("提示") : installedTitle;
}

void setProgramTitle(const QString &title)
{
    QMutexLocker lock(&handlerMutex);
    installedTitle = title;
}

int messageBox(QWidget *parent, const QString &text, const QString &givenCaption, UINT type)
{
    // The caption is filled in before the handler runs, so handlers see the program's title too.
    const QString caption = givenCaption.isEmpty() ? programTitle() : givenCaption;
    if (const MessageBoxHandler handler = currentHandler())
        return handler(MessageBoxRequest{parent, text, caption, type});

    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app) {
        // No widgets in this process: say it where someone can read it, and go on.
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return closeAnswer(type);
    }
    if (QThread::currentThread() == app->thread())
        return showBox(parent, text, caption, type);
    // Starts as the close answer, which is returned if the queued call does not run; the captured
    // references stay valid because this thread waits for the box to end.
    int answer = closeAnswer(type);
    QMetaObject::invokeMethod(
        app, [&] { answer = showBox(parent, text, caption, type); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace platform
