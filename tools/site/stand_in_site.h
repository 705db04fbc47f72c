#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "site/site_data.h"
#include "site/site_state.h"

namespace roomdesk::site {

// One request as it reached the site.
struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as received, not decoded
    std::string
        rawHead;  // request line and header lines, byte for byte, with the closing CR LF CR LF
    std::vector<std::pair<std::string, std::string>> headers;  // from rawHead: order and case kept
    std::string body;

    // The value of the first header of that name (letter case ignored); empty when there is none.
    std::string Header(const std::string& name) const;
};

// A fault applied to the next `times` requests whose target starts with `pathPrefix`.
// The first matching fault with times left applies. Order of effects: the delay; then a
// `status` (with a short error page), an `oversizeBytes` filler body, a `body` of the fault's
// own or `giftRows` rows (a 200 reply) replaces the page, and the page's handler does not run, so
// nothing changes on the site; otherwise the page is made
// as usual (its state changes happen). Of the body that results, `truncateBody` sends the first
// half as a complete reply (not with a filler), and `dropMidBody` announces the full
// Content-Length, sends half the body and closes the connection. Before those cuts, the reply
// is reshaped as servers in front of a site do: `redirectTo` turns the page (its cookies kept)
// into a 302, `headers` are added, `charset` re-encodes the body and names it in the
// Content-Type, and `encoding` compresses it; the cuts then apply to the compressed bytes.
struct Fault {
    std::string pathPrefix{};  // compared with the target (path and query); empty: every request
    int delayMs = 0;
    bool dropMidBody = false;
    int status = 0;  // e.g. 500; 0: the page's own status
    bool truncateBody = false;
    std::size_t oversizeBytes = 0;  // > 0: a 200 reply with a filler body of this many bytes
    int times = -1;                 // requests it applies to; -1: every one
    // Present: a 200 text/html reply with exactly these bytes (empty, not UTF-8, a lying pager).
    std::optional<std::string> body{};
    // Not empty: the page is made as usual, then sent as a 302 to this Location without a body.
    std::string redirectTo{};
    // Header lines added to the reply, such as Location or Retry-After.
    std::vector<std::pair<std::string, std::string>> headers{};
    // Not empty ("gbk"): the body, UTF-8 as made, goes out in this charset, which the
    // Content-Type names.
    std::string charset{};
    // "gzip" or "deflate": the body goes out compressed so, with its Content-Encoding, whether
    // the request asked for it or not.
    std::string encoding{};
    // > 0: the body goes out at this many bytes a second at most, as over a slow link.
    std::size_t bytesPerSecond = 0;
    // > 0: a 200 page of this many gift rows of 100 and the pager "共 giftPages 页" replaces the
    // page (GiftRowsPage), as a site may send more than any room has: its rows count on from those
    // of the pages before it (by the query's page, 1 without one), through `giftViewers` viewers
    // (0: each row a new viewer).
    std::size_t giftRows = 0;
    std::size_t giftViewers = 0;
    int giftPages = 1;
};

// The live-streaming site's stand-in: an HTTP server on its own threads serving the endpoints
// the program uses, with per-visitor captcha, login and grant token. Thread-safe.
class StandInSite {
public:
    explicit StandInSite(SiteData data);
    ~StandInSite();  // stops
    StandInSite(const StandInSite&) = delete;
    StandInSite& operator=(const StandInSite&) = delete;

    // Binds and starts serving; port 0 picks a free port. Gives the bound port, -1 on failure.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    int Port() const;
    std::string BaseUrl() const;  // "http://127.0.0.1:<port>"

    // Serves the same site over TLS as well, on a port of its own, with the certificate chain
    // and the private key of these PEM files. Gives the bound port, -1 on failure. Stop() ends
    // it too.
    int StartTls(const std::string& certFile, const std::string& keyFile,
                 const std::string& host = "127.0.0.1");
    void StopTls();
    std::string TlsBaseUrl() const;  // "https://127.0.0.1:<port>"

    // Every GET, HEAD and POST in arrival order, faulted ones included, except those of the test
    // endpoints while they are enabled.
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // The body bytes the site has sent since it started, as they went on the wire.
    std::size_t BodyBytesSent() const;

    void AddFault(Fault fault);
    void ClearFaults();

    std::string CaptchaDigits() const;    // the digits of the most recent captcha drawn
    void SetToday(std::string yyyyMmDd);  // "today" of the plain profit page; default: local date
    std::string Today() const;

    SiteData Data() const;  // current state: grants and removals change it
    void SetData(SiteData data);
    void AddGift(Gift gift);

    // Serves `body` (text/html, status 200) for exactly this path and query to every visitor.
    void SetPage(std::string pathAndQuery, std::string body);
    void ClearPages();

    // How member pages and forms answer a visitor who is not logged in.
    void SetLoggedOutForm(LoggedOutForm form);
    // Captchas of another size than the usual 120 x 48: blank pictures of `width` x `height`,
    // the digits still remembered; 120 x 48 draws them again.
    void SetCaptchaSize(std::uint32_t width, std::uint32_t height);
    // Ends every session at once, as the site does after a while: each logged-in visitor gets
    // the logged-out answer from now on, until it logs in again.
    void EndAllSessions();

    // The control endpoints under "/__test/" (off by default):
    //   GET  /__test/captcha          the captcha digits of the requesting visitor (text)
    //   GET  /__test/requests         the request log as JSON; POST /__test/requests/clear
    //   POST /__test/faults           adds the fault given as JSON (the Fault field names)
    //   POST /__test/faults/clear
    //   POST /__test/sessions/end     EndAllSessions()
    //   POST /__test/logged-out       SetLoggedOutForm; the body: page, redirect, 401 or 403
    void EnableTestEndpoints(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The base address of a loopback port where nothing listens (a site's port, given up again), for
// tests of a site that cannot be reached.
std::string ClosedSiteAddress();

// Today's local date, YYYY-MM-DD.
std::string LocalDate();

}  // namespace roomdesk::site
