/*
 * Fetches level packages by URL, opens them and keeps the opened ones in a list shared by the
 * whole class. Two routines fill that list: entering a level, which fetches what is not open yet,
 * and a background worker, which takes main level ids from a shared queue. Entering trims old
 * packages and queues the next levels first, and reports success only after the package's content
 * has been checked. A use counter, not the clock, decides what goes when the byte bound is
 * exceeded. Both routines suspend at downloads and waits, so a record pointer must be looked up
 * again after a co_await.
 */
#include "game/content/ResourcesManager.h"

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/content/ImageDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/ParseWhole.h"
#include "engine/core/Settings.h"
#include "engine/net/Http.h"
#include "engine/platform/Reachability.h"
#include "engine/scene/Runtime.h"
#include "game/ads/StatisticsController.h"
#include "game/core/ApplicationModel.h"
#include "game/core/GameConstant.h"
#include "game/core/GameManager.h"
#include "game/settings/NetWorkErrorManager.h"

namespace game {
namespace {

// Seconds: the pause after a step of the worker or before an error dialog, and the worker's pause
// when its queue is empty.
constexpr double kStepRest = 1, kIdleRest = 2;
// Seconds. The worker doubles its wait on each failure and clamps it, so from 0.5 the waits run 1,
// 2, 4, 8, 16, 20 and then stay at 20.
constexpr float kFirstRetryWait = 0.5f, kShortestRetryWait = 1, kLongestRetryWait = 20;
// Far above the largest level package (a few hundred KB): a longer answer is no package, and is
// dropped as it comes instead of growing the game's memory.
constexpr size_t kMaxPackageBytes = size_t{4} << 20;

// The lists of one run, tagged with the runtime generation they belong to. The use counter is the
// stamp of the latest Touch, so a record whose lastUsed equals it counts as most recent.
struct ClassState {
  uint64_t generation = 0;
  std::vector<std::unique_ptr<LoadedABAssets>> loaded;
  std::deque<int32_t> preloadQ;
  uint64_t uses = 0;
};

// Beside each download's URL: a failure reads differently without any network at all.
void LogReachability() {
  engine::Log::Info(
      engine::Log::Cat("network reachability: ", engine::ReachabilityName(engine::CurrentReachability())));
}

// The class-wide lists belong to one run of the game: a new runtime starts them empty.
ClassState& State() {
  static ClassState state;
  uint64_t generation = engine::Runtime::Get().Generation();
  // The check sits in the one accessor, so whichever method comes first in a new run clears the
  // old packages, queue and counter together.
  if (state.generation != generation) state = ClassState{generation, {}, {}, 0};
  return state;
}

// The defaults of HttpOptions stand wherever a setting is absent. The size cap is set from the
// constant, not from a setting.
engine::HttpOptions DownloadOptions() {
  auto& settings = engine::Settings::Current();
  engine::HttpOptions options;
  options.connectTimeoutSeconds = settings.Get<double>("content.connectTimeoutSeconds", options.connectTimeoutSeconds);
  options.timeoutSeconds = settings.Get<double>("content.timeoutSeconds", options.timeoutSeconds);
  options.maxBodyBytes = kMaxPackageBytes;
  return options;
}

void LogLoadFailed(const std::string& lvid) { StatisticsController::Log("load_level_fail", {{"levelid", lvid}}); }

// An answer without a body is an empty package; bytes that do not open are a damaged one.
void LogUnusablePackage(const std::string& mapId, size_t bytes, const std::string& why) {
  std::string what = bytes == 0 ? " is empty (" : " is damaged (" + std::to_string(bytes) + " bytes, ";
  engine::Log::Error("the downloaded package " + mapId + what + why + "): look at the asset");
}

}  // namespace

std::vector<std::unique_ptr<LoadedABAssets>>& ResourcesManager::loaded() { return State().loaded; }
std::deque<int32_t>& ResourcesManager::preloadQ() { return State().preloadQ; }

void ResourcesManager::Awake() {
  // A duplicate gives way: only the component goes.
  ClaimInstance();
}

void ResourcesManager::Start() { StartRoutine(DownloadWorker()); }

// The counter is raised before it is copied, so the touched record holds the highest stamp and
// every earlier one falls below it. KeepWithinBound relies on that strict order.
void ResourcesManager::Touch(LoadedABAssets& record) { record.lastUsed = ++State().uses; }

void ResourcesManager::ReturnMemory() {
#if defined(__GLIBC__)
  // Freed blocks can stay in the allocator's heap; this glibc call gives them back to the system.
  // With other C libraries the method does nothing.
  malloc_trim(0);
#endif
}

size_t ResourcesManager::CacheBytes() {
  double bytes = engine::Settings::Current().Get<double>("content.cacheBytes", double(kDefaultCacheBytes));
  // The range is tested before the cast, because converting a negative or too large double to
  // size_t is undefined. NaN fails the comparison too and gives the default. Zero is accepted:
  // then everything that KeepWithinBound does not protect is evicted.
  return bytes >= 0 && bytes < 1e15 ? size_t(bytes) : kDefaultCacheBytes;
}

// Adds up packageBytes, which both fetch paths set to the length of the downloaded body.
size_t ResourcesManager::OpenBytes() {
  size_t total = 0;
  for (auto& record : loaded()) total += record->packageBytes;
  return total;
}

bool ResourcesManager::KeepWithinBound(const LoadedABAssets* keep) {
  auto& list = loaded();
  size_t bound = CacheBytes(), total = OpenBytes();
  // The level entered last (and what was fetched since) stays, so that its board can be built.
  uint64_t latest = State().uses;
  bool evicted = false;
  // Each pass drops the lowest stamp below the latest. With the counter at 7 and records stamped
  // 5, 6, 7 and 7, the 5 goes first, then the 6 if the total is still too high; both 7s stay.
  while (total > bound) {
    auto oldest = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() != keep && (*it)->lastUsed < latest &&
          (oldest == list.end() || (*it)->lastUsed < (*oldest)->lastUsed))
        oldest = it;
    // Only protected records are left, so the total may stay over the bound rather than cost the
    // level in play its package.
    if (oldest == list.end()) break;
    // Taken out of the list before erase, so that the record is still alive for the log line and
    // for Destroy.
    std::unique_ptr<LoadedABAssets> record = std::move(*oldest);
    list.erase(oldest);
    total -= record->packageBytes;
    engine::Log::Info("package " + record->mapId + " of level " + record->levelId +
                      " evicted: open packages are over the bound of " + std::to_string(bound) + " bytes");
    record->Destroy();
    evicted = true;
  }
  return evicted;
}

