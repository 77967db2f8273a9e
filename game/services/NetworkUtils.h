#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Dispatcher.h"
#include "engine/core/Routine.h"
#include "protocol/FirstOpenQuery.h"

namespace game {

// The event-log server's answer to a first-open report.
struct FirstOpenEventResponse {
  int status = -1;  // 0: accepted
  std::string msg;

  // nullopt for a body that is no JSON object with an integer "status".
  static std::optional<FirstOpenEventResponse> Parse(std::string_view body);
};

namespace VESK {

// The first-open report of an installation (a signed GET to the event-log server), the probe of
// whether the internet is really reachable, the name of the network state, and the query of a
// deep link. The probe's last answer is the one piece of state, kept on the main thread.
class NetworkUtils {
 public:
  using Callback = std::function<void(bool)>;
  // Sorted by key, as the signature needs.
  using SortedParams = protocol::QueryParams;

  // What a report carries beside the device id, read on the main thread before the advertising id
  // is asked for (its answer comes on another thread).
  struct ReportFacts {
    std::string base;  // the event-log server, ending in "/"
    std::string version, country, deviceModel, osVersion;
  };

  // Asks the platform for the advertising id, then reports with it. Main thread.
  static void ReportVESKFirstOpen(const std::string& appId, Callback callback);
  // Reports with the tracking-authorised device id. Main thread.
  static void ReportVESKFirstOpenATT(const std::string& appId, const std::string& deviceId, Callback callback);
  // Builds the signed request and hands it to the main thread. Main thread (the report with the
  // advertising id builds it on the id's thread, from facts read before).
  static void reportVESKFirstOpenWithParams(const std::string& appId, const std::string& deviceId, bool appleATT,
                                            Callback callback);
  // The signed query text: the pairs with "sign" added, joined as they stand.
  static std::string buildSignedFirstOpenEventParam(SortedParams paramDic, const std::string& appId);
  static std::string buildParamStr(const SortedParams& paramsDic);
  static std::string Md5Sum(const std::string& strToEncrypt);
  // GETs url within the HTTP client's time limits; callback(true) only for an answer whose status
  // is 0.
  static engine::Routine doTheFirstOpenLogRequest(std::string url, Callback callback);

  // Probes the internet and logs "ad_netstate" with the state and the seconds the probe took;
  // nothing without a probe target ("network.probeUrl").
  static void ReportNetState();
  // GETs the probe's target ("network.probeUrl"); action(true) when it answered with success, a
  // body too long to keep included.
  static engine::Routine checkInternetConnection(std::function<void(bool)> action);
  // The device's own idea of the network: "notReachable", "cellular", "wifi" or "unknow".
  static std::string NetState();
  // The probe's last answer, or NetState() before the first.
  static std::string GetNetstate();

  // The query of a URL as key -> its values joined with ",", nothing decoded.
  static std::map<std::string, std::string> ParseQueryParameters(const std::string& url);

  // The pairs of one report before signing ("rd" drawn already).
  static SortedParams FirstOpenParams(const ReportFacts& facts, const std::string& deviceId, bool appleATT,
                                      const std::string& rd);
  // The report's address: base + "tracker/firstopen/" + appId + "?" + the signed query, encoded
  // for the wire (the tracker decodes it back to the signed text).
  static std::string FirstOpenUrl(const std::string& base, const std::string& appId, const SortedParams& signedParams);
  static ReportFacts ReadReportFacts();

  // Forgets the probe's answer (a new application starts without one).
  static void ResetState();

 private:
  static void report(const ReportFacts& facts, engine::Dispatcher::Remote mainThread, const std::string& appId,
                     const std::string& deviceId, bool appleATT, Callback callback);
  static void onProbeAnswer(bool reachable, double startedAt);
};

}  // namespace VESK
}  // namespace game
