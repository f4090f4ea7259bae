// The text fetch against local HTTP and HTTPS servers on 127.0.0.1: bodies,
// statuses, redirects, the body limit, UTF-8 repair, the time limit, other
// schemes and an untrusted certificate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "commands/external_commands.h"
#include "driver_harness.h"
#include "net/fetch.h"

namespace kelvane {
namespace {

using net::kMaxBodyBytes;

// This text must equal fetch_text's error for a body one byte over kMaxBodyBytes, and the number
// in it is that limit.
constexpr const char* kTooLarge = "response body too large: more than 10485760 bytes";

// Set when the suite ends, so a stalled response lets its worker go.
std::atomic<bool> g_release_stall{false};

// Running's constructor registers these routes on both the plain server and the TLS server.
void add_routes(httplib::Server& server) {
  server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello, world", "text/plain");
  });
  server.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("", "text/plain");
  });
  server.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    // The status comes from the path, and the body is always "failure page". StatusFailures
    // expects that body back for 399.
    res.status = std::stoi(req.matches[1]);
    res.set_content("failure page", "text/html");
  });
  // /redirect/N answers with a redirect to /redirect/N-1; /redirect/0 is the end.
  server.Get("/redirect/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
    } else {
      // /redirect/5 reaches /redirect/0 after five redirects, while /redirect/6 needs six.
      res.set_redirect("/redirect/" + std::to_string(left - 1));
    }
  });
  server.Get("/redirect-to-missing", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/status/404");
  });
  server.Get("/size/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    // N bytes of 'k' sent with their length announced up front, for example /size/3 gives "kkk".
    res.set_content(std::string(std::stoul(req.matches[1]), 'k'), "application/octet-stream");
  });
  // One header line of N bytes, or N header lines of 100 bytes each.
  server.Get("/long-header/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    // /long-header/1048576 yields a single header line of 1 MiB.
    res.set_header("X-Long", std::string(std::stoul(req.matches[1]), 'h'));
    res.set_content("fine", "text/plain");
  });
  server.Get("/many-headers/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    for (size_t i = 0; i < std::stoul(req.matches[1]); ++i) {
      // "X-Line-0: " is 10 bytes, plus 88 and CRLF makes 100. Later names are a little longer.
      res.set_header("X-Line-" + std::to_string(i), std::string(88, 'm'));
    }
    res.set_content("fine", "text/plain");
  });
  // The same bodies without a length announced up front.
  server.Get("/chunked/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
    size_t total = std::stoul(req.matches[1]);
    res.set_chunked_content_provider(
        "application/octet-stream", [total](size_t offset, httplib::DataSink& sink) {
          // Chunks are at most 64 KiB, so a total of 70000 sends 65536 and then 4464 before done()
          // ends the stream.
          if (offset >= total) {
            sink.done();
            return true;
          }
          std::string chunk(std::min<size_t>(65536, total - offset), 'k');
          return sink.write(chunk.data(), chunk.size());
        });
  });
  server.Get("/bytes/invalid", [](const httplib::Request&, httplib::Response& res) {
    // Mixes well-formed and malformed UTF-8. The Bodies test gives the text expected after repair.
    res.set_content(std::string("ok \xff \xc3( \xe2\x82 \xed\xa0\x80 end \xe2\x82\xac"),
                    "text/plain; charset=utf-8");
  });
  server.Get("/bytes/latin1", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("caf\xe9"), "text/plain; charset=iso-8859-1");
  });
  // Headers and a first piece of the body, then nothing.
  server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
    // The header announces 100 bytes but only 10 are sent. The provider then waits up to 300 × 50
    // ms = 15 s unless released, and returning false abandons the response.
    res.set_content_provider(100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("0123456789", 10);
      for (int i = 0; i < 300 && !g_release_stall; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      return false;
    });
  });
}

