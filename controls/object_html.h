#pragma once

#include "controls/runtime_control.h"

#include "platform/browser_host.h"

// The HTML object of a running panel (control kind 26): a browser showing a page
// of the program folder or a web address. The panel calls the page's script
// functions (74) and sends it elsewhere (75); a page of the program folder calls
// window.external.HtmlJs(text), which runs the control's configured messages
// with values the page passes.
class CObjectHtml : public platform::BrowserHost, public RuntimeControl {
public:
    explicit CObjectHtml(QWidget *parent = nullptr);

    using RuntimeControl::CreateRuntimeWindow;

    // S0 (name), S1 (page), S2 (message list), E0 (scroll bars).
    void ReadDesign(const CDlgFile &record) override;

    // The control has no value of its own.
    QString Value() const override { return QString(); }
    void SetValue(const QString &) override {}

    // A page below the program folder, or an address beginning with "http" in
    // any letter case, used as it is.
    void Navigate(const QString &page);
    // The page function's result as text; empty when there is none.
    QString CallScript(const QString &function, const QString &argument);
    // The bridge: "N@name=value;..." runs ITEM N of the message list, without
    // "N@" every ITEM, with the page's values for their parameters. Always true.
    bool HtmlJs(const QString &text);

    // How long code 74 waits for the page's answer.
    static constexpr int kScriptWaitMs = 3000;

    QString Page;
    QString MessageList;
    int ScrollBars = 1;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;

private:
    // One ITEM of the list; false when the walk is to stop.
    bool RunItem(const QString &condition, const QString &target, int mode, int code, QString parameter,
                 const QList<QPair<QString, QString>> &values);
};
