#include "engine/net/HttpClient.h"

#include <libssh2.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

// Also how long a disposed transfer may hold on before its progress callback lets it go.
constexpr int kPollMillis = 500;
constexpr long kMaxRedirects = 5;

// At least a millisecond: curl takes 0 for "no limit".
long Millis(double seconds) { return std::lround(std::clamp(seconds, 0.001, 24 * 3600.0) * 1000); }

}  // namespace

struct HttpClient::Transfer {
  std::shared_ptr<HttpRequest> request;
  Dispatcher::Remote deliverTo;
  std::vector<uint8_t> body;
  std::string statusLine;
  bool tooLarge = false;
  curl_slist* fields = nullptr;  // a POST's own header fields

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (n > t.request->Options().maxBodyBytes - t.body.size()) {
      t.tooLarge = true;
      t.body = std::vector<uint8_t>();
      return 0;  // aborts the transfer
    }
    t.body.insert(t.body.end(), data, data + n);
    return n;
  }

  // Keeps the last status line, which after redirects is the final answer's.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      line.remove_suffix(line.size() - line.find_last_not_of("\r\n ") - 1);
      static_cast<Transfer*>(self)->statusLine = line;
    }
    return size * count;
  }

  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->request->Disposed() ? 1 : 0;
  }
};

HttpClient& HttpClient::Instance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient() {
  // Debian's libcurl links libssh2 for scp and sftp, which start OpenSSL's crypto in
  // curl_global_init: 1.5 MB resident for protocols no transfer here may use (see
  // CURLOPT_PROTOCOLS_STR). libssh2 starts its crypto only on the first initialisation that asks.
  libssh2_init(LIBSSH2_INIT_NO_CRYPTO);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  thread_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  curl_multi_wakeup(multi_);
  thread_.join();
  curl_multi_cleanup(multi_);
  curl_global_cleanup();
  libssh2_exit();
}

void HttpClient::Start(std::shared_ptr<HttpRequest> request, Dispatcher::Remote deliverTo) {
  auto transfer = std::make_unique<Transfer>(Transfer{std::move(request), std::move(deliverTo)});
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(transfer));
    ++inFlight_;
  }
  curl_multi_wakeup(multi_);
}

void HttpClient::Run() {
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      incoming.swap(incoming_);
    }
    for (auto& transfer : incoming) Begin(std::move(transfer));
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    FinishCompleted();
    curl_multi_poll(multi_, nullptr, 0, kPollMillis, nullptr);
  }
  while (!running_.empty()) Remove(running_.begin()->first);
}

void HttpClient::Begin(std::unique_ptr<Transfer> transfer) {
  const HttpRequest& request = *transfer->request;
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, request.Url().c_str());
  // Whatever the URL says, nothing but these: no other scheme, and no redirect to a local file.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "lumo/1");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A transfer dropped while its host name is still resolving leaves the resolver behind rather than
  // waiting for it, so that stopping at exit never hangs on a slow name server.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  // Both always set, so no transfer can wait forever, a stalled one included.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(request.Options().connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(request.Options().timeoutSeconds));
  // A declared length over the bound fails before any byte; OnBody bounds the rest.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.Options().maxBodyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (const auto& upload = request.Posted()) {
    // The body lives in the request, which the transfer holds until it ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(upload->body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, upload->body.data());
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    transfer->fields = curl_slist_append(nullptr, ("Content-Type: " + upload->contentType).c_str());
    transfer->fields = curl_slist_append(transfer->fields, "Expect:");  // no wait for a "100 Continue"
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->fields);
  }
  curl_multi_add_handle(multi_, easy);
  running_[easy] = std::move(transfer);
}

void HttpClient::FinishCompleted() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode code = message->data.result;
    Transfer& transfer = *running_.at(easy);
    HttpRequest::Result result;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    curl_off_t micros = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &micros);
    result.micros = micros;
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result.error = "body too large";
    } else if (code != CURLE_OK) {
      result.error = curl_easy_strerror(code);
    } else {
      if (result.status != 0 && (result.status < 200 || result.status > 299)) {
        result.error = transfer.statusLine.empty() ? "HTTP " + std::to_string(result.status) : transfer.statusLine;
      }
      result.bytes = std::move(transfer.body);
    }
    if (!transfer.request->Disposed()) {
      transfer.deliverTo.Post([request = std::move(transfer.request), result = std::move(result)]() mutable {
        request->Finish(std::move(result));
      });
    }
    Remove(easy);
  }
}

void HttpClient::Remove(CURL* easy) {
  curl_multi_remove_handle(multi_, easy);
  curl_easy_cleanup(easy);
  curl_slist_free_all(running_.at(easy)->fields);
  running_.erase(easy);
  --inFlight_;
}

}  // namespace engine
