#include "script/HttpCli.h"
#include "script/HttpMessage.h"
#include "script/HttpUrl.h"
#include "script/InternetCommands.h"
#include "script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace cvn {
namespace {

TEST(HttpUrl, PartsOfAbsoluteUrls) {
    THttpUrl u;
    ASSERT_TRUE(ParseHttpUrl("http://bob:s3cret@files.example.org:8080/dl/app.zip?v=2", u));
    EXPECT_EQ(u.scheme, "http");
    EXPECT_EQ(u.user, "bob");
    EXPECT_EQ(u.password, "s3cret");
    EXPECT_EQ(u.host, "files.example.org");
    EXPECT_EQ(u.port, 80 * 101);
    EXPECT_EQ(u.path, "/dl/app.zip?v=2");
    EXPECT_EQ(HttpDocumentName(u.path), "app.zip");

    ASSERT_TRUE(ParseHttpUrl("example.org", u)) << "no scheme: http";
    EXPECT_EQ(u.scheme, "http");
    EXPECT_EQ(u.port, 80);
    EXPECT_EQ(u.path, "/");
    EXPECT_EQ(HttpDocumentName(u.path), "document.htm");
    ASSERT_TRUE(ParseHttpUrl("http:example.org?q=1", u));
    EXPECT_EQ(u.host, "example.org");
    EXPECT_EQ(u.path, "/?q=1") << "a query right after the host still gets the root path";
    ASSERT_TRUE(ParseHttpUrl("HTTPS://secure.example.org/a/", u));
    EXPECT_EQ(u.scheme, "https");
    EXPECT_EQ(u.port, 443);
    EXPECT_EQ(HttpDocumentName(u.path), "");

    EXPECT_FALSE(ParseHttpUrl("/only/a/path", u));
    EXPECT_FALSE(ParseHttpUrl("http://host:0/", u));
    EXPECT_FALSE(ParseHttpUrl("http://host:65536/", u));
    EXPECT_FALSE(ParseHttpUrl("http://host:8o/", u));
    EXPECT_FALSE(ParseHttpUrl("http://user@/", u));

    EXPECT_EQ(EscapeUrlSpaces("http://h/my file 2.txt"), "http://h/my%20file%202.txt");
    EXPECT_EQ(Base64("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(Base64("ab"), "YWI=");
}

TEST(HttpRequest, HeadLinesInTheirOrder) {
    THttpUrl u;
    ASSERT_TRUE(ParseHttpUrl("http://example.org/check.txt", u));
    EXPECT_EQ(BuildHttpRequestHead(u, -1),
              "GET /check.txt HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
              "User-Agent: Mozilla/3.0 (compatible)\r\n"
              "Host: example.org\r\n"
              "\r\n");
    ASSERT_TRUE(ParseHttpUrl("http://Aladdin:open sesame@127.0.0.1:8000/form", u));
    EXPECT_EQ(BuildHttpRequestHead(u, 7),
              "POST /form HTTP/1.0\r\n"
              "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\n"
              "User-Agent: Mozilla/3.0 (compatible)\r\n"
              "Host: 127.0.0.1:8000\r\n"
              "Content-Length: 7\r\n"
              "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
              "\r\n");
}

// Feeds a recorded reply in pieces of `step` bytes, then the close.
struct Parsed {
    THttpReplyParser::TState state;
    std::string body;
};
Parsed Parse(THttpReplyParser& p, std::string_view bytes, size_t step, bool close = true) {
    Parsed r{};
    p.onBody = [&](const char* d, size_t n) {
        r.body.append(d, n);
        return true;
    };
    for (size_t at = 0; at < bytes.size() && (p.State() == THttpReplyParser::TState::Header ||
                                              p.State() == THttpReplyParser::TState::Body);
         at += step)
        p.Feed(bytes.data() + at, std::min(step, bytes.size() - at));
    r.state = close ? p.Closed() : p.State();
    return r;
}

TEST(HttpReply, RecordedRepliesInAnyPieces) {
    using S = THttpReplyParser::TState;
    const std::string ok = "HTTP/1.1 200 OK\r\nServer: test\r\nContent-Type: Text/Plain\r\n"
                           "Content-Length:   11\r\n\r\nhello world-and-more";
    for (size_t step : {1, 7, 4096}) {
        THttpReplyParser p;
        Parsed r = Parse(p, ok, step, false);
        EXPECT_EQ(r.state, S::Done) << "the announced length ends the reply, step " << step;
        EXPECT_EQ(r.body, "hello world");
        EXPECT_EQ(p.Status(), 200);
        EXPECT_EQ(p.ContentType(), "text/plain");
        EXPECT_EQ(p.HeaderLines().size(), 3u);
    }
    {
        THttpReplyParser p; // no length: the close ends it
        Parsed r = Parse(p, "HTTP/1.0 200 OK\nX: y\n\nline1\r\nline2", 3);
        EXPECT_EQ(r.state, S::Done);
        EXPECT_EQ(r.body, "line1\r\nline2");
        EXPECT_EQ(p.ContentLength(), -1);
    }
    {
        THttpReplyParser p;
        Parsed r = Parse(p, "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope!", 5);
        EXPECT_EQ(r.state, S::Done);
        EXPECT_EQ(p.Status(), 404);
        EXPECT_EQ(p.Reason(), "Not Found");
        EXPECT_EQ(r.body, "") << "an error reply is not read on";
    }
    {
        THttpReplyParser p;
        Parsed r = Parse(p, "<html><body>no header</body>\n</HTML>", 2);
        EXPECT_EQ(r.state, S::Done);
        EXPECT_EQ(r.body, "<html><body>no header</body>\n</HTML>");
        EXPECT_EQ(p.ContentType(), "text/html");
    }
    {
        THttpReplyParser p;
        Parsed r = Parse(p, "HTTP/1.1 302 Found\r\nLocation: /new\r\n\r\nmoved", 9, false);
        EXPECT_EQ(r.state, S::Done);
        EXPECT_EQ(p.Location(), "/new");
        EXPECT_EQ(r.body, "");
    }
    {
        THttpReplyParser p;
        EXPECT_EQ(Parse(p, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 100, false).state, S::Done);
    }
}

TEST(HttpReply, BrokenRepliesFailWithAReason) {
    using S = THttpReplyParser::TState;
    auto failure = [](std::string_view bytes) {
        THttpReplyParser p;
        Parsed r = Parse(p, bytes, 13);
        EXPECT_EQ(r.state, S::Failed) << bytes.substr(0, 40);
        return p.Failure();
    };
    EXPECT_EQ(failure("HTTP/1.1 200 OK\r\nContent-Le"),
              "the connection closed before the reply header ended");
    EXPECT_EQ(failure("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n12345"),
              "the connection closed before the whole document arrived");
    EXPECT_EQ(failure(""), "the server closed the connection without a reply");
    EXPECT_EQ(failure("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
              "chunked replies are not supported");
    EXPECT_EQ(failure("SSH-2.0-OpenSSH\r\n"), "not an HTTP reply");
    EXPECT_EQ(failure("HTTP/1.1 2x0 OK\r\n\r\n"), "the reply has no valid status line");
    EXPECT_EQ(failure("HTTP/1.1 200 OK\r\nX: " + std::string(THttpReplyParser::kLineLimit, 'a') + "\r\n\r\n"),
              "HTTP line too long");
    std::string endless = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 300; ++i)
        endless += "X-Filler: 1\r\n";
    EXPECT_EQ(failure(endless), "too many header lines");
}

// A network of recorded replies, one per connection in order; it keeps what was sent.
class FakeNetwork final : public THttpNetwork {
public:
    struct Conn final : THttpConnection {
        FakeNetwork* net;
        std::string reply;
        size_t at = 0;
        bool Send(const char* d, size_t n) override {
            net->sent.back().append(d, n);
            return true;
        }
        long Receive(char* buf, size_t n) override {
            if (net->abortAfter >= 0 && at >= size_t(net->abortAfter)) {
                if (net->onIdle) net->onIdle();
                if (!(*net->idle)()) return -1;
            }
            size_t k = std::min<size_t>({n, reply.size() - at, 5});
            std::copy_n(reply.data() + at, k, buf);
            at += k;
            return long(k);
        }
    };
    std::unique_ptr<THttpConnection> Connect(const std::string& host, uint16_t port, const THttpIdle& idle_,
                                             std::string& reason) override {
        idle = &idle_;
        hosts.push_back(host + ":" + std::to_string(port));
        if (replies.empty()) {
            reason = "can't resolve hostname to IP address";
            return nullptr;
        }
        auto c = std::make_unique<Conn>();
        c->net = this;
        c->reply = replies.front();
        if (!loop) replies.pop_front();
        sent.emplace_back();
        return c;
    }
    std::deque<std::string> replies;
    bool loop = false;
    std::vector<std::string> hosts;
    std::vector<std::string> sent;
    long abortAfter = -1;
    std::function<void()> onIdle;
    const THttpIdle* idle = nullptr;
};

TEST(HttpCli, RedirectsAreFollowedAndBounded) {
    FakeNetwork net;
    net.replies = {"HTTP/1.1 301 Moved\r\nLocation: /new\r\n\r\n",
                   "HTTP/1.0 302 Found\r\nLocation: http://mirror.example.net:81/file.bin\r\n\r\n",
                   "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nBINARY"};
    THttpCli cli(net, nullptr);
    std::string body = "form=1";
    std::string got;
    cli.url = "http://example.org/old";
    cli.sendBody = &body;
    cli.receive = [&](const char* d, size_t n) {
        got.append(d, n);
        return true;
    };
    ASSERT_TRUE(cli.Post());
    EXPECT_EQ(got, "BINARY");
    EXPECT_EQ(net.hosts,
              (std::vector<std::string>{"example.org:80", "example.org:80", "mirror.example.net:81"}));
    ASSERT_EQ(net.sent.size(), 3u);
    EXPECT_TRUE(net.sent[0].starts_with("POST /old HTTP/1.0\r\n"));
    EXPECT_TRUE(net.sent[0].ends_with("\r\n\r\nform=1"));
    EXPECT_TRUE(net.sent[1].starts_with("GET /new HTTP/1.0\r\n")) << "a redirected POST becomes a GET";
    EXPECT_EQ(net.sent[1].find("form=1"), std::string::npos);
    EXPECT_TRUE(net.sent[2].starts_with("GET /file.bin HTTP/1.0\r\n"));
    EXPECT_NE(net.sent[2].find("Host: mirror.example.net:81\r\n"), std::string::npos);
    EXPECT_EQ(cli.StatusCode(), 200);
    EXPECT_EQ(cli.ReceivedCount(), 6);
    EXPECT_EQ(cli.ContentLength(), 6);
    EXPECT_EQ(cli.DocumentName(), "old");

    FakeNetwork loop;
    loop.replies = {"HTTP/1.1 302 Found\r\nLocation: /again\r\n\r\n"};
    loop.loop = true;
    THttpCli looping(loop, nullptr);
    looping.url = "http://example.org/again";
    EXPECT_FALSE(looping.Get());
    EXPECT_EQ(looping.StatusCode(), 404);
    EXPECT_EQ(looping.ReasonPhrase(), "too many redirects");
    EXPECT_EQ(loop.hosts.size(), size_t(THttpCli::kMaxRedirects + 1));
}

TEST(HttpCli, FailuresEndWithTheirStatus) {
    FakeNetwork none;
    THttpCli cli(none, nullptr);
    cli.url = "http://no.such.host/";
    EXPECT_FALSE(cli.Get());
    EXPECT_EQ(cli.StatusCode(), 404);
    EXPECT_EQ(cli.ReasonPhrase(), "can't resolve hostname to IP address");
    EXPECT_FALSE(cli.Post());
    EXPECT_EQ(cli.ReasonPhrase(), "HTTP component has nothing to post");
    cli.url = "ftp://example.org/x";
    EXPECT_FALSE(cli.Get());
    EXPECT_EQ(cli.ReasonPhrase(), "unsupported URL scheme ftp");
    cli.url = "https://example.org/x";
    EXPECT_FALSE(cli.Get()) << "no TLS client given";

    FakeNetwork net;
    net.replies = {"HTTP/1.1 403 Forbidden\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n" + std::string(100, 'x')};
    THttpCli second(net, nullptr);
    second.url = "http://example.org/secret";
    EXPECT_FALSE(second.Get());
    EXPECT_EQ(second.StatusCode(), 403);
    EXPECT_EQ(second.ReasonPhrase(), "Forbidden");

    // Abort from the pump, as a script's AbortDownload would, after 20 bytes of body.
    net.abortAfter = 40;
    int pieces = 0;
    second.onDocumentData = [&](THttpCli&, const char*, size_t) { ++pieces; };
    net.onIdle = [&] { second.Abort(); };
    second.url = "http://example.org/big";
    EXPECT_FALSE(second.Get());
    EXPECT_EQ(second.StatusCode(), 404);
    EXPECT_EQ(second.ReasonPhrase(), "Connection aborted on request");
    EXPECT_FALSE(second.Busy());
    EXPECT_GT(pieces, 0);
    EXPECT_LT(second.ReceivedCount(), 100);
}

using InternetCommands = test::ScriptFixture;
using test::St;

TEST_F(InternetCommands, ResultVariablesAsTabled) {
    FakeNetwork net;
    TInternetCommands commands(interp.Commands(), net, nullptr);
    commands.checkUrl = "http://check.example/check.txt";
    commands.Install(interp);
    net.replies = {"HTTP/1.0 200 OK\r\n\r\nyes", "HTTP/1.1 404 Not Found\r\n\r\n",
                   "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nv=1.2", "HTTP/1.0 500 Oops\r\n\r\n"};
    Set("%Name%", "my file");
    Run({St(test::SC::scCheckInternet, {"%Up%"}), St(test::SC::scCheckInternet, {"%Down%"}),
         St(test::SC::scHttpGet, {"%Got%", "http://h.example/%Name%.txt"}),
         St(test::SC::scHttpPost, {"http://h.example/form", "a=%Name%"})});
    EXPECT_EQ(Var("%Up%"), "1");
    EXPECT_EQ(Var("%Down%"), "0");
    EXPECT_EQ(Var("%Got%"), "v=1.2");
    ASSERT_EQ(net.sent.size(), 4u);
    EXPECT_TRUE(net.sent[0].starts_with("GET /check.txt HTTP/1.0\r\n"));
    EXPECT_TRUE(net.sent[2].starts_with("GET /my%20file.txt HTTP/1.0\r\n"));
    EXPECT_TRUE(net.sent[3].ends_with("\r\n\r\na=my file"));
    Run1(St(test::SC::scHttpGet, {"%Got%", "http://gone.example/"}));
    EXPECT_EQ(Var("%Got%"), "") << "no server: empty";

    // A mebibyte is kept whole; a byte more fails the request.
    const std::string mebibyte(1 << 20, 'm');
    net.replies = {"HTTP/1.0 200 OK\r\n\r\n" + mebibyte, "HTTP/1.0 200 OK\r\n\r\n" + mebibyte + "!"};
    Run1(St(test::SC::scHttpGet, {"%Got%", "http://h.example/a"}));
    EXPECT_EQ(Var("%Got%").size(), mebibyte.size());
    Run1(St(test::SC::scHttpGet, {"%Got%", "http://h.example/b"}));
    EXPECT_EQ(Var("%Got%"), "");
}

struct RecordedDisplay final : THttpDownloadDisplay {
    TDownloadProgress progress;
    std::vector<std::string> reports;
    std::function<void()> onData;
    RecordedDisplay() {
        progress.reportProgress = [this](int kind, const std::string&, int value) {
            reports.push_back(std::to_string(kind) + ":" + std::to_string(value));
        };
    }
    void HttpDownloadProc(THttpCli* sender, const char* data, size_t size) override {
        progress.HttpDownloadProc(sender, data, size);
        if (data && onData) onData();
    }
};

TEST_F(InternetCommands, DownloadReportsProgressAndRemovesAFailedFile) {
    FakeNetwork net;
    TInternetCommands commands(interp.Commands(), net, nullptr);
    commands.Install(interp);
    RecordedDisplay display;
    commands.downloadDisplay = &display;
    pc.files["C:\\dl\\app.zip"] = "an older, longer file";
    net.replies = {"HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n0123456789abcdefghij"};
    Run1(St(test::SC::scDownload, {"http://h.example/app.zip", "C:\\dl\\app.zip"}));
    EXPECT_EQ(pc.files["C:\\dl\\app.zip"], "0123456789abcdefghij");
    // The fake network hands out 5 bytes at a time; the header's last piece has none.
    EXPECT_EQ(display.reports,
              (std::vector<std::string>{"3:100", "2:5", "2:30", "2:55", "2:80", "2:100", "2:0"}));

    net.replies = {"HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\ncut short"};
    Run1(St(test::SC::scDownload, {"http://h.example/app.zip", "C:\\dl\\cut.zip"}));
    EXPECT_EQ(pc.files.count("C:\\dl\\cut.zip"), 0u) << "the partial file is deleted";

    // AbortDownload from a script that runs while the download pumps (here: from the display).
    net.replies = {"HTTP/1.0 200 OK\r\n\r\n" + std::string(1000, 'x')};
    display.onData = [&] { Run1(St(test::SC::scAbortDownload)); };
    Run1(St(test::SC::scDownload, {"http://h.example/big", "C:\\dl\\big"}));
    EXPECT_EQ(pc.files.count("C:\\dl\\big"), 0u);
    EXPECT_FALSE(commands.Downloading());
}

} // namespace
} // namespace cvn
