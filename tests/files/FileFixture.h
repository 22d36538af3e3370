#pragma once
// A released directory below the test program's directory, a directory
// outside it, and helpers to look at both with plain file calls.

#include "Core.h"
#include "DorvikAgent.h"
#include "Enumerators.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace FileTests {

class TReleasedDirectory {
public:
    TReleasedDirectory();

    bool Valid() const { return FRoot.isValid() && FOutside.isValid(); }
    QString Root() const { return FRoot.path(); }
    QString Outside() const { return FOutside.path(); }
    // A context that releases Root() with the given size limit.
    TDorvikContext Context(int AMaxFileBytes = 1048576) const;

    QString InRoot(const QString& ARelative) const { return Root() + u'/' + ARelative; }
    QString InOutside(const QString& ARelative) const { return Outside() + u'/' + ARelative; }
    // Creates the parent directories as needed.
    static void Put(const QString& APath, const QByteArray& ABytes);
    static QByteArray Bytes(const QString& APath);
    static bool Exists(const QString& APath);
    static bool MakeDirectory(const QString& APath);
    static bool MakeSymlink(const QString& ATarget, const QString& ALink);
    // Every entry below ADirectory (recursively, links not followed), as
    // relative paths, sorted.
    static QStringList Tree(const QString& ADirectory);

private:
    QTemporaryDir FRoot;
    QTemporaryDir FOutside;
};

// The "error" member of a JSON answer.
QString ErrorOf(const TDorvikResponse& R);
// A JSON string as text (empty for anything else).
inline QString TextOf(const TJson& AValue) {
    return AValue.is_string() ? QString::fromStdString(AValue.get<std::string>()) : QString();
}
// The "data" member of a JSON answer (null when there is none).
TJson DataOf(const TDorvikResponse& R);

// An agent that releases ADirectory with full file access; requests go
// through the agent's routing as a client's would.
class TAgentHost {
public:
    explicit TAgentHost(const TReleasedDirectory& ADirectory);
    // AUrl is the path with its query as a client sends it (percent-encoded).
    TDorvikResponse Call(const char* AMethod, const QString& AUrl, const QString& ABody = QString());

    TDorvikAgent Agent;
};

class TFileAgentTest : public ::testing::Test {
public:
    using TAgentHost = FileTests::TAgentHost;

protected:
    TReleasedDirectory Dir;
    TAgentHost Host{Dir};
    TDorvikAgent& Agent = Host.Agent;

    void SetUp() override { ASSERT_TRUE(Dir.Valid()); }
    TDorvikResponse Call(const char* AMethod, const QString& AUrl, const QString& ABody = QString()) {
        return Host.Call(AMethod, AUrl, ABody);
    }
    QString In(const QString& ARelative) const { return Dir.InRoot(ARelative); }
};

} // namespace FileTests