// One server listening on 127.0.0.1 on a port of its own, in a thread.
template <typename Server>
class Running {
 public:
  // Registers routes, binds to a free port on loopback and listens in its own thread. The wait for
  // is_running keeps tests from racing the listener.
  explicit Running(std::unique_ptr<Server> server) : server_(std::move(server)) {
    add_routes(*server_);
    // A failed bind leaves a port that valid() rejects.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // listen_after_bind blocks until stop is called, so stop must come before join.
  ~Running() {
    server_->stop();
    thread_.join();
  }
  int port() const { return port_; }
  bool valid() const { return server_->is_valid() && port_ > 0; }

 private:
  std::unique_ptr<Server> server_;
  int port_ = -1;
  std::thread thread_;
};

class FetchTextTest : public ::testing::Test {
 protected:
  // The servers are shared by every test in the suite, created once here and deleted in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    http_ = new Running<httplib::Server>(std::make_unique<httplib::Server>());
    cert_dir_ = new testing::TempHome();
    std::string key = cert_dir_->path() + "/key.pem";
    std::string cert = cert_dir_->path() + "/cert.pem";
    std::string make_cert = std::string("'") + OPENSSL_CLI +
                            "' req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                            "-nodes -days 2 -subj /CN=127.0.0.1 -addext "
                            "subjectAltName=IP:127.0.0.1 -keyout '" +
                            key + "' -out '" + cert + "' >/dev/null 2>&1";
    // If this fails, the setup returns before https_ is made, so https_ stays null and the
    // certificate test asserts on that.
    ASSERT_EQ(std::system(make_cert.c_str()), 0) << "openssl could not make a certificate";
    https_ = new Running<httplib::SSLServer>(
        std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str()));
  }
  static void TearDownTestSuite() {
    // The flag is set before the deletes so a worker held in the /stall provider exits its loop
    // and stop does not wait up to 15 s.
    g_release_stall = true;
    delete https_;
    delete http_;
    delete cert_dir_;
  }
  // The shared plain server is checked before every test, so a failed bind fails each test here.
  void SetUp() override { ASSERT_TRUE(http_ && http_->valid()); }

  static std::string url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(http_->port()) + path;
  }

  static Running<httplib::Server>* http_;
  static Running<httplib::SSLServer>* https_;
  static testing::TempHome* cert_dir_;
};

// Definitions of the static members, null until SetUpTestSuite runs.
Running<httplib::Server>* FetchTextTest::http_ = nullptr;
Running<httplib::SSLServer>* FetchTextTest::https_ = nullptr;
testing::TempHome* FetchTextTest::cert_dir_ = nullptr;

TEST_F(FetchTextTest, Bodies) {
  struct Case {
    std::string path;
    std::string body;
  } cases[] = {
      {"/text", "hello, world"},
      {"/empty", ""},
      {"/redirect/5", "arrived"},
      // Each bad sequence becomes one U+FFFD per maximal invalid part.
      {"/bytes/invalid",
       "ok \xEF\xBF\xBD \xEF\xBF\xBD( \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD end "
       "\xe2\x82\xac"},
      // A charset named by the server is not consulted: Latin-1 é is bad UTF-8.
      {"/bytes/latin1", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto got = fetch_text(url(c.path));
    ASSERT_TRUE(got.has_value()) << c.path << ": " << got.error();
    EXPECT_EQ(*got, c.body) << c.path;
  }
}

TEST_F(FetchTextTest, StatusFailuresNameTheFinalAddress) {
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"/status/404", url("/status/404") + ": status code 404"},
      {"/status/400", url("/status/400") + ": status code 400"},
      {"/status/500", url("/status/500") + ": status code 500"},
      {"/redirect-to-missing", url("/status/404") + ": status code 404 (redirected from " +
                                   url("/redirect-to-missing") + ")"},
  };
  for (const auto& c : cases) {
    auto got = fetch_text(url(c.path));
    ASSERT_FALSE(got.has_value()) << c.path;
    // For the redirect case, the error names the final address, with the first one in parentheses.
    EXPECT_EQ(got.error(), c.error);
  }
  // 399 is not a failure.
  auto below = fetch_text(url("/status/399"));
  ASSERT_TRUE(below.has_value()) << below.error();
  EXPECT_EQ(*below, "failure page");
}

TEST_F(FetchTextTest, AtMostFiveRedirects) {
  auto five = fetch_text(url("/redirect/5"));
  EXPECT_TRUE(five.has_value());
  auto six = fetch_text(url("/redirect/6"));
  ASSERT_FALSE(six.has_value());
  EXPECT_EQ(six.error(), "Maximum (5) redirects followed");
}

