#include "tools/lumo-server/HttpServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace server {
namespace {

using Clock = HttpServer::Clock;

constexpr uint64_t kListenerKey = 0;
constexpr uint64_t kWakeKey = 1;
constexpr size_t kReadChunk = 16 * 1024;
constexpr size_t kMaxLoops = 16;
constexpr int kMaxWaitMs = 1000;
// Files, the listening socket and each loop's own descriptors stay within the limit beside the
// connections.
constexpr size_t kSpareFiles = 64;
// The method and target a log line keeps of a request that could not be parsed.
constexpr size_t kLoggedMethod = 32;
constexpr size_t kLoggedTarget = 512;
// Accepts one loop makes in a row before it serves its connections again.
constexpr int kAcceptBurst = 64;
// Connections a loop keeps of those it accepts before it hands them to the loop holding fewest: a
// loop with a few busy clients finds the next request waiting instead of sleeping between each, and
// fewer loops woken for the same requests spend less CPU on each (about a tenth at 64 busy clients).
constexpr size_t kKeptConnections = 16;
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "";  // the reason phrase may be empty; the status says it all
  }
}

// The Date field's form (IMF-fixdate) of a second of the wall clock.
std::string HttpDate(time_t second) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  tm utc{};
  gmtime_r(&second, &utc);
  char text[32];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

size_t ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

size_t ConnectionBudget() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1 << 16;
  return limit.rlim_cur > kSpareFiles * 4 ? limit.rlim_cur - kSpareFiles : limit.rlim_cur / 2;
}

// The method and target of the request line at the start of bytes, as far as they came.
std::pair<std::string, std::string> RequestLineParts(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
  size_t space = bytes.find(' ');
  std::string method(bytes.substr(0, std::min(space, kLoggedMethod)));
  std::string target;
  if (space != std::string_view::npos) {
    std::string_view rest = bytes.substr(space + 1);
    target = rest.substr(0, std::min(rest.find(' '), kLoggedTarget));
  }
  return {method.empty() ? "-" : method, target.empty() ? "-" : target};
}

// The numeric address of the socket's other end ("" when it cannot be told).
std::string PeerAddress(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  char host[NI_MAXHOST] = "";
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return "";
  return host;
}

int Listen(const std::string& host, int port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (int failed = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found)) {
    error = gai_strerror(failed);
    return -1;
  }
  int fd = -1;
  for (addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    // Not SO_REUSEPORT: with it, a second server on the same port would bind too and take a share
    // of the requests.
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, at->ai_addr, at->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
      error = std::strerror(errno);
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

int BoundPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

}  // namespace

OpenFile::~OpenFile() { close(fd_); }

HttpResponse HttpResponse::Empty(int status) {
  HttpResponse response;
  response.status = status;
  return response;
}

HttpResponse HttpResponse::Text(int status, std::string body, std::string contentType) {
  HttpResponse response;
  response.status = status;
  response.headers.emplace_back("Content-Type", std::move(contentType));
  response.length = body.size();
  response.body = std::make_shared<const std::string>(std::move(body));
  return response;
}

