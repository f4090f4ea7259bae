// run: start-up after the vault (the shared state and the dispatcher), the
// application context built on a thread with an 8 MiB stack, then the
// shell's event loop until the last window closes. The vault
// is locked first: a launch on a vault that another process holds presents
// that window and exits without touching the vault.
#include "lib/run.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "lib/dispatcher.h"
#include "lib/startup.h"
#include "platform/paths.h"
#include "platform/vault_lock.h"
#include "shell/app_context.h"
#include "shell/shell.h"

namespace kelvane {
namespace {

// The context is built on a thread of its own with a fixed 8 MiB stack, so
// that building it never depends on the stack limit the launcher gave the
// main thread (ulimit -s).
constexpr std::size_t kContextStack = 8u << 20;  // 8 MiB
// How long a second launch waits for the running window to answer.
constexpr std::chrono::seconds kHandOverWait{10};

struct ContextJob {
  shell::AssetTable assets;
  std::optional<shell::AppContext> context;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = shell::create_app_context(job->assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "unknown fault while building the application context\n");
  }
  return nullptr;
}

// Another process holds the vault: ask its window to come forward; if it
// cannot be reached yet (it is still starting, or just closing), try again,
// and take the vault over should it be freed meanwhile.
enum class HandOver { kPresented, kVaultFreed, kUnreachable };

HandOver hand_over(const std::string& vault, const std::string& instance_id,
                   std::optional<VaultLock>& lock) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + kHandOverWait;
  for (;;) {
    if (shell::present_running_instance(instance_id)) return HandOver::kPresented;
    auto taken = VaultLock::try_take(vault);
    if (taken) {
      lock = std::move(*taken);
      return HandOver::kVaultFreed;
    }
    if (!taken.error().busy || steady_clock::now() >= deadline) return HandOver::kUnreachable;
    std::this_thread::sleep_for(milliseconds(100));
  }
}

}  // namespace

int run(int argc, char** argv) {
  // One running application per vault; a second launch hands over to it.
  const std::string vault = vault_folder();
  (void)create_dir_all(vault);
  std::optional<VaultLock> lock;
  bool busy = false;
  if (auto taken = VaultLock::try_take(vault)) {
    lock = std::move(*taken);
  } else {
    busy = taken.error().busy;  // otherwise no lock can be had: go on without
  }

  // A library that start-up can't open as it is stops the program here,
  // before anything is written into the vault.
  auto fatal = [](const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    shell::show_fatal_message(message);
    return kFatalStatus;
  };
  std::unique_ptr<AppState> state;
  if (!busy) {
    auto prepared = prepare_vault();
    if (!prepared) return fatal(prepared.error());
    state = std::move(*prepared);
  }

  ContextJob job{shell::embedded_assets(), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    return kFatalStatus;
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the generated application context failed during its creation\n");
    return kFatalStatus;
  }

  shell::RunOptions options = shell::requested_options(argc, argv);
  options.instance_id = shell::instance_identifier(job.context->identifier, vault);
  if (busy) {
    switch (hand_over(vault, options.instance_id, lock)) {
      case HandOver::kPresented: return 0;
      case HandOver::kUnreachable:
        std::fprintf(stderr, "Kelvane is already running on %s, and its window cannot be reached\n",
                     vault.c_str());
        return 1;
      case HandOver::kVaultFreed: {
        auto prepared = prepare_vault();
        if (!prepared) return fatal(prepared.error());
        state = std::move(*prepared);
        break;
      }
    }
  }

  shell::Builder builder;
  // The plugins (dialogs, file system, opener) are part of the shell and
  // need no registration; the grant decides which of their operations run.
  builder.manage(std::move(state)).invoke_handler(dispatch_command);
  Result<int> status = builder.run(std::move(*job.context), options);
  if (!status) {
    std::fprintf(stderr, "error while running the application: %s\n", status.error().c_str());
    return kFatalStatus;
  }
  return *status;
}

}  // namespace kelvane
