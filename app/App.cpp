/*
 * Carries the program from its parsed options to an exit code. Run calls Setup, which settles the
 * data folder, log, settings, preferences and services before the first scene loads, and then
 * hands over to one mode: a window, a script, a screenshot or a headless loop in real time. A
 * failed Setup ends the run with exit code 1. The destructor takes things down in a fixed order,
 * since the driver, the runtime and the front end refer to one another.
 */
#include "app/App.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/AdsCommands.h"
#include "app/AnalyticsCommands.h"
#include "app/BoardCommands.h"
#include "app/DailyCommands.h"
#include "app/DragCommands.h"
#include "app/LevelCommands.h"
#include "app/PackagePreview.h"
#include "app/ProgressCommands.h"
#include "app/StartupNotice.h"
#include "app/StoreCommands.h"
#include "app/TimingCommands.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/automation/ServeScript.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/AdvertisingId.h"
#include "engine/platform/LocalReviewPrompt.h"
#include "engine/platform/Services.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdl/SdlUrlOpener.h"
#include "engine/store/Prefs.h"
#include "engine/ui/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/services/SaveWatch.h"

namespace app {
namespace {

std::atomic<bool> quitRequested{false};

// Runs as a signal handler, where little is allowed, so it just sets the atomic flag. RunRealTime
// reads it once a frame and leaves through its normal end, which lets the destructor save.
void RequestQuit(int) { quitRequested = true; }

}  // namespace

App::App(Options options) : options_(std::move(options)) {}

// Also runs after a Setup that stopped halfway, hence the check on frontEnd_. Members not reset
// here go afterwards in reverse order of declaration, so the instance lock is held until the save
// and the clean-up are over.
App::~App() {
  auto& store = engine::Prefs::Store();
  if (!store.Save())
    engine::Log::Error(engine::Log::Cat("lumo quits with ", store.UnsavedCount(), " changes the disk would not take"));
  // The front end outlives the runtime; the runtime must not call into it meanwhile.
  if (frontEnd_) frontEnd_->LetGoOfRuntime();
  // The driver was built on the runtime and its commands point into the front end, so it goes
  // before both.
  driver_.reset();
  runtime_.reset();
  // An advertising id still on its way is waited for here, before the log closes.
  engine::AdvertisingIds::Install(nullptr);
  engine::Log::CloseFile();
  std::error_code ec;
  // Comes after the log is closed, because a preview's log file lies in this folder. The error
  // code keeps a failed removal from throwing out of the destructor.
  if (!previewFolder_.empty()) std::filesystem::remove_all(previewFolder_, ec);
}

// A level designer's preview plays in a folder of its own that goes at exit, on a store in
// memory: nothing of the player's (progress, saved boards, purchases, analytics) is touched.
bool App::UsePreviewFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumo-preview-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern then holds the name of the new folder.
  if (!mkdtemp(pattern.data())) {
    std::cerr << "lumo: cannot make a folder for the preview in " << std::filesystem::temp_directory_path() << "\n";
    return false;
  }
  previewFolder_ = pattern;
  options_.dataDir = previewFolder_;
  return true;
}

// False stops Setup, either because another instance holds the folder or because TellBeforePlay
// returned false on a store problem. A lock that fails for another reason is just logged.
bool App::OpenPlayerStore() {
  const bool window = !options_.headless;
  auto lock = engine::InstanceLock::Acquire(options_.dataDir);
  if (lock.heldByOther) {
    TellBeforePlay("Lumo ya se está ejecutando. Cierra la otra ventana de Lumo antes de abrirlo de nuevo.", window,
                   false);
    return false;
  }
  if (!lock.lock) engine::Log::Warning("lumo: no lock on the data folder (" + lock.error + ")");
  instanceLock_ = std::move(lock.lock);

  auto store = engine::PreferenceStore::Open(options_.dataDir / "prefs.db");
  using Problem = engine::PreferenceStore::Problem;
  std::string where = (options_.dataDir / "prefs.db").string();
  std::string message;
  switch (store->OpenProblem()) {
    case Problem::None: break;
    case Problem::Locked:
      message = "Otro programa está usando tu progreso guardado (" + where +
                "). Si juegas ahora, no se guardará nada; tu progreso no se tocará.";
      break;
    case Problem::ReadOnly:
      message = "Tu progreso no se puede guardar: " + where +
                " es de solo lectura. Puedes jugar, pero lo que hagas ahora no se guardará.";
      break;
    case Problem::Full:
      message = "Tu progreso no se puede guardar: el disco está lleno (" + where +
                "). Puedes jugar, pero lo que hagas ahora no se guardará.";
      break;
    case Problem::Unreadable:
      message = "No se puede abrir tu progreso guardado (" + where + ": " + store->OpenError() +
                "). Si juegas ahora, empezarás de cero y no se guardará nada; tu progreso no se tocará.";
      break;
  }
  // Installed even when it opened with a problem. The move empties store, so the message, which
  // reads OpenError, has to be built first.
  engine::Prefs::Install(std::move(store));
  return message.empty() || TellBeforePlay(message, window, true);
}

