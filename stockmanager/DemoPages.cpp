/*
 * Serves the browser client's static files over HTTP on 127.0.0.1. The constructor binds the
 * server and routes every request method to CommandGet. CommandGet maps the request path to a file
 * below the web root, resolves links, checks that the result still lies below the resolved root,
 * and answers with the file's bytes or a plain-text error. ContentTypeOf picks the type from the
 * requested path's extension, and TFile closes the descriptor on every return.
 */
#include "DemoPages.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Answer(THttpResponseInfo& AResponse, int AStatus, const std::string& AText) {
    AResponse.StatusCode = AStatus;
    AResponse.ContentType = "text/plain; charset=utf-8";
    AResponse.ContentText = AText;
}

// Uses the extension of the last path segment, lowercased. /css/Site.CSS gives .css, while
// /a.b/readme has its dot before the last slash, gets no extension and falls to octet-stream.
std::string ContentTypeOf(const std::string& APath) {
    const std::size_t Dot = APath.rfind('.');
    const std::size_t Slash = APath.rfind('/');
    std::string Ending =
        Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash) ? "" : APath.substr(Dot);
    for (char& C : Ending)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    if (Ending == ".html")
        return "text/html; charset=utf-8";
    if (Ending == ".css")
        return "text/css; charset=utf-8";
    if (Ending == ".js")
        return "application/javascript; charset=utf-8";
    if (Ending == ".svg")
        return "image/svg+xml";
    return "application/octet-stream";
}

// The real path with every link resolved; empty when it does not exist.
std::string RealPath(const std::string& APath) {
    char Buffer[PATH_MAX];
    return ::realpath(APath.c_str(), Buffer) ? std::string(Buffer) : std::string();
}

// Closes the file (and so releases its lock) however the answer ends.
struct TFile {
    int Fd = -1;
    ~TFile() {
        if (Fd >= 0)
            ::close(Fd);
    }
};

} // namespace

// FRoot always ends with a slash, so appending a relative path to FRootPath joins correctly.
TPageServer::TPageServer(int APort, const QString& ARoot)
    : FRoot(ARoot.endsWith(u'/') ? ARoot : ARoot + u'/'), FRootPath(QFile::encodeName(FRoot).toStdString()),
      FServer(std::make_unique<THttpServer>()) {
    FServer->DefaultPort = APort;
    FServer->Bindings.clear();
    FServer->Bindings.push_back({"127.0.0.1", APort, false});
    // Every method is answered alike: the handler looks at the path only.
    auto Handler = [this](THttpConnection&, THttpRequestInfo& ARequest, THttpResponseInfo& AResponse) {
        CommandGet(ARequest, AResponse);
    };
    FServer->OnCommandGet.Set(Handler);
    FServer->OnCommandOther.Set(Handler);
    FServer->SetActive(true);
}

TPageServer::~TPageServer() {
    FServer->SetActive(false);
}

int TPageServer::Port() const {
    const std::vector<int> Ports = FServer->ListeningPorts();
    return Ports.empty() ? 0 : Ports.front();
}

void TPageServer::CommandGet(const THttpRequestInfo& ARequest, THttpResponseInfo& AResponse) const {
    AResponse.CustomHeaders.set("X-Content-Type-Options", "nosniff");
    std::string Path = ARequest.Document;
    // An empty path or a bare / asks for index.html.
    if (Path.empty() || Path == "/")
        Path = "/index.html";
    // Any .., colon or NUL byte is refused before the file system is touched.
    if (Path.find("..") != std::string::npos || Path.find(':') != std::string::npos ||
        Path.find('\0') != std::string::npos)
        return Answer(AResponse, 400, "Invalid path.");

    // The leading slash is removed and backslashes become slashes, so the rest joins onto
    // FRootPath.
    std::string Relative = Path.front() == '/' ? Path.substr(1) : Path;
    for (char& C : Relative)
        if (C == '\\')
            C = '/';
    // The file must lie below the root once every link is resolved.
    const std::string Root = RealPath(FRootPath);
    const std::string File = Root.empty() ? std::string() : RealPath(FRootPath + Relative);
    if (File.empty())
        return Answer(AResponse, 404, "Not found: " + Path);
    // Comparing against Root plus a slash keeps a sibling such as /srv/web2 from passing for root
    // /srv/web.
    if (File.compare(0, Root.size() + 1, Root + "/") != 0)
        return Answer(AResponse, 400, "Invalid path.");

    TFile Opened;
    // O_NOFOLLOW refuses a final link, and O_NONBLOCK keeps open from waiting on a FIFO. fstat
    // then admits regular files only.
    Opened.Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat Info {};
    if (Opened.Fd < 0 || ::fstat(Opened.Fd, &Info) != 0 || !S_ISREG(Info.st_mode))
        return Answer(AResponse, 404, "Not found: " + Path);
    // Other readers may share the file; a writer holding it keeps us out.
    if (::flock(Opened.Fd, LOCK_SH | LOCK_NB) != 0)
        return Answer(AResponse, 503, "File is being written: " + Path);
    std::string Content;
    // The buffer is sized from fstat. The loop retries on EINTR and stops at end of file or on
    // error, and the final resize drops whatever was not read.
    Content.resize(static_cast<std::size_t>(Info.st_size));
    std::size_t Done = 0;
    while (Done < Content.size()) {
        const ssize_t Got = ::read(Opened.Fd, Content.data() + Done, Content.size() - Done);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            break;
        Done += static_cast<std::size_t>(Got);
    }
    Content.resize(Done);

    AResponse.StatusCode = 200;
    AResponse.ContentType = ContentTypeOf(Path);
    AResponse.CustomHeaders.set("Cache-Control", "no-store");
    AResponse.ContentBytes = std::move(Content);
}