// Runs deferred answers on threads of their own and hands each result back to its loop.
class HttpServer::Handlers {
 public:
  using Job = std::function<void()>;
  Handlers(size_t threads, size_t maxQueued) : maxQueued_(maxQueued) {
    for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Handlers() { Stop(); }

  bool Submit(Job job) {
    std::lock_guard lock(mutex_);
    if (stopping_ || jobs_.size() >= maxQueued_) return false;
    jobs_.push_back(std::move(job));
    wake_.notify_one();
    return true;
  }
  // Waits for the jobs that run; those still queued are dropped with their connections.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  const size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class HttpServer::Loop {
 public:
  enum class Phase { Idle, Head, Deferred, Sending, Lingering };

  Loop(HttpServer& server, int listener, size_t maxConnections)
      : server_(server), listener_(listener), maxConnections_(std::max<size_t>(maxConnections, 1)) {}
  ~Loop() {
    if (epoll_ >= 0) close(epoll_);
    if (wake_ >= 0) close(wake_);
  }

  bool Open() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0) return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeKey;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event) == 0 && WatchListener();
  }

  void Run();
  void Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
  }
  void RequestStop() {
    stopping_ = true;
    Wake();
  }
  // When and in which place among every loop's a connection began to wait for a request.
  struct Waiting {
    Clock::time_point since;
    uint64_t order;
  };
  size_t Held() const { return held_; }
  // From another loop: a connection it accepted for this one.
  void Adopt(int fd, Waiting waiting);
  // From a handler thread: the answer of a deferred request.
  void Deliver(uint64_t key, HttpResponse response) {
    {
      std::lock_guard lock(deliveredMutex_);
      delivered_.emplace_back(key, std::move(response));
    }
    Wake();
  }

 private:
  struct Connection;
  // Connections of one phase in the order of their deadlines: each phase has one timeout, so a
  // connection whose deadline is renewed goes to the back and the front is always the first due.
  struct Queue {
    Connection* front = nullptr;
    Connection* back = nullptr;
  };

  struct Connection {
    uint64_t key = 0;
    int fd = -1;
    uint32_t events = 0;
    Phase phase = Phase::Idle;
    std::string in;
    size_t awaited = 0;  // the bytes of a request whose body is still coming, its head included
    std::string peer;    // the client's address, from its first request on
    Clock::time_point deadline;
    Waiting waiting{};  // for a request
    bool isWaiter = false;
    Connection* olderWaiter = nullptr;
    Connection* newerWaiter = nullptr;
    Queue* queue = nullptr;
    Connection* prev = nullptr;
    Connection* next = nullptr;
    // The answer going out.
    std::string head;
    size_t headSent = 0;
    std::shared_ptr<const std::string> body;
    std::shared_ptr<const OpenFile> file;
    uint64_t bodyAt = 0;
    uint64_t bodyEnd = 0;
    uint64_t bodySent = 0;
    bool closeAfter = false;
    bool http10 = false;  // the request being answered was HTTP/1.0
    // For the log line.
    std::string method;
    std::string target;
    int status = 0;
    std::chrono::steady_clock::time_point started;
  };

  Clock::time_point Now() const { return server_.options_.now(); }
  const HttpTimeouts& Timeouts() const { return server_.options_.timeouts; }

  bool WatchListener() {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLEXCLUSIVE;
    event.data.u64 = kListenerKey;
    return epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event) == 0;
  }

  void Unqueue(Connection& c) {
    if (!c.queue) return;
    (c.prev ? c.prev->next : c.queue->front) = c.next;
    (c.next ? c.next->prev : c.queue->back) = c.prev;
    c.prev = c.next = nullptr;
    c.queue = nullptr;
  }
  void Enqueue(Connection& c, Queue& queue, std::chrono::milliseconds timeout) {
    Unqueue(c);
    c.deadline = Now() + timeout;
    c.queue = &queue;
    c.prev = queue.back;
    (queue.back ? queue.back->next : queue.front) = &c;
    queue.back = &c;
  }
  static bool WaitedLonger(const Connection& a, const Connection& b) {
    return std::pair(a.waiting.since, a.waiting.order) < std::pair(b.waiting.since, b.waiting.order);
  }
  // The connections waiting for a request, none or part of it come, longest waiting first. One
  // accepted by another loop may come after others that began to wait later, so each goes where
  // its time says.
  void StartWaiting(Connection& c) {
    Connection* after = waiters_.back;
    while (after && WaitedLonger(c, *after)) after = after->olderWaiter;
    c.olderWaiter = after;
    c.newerWaiter = after ? after->newerWaiter : waiters_.front;
    (c.newerWaiter ? c.newerWaiter->olderWaiter : waiters_.back) = &c;
    (after ? after->newerWaiter : waiters_.front) = &c;
    c.isWaiter = true;
  }
  void StopWaiting(Connection& c) {
    if (!c.isWaiter) return;
    (c.olderWaiter ? c.olderWaiter->newerWaiter : waiters_.front) = c.newerWaiter;
    (c.newerWaiter ? c.newerWaiter->olderWaiter : waiters_.back) = c.olderWaiter;
    c.olderWaiter = c.newerWaiter = nullptr;
    c.isWaiter = false;
  }
  Waiting WaitingNow() { return {Now(), server_.waitOrder_++}; }
  void Enter(Connection& c, Phase phase) {
    const Phase before = c.phase;
    if (phase == Phase::Idle && before != Phase::Idle) c.waiting = WaitingNow();
    c.phase = phase;
    if (phase == Phase::Idle && !c.isWaiter) StartWaiting(c);
    if (phase != Phase::Idle && phase != Phase::Head) StopWaiting(c);
    switch (phase) {
      case Phase::Idle: Enqueue(c, idle_, Timeouts().idle); break;
      case Phase::Head: Enqueue(c, head_, Timeouts().head); break;
      case Phase::Sending: Enqueue(c, sending_, Timeouts().send); break;
      case Phase::Lingering: Enqueue(c, lingering_, Timeouts().linger); break;
      case Phase::Deferred: Unqueue(c); break;
    }
    // An answer is sent at once and mostly goes out whole: room in the socket is waited for only
    // when it did not (Send).
    if (phase != Phase::Sending) Watch(c, phase == Phase::Deferred ? 0u : uint32_t{EPOLLIN});
    // Counted once its deadline is set: whoever sees the count and then moves the clock (a test)
    // finds the deadline taken from the clock before the move.
    if (before != phase) {
      --server_.inPhase_[static_cast<size_t>(before)];
      ++server_.inPhase_[static_cast<size_t>(phase)];
    }
  }
  void Watch(Connection& c, uint32_t events) {
    if (c.events == events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = c.key;
    epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
    c.events = events;
  }

  void Accept();
  void Add(int fd, Waiting waiting);
  bool MakeRoom();
  void Close(Connection& c);
  void OnEvent(Connection& c, uint32_t events);
  bool Read(Connection& c);
  void Process(Connection& c);
  void Answer(Connection& c, HttpResponse response);
  void Refuse(Connection& c, int status);
  bool Send(Connection& c);
  void Finish(Connection& c);
  void Log(Connection& c);
  void ExpireDue();
  void TakeDelivered();
  // "Date: ...\r\n" of the wall clock's second now, formatted once a second.
  const std::string& DateField() {
    time_t second = time(nullptr);
    if (second != dateSecond_) {
      dateSecond_ = second;
      dateField_ = "Date: " + HttpDate(second) + "\r\n";
    }
    return dateField_;
  }
  int WaitMs();

  HttpServer& server_;
  const int listener_;
  const size_t maxConnections_;
  std::atomic<size_t> held_ = 0;  // connections held or handed to this loop, for the loop that accepts
  int epoll_ = -1;
  int wake_ = -1;
  std::atomic<bool> stopping_ = false;
  uint64_t nextKey_ = 2;
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  Queue idle_, head_, sending_, lingering_;
  Queue waiters_;  // linked by olderWaiter and newerWaiter
  bool listening_ = true;
  std::chrono::steady_clock::time_point listenAgainAt_;
  std::mutex deliveredMutex_;
  std::vector<std::pair<uint64_t, HttpResponse>> delivered_;
  std::vector<std::pair<int, Waiting>> adopted_;
  time_t dateSecond_ = -1;
  std::string dateField_;
};