bool App::Setup() {
  if (options_.previewPackage && !UsePreviewFolder()) return false;
  std::error_code ec;
  std::filesystem::create_directories(options_.dataDir, ec);
  if (ec) {
    engine::Log::Error(
        engine::Log::Cat("cannot create the data folder ", options_.dataDir.string(), ": ", ec.message()));
    return false;
  }
  engine::Log::OpenFile(options_.dataDir / "lumo.log");
  runtime_ = std::make_unique<engine::Runtime>();
  auto& settings = engine::Settings::Current();
  auto config = options_.configFile.empty() ? runtime_->ResourceRoot() / "config" / "lumo.json" : options_.configFile;
  settings.LoadFile(config);
  // These go on after the file is loaded and before the review limits and firstScene are read from
  // the settings.
  for (auto& [key, value] : options_.settings) settings.Override(key, value);

  if (options_.previewPackage) {
    engine::Prefs::Install(engine::PreferenceStore::InMemory());
  } else if (!OpenPlayerStore()) {
    return false;
  }
  InstallSandboxStore(options_.dataDir);
  InstallAnalytics(options_.dataDir, options_.headless && options_.script.has_value());
  engine::AdvertisingIds::Install(std::make_unique<engine::DesktopAdvertisingIds>(options_.dataDir / "advertising_id"));
  engine::Services::SetReview(
      std::make_unique<engine::LocalReviewPrompt>(options_.dataDir, engine::ReviewLimits::From(settings)));
  // A headless run never starts a browser or a mail client: the recording form logs the URL.
  if (!options_.headless) engine::Services::SetUrls(std::make_unique<engine::SdlUrlOpener>());
  engine::RegisterEngineComponents();
  game::RegisterComponents();
  if (options_.headless && options_.window) runtime_->SetScreen(*options_.window);
  // Made before the scene loads, because its constructor registers the sprite list.
  frontEnd_ = std::make_unique<FrontEnd>(*runtime_, options_.dataDir);
  engine::Node* watch = runtime_->CreateRoot("save watch");
  watch->SurviveSceneChange();
  watch->AddComponent<game::SaveWatch>();
  std::string firstScene = settings.Get<std::string>("firstScene", "first");
  if (options_.previewPackage) firstScene = PackagePreview::kScene;
  if (!runtime_->Scenes().LoadScene(firstScene)) return false;
  if (options_.previewPackage && !PackagePreview::Prepare(*options_.previewPackage)) return false;
  engine::Log::Info(engine::Log::Cat("lumo started; data folder ", options_.dataDir.string()));
  return true;
}

// The order of the checks decides between options given together: headless with both a screenshot
// and a script takes the screenshot and does not run the script.
int App::Run() {
  if (!Setup()) return 1;
  if (!options_.headless && options_.script) {
    if (!frontEnd_->OpenScriptWindow(options_.window.value_or(engine::ScreenSize{540, 960}))) return 1;
    return RunScript();
  }
  if (!options_.headless)
    return frontEnd_->RunWindow(options_.window.value_or(engine::ScreenSize{540, 960}), options_.fps, options_.frames);
  if (options_.screenshot) {
    runtime_->clock.SetUtcNowMicros(runtime_->clock.UtcNowMicros());
    return frontEnd_->Screenshot(*options_.screenshot);
  }
  return options_.script ? RunScript() : RunRealTime();
}

int App::RunScript() {
  // Scripts run on a virtual clock that starts at the real date and moves only with frames
  // and clock commands, so a run is repeatable.
  runtime_->clock.SetUtcNowMicros(runtime_->clock.UtcNowMicros());
  runtime_->Frame();
  // The app's own: in the browser the driver serves the page long after this call has gone.
  driver_ = std::make_unique<engine::ScriptDriver>(*runtime_);
  engine::ScriptDriver& driver = *driver_;
  // Relative references of compare-screenshot start here: for tests/a.txt it is tests, for a bare
  // a.txt an empty path, which leaves them relative to the working directory.
  std::filesystem::path scriptDir =
      *options_.script == "-" ? std::filesystem::current_path() : std::filesystem::path(*options_.script).parent_path();
  frontEnd_->AddDriverCommands(driver, scriptDir);
  AddBoardCommands(driver);
  AddLevelCommands(driver);
  AddAnalyticsCommands(driver);
  AddAdsCommands(driver);
  AddStoreCommands(driver);
  AddDragCommands(driver);
  AddDailyCommands(driver);
  AddProgressCommands(driver);
  AddTimingCommands(driver, *runtime_);
  if (*options_.script == "-") return engine::ServeScript(driver, std::cin, std::cout, std::cerr);
  std::ifstream file(*options_.script);
  if (!file) {
    std::cerr << "lumo: cannot open script " << *options_.script << "\n";
    return 2;
  }
  return driver.Run(file, std::cout, std::cerr);
}

int App::RunRealTime() {
  std::signal(SIGINT, RequestQuit);
  std::signal(SIGTERM, RequestQuit);
  frontEnd_->OpenAudio();
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::microseconds(engine::Runtime::kFrameMicros);
  auto last = Clock::now();
  // An absolute deadline: sleeping until it, and moving it on by one frame, keeps small oversleeps
  // from adding up.
  auto next = last + frame;
  while (!quitRequested) {
    // The game advances by the real time since the last pass, up to a tenth of a second: after a
    // stall of 3 s, by 100,000 microseconds.
    auto now = Clock::now();
    // A long stall (a debugger, a suspended laptop) counts as one slow frame, not a jump.
    int64_t delta = std::min<int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count(),
                                      engine::Clock::kMicros / 10);
    last = now;
    runtime_->Frame(delta);
    std::this_thread::sleep_until(next);
    next += frame;
    // More than a frame behind, the schedule starts again from now. Otherwise a 3 s stall would
    // leave next in the past and frames would run without a pause until it caught up.
    if (Clock::now() > next + frame) next = Clock::now() + frame;
  }
  engine::Log::Info("lumo quits");
  return 0;
}

}  // namespace app