TEST_F(FetchTextTest, BodyLimit) {
  for (const char* kind : {"/size/", "/chunked/"}) {
    SCOPED_TRACE(kind);
    // A body of exactly kMaxBodyBytes is accepted, with both announced and chunked lengths.
    auto exact = fetch_text(url(kind + std::to_string(kMaxBodyBytes)));
    ASSERT_TRUE(exact.has_value()) << exact.error();
    EXPECT_EQ(exact->size(), kMaxBodyBytes);
    EXPECT_EQ(*exact, std::string(kMaxBodyBytes, 'k'));
    // One byte more is refused with the same text in both forms.
    auto over = fetch_text(url(kind + std::to_string(kMaxBodyBytes + 1)));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), kTooLarge);
  }
}

// Oversized headers and addresses get texts of their own, not the client's
// "Out of memory".
TEST_F(FetchTextTest, HeaderAndAddressLimits) {
  struct Case {
    std::string url;
    std::string error;  // empty: answered
  };
  // A 1000-byte header and 100 lines of about 100 bytes pass, while a 1 MiB line or 2000 lines
  // fail.
  const Case cases[] = {
      {url("/long-header/1000"), ""},
      {url("/many-headers/100"), ""},
      {url("/long-header/1048576"), "response header too large"},
      {url("/many-headers/2000"), "response header too large"},
      {url("/text?q=" + std::string(1000, 'u')), ""},
      {url("/text?q=" + std::string(net::kMaxUrlBytes, 'u')), "URL too long"},
      {url("/text?q=" + std::string(1 << 20, 'u')), "URL too long"},
  };
  for (const auto& c : cases) {
    // The trace is cut to 60 characters so the 1 MiB address does not flood the output.
    SCOPED_TRACE(c.url.substr(0, 60));
    auto got = fetch_text(c.url);
    if (c.error.empty()) {
      ASSERT_TRUE(got.has_value()) << got.error();
    } else {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), c.error);
    }
  }
}

TEST_F(FetchTextTest, StalledServerFailsAfterTenSeconds) {
  auto start = std::chrono::steady_clock::now();
  auto got = fetch_text(url("/stall"));
  auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find("timed out"), std::string::npos) << got.error();
  // The lower bound shows the limit is not shorter than ten seconds. The upper bound stays below
  // the provider's 15 s wait.
  EXPECT_GE(elapsed, std::chrono::milliseconds(9900));
  EXPECT_LT(elapsed, std::chrono::seconds(15));
}

TEST_F(FetchTextTest, OtherSchemesAndBadAddressesSendNothing) {
  // A listener that must see no connection at all.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string hostport = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {"ftp://" + hostport + "/file.txt", "Protocol \"ftp\" not supported or disabled in libcurl"},
      {"file:///etc/hostname", "Protocol \"file\" not supported or disabled in libcurl"},
      {hostport + "/no-scheme", ""},
      {"", ""},
      {"http://", ""},
  };
  for (const auto& c : cases) {
    auto got = fetch_text(c.url);
    ASSERT_FALSE(got.has_value()) << c.url;
    if (!c.error.empty()) {
      EXPECT_EQ(got.error(), c.error) << c.url;
    }
    EXPECT_FALSE(got.error().empty()) << c.url;
  }
  pollfd pending{listener, POLLIN, 0};
  // poll returns 0 after 100 ms when no connection is waiting to be accepted.
  EXPECT_EQ(poll(&pending, 1, 100), 0) << "something connected";
  close(listener);
}

TEST_F(FetchTextTest, SelfSignedCertificateIsRefused) {
  ASSERT_TRUE(https_ && https_->valid());
  // The same /text route, this time over TLS.
  auto got = fetch_text("https://127.0.0.1:" + std::to_string(https_->port()) + "/text");
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().find("certificate"), std::string::npos) << got.error();
}

TEST_F(FetchTextTest, ThroughTheDriver) {
  testing::TempHome home;
  // Through the driver, the ok value is the body text, and the err text matches fetch_text's own
  // error.
  EXPECT_EQ(testing::ok(testing::invoke(home.path(), "fetch_text", {{"url", url("/text")}})),
            "hello, world");
  EXPECT_EQ(testing::err(testing::invoke(home.path(), "fetch_text", {{"url", url("/status/404")}})),
            url("/status/404") + ": status code 404");
}

}  // namespace
}  // namespace kelvane