void HttpServer::Loop::Run() {
  std::vector<epoll_event> events(256);
  while (!stopping_) {
    int count = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), WaitMs());
    if (count < 0 && errno != EINTR) break;
    for (int i = 0; i < count; ++i) {
      uint64_t key = events[i].data.u64;
      if (key == kListenerKey) {
        Accept();
      } else if (key == kWakeKey) {
        uint64_t value;
        [[maybe_unused]] ssize_t n = read(wake_, &value, sizeof value);
        TakeDelivered();
      } else if (auto found = connections_.find(key); found != connections_.end()) {
        OnEvent(*found->second, events[i].events);
      }
    }
    ExpireDue();
    if (!listening_ && std::chrono::steady_clock::now() >= listenAgainAt_) listening_ = WatchListener();
  }
  while (!connections_.empty()) Close(*connections_.begin()->second);
  std::lock_guard lock(deliveredMutex_);
  for (auto [fd, waiting] : adopted_) close(fd);
  adopted_.clear();
}

int HttpServer::Loop::WaitMs() {
  Clock::time_point now = Now();
  Clock::time_point next = now + std::chrono::milliseconds(kMaxWaitMs);
  for (const Queue* queue : {&idle_, &head_, &sending_, &lingering_}) {
    if (queue->front) next = std::min(next, queue->front->deadline);
  }
  if (next <= now) return 0;
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  // The pause of listening is real time, whatever clock the deadlines run on.
  long long most = listening_ ? kMaxWaitMs : kAcceptPause.count();
  return static_cast<int>(std::clamp<long long>(wait, 0, most));
}

