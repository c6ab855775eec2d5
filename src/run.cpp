/*
 * Brings the host up in a fixed order. The context is built first, on a thread of its own, because
 * its configuration names the data folder. That folder is then claimed before the application is
 * built, so a second launch ends without making a window. Only then is the window tied to the lock
 * and the application run.
 */
#include "run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "dialog_service.h"
#include "file_service.h"
#include "instance.h"
#include "link_opener.h"

namespace tessaline {

namespace {

constexpr std::size_t context_stack_size = 8 * 1024 * 1024;

[[noreturn]] void fail(const char* message, const std::string& detail) {
  std::fprintf(stderr, "%s: %s\n", message, detail.c_str());
  std::abort();
}

// The thread's input and its result slot; the main thread reads the slot only after the join.
struct ContextJob {
  AssetDescriptor descriptor;
  std::optional<Context> context;
};

void* build_context(void* job_data) {
  pthread_setname_np(pthread_self(), "gen-context");
  auto& job = *static_cast<ContextJob*>(job_data);
  job.context.emplace(generated_context(job.descriptor));
  return nullptr;
}

Context build_context_on_own_thread(AssetDescriptor descriptor) {
  ContextJob job{descriptor, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // The pthread calls return their error code instead of setting errno, so one variable carries
  // the first failure to the message below.
  int code = pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread;
  if (code == 0) code = pthread_create(&thread, &attributes, build_context, &job);
  pthread_attr_destroy(&attributes);
  if (code != 0)
    fail("unable to create thread with 8MiB stack",
         std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
  // The job lives on this function's stack, so the join must come before the return as well as
  // before the result is read.
  pthread_join(thread, nullptr);
  return std::move(*job.context);
}

}  // namespace

void start(Automation automation) {
  Builder builder;
  builder.add_service(file_service()).add_service(dialog_service()).add_service(link_opener_service());
  Context context = build_context_on_own_thread(embedded_assets());
  // One program per project: two would write over each other's outline.
  InstanceLock lock;
  switch (claim_data_folder(app_data_folder(context.config), lock)) {
    case Claim::taken:
      break;
    case Claim::presented_elsewhere:
      // The running program has shown its window, so this launch counts as a success; the case
      // below has nothing to show and exits with failure.
      std::exit(EXIT_SUCCESS);
    case Claim::held_elsewhere:
      say_already_running();
      std::exit(EXIT_FAILURE);
  }
  g_autoptr(GError) error = nullptr;
  auto application = builder.build(std::move(context), automation, &error);
  if (!application)
    fail("error while running Tessaline",
         std::string(g_quark_to_string(error->domain)) + " " + std::to_string(error->code) + ": " + error->message);
  lock.present_on_request(application->window());
  application->run();
}

void run() { start(Automation::off); }

}  // namespace tessaline