float ResourcesManager::sceneSeconds() { return static_cast<float>(engine::Runtime::Get().clock.SceneTime()); }

// The list owns the record. Adding others does not move it, since the vector holds pointers, but
// eviction ends it.
LoadedABAssets* ResourcesManager::FindLoaded(const std::string& mapId) {
  for (auto& record : loaded())
    if (record->mapId == mapId) return record.get();
  return nullptr;
}

LoadedABAssets* ResourcesManager::GetABAsset(const std::string& mapId) const { return FindLoaded(mapId); }

engine::Routine ResourcesManager::LoadingResources(std::string mapId, GameType type, bool locally, std::string lvid,
                                                   Callback onloaded, Callback onErrorRetry,
                                                   Callback onLoadErrorClose) {
  Trim();
  // Only the level entered now is decoded; the others keep their packages as they came.
  for (auto& open : loaded()) open->ReleaseDecoded();
  ReturnMemory();
  // Queued before this level's own fetch, so the worker can already start on the following ones.
  // An id that is not a whole number queues nothing.
  if (type == GameType::Main) {
    if (auto id = engine::ParseWhole<int32_t>(lvid)) AddToPreLoadQ(*id);
  }
  LoadedABAssets* record = FindLoaded(mapId);
  if (!record) {
    ResourcesManager* self = Instance();
    if (!self) {
      engine::Log::Error("level " + lvid + " cannot open: the scene has no resources manager");
      onError(onErrorRetry, onLoadErrorClose, lvid);
      co_return;
    }
    // No onloaded is passed on: an opened package is not yet a checked one, and success is
    // reported only at the end of this routine.
    engine::Routine fetch = self->loadAssetBundle(mapId, type, locally, lvid, onLoadErrorClose, onErrorRetry, nullptr);
    co_await std::move(fetch);
    record = FindLoaded(mapId);
    if (!record) co_return;  // the error dialog has it
  }
  // A package that opens but is no whole level never reaches the board: it is dropped, so that
  // a retry fetches it again.
  std::string why;
  if (!record->Content(why)) {
    engine::Log::Error("package " + mapId + " of level " + lvid + " is not a playable level: " + why);
    auto& list = loaded();
    // Found by address, not by name, so exactly the rejected record goes. Nothing suspends between
    // the lookup and this search, so it is still in the list.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& r) { return r.get() == record; });
    std::unique_ptr<LoadedABAssets> bad = std::move(*it);
    list.erase(it);
    bad->Destroy();
    co_await engine::WaitSeconds{kStepRest};
    onError(onErrorRetry, onLoadErrorClose, lvid);
    co_return;
  }
  // Touching comes before the bound check: it moves the counter on, so the level entered before
  // this one becomes evictable.
  Touch(*record);
  if (KeepWithinBound(record)) ReturnMemory();
  if (onloaded) onloaded();
}