void HttpServer::Loop::Accept() {
  for (int i = 0; i < kAcceptBurst; ++i) {
    // Numbered as the kernel hands them out, whichever loop takes each, so that the one that has
    // waited longest is known across loops.
    int fd;
    Waiting waiting;
    {
      std::lock_guard lock(server_.acceptMutex_);
      fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      waiting = WaitingNow();
    }
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && MakeRoom()) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // Out of descriptors with nothing to close: listening stops for a moment instead of
        // spinning on a socket that stays readable.
        epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
        listening_ = false;
        listenAgainAt_ = std::chrono::steady_clock::now() + kAcceptPause;
      }
      return;
    }
    // Past a few, a connection goes to the loop holding fewest, so that each holds its share and
    // its cap means the same as the others'; once every loop holds its cap, they are dealt in turn
    // and each makes room in its turn.
    Loop* owner = this;
    if (held_ >= std::min(kKeptConnections, maxConnections_)) {
      Loop& roomiest = server_.RoomiestLoop();
      if (roomiest.Held() < held_) owner = &roomiest;
      if (roomiest.Held() >= roomiest.maxConnections_) owner = &server_.NextLoop();
    }
    ++owner->held_;  // counted at once, so that the next choice sees it
    if (owner == this) {
      Add(fd, waiting);
    } else {
      owner->Adopt(fd, waiting);
    }
  }
}

void HttpServer::Loop::Adopt(int fd, Waiting waiting) {
  {
    std::lock_guard lock(deliveredMutex_);
    adopted_.emplace_back(fd, waiting);
  }
  Wake();
}

void HttpServer::Loop::Add(int fd, Waiting waiting) {
  if (connections_.size() >= maxConnections_ && !MakeRoom()) {
    close(fd);  // every connection is busy answering: this one is the one to go
    --held_;
    return;
  }
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  auto connection = std::make_unique<Connection>();
  connection->key = nextKey_++;
  connection->fd = fd;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = connection->key;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) {
    close(fd);
    --held_;
    return;
  }
  connection->events = EPOLLIN;
  connection->waiting = waiting;
  Connection& c = *connection;
  connections_.emplace(c.key, std::move(connection));
  Enter(c, Phase::Idle);
  ++server_.inPhase_[static_cast<size_t>(Phase::Idle)];
  ++server_.open_;
}

// Closes the connection that has waited longest for a request, so that a flood of slow or silent
// clients cannot keep a new one out. False when every connection is busy answering.
bool HttpServer::Loop::MakeRoom() {
  Connection* oldest = lingering_.front ? lingering_.front : waiters_.front;
  if (!oldest) return false;
  Close(*oldest);
  return true;
}

void HttpServer::Loop::Close(Connection& c) {
  if (c.phase == Phase::Sending) Log(c);  // cut short: the log says how much went out
  Unqueue(c);
  StopWaiting(c);
  close(c.fd);  // which also takes it out of epoll
  --server_.open_;
  --server_.inPhase_[static_cast<size_t>(c.phase)];
  connections_.erase(c.key);
  --held_;
}

