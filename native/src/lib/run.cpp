// run: start-up after the vault (the shell's plugins, the shared state and the
// dispatcher), the application context built on a thread with an 8 MiB
// stack, then the shell's event loop until the last window closes.
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include "lib/dispatcher.h"
#include "lib/startup.h"
#include "shell/app_context.h"
#include "shell/shell.h"

namespace kelvane {
namespace {

constexpr int kFatalStatus = 101;
constexpr std::size_t kContextStack = 8u << 20;  // 8 MiB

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

}  // namespace

int run(int argc, char** argv) {
  std::unique_ptr<AppState> state = prepare_vault();

  shell::Builder builder;
  builder.plugin(shell::Plugin::kDialog)
      .plugin(shell::Plugin::kFileSystem)
      .plugin(shell::Plugin::kOpener)
      .manage(std::move(state))
      .invoke_handler(dispatch_command);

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

  shell::RunOptions options;
  options.automation = shell::automation_requested(argc, argv);
  Result<int> status = builder.run(std::move(*job.context), options);
  if (!status) {
    std::fprintf(stderr, "error while running the application: %s\n", status.error().c_str());
    return kFatalStatus;
  }
  return *status;
}

}  // namespace kelvane
