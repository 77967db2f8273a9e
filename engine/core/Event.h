#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// An event slot: handlers are added, removed by the id Add returned, or replaced all at once
// with Assign. Invoking iterates over a copy, so handlers may change the slot while it runs.
template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = int;

  Id Add(Handler h) {
    handlers_.emplace_back(++lastId_, std::move(h));
    return lastId_;
  }
  void Remove(Id id) { std::erase_if(handlers_, [id](const auto& e) { return e.first == id; }); }
  Id Assign(Handler h) {
    handlers_.clear();
    return h ? Add(std::move(h)) : 0;
  }
  void Clear() { handlers_.clear(); }
  bool Empty() const { return handlers_.empty(); }
  size_t Count() const { return handlers_.size(); }

  void operator()(Args... args) const {
    auto copy = handlers_;
    for (auto& [id, h] : copy) h(args...);
  }

 private:
  std::vector<std::pair<Id, Handler>> handlers_;
  Id lastId_ = 0;
};

}  // namespace engine