void HttpServer::Loop::OnEvent(Connection& c, uint32_t events) {
  if (c.phase == Phase::Sending) {
    if (events & (EPOLLERR | EPOLLHUP)) return Close(c);
    const uint64_t key = c.key;
    if (Send(c)) Finish(c);
    if (connections_.contains(key)) Process(c);  // requests that came pipelined behind it
    return;
  }
  if (c.phase == Phase::Lingering) {
    char discard[kReadChunk];
    ssize_t n = read(c.fd, discard, sizeof discard);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) Close(c);
    return;
  }
  if (c.phase == Phase::Deferred) {
    // Reported whatever is watched, and again on every wait: the client is gone, so is its answer.
    if (events & (EPOLLERR | EPOLLHUP)) Close(c);
    return;
  }
  if (Read(c)) Process(c);
}

// Reads what came, up to what one head may take; false when the connection ended.
bool HttpServer::Loop::Read(Connection& c) {
  const size_t cap = std::max(server_.options_.limits.head, c.awaited) + kReadChunk;
  char chunk[kReadChunk];
  while (c.in.size() < cap) {
    ssize_t n = read(c.fd, chunk, sizeof chunk);
    if (n > 0) {
      c.in.append(chunk, static_cast<size_t>(n));
      if (static_cast<size_t>(n) < sizeof chunk) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    Close(c);  // the end, or an error: a request cut short is not answered
    return false;
  }
  return true;
}

// Answers every whole request in the buffer, one after another.
void HttpServer::Loop::Process(Connection& c) {
  while (c.phase == Phase::Idle || c.phase == Phase::Head) {
    if (c.in.empty()) return;
    if (c.phase == Phase::Idle) {
      c.started = std::chrono::steady_clock::now();
      Enter(c, Phase::Head);
    }
    ParsedHead parsed = ParseRequestHead(c.in, server_.options_.limits);
    if (parsed.state == ParsedHead::State::Incomplete) return;
    if (parsed.state == ParsedHead::State::Error) return Refuse(c, parsed.status);

    HttpRequest& request = parsed.request;
    c.method.assign(request.method);
    c.target.assign(request.target);
    if (request.hasBody) {
      const auto& bodyLimit = server_.options_.bodyLimit;
      size_t limit = bodyLimit ? bodyLimit(request) : 0;
      if (limit == 0 || request.contentLength > limit) return Refuse(c, 413);
      if (request.lengthByChunks) return Refuse(c, 411);
      c.awaited = parsed.consumed + static_cast<size_t>(request.contentLength);
      if (c.in.size() < c.awaited) return;  // the rest of the body is on its way
      request.body = std::string_view(c.in).substr(parsed.consumed, static_cast<size_t>(request.contentLength));
      parsed.consumed = c.awaited;
    }
    c.awaited = 0;
    if (c.peer.empty()) c.peer = PeerAddress(c.fd);  // once a request came: a silent client costs nothing
    request.peer = c.peer;
    HttpResponse response;
    try {
      response = server_.router_(request);
    } catch (const std::exception&) {
      response = HttpResponse::Empty(500);
    }
    if (!request.keepAlive) response.close = true;
    c.http10 = request.minorVersion == 0;
    c.in.erase(0, parsed.consumed);

    if (response.deferred) {
      auto job = std::move(response.deferred);
      bool close = response.close;
      Enter(c, Phase::Deferred);
      bool queued = server_.handlers_->Submit([this, key = c.key, job = std::move(job), close] {
        HttpResponse answer;
        try {
          answer = job();
        } catch (const std::exception&) {
          answer = HttpResponse::Empty(500);
        }
        answer.deferred = nullptr;
        answer.close = answer.close || close;
        Deliver(key, std::move(answer));
      });
      if (queued) return;
      HttpResponse busy = HttpResponse::Empty(503);
      busy.headers.emplace_back("Retry-After", "1");
      busy.close = close;
      response = std::move(busy);
    }
    const uint64_t key = c.key;
    Answer(c, std::move(response));
    if (Send(c)) Finish(c);
    if (!connections_.contains(key)) return;
  }
}

void HttpServer::Loop::Answer(Connection& c, HttpResponse response) {
  // A handler's status is sent only when it is a final one; 204 and 304 carry no body at all.
  if (response.status < 200 || response.status > 599) response = HttpResponse::Empty(500);
  if (response.status == 204 || response.status == 304) response.noContentLength = true;
  c.status = response.status;
  c.closeAfter = response.close;
  // Appended piece by piece into the buffer of the answer before, which keeps its room.
  c.head.assign("HTTP/1.1 ").append(std::to_string(response.status)).append(" ").append(Reason(response.status));
  c.head.append("\r\n").append(DateField());
  for (const auto& [name, value] : response.headers) c.head.append(name).append(": ").append(value).append("\r\n");
  if (!response.noContentLength)
    c.head.append("Content-Length: ").append(std::to_string(response.length)).append("\r\n");
  if (c.closeAfter) {
    c.head += "Connection: close\r\n";
  } else if (c.http10) {
    c.head += "Connection: keep-alive\r\n";  // an HTTP/1.0 client keeps the connection only when told
  }
  c.head += "\r\n";
  c.headSent = 0;
  c.body.reset();
  c.file.reset();
  c.bodyAt = c.bodyEnd = c.bodySent = 0;
  if ((response.body || response.file) && !response.omitBody && !response.noContentLength) {
    // Never past the end of the body, whatever the router asked for.
    uint64_t size = response.body ? response.body->size() : response.file->Size();
    c.bodyAt = std::min(response.offset, size);
    c.bodyEnd = c.bodyAt + std::min(response.length, size - c.bodyAt);
    c.body = std::move(response.body);
    c.file = std::move(response.file);
  }
  Enter(c, Phase::Sending);
}

// A request that cannot be answered: its status, then the connection ends.
void HttpServer::Loop::Refuse(Connection& c, int status) {
  auto [method, target] = RequestLineParts(c.in);
  c.http10 = false;
  c.awaited = 0;
  c.method = std::move(method);
  c.target = std::move(target);
  c.in.clear();
  HttpResponse response = HttpResponse::Empty(status);
  response.close = true;
  Answer(c, std::move(response));
  if (Send(c)) Finish(c);
}

// Sends what the socket takes; true once the whole answer went out.
bool HttpServer::Loop::Send(Connection& c) {
  bool progressed = false;
  while (true) {
    const bool headDone = c.headSent == c.head.size();
    if (headDone && c.bodyAt == c.bodyEnd) return true;
    ssize_t sent;
    if (headDone && c.file) {
      auto offset = static_cast<off_t>(c.bodyAt);
      sent = sendfile(c.fd, c.file->Fd(), &offset, static_cast<size_t>(c.bodyEnd - c.bodyAt));
      if (sent == 0) {
        Close(c);  // the file was cut short since it was opened: the answer cannot be whole
        return false;
      }
    } else {
      iovec parts[2];
      int count = 0;
      parts[count++] = {c.head.data() + c.headSent, c.head.size() - c.headSent};
      if (c.body && c.bodyAt < c.bodyEnd) {
        parts[count++] = {const_cast<char*>(c.body->data()) + c.bodyAt, static_cast<size_t>(c.bodyEnd - c.bodyAt)};
      }
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<size_t>(count);
      // A head followed by a file waits for the file's first bytes, so that both leave together.
      int more = c.file && c.bodyAt < c.bodyEnd ? MSG_MORE : 0;
      sent = sendmsg(c.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT | more);
    }
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The time to take the answer runs from the last byte the client took.
        if (progressed) Enqueue(c, sending_, Timeouts().send);
        Watch(c, EPOLLOUT);
        return false;
      }
      Close(c);
      return false;
    }
    auto n = static_cast<size_t>(sent);
    progressed = true;
    size_t ofHead = headDone ? 0 : std::min(n, c.head.size() - c.headSent);
    c.headSent += ofHead;
    c.bodyAt += n - ofHead;
    c.bodySent += n - ofHead;
  }
}

