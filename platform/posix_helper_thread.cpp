#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/helper_thread.h"

namespace platform {

namespace {

class PosixHelperThread final : public HelperThread {
 public:
  PosixHelperThread() : thread_([this] { loop(); }) {}
  ~PosixHelperThread() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void start(std::function<void()> task) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      task_ = std::move(task);
      busy_ = true;
    }
    wake_.notify_one();
  }

  void wait() override {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || task_; });
      if (!task_) return;  // quit, nothing left to run
      std::function<void()> task = std::move(task_);
      task_ = nullptr;
      lock.unlock();
      task();
      lock.lock();
      busy_ = false;
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void()> task_;  // handed over, not yet begun
  bool busy_ = false;           // a task was handed over and has not finished
  bool quit_ = false;
  std::thread thread_;          // last: it starts once the rest is ready
};

}  // namespace

std::unique_ptr<HelperThread> make_helper_thread() {
  try {
    return std::make_unique<PosixHelperThread>();
  } catch (const std::exception&) {
    return nullptr;  // no thread to be had: the caller does the work
  }
}

}  // namespace platform
