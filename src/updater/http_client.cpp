/*
 * Makes blocking HTTP GET requests through a libcurl that is loaded on first use, following
 * redirects itself so that each hop passes the same transport check. http_get runs one libcurl
 * transfer per hop, during which libcurl calls write_body and transfer_info. These share a
 * Transfer with http_get and leave the reason in its failure field when they stop the transfer.
 * begin_body decides once per response whether the body is dropped as a redirect's or passed on,
 * with on_start called before any on_data.
 */
#include "updater/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace korvid::updater {

namespace {

// libcurl is loaded when the first request is made, not with the program: it
// brings two dozen libraries along (TLS, HTTP/2, SSH, LDAP, Kerberos) whose loading
// held the first window back by about ten milliseconds, and most runs make no request.
struct Curl {
    // The types are taken from libcurl's header, so calls through these pointers are checked like
    // direct ones. They may be null when error is set, so error must be looked at before the first
    // call.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_strerror) url_strerror = nullptr;
    std::string error;  // why it could not be loaded; empty when it was
};

template <typename F>
void find_symbol(void* library, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(dlsym(library, name));
    // Only the first missing name is kept; later lookups still run but leave the message as it is.
    if (function || !error.empty()) return;
    error = "libcurl lacks ";
    error += name;
}

const Curl& curl() {
    // A function-local static is initialised once, even when several threads arrive together, so
    // curl_global_init runs at most once. A failure is remembered too: later requests report it
    // again without another attempt to load.
    static const Curl loaded = [] {
        Curl c;
        // The library is never closed, which keeps the pointers taken from it valid until the
        // process ends.
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            c.error = std::string("could not load libcurl: ") + (why ? why : "not found");
            return c;
        }
        find_symbol(library, "curl_global_init", c.global_init, c.error);
        find_symbol(library, "curl_easy_init", c.easy_init, c.error);
        find_symbol(library, "curl_easy_cleanup", c.easy_cleanup, c.error);
        find_symbol(library, "curl_easy_setopt", c.easy_setopt, c.error);
        find_symbol(library, "curl_easy_getinfo", c.easy_getinfo, c.error);
        find_symbol(library, "curl_easy_perform", c.easy_perform, c.error);
        find_symbol(library, "curl_easy_strerror", c.easy_strerror, c.error);
        find_symbol(library, "curl_free", c.free, c.error);
        find_symbol(library, "curl_url", c.url, c.error);
        find_symbol(library, "curl_url_cleanup", c.url_cleanup, c.error);
        find_symbol(library, "curl_url_get", c.url_get, c.error);
        find_symbol(library, "curl_url_set", c.url_set, c.error);
        find_symbol(library, "curl_url_strerror", c.url_strerror, c.error);
        // The test of error comes first because global_init is null if its symbol was not found.
        if (c.error.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c.error = "could not start libcurl";
        return c;
    }();
    return loaded;
}

struct CurlDeleter {
    void operator()(CURL* h) const { curl().easy_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* h) const { curl().url_cleanup(h); }
};
// Owns a string that libcurl allocated, which has to go back through curl_free.
struct CurlString {
    char* text = nullptr;
    ~CurlString() {
        if (text) curl().free(text);
    }
};

// What one transfer's callbacks share with http_get.
struct Transfer {
    CURL* handle = nullptr;
    const HttpOptions* options = nullptr;
    const std::function<Status(const HttpResponse&)>* on_start = nullptr;
    const std::function<Status(std::string_view)>* on_data = nullptr;
    bool redirect = false;  // this response is a redirect: its body is dropped
    bool started = false;   // the final response's body has begun
    std::uint64_t received = 0;
    std::optional<HttpFailure> failure;  // set by a callback that stopped the transfer
};

bool redirect_target(CURL* h, std::string& target) {
    long code = 0;
    curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    // A 3xx status is not enough: one without a target, such as 304, returns false here and is
    // treated as the final response.
    if (code < 300 || code > 399) return false;
    char* location = nullptr;
    if (curl().easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return false;
    // The location belongs to the handle, so it is copied before the handle is cleaned up.
    target = location;
    return true;
}

// Decides, when the first body bytes (or the end of an empty body) arrive,
// whether this response is a redirect or the final one, and starts the latter.
bool begin_body(Transfer& t) {
    // Called for every piece and once more after the transfer, so a response that was already
    // classified returns at once and on_start runs at most once.
    if (t.started || t.redirect) return true;
    std::string target;
    if (redirect_target(t.handle, target)) {
        t.redirect = true;
        return true;
    }
    t.started = true;
    HttpResponse response;
    curl().easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &response.status);
    curl_off_t length = -1;
    // libcurl reports -1 when the length is unknown; content_length is then left unset.
    if (curl().easy_getinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        response.content_length = static_cast<std::uint64_t>(length);
    if (Status s = (*t.on_start)(response); !s) {
        t.failure = HttpFailure{HttpFailure::Stage::Consumer, s.error()};
        return false;
    }
    return true;
}

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Returning a count other than n makes libcurl abort the transfer, which is how each failure
    // here stops it.
    if (!begin_body(t)) return 0;
    // Claiming the whole piece drops a redirect's body without an error and without counting it
    // towards the limit.
    if (t.redirect) return n;
    t.received += n;
    // A limit of 0 means none. The check precedes on_data, so with a limit of 100, 80 bytes
    // received and a piece of 30, the count becomes 110 and that piece is not delivered, though
    // the first 80 already were.
    if (t.options->max_body_bytes && t.received > t.options->max_body_bytes) {
        t.failure = HttpFailure{
            HttpFailure::Stage::Body,
            Error("the response is longer than " + std::to_string(t.options->max_body_bytes) + " bytes")};
        return 0;
    }
    if (Status s = (*t.on_data)(std::string_view(data, n)); !s) {
        t.failure = HttpFailure{HttpFailure::Stage::Consumer, s.error()};
        return 0;
    }
    return n;
}

// libcurl also calls this while no data flows, so a cancel is noticed during connecting or a
// stall; a non-zero result aborts the transfer.
int transfer_info(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.options->cancel && t.options->cancel->load()) {
        t.failure = HttpFailure{t.started ? HttpFailure::Stage::Body : HttpFailure::Stage::Request,
                                Error("the transfer was cancelled")};
        return 1;
    }
    return 0;
}

}  // namespace