void HttpServer::Loop::Finish(Connection& c) {
  Log(c);
  c.body.reset();
  c.file.reset();
  c.head.clear();
  if (c.closeAfter) {
    // The client may still be sending (a refused body, pipelined requests): reading it for a while
    // keeps the kernel from answering it with a reset that could destroy the answer unread.
    shutdown(c.fd, SHUT_WR);
    c.in.clear();
    Enter(c, Phase::Lingering);
    return;
  }
  Enter(c, Phase::Idle);
}

void HttpServer::Loop::Log(Connection& c) {
  if (!server_.logger_) return;
  auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - c.started);
  server_.logger_({c.method, c.target, c.status, c.bodySent, took});
}

void HttpServer::Loop::ExpireDue() {
  Clock::time_point now = Now();
  while (idle_.front && idle_.front->deadline <= now) Close(*idle_.front);  // quietly: no request began
  while (lingering_.front && lingering_.front->deadline <= now) Close(*lingering_.front);
  while (sending_.front && sending_.front->deadline <= now) Close(*sending_.front);
  while (head_.front && head_.front->deadline <= now) Refuse(*head_.front, 408);
}

void HttpServer::Loop::TakeDelivered() {
  std::vector<std::pair<uint64_t, HttpResponse>> delivered;
  std::vector<std::pair<int, Waiting>> adopted;
  {
    std::lock_guard lock(deliveredMutex_);
    delivered.swap(delivered_);
    adopted.swap(adopted_);
  }
  for (auto [fd, waiting] : adopted) Add(fd, waiting);
  for (auto& [key, response] : delivered) {
    auto found = connections_.find(key);
    if (found == connections_.end()) continue;
    Connection& c = *found->second;
    Answer(c, std::move(response));
    if (Send(c)) Finish(c);
    if (connections_.count(key)) Process(c);  // pipelined requests that waited behind it
  }
}