engine::Routine ResourcesManager::loadAssetBundle(std::string mapId, GameType type, bool locally, std::string lvid,
                                                  Callback onLoadErrorClose, Callback onErrorRetry, Callback onloaded) {
  std::string url;
  if (locally) {
    // A package among the game's own assets gets a file URL, so both sources share the request and
    // error handling below.
    url = getPathByPlatform(mapId);
  } else {
    url = GameConstant::commonUrlHearer() + mapId + platForm();
    engine::Log::Info("level " + lvid + " downloads from " + url);
    LogReachability();
  }
  engine::HttpRequestPtr request = engine::HttpGet(url, DownloadOptions());
  co_await request->UntilDone();
  if (!request->Error().empty()) {
    request->Dispose();
    co_await engine::WaitSeconds{kStepRest};
    // Only a failed server download counts as a load failure in the statistics.
    if (!locally) LogLoadFailed(lvid);
    onError(onErrorRetry, onLoadErrorClose, lvid);
    co_return;
  }
  auto opened = engine::AssetPackage::Open(request->Bytes(), mapId);
  // The size is read while the request still holds the body, before Dispose.
  size_t bytes = request->Bytes().size();
  request->Dispose();
  if (!opened) {
    LogUnusablePackage(mapId, bytes, opened.error);
    co_await engine::WaitSeconds{kStepRest};
    onError(onErrorRetry, onLoadErrorClose, lvid);
    co_return;
  }
  auto record = std::make_unique<LoadedABAssets>(mapId, opened.package, lvid, type, sceneSeconds());
  record->packageBytes = bytes;
  Touch(*record);
  loaded().push_back(std::move(record));
  if (onloaded) onloaded();
}

// Queues the next ten main levels that must be downloaded and are not open or queued yet. With 100
// shipped levels, current level 95 looks at 96 to 105 and queues 101 to 105.
void ResourcesManager::AddToPreLoadQ(int32_t currLevelId) {
  auto& queue = preloadQ();
  for (int32_t i = 1; i <= kPreloadWindow; ++i) {
    int32_t id = currLevelId + i;
    if (std::find(queue.begin(), queue.end(), id) != queue.end()) continue;
    if (id <= GameConstant::MainLevelLocalCount || alreadyCached(id)) continue;
    queue.push_back(id);
  }
}

bool ResourcesManager::alreadyCached(int32_t levelId) {
  for (auto& record : loaded()) {
    // A daily id made of digits could otherwise pass for a main level's number. An id that does
    // not parse is an empty optional and equals no level.
    if (record->type != GameType::Main) continue;
    if (engine::ParseWhole<int32_t>(record->levelId) == levelId) return true;
  }
  return false;
}

