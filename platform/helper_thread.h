// One thread beside the caller's for work that can run ahead of it.
#pragma once
#include <functional>
#include <memory>

namespace platform {

class HelperThread {
 public:
  virtual ~HelperThread() = default;
  // Hands over a task; the one before must have been waited for.
  virtual void start(std::function<void()> task) = 0;
  // Returns once the task handed over last has run.
  virtual void wait() = 0;
};

// A helper, or nullptr where none can be had; the work is then done in the
// caller's thread.
std::unique_ptr<HelperThread> make_helper_thread();

}  // namespace platform
