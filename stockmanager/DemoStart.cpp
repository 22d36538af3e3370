#include "DemoStart.h"

#include "DemoMain.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>

namespace Demo {

TStartSettings ReadStartSettings(const QStringList& AArguments, const QProcessEnvironment& AEnvironment) {
    TStartSettings Settings;
    Settings.Token = QString::fromLatin1(TMainFormOptions::DefaultToken);
    const QString FromEnvironment = AEnvironment.value(QStringLiteral("STOCKMANAGER_TOKEN"));
    if (!FromEnvironment.isEmpty())
        Settings.Token = FromEnvironment;
    for (qsizetype I = 1; I < AArguments.size(); ++I) {
        const QString& Argument = AArguments[I];
        if (Argument.compare(QStringLiteral("-nobrowser"), Qt::CaseInsensitive) == 0 ||
            Argument.compare(QStringLiteral("/nobrowser"), Qt::CaseInsensitive) == 0) {
            Settings.NoBrowser = true;
        } else if (Argument == QLatin1String("--token")) {
            if (I + 1 >= AArguments.size()) {
                Settings.Error = QStringLiteral("--token needs a value.");
                return Settings;
            }
            Settings.Token = AArguments[++I];
            if (Settings.Token.isEmpty()) {
                Settings.Error = QStringLiteral("The token must not be empty.");
                return Settings;
            }
        } else if (Argument.startsWith(QLatin1String("--token="))) {
            Settings.Token = Argument.mid(8);
            if (Settings.Token.isEmpty()) {
                Settings.Error = QStringLiteral("The token must not be empty.");
                return Settings;
            }
        }
    }
    return Settings;
}

QString FindWebRoot(const QString& AProgramDir) {
    QDir Candidate(AProgramDir);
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
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool OpenInBrowser(const QString& AUrl) {
    return QProcess::startDetached(QStringLiteral("xdg-open"), {AUrl});
}

} // namespace Demo
