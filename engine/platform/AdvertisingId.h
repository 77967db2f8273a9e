#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// The platform's advertising id. Its answer comes later and on another thread, as a phone's
// native plug-in delivers it: one text, empty when the platform has none.
class AdvertisingIds {
 public:
  using Answer = std::function<void(const std::string& id)>;
  virtual ~AdvertisingIds() = default;
  // Calls answer once, from a thread of the service's own.
  virtual void Request(Answer answer) = 0;

  // The installed service; a desktop one that keeps its id in memory until one is installed.
  // Installing null brings that back.
  static AdvertisingIds& Service();
  static void Install(std::unique_ptr<AdvertisingIds> service);
};

// The desktop's id: a random one (the UUID version 4 form, lowercase) made once per installation
// and kept in a file of the data folder. A missing or damaged file gets a new id.
class DesktopAdvertisingIds : public AdvertisingIds {
 public:
  // An empty path keeps the id in memory, for this process only.
  explicit DesktopAdvertisingIds(std::filesystem::path file = {});
  ~DesktopAdvertisingIds() override;  // waits for the answers still on their way
  void Request(Answer answer) override;
  // The kept id, made and stored first when there is none. Any thread.
  std::string ReadOrMake();

  // Whether text has the form this class makes.
  static bool WellFormed(const std::string& text);
  // A new random id. Never one with "0000" in it, which the first-open report refuses.
  static std::string Make();

 private:
  void JoinFinished();

  const std::filesystem::path file_;
  std::mutex mutex_;
  std::string id_;  // guarded by mutex_; empty until read or made
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;  // set as its thread ends
  };
  std::mutex workersMutex_;
  std::vector<Worker> workers_;
};

// For tests: answers with the id it holds, from a thread of its own.
class ScriptedAdvertisingIds : public AdvertisingIds {
 public:
  explicit ScriptedAdvertisingIds(std::string id) : id_(std::move(id)) {}
  ~ScriptedAdvertisingIds() override;
  void Request(Answer answer) override;
  int Requests() const { return requests_; }
  // The thread the last answer was given on.
  std::thread::id AnswerThread() const;

 private:
  std::string id_;
  int requests_ = 0;
  mutable std::mutex mutex_;
  std::thread::id answerThread_;
  std::vector<std::thread> threads_;
};

}  // namespace engine