bool is_loopback_host(std::string_view host) {
    // An IPv6 host in an address is written in brackets, as in "[::1]", which inet_pton does not
    // accept.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::string h(host);
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

// Allows https to any host and http only to a loopback one. It only parses the address and makes
// no connection.
Status check_transport(const std::string& url) {
    if (!curl().error.empty()) return Error(curl().error);
    std::unique_ptr<CURLU, UrlDeleter> u(curl().url());
    if (!u) return Error("out of memory");
    if (CURLUcode rc = curl().url_set(u.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return Error(std::string(curl().url_strerror(rc)) + ": \"" + url + "\"");
    CurlString scheme, host;
    curl().url_get(u.get(), CURLUPART_SCHEME, &scheme.text, 0);
    curl().url_get(u.get(), CURLUPART_HOST, &host.text, 0);
    // A part that could not be read leaves its pointer null and becomes an empty string, which
    // fails both scheme tests below.
    const std::string s = scheme.text ? scheme.text : "", h = host.text ? host.text : "";
    if (s == "https") return {};
    if (s == "http") {
        if (is_loopback_host(h)) return {};
        return Error("plain http is used only within this computer, not for " + h +
                     "; the address must use https");
    }
    return Error("the address must use https, not " + (s.empty() ? std::string("no scheme") : s));
}

// Returns nothing on success. Otherwise the stage tells the caller whether the request, the body
// or one of its own callbacks failed.
std::optional<HttpFailure> http_get(const std::string& url, const HttpOptions& options,
                                    const std::function<Status(const HttpResponse&)>& on_start,
                                    const std::function<Status(std::string_view)>& on_data) {
    using Clock = std::chrono::steady_clock;
    if (!curl().error.empty()) return HttpFailure{HttpFailure::Stage::Request, Error(curl().error)};
    // Set once for all hops, so redirects share the time: with 20000 ms in total and 5000 ms used
    // by the first hop, the second gets about 15000 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options.total_timeout_ms);
    std::string current = url;
    for (int hop = 0;; ++hop) {
        // With a limit of 2, hops 0, 1 and 2 are requested and hop 3 is refused.
        if (hop > options.max_redirects)
            return HttpFailure{HttpFailure::Stage::Request,
                               Error("more than " + std::to_string(options.max_redirects) + " redirects")};
        // Checked for each hop, so an https address cannot redirect to plain http on another
        // computer.
        if (Status allowed = check_transport(current); !allowed)
            return HttpFailure{HttpFailure::Stage::Request, allowed.error()};

        std::unique_ptr<CURL, CurlDeleter> handle(curl().easy_init());
        if (!handle)
            return HttpFailure{HttpFailure::Stage::Request, Error("could not start the HTTP client")};
        CURL* h = handle.get();
        Transfer t;
        t.handle = h;
        t.options = &options;
        t.on_start = &on_start;
        t.on_data = &on_data;
        char message[CURL_ERROR_SIZE] = {};

        curl().easy_setopt(h, CURLOPT_URL, current.c_str());
        curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, each target checked
        // A status of 400 or above then fails the transfer, so an error page is not passed to the
        // callbacks as if it were the content.
        curl().easy_setopt(h, CURLOPT_FAILONERROR, 1L);
        // Keeps libcurl from using signals for timeouts, which matters when requests run on
        // threads other than the main one.
        curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(h, CURLOPT_ERRORBUFFER, message);
        curl().easy_setopt(h, CURLOPT_USERAGENT, "korvid-updater");
        curl().easy_setopt(h, CURLOPT_BUFFERSIZE, 65536L);
        curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body);
        curl().easy_setopt(h, CURLOPT_WRITEDATA, &t);
        // libcurl calls transfer_info only when progress is switched on, so cancelling depends on
        // this line.
        curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transfer_info);
        curl().easy_setopt(h, CURLOPT_XFERINFODATA, &t);
        curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
        if (options.low_speed_bytes > 0 && options.low_speed_seconds > 0) {
            curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes);
            curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
        }
        if (options.total_timeout_ms > 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Must be caught here, since libcurl takes a timeout of 0 to mean no limit.
            if (left <= 0)
                return HttpFailure{HttpFailure::Stage::Request,
                                   Error("the request took longer than " +
                                         std::to_string(options.total_timeout_ms) + " ms")};
            curl().easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        }

        const CURLcode rc = curl().easy_perform(h);
        // Looked at before rc, because a stopped callback gives only a general libcurl code while
        // failure holds the actual reason.
        if (t.failure) return t.failure;
        if (rc != CURLE_OK) {
            std::string text = message[0] ? message : curl().easy_strerror(rc);
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            return HttpFailure{t.started ? HttpFailure::Stage::Body : HttpFailure::Stage::Request,
                               Error(text)};
        }
        // write_body is not called when there is no body, so on_start gets its call here; after a
        // body this changes nothing.
        if (!begin_body(t)) return t.failure;  // an empty body
        if (!t.redirect) return std::nullopt;
        std::string target;
        // Succeeds again because the handle still holds the response that set t.redirect; the next
        // round checks the target and uses a new handle.
        redirect_target(h, target);
        current = target;
    }
}

}  // namespace korvid::updater