void ResourcesManager::Trim() {
  int32_t current = ApplicationModel::CurrMainLevelId();
  auto& list = loaded();
  // With 20 records or fewer nothing is dropped, however old they are.
  if (list.size() <= kTrimThreshold) return;
  float now = sceneSeconds();
  std::vector<std::unique_ptr<LoadedABAssets>> evicted;
  for (auto it = list.begin(); it != list.end();) {
    auto& r = **it;
    // Main levels go once they lie behind the player: at current level 30, 29 goes and 30 stays.
    // An id that does not parse takes the current number and so stays. Other types go by age: one
    // loaded at second 12 is old from second 112.
    bool old = r.type == GameType::Main ? engine::ParseWhole<int32_t>(r.levelId).value_or(current) < current
                                        : now - r.loadedTime >= timeWhenTrimTrigger;
    if (old) {
      evicted.push_back(std::move(*it));
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& r : evicted) r->Destroy();
  if (!evicted.empty()) ReturnMemory();
}

std::string ResourcesManager::getPathByPlatform(const std::string& fileName) {
  std::string dir = engine::Settings::Current().Get<std::string>("content.localDir", LUMO_BUILT_ASSETS_DIR "/levels");
  return "file://" + dir + "/" + fileName;
}

void ResourcesManager::onError(Callback onErrorRetry, Callback errorClose, const std::string& lvid) {
  if (auto* dialog = NetWorkErrorManager::Instance()) {
    dialog->Show(std::move(onErrorRetry), std::move(errorClose), lvid);
    return;
  }
  // With no dialog to ask, the player is taken back as the close choice does.
  engine::Log::Error("level " + lvid + " failed to open and the scene has no network-error dialog");
  if (errorClose) errorClose();
}

// Reports through onloaded or onError, without retry or dialog. The onError parameter hides the
// static method of the same name here.
engine::Routine ResourcesManager::GetEventBgImage(std::string url, std::function<void(engine::PicturePtr)> onloaded,
                                                  std::function<void(const std::string&)> onError) {
  engine::HttpRequestPtr request = engine::HttpGet(url, DownloadOptions());
  co_await request->UntilDone();
  std::string error = request->Error();
  engine::PicturePtr picture;
  if (error.empty()) {
    // The span only views the request's bytes, so decoding must finish before Dispose.
    auto decoded = engine::DecodePicture(std::span<const uint8_t>(request->Bytes()));
    picture = decoded.picture;
    error = decoded.error;
  }
  request->Dispose();
  if (picture) {
    if (onloaded) onloaded(picture);
  } else if (onError) {
    onError(error);
  }
}

engine::Routine ResourcesManager::DownloadWorker() {
  errWaitSec_ = kFirstRetryWait;
  while (true) {
    // Fetched anew on each pass, and not used again after a suspension.
    auto& queue = preloadQ();
    if (queue.empty()) {
      co_await engine::WaitSeconds{kIdleRest};
      continue;
    }
    int32_t id = queue.front();
    // An id leaves the queue only here, once its package is open. After a successful download it
    // is therefore popped on the next pass, while a failed id stays in front and is tried again
    // before those behind it.
    if (alreadyCached(id)) {
      queue.pop_front();
      co_await engine::WaitSeconds{kStepRest};
      continue;
    }
    std::string lvid = std::to_string(id);
    // Must be built exactly as GameManager builds the name for a main level, or LoadingResources
    // would not find the preloaded package.
    std::string mapId = GameManager::CreateMD5(lvid);
    std::string url = GameConstant::commonUrlHearer() + mapId + platForm();
    engine::Log::Info("lvid is " + lvid + ", url is " + url);
    LogReachability();
    engine::HttpRequestPtr request = engine::HttpGet(url, DownloadOptions());
    co_await request->UntilDone();
    bool failed = !request->Error().empty();
    engine::OpenedPackage opened;
    size_t bytes = 0;
    if (!failed) {
      opened = engine::AssetPackage::Open(request->Bytes(), mapId);
      bytes = request->Bytes().size();
    }
    request->Dispose();
    if (opened) {
      errWaitSec_ = kFirstRetryWait;
      auto record = std::make_unique<LoadedABAssets>(mapId, opened.package, lvid, GameType::Main, sceneSeconds());
      record->packageBytes = bytes;
      record->lastUsed = State().uses;  // as recent as the level entered last
      // The raw pointer stays valid after the move, as only ownership passes to the list.
      LoadedABAssets* added = record.get();
      loaded().push_back(std::move(record));
      if (KeepWithinBound(added)) ReturnMemory();
      co_await engine::WaitSeconds{kStepRest};
      continue;
    }
    if (!failed) LogUnusablePackage(mapId, bytes, opened.error);
    errWaitSec_ = std::clamp(errWaitSec_ * 2, kShortestRetryWait, kLongestRetryWait);
    co_await engine::WaitSeconds{errWaitSec_};
    // Sent after the wait, and only for a failed request; a package that does not open is just
    // written to the log.
    if (failed) LogLoadFailed(lvid);
    co_await engine::WaitSeconds{kStepRest};
  }
}

std::string ResourcesManager::getPreloadQStatusLabel() const {
  std::string label;
  for (int32_t id : preloadQ()) label += "," + std::to_string(id);
  return label;
}

// With 101 and 102 queued and level 100 loaded at 12.3 seconds the text is ",101,102~|100 12.3"
// before wrapping.
std::string ResourcesManager::getLoadindgStatusLabel() const {
  std::string text = getPreloadQStatusLabel() + "~";
  for (auto& record : loaded()) {
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", record->loadedTime);
    text += "|" + record->levelId + " " + time;
  }
  std::string wrapped;
  for (size_t i = 0; i < text.size(); ++i) {
    // True at index 0 as well, so the label starts with a line break and then breaks after every
    // 40 bytes.
    if (i % 40 == 0) wrapped += '\n';
    wrapped += text[i];
  }
  return wrapped;
}

}  // namespace game
