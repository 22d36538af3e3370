/*
 * Startup helpers that keep no state. ReadStartSettings turns the command line and environment
 * into a TStartSettings. FindWebRoot locates the directory holding index.html. HasDisplay tells
 * whether a browser could show anything, and OpenInBrowser hands an address to xdg-open.
 */
#include "DemoStart.h"

#include "DemoMain.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace Demo {

namespace {

// "--NAME VALUE" or "--NAME=VALUE" at AArguments[AIndex]: false when it is
// another argument; AIndex ends on the value's argument.
bool OptionValue(const QStringList& AArguments, qsizetype& AIndex, QLatin1String AName, QString& AValue,
                 QString& AError) {
    const QString& Argument = AArguments[AIndex];
    if (Argument == AName) {
        // Returns true with AError set when the option is the last argument: prog --token gives
        // "--token needs a value."
        if (AIndex + 1 >= AArguments.size()) {
            AError = AName + QStringLiteral(" needs a value.");
            return true;
        }
        AValue = AArguments[++AIndex];
        return true;
    }
    // --token= yields an empty value, which the caller rejects.
    if (Argument.startsWith(AName + u'=')) {
        AValue = Argument.mid(AName.size() + 1);
        return true;
    }
    return false;
}

} // namespace

TStartSettings ReadStartSettings(const QStringList& AArguments, const QProcessEnvironment& AEnvironment) {
    TStartSettings Settings;
    Settings.Token = QString::fromLatin1(TMainFormOptions::DefaultToken);
    const QString FromEnvironment = AEnvironment.value(QStringLiteral("STOCKMANAGER_TOKEN"));
    if (!FromEnvironment.isEmpty())
        Settings.Token = FromEnvironment;
    // Index 0 is the program name. Parsing stops at the first error, and arguments matching no
    // option are skipped.
    for (qsizetype I = 1; I < AArguments.size() && Settings.Error.isEmpty(); ++I) {
        const QString& Argument = AArguments[I];
        QString Value;
        if (Argument.compare(QStringLiteral("-nobrowser"), Qt::CaseInsensitive) == 0 ||
            Argument.compare(QStringLiteral("/nobrowser"), Qt::CaseInsensitive) == 0) {
            Settings.NoBrowser = true;
        } else if (OptionValue(AArguments, I, QLatin1String("--token"), Value, Settings.Error)) {
            Settings.Token = Value;
            if (Settings.Error.isEmpty() && Settings.Token.isEmpty())
                Settings.Error = QStringLiteral("The token must not be empty.");
        } else if (OptionValue(AArguments, I, QLatin1String("--main-thread-timeout"), Value,
                               Settings.Error)) {
            bool Ok = false;
            // abc fails to convert and -5 is negative, so both set the error; 0 is accepted as no
            // limit.
            Settings.MainThreadTimeout = Value.toInt(&Ok);
            if (Settings.Error.isEmpty() && (!Ok || Settings.MainThreadTimeout < 0))
                Settings.Error =
                    QStringLiteral("--main-thread-timeout needs a number of milliseconds, 0 for no limit.");
        }
    }
    return Settings;
}

QString FindWebRoot(const QString& AProgramDir) {
    QDir Candidate(AProgramDir);
    // Checks the start directory, then its parent. After the second miss the candidate is already
    // the grandparent, which is returned unchecked: /opt/app/bin gives /opt/app if that holds
    // index.html, else /opt.
    for (int Level = 0; Level < 2; ++Level) {
        if (QFileInfo(Candidate.filePath(QStringLiteral("index.html"))).isFile())
            break;
        Candidate.setPath(QDir::cleanPath(Candidate.filePath(QStringLiteral(".."))));
    }
    QString Root = Candidate.path();
    if (!Root.endsWith(u'/'))
        Root += u'/';
    return Root;
}

bool HasDisplay() {
    const QString Platform = QGuiApplication::platformName();
    if (Platform == QLatin1String("offscreen") || Platform == QLatin1String("minimal"))
        return false;
    // Otherwise an X11 or Wayland display variable must be set.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool OpenInBrowser(const QString& AUrl) {
    // True means xdg-open was started, not that a browser opened the page.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {AUrl});
}

} // namespace Demo
