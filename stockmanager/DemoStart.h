#pragma once
// What the program start decides before it creates anything: the token
// (command line, environment, or the documented default), whether to open
// a browser, and where the browser client's files lie.

#include <QProcessEnvironment>
#include <QStringList>

namespace Demo {

struct TStartSettings {
    QString Token;          // the agent's token
    bool NoBrowser = false; // -nobrowser or /nobrowser, case ignored
    int MainThreadTimeout = 0; // ms a request waits for the main thread; 0: no limit
    QString Error;          // a bad command line, said in one sentence
};

// "--token VALUE" or "--token=VALUE" wins over STOCKMANAGER_TOKEN, which
// wins over the default; an empty environment variable counts as unset.
TStartSettings ReadStartSettings(const QStringList& AArguments, const QProcessEnvironment& AEnvironment);

// The first of the program's directory, its parent and its parent's parent
// that holds an index.html; the last one when none does. Ends with "/".
QString FindWebRoot(const QString& AProgramDir);

// Whether a browser can show anything: a real display, not the offscreen
// or minimal platform.
bool HasDisplay();
// Opens the address in the desktop's default browser; false when that is
// not possible here.
bool OpenInBrowser(const QString& AUrl);

} // namespace Demo