HttpServer::HttpServer(Options options, Router router, Logger logger)
    : options_(std::move(options)), router_(std::move(router)), logger_(std::move(logger)) {
  if (!options_.now) options_.now = [] { return Clock::now(); };
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start() {
  std::string error;
  listener_ = Listen(options_.host, options_.port, error);
  if (listener_ < 0) return false;
  port_ = BoundPort(listener_);
  size_t loops = options_.loops ? options_.loops : std::min(ProcessorCount(), kMaxLoops);
  size_t budget = options_.maxConnections ? options_.maxConnections : ConnectionBudget();
  handlers_ = std::make_unique<Handlers>(options_.handlerThreads, options_.maxDeferred);
  for (size_t i = 0; i < loops; ++i) {
    auto loop = std::make_unique<Loop>(*this, listener_, std::max<size_t>(budget / loops, 1));
    if (!loop->Open()) {
      Stop();
      return false;
    }
    loops_.push_back(std::move(loop));
  }
  for (auto& loop : loops_) {
    threads_.emplace_back([&loop = *loop] {
      // A file sent to a client that went away fails with EPIPE instead of signalling the process.
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
      loop.Run();
    });
  }
  return true;
}

void HttpServer::Stop() {
  if (handlers_) handlers_->Stop();
  for (auto& loop : loops_) loop->RequestStop();
  for (auto& thread : threads_) thread.join();
  threads_.clear();
  loops_.clear();
  handlers_.reset();
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

HttpServer::Loop& HttpServer::NextLoop() { return *loops_[nextLoop_++ % loops_.size()]; }

HttpServer::Loop& HttpServer::RoomiestLoop() {
  Loop* roomiest = loops_.front().get();
  for (auto& loop : loops_) {
    if (loop->Held() < roomiest->Held()) roomiest = loop.get();
  }
  return *roomiest;
}

HttpServer::Connections HttpServer::Count() const {
  auto of = [this](Loop::Phase phase) { return inPhase_[static_cast<size_t>(phase)].load(); };
  using Phase = Loop::Phase;
  return {of(Phase::Idle), of(Phase::Head), of(Phase::Deferred) + of(Phase::Sending), of(Phase::Lingering)};
}

void HttpServer::CheckDeadlines() {
  for (auto& loop : loops_) loop->Wake();
}

}  // namespace server
