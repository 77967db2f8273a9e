#include "game/services/NetworkUtils.h"

#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Md5.h"
#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/Device.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/Runtime.h"
#include "game/ads/StatisticsController.h"

namespace game {

using engine::Log;

// Parsing with exceptions off turns malformed text into a discarded value, which is no object, so
// bad JSON ends in nullopt just as a wrong shape does. A status of 0.0 or "0" is refused too, as
// neither is an integer. A status of 7 is stored as 1: what counts later is only whether it is 0.
std::optional<FirstOpenEventResponse> FirstOpenEventResponse::Parse(std::string_view body) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  auto status = json.find("status");
  if (status == json.end() || !status->is_number_integer()) return std::nullopt;
  FirstOpenEventResponse response;
  // A status beyond an int is still not 0: refused.
  response.status = status->get<int64_t>() == 0 ? 0 : 1;
  if (auto msg = json.find("msg"); msg != json.end() && msg->is_string()) response.msg = msg->get<std::string>();
  return response;
}

namespace VESK {
namespace {

constexpr const char* kDefaultServer = "http://127.0.0.1:8642/";
constexpr const char* kFirstOpenPath = "tracker/firstopen/";
// The answer is a line of JSON.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

// The probe's last answer, for the application (runtime) it was found in.
struct ProbeState {
  std::optional<std::string> state;
  uint64_t generation = 0;
};
// The generation is compared on each access, so an answer from an earlier runtime is dropped at
// the first read or write in the new one. There is no lock: callers must stay on the main thread.
ProbeState& Probe() {
  static ProbeState probe;
  uint64_t generation = engine::Runtime::Get().Generation();
  if (probe.generation != generation) probe = {std::nullopt, generation};
  return probe;
}

// [0, 2147483647) in decimal. Drawn on whichever thread builds the report, so from a source of its own.
std::string RandomRd() {
  // Seeded once per thread, at its first draw, so threads share no generator state. The upper
  // bound below is inclusive.
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int32_t>(0, 2147483646)(generator));
}

// The probe's body is never read: one over the cap still came from a server that answered, unless
// its status is an error one (the browser gives no status then).
bool ProbeAnswered(const engine::HttpRequest& request) {
  if (request.Error().empty()) return true;
  long status = request.Status();
  bool errorStatus = status != 0 && (status < 200 || status > 299);
  return request.Error() == "body too large" && !errorStatus;
}

// An empty base stays empty instead of becoming a lone slash.
std::string WithSlash(std::string base) {
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

}  // namespace

void NetworkUtils::ReportVESKFirstOpen(const std::string& appId, Callback callback) {
  Log::Info("will request adid/idfa async");
  // The facts and the remote handle are taken before the request, because the lambda may run on
  // another thread, where the runtime and settings must not be read. It captures by value, since
  // this call may have returned by then.
  ReportFacts facts = ReadReportFacts();
  engine::Dispatcher::Remote mainThread = engine::Runtime::Get().dispatcher.MakeRemote();
  engine::AdvertisingIds::Service().Request(
      [facts, mainThread, appId, callback = std::move(callback)](const std::string& id) {
        Log::Info("adid is :" + id);
        // The platform has none: a report without a device id could only be refused.
        if (id.empty()) {
          // The callback is not run on this path, so a caller must not wait for it.
          Log::Warning("no advertising id: the first-open report waits for the next start");
          return;
        }
        if (id.find("0000") != std::string::npos) {
          Log::Error("illegal adid :" + id);
          return;
        }
        report(facts, mainThread, appId, id, false, callback);
      });
}

void NetworkUtils::ReportVESKFirstOpenATT(const std::string& appId, const std::string& deviceId, Callback callback) {
  Log::Info("report vesk first open att");
  reportVESKFirstOpenWithParams(appId, deviceId, true, std::move(callback));
}

void NetworkUtils::reportVESKFirstOpenWithParams(const std::string& appId, const std::string& deviceId, bool appleATT,
                                                 Callback callback) {
  report(ReadReportFacts(), engine::Runtime::Get().dispatcher.MakeRemote(), appId, deviceId, appleATT,
         std::move(callback));
}

void NetworkUtils::report(const ReportFacts& facts, engine::Dispatcher::Remote mainThread, const std::string& appId,
                          const std::string& deviceId, bool appleATT, Callback callback) {
  // Signing comes before encoding: the signature covers the pairs as plain text, and FirstOpenUrl
  // encodes them afterwards. Swapping the two would sign a different text.
  SortedParams params = FirstOpenParams(facts, deviceId, appleATT, RandomRd());
  std::string url = FirstOpenUrl(facts.base, appId, protocol::SignFirstOpen(std::move(params), appId));
  // The routine is started inside the posted task, so the request begins on the main thread
  // whichever thread built the URL. When Post refuses the task, the report is dropped and the
  // callback is not run.
  bool posted = mainThread.Post([url, callback = std::move(callback)] {
    engine::Runtime::Get().routines.Start(nullptr, doTheFirstOpenLogRequest(url, callback));
  });
  if (!posted) Log::Warning("the first-open report was not sent: the game ended first");
}

// The random value comes in as an argument, so equal inputs give equal pairs. The track_type pair
// exists only for ATT reports and is signed with the rest, so it has to be added before signing.
NetworkUtils::SortedParams NetworkUtils::FirstOpenParams(const ReportFacts& facts, const std::string& deviceId,
                                                         bool appleATT, const std::string& rd) {
  SortedParams params;
  if (appleATT) params["track_type"] = "ATT";
  params["device_id"] = deviceId;
  params["platform"] = "ANDROID";
  params["version"] = facts.version;
  params["country"] = facts.country;
  params["device_model"] = facts.deviceModel;
  params["os_version"] = facts.osVersion;
  params["rd"] = rd;
  return params;
}

std::string NetworkUtils::FirstOpenUrl(const std::string& base, const std::string& appId,
                                       const SortedParams& signedParams) {
  return WithSlash(base) + kFirstOpenPath + protocol::PercentEncode(appId) + "?" + protocol::WireQuery(signedParams);
}

NetworkUtils::ReportFacts NetworkUtils::ReadReportFacts() {
  engine::DeviceFacts device = engine::CurrentDevice();
  return {.base = engine::Settings::Current().Get<std::string>("tracker.server", kDefaultServer),
          .version = device.version,
          .country = device.country,
          .deviceModel = device.model,
          .osVersion = device.operatingSystem};
}

// Gives the joined text without wire encoding; the request itself takes its query from
// FirstOpenUrl.
std::string NetworkUtils::buildSignedFirstOpenEventParam(SortedParams paramDic, const std::string& appId) {
  return buildParamStr(protocol::SignFirstOpen(std::move(paramDic), appId));
}

std::string NetworkUtils::buildParamStr(const SortedParams& paramsDic) { return protocol::JoinQuery(paramsDic); }

std::string NetworkUtils::Md5Sum(const std::string& strToEncrypt) { return engine::Md5Hex(strToEncrypt); }

// The parameters are taken by value because the coroutine resumes after its caller has moved on;
// references could dangle across the co_await. A given callback is answered once: false for a
// failed request, an unreadable answer or a nonzero status.
engine::Routine NetworkUtils::doTheFirstOpenLogRequest(std::string url, Callback callback) {
  if (!callback) {
    Log::Error("the first-open request needs a callback; nothing is sent");
    co_return;
  }
  Log::Info("will request " + url);
  engine::HttpOptions options;
  options.maxBodyBytes = kMaxAnswerBytes;
  engine::HttpRequestPtr request = engine::HttpGet(url, options);
  co_await request->UntilDone();
  if (!request->Error().empty()) {
    Log::Warning("the first-open request failed: " + request->Error());
    callback(false);
    co_return;
  }
  std::string body = request->Text();
  auto response = FirstOpenEventResponse::Parse(body);
  Log::Info("responeStr is :" + body);
  if (!response) Log::Warning("the first-open answer is no {status, msg} object");
  callback(response && response->status == 0);
}

void NetworkUtils::ReportNetState() {
  // A world without deployment settings (a test) probes nothing: the answer would come at a time
  // no frame count can foresee.
  if (engine::Settings::Current().Get<std::string>("network.probeUrl", "").empty()) {
    Log::Info("no network probe: network.probeUrl is not set");
    return;
  }
  // Read before posting, so the logged delay covers the wait in the dispatcher as well as the
  // request.
  double startedAt = engine::Runtime::Get().clock.RealTimeSinceStartup();
  engine::Runtime::Get().dispatcher.PostRoutine([startedAt] {
    return checkInternetConnection([startedAt](bool reachable) { onProbeAnswer(reachable, startedAt); });
  });
}

engine::Routine NetworkUtils::checkInternetConnection(std::function<void(bool)> action) {
  std::string url = engine::Settings::Current().Get<std::string>("network.probeUrl", "");
  engine::HttpOptions options;
  options.maxBodyBytes = kMaxAnswerBytes;
  engine::HttpRequestPtr request = engine::HttpGet(url, options);
  co_await request->UntilDone();
  bool reachable = ProbeAnswered(*request);
  if (!reachable) Log::Info("the network probe of " + url + " failed: " + request->Error());
  if (action) action(reachable);
}

// The device's view is read when the answer arrives, not when the probe began. A failed probe on
// wifi becomes "neterror", while "notReachable" stays, as it already names the cause. A probe
// begun at 12.0 s and answered at 12.5 s logs 0.5. The state is stored first, so it is kept even
// when there is no statistics controller.
void NetworkUtils::onProbeAnswer(bool reachable, double startedAt) {
  std::string state = NetState();
  if (!reachable && state != "notReachable") state = "neterror";
  Probe().state = state;
  double delay = engine::Runtime::Get().clock.RealTimeSinceStartup() - startedAt;
  if (auto* stats = StatisticsController::Instance()) stats->LogAdNetstate(state, delay);
}

std::string NetworkUtils::NetState() {
  switch (engine::CurrentReachability()) {
    case engine::NetworkReachability::NotReachable: return "notReachable";
    case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "cellular";
    case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "wifi";
  }
  return "unknow";
}

std::string NetworkUtils::GetNetstate() {
  // The kept answer wins over the device's present view until the next probe, a reset or a new
  // runtime.
  auto& probe = Probe();
  return probe.state ? *probe.state : NetState();
}

void NetworkUtils::ResetState() { Probe().state.reset(); }

// Pairs may be parted by "&" or ";", and the fragment is cut off. For "app?a=1&b=x=y;a=2#top" the
// result is a = "1,2" and b = "x=y". A key without "=" gets an empty value.
std::map<std::string, std::string> NetworkUtils::ParseQueryParameters(const std::string& url) {
  std::map<std::string, std::string> result;
  size_t mark = url.find('?');
  if (mark == std::string::npos) return result;
  std::string_view query(url);
  // Without a "#", find gives npos; the length is then still past the end, and substr trims it to
  // the rest of the text.
  query = query.substr(mark, query.find('#', mark) - mark);
  while (query.starts_with('?')) query.remove_prefix(1);

  // Empty parts are dropped, so "a=1&&b=2" yields two pieces. The views point into url and are
  // copied into strings before they reach the result.
  auto split = [](std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
      size_t end = text.find_first_of(separators);
      std::string_view part = text.substr(0, end);
      if (!part.empty()) parts.push_back(part);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    return parts;
  };
  for (std::string_view piece : split(query, "&;")) {
    auto parts = split(piece, "=");
    if (parts.empty()) continue;  // only "=": no key
    std::string value;
    for (size_t i = 1; i < parts.size(); ++i) {
      if (i > 1) value += '=';
      value += parts[i];
    }
    auto [it, fresh] = result.try_emplace(std::string(parts[0]), value);
    if (!fresh) it->second += "," + value;
  }
  return result;
}

}  // namespace VESK
}  // namespace game
