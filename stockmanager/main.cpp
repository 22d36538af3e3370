// Stock Manager: the application object, the data module, the main form
// with its agent, the page server for the browser client, the browser,
// and the message loop.

#include "DemoData.h"
#include "DemoMain.h"
#include "DemoPages.h"
#include "DemoStart.h"
#include "DorvikAgent.h"
#include "DorvikApplication.h"

#include <QPlainTextEdit>

#include <cstdio>
#include <memory>

namespace {

// Flushing after each line lets a process reading stdout through a pipe see the line at once.
void Say(const QString& ALine) {
    std::printf("%s\n", qPrintable(ALine));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    TDorvikApplication App(argc, argv);
    App.setApplicationDisplayName(QStringLiteral("Stock Manager"));

    // Settings come from the arguments and the environment; a non-empty Error ends the program
    // with exit code 2 before any form exists.
    const Demo::TStartSettings Start =
        Demo::ReadStartSettings(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
    if (!Start.Error.isEmpty()) {
        std::fprintf(stderr, "StockManager: %s\n", qPrintable(Start.Error));
        return 2;
    }

    // StockData is declared before MainForm, so it is destroyed after the form that holds its
    // address.
    TStockData StockData;
    TMainFormOptions Options;
    Options.Token = Start.Token;
    Options.PagePort = TPageServer::DefaultPort;
    TMainForm MainForm(&StockData, Options);
    MainForm.Agent->SetMainThreadTimeout(Start.MainThreadTimeout);
    MainForm.show();

    const QString WebRoot = Demo::FindWebRoot(QCoreApplication::applicationDirPath());
    const QString PageUrl = QStringLiteral("http://127.0.0.1:%1/").arg(TPageServer::DefaultPort);
    std::unique_ptr<TPageServer> Pages;
    // A failing page server is only reported on the form's log; the application runs on without
    // it, and Pages stays empty.
    try {
        Pages = std::make_unique<TPageServer>(TPageServer::DefaultPort, WebRoot);
    } catch (const std::exception& E) {
        MainForm.memLog->appendPlainText(QStringLiteral("The page server did not come up: ") +
                                         QString::fromUtf8(E.what()));
    }
    // The browser opens only when the server is up, no-browser was not asked for and a display
    // exists.
    if (Pages && !Start.NoBrowser && Demo::HasDisplay())
        Demo::OpenInBrowser(PageUrl);

    if (MainForm.Agent->Active())
        Say(QStringLiteral("Agent: %1 (MCP at %1/mcp), token %2")
                .arg(MainForm.Agent->BaseUrl(), Start.Token == QLatin1String(TMainFormOptions::DefaultToken)
                                                    ? Start.Token
                                                    : QStringLiteral("of your own")));
    else
        Say(QStringLiteral("Agent: not running (see the log page)."));
    Say(Pages ? QStringLiteral("Page server: %1 (web root %2)").arg(PageUrl, WebRoot)
              : QStringLiteral("Page server: not running (see the log page)."));

    const int Result = App.exec();
    // The page server is stopped as soon as the message loop returns, before the form and data go
    // out of scope.
    Pages.reset();
    return Result;
}
