#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/helper_thread.h"

namespace platform {

namespace {

class PosixHelperThread final : public HelperThread {
 public:
  PosixHelperThread() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) throw std::bad_alloc();
    keep_off_callers_processor(attr);
    int failed = pthread_create(&thread_, &attr, &PosixHelperThread::run, this);
    pthread_attr_destroy(&attr);
    if (failed) throw std::bad_alloc();
  }
  ~PosixHelperThread() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    pthread_join(thread_, nullptr);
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
  // A new thread placed on its creator's processor waits there for the
  // creator's time slice to end: milliseconds, the whole run on a small
  // file. Kept off it from the start, it runs at once elsewhere; where the
  // creator's is the only processor allowed, it shares that one.
  static void keep_off_callers_processor(pthread_attr_t& attr) {
    int cpu = sched_getcpu();
    cpu_set_t allowed;
    if (cpu < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    if (!CPU_ISSET(cpu, &allowed) || CPU_COUNT(&allowed) < 2) return;
    CPU_CLR(cpu, &allowed);
    pthread_attr_setaffinity_np(&attr, sizeof allowed, &allowed);
  }

  static void* run(void* self) {
    static_cast<PosixHelperThread*>(self)->loop();
    return nullptr;
  }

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
  pthread_t thread_;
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
