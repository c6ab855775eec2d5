#include "file_service.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base64.h"

namespace tessaline {

namespace {

struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

// Removes an unfinished temporary file on every early return.
struct TemporaryFile {
  const char* path;
  ~TemporaryFile() {
    if (path) g_unlink(path);
  }
};

bool fail_errno(GError** error, const char* what, const std::string& path) {
  const int code = errno;
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s %s: %s", what, path.c_str(), g_strerror(code));
  return false;
}

bool sync_folder_of(const std::string& path, GError** error) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  Descriptor dir(g_open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.fd < 0) return fail_errno(error, "cannot open folder", folder);
  if (fsync(dir.fd) != 0) return fail_errno(error, "cannot flush folder", folder);
  return true;
}

// Reads the path argument (relative to the application-data folder when baseDir is given) and checks it.
std::optional<std::string> scoped_path(const Call& call, Host& host, const char* path_key, const char* base_key,
                                       GError** error) {
  const auto path = call.string_arg(path_key);
  if (!path) {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "missing argument %s", path_key);
    return std::nullopt;
  }
  const auto base = call.string_arg(base_key);
  if (base && *base != "appdata") {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "unknown base directory: %s", printable(*base).c_str());
    return std::nullopt;
  }
  return host.scope.resolve(*path, base.has_value(), error);
}

void exists(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  const auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  call->resolve_bool(g_file_test(path->c_str(), G_FILE_TEST_EXISTS));
}

// Work handed to a worker thread: only plain strings cross, never the page's values.
struct FileJob {
  std::string path;
  std::string other;          // the new name of a rename, the base64 bytes of a write
  bool with_parents = false;  // for making a folder
};

void on_file_job_done(GObject*, GAsyncResult* result, gpointer call_data) {
  std::unique_ptr<Call> call(static_cast<Call*>(call_data));
  g_autoptr(GError) error = nullptr;
  g_autofree char* text = static_cast<char*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (error) return call->reject(error->message);
  if (text)
    call->resolve_string(text);
  else
    call->resolve_undefined();
}

void run_on_worker(std::unique_ptr<Call> call, FileJob job, GTaskThreadFunc work) {
  g_autoptr(GTask) task = g_task_new(nullptr, nullptr, on_file_job_done, call.release());
  g_task_set_task_data(task, new FileJob(std::move(job)), [](gpointer data) { delete static_cast<FileJob*>(data); });
  g_task_run_in_thread(task, work);
}

void read_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& job = *static_cast<FileJob*>(data);
  g_autofree char* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(job.path.c_str(), &contents, &length, &error)) return g_task_return_error(task, error);
  g_task_return_pointer(task, g_base64_encode(reinterpret_cast<const guchar*>(contents), length), g_free);
}

void write_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& job = *static_cast<FileJob*>(data);
  const auto bytes = decode_base64(job.other);
  if (!bytes)
    return g_task_return_new_error(task, TESSALINE_HOST_ERROR, 0, "cannot write %s: the data is not base64",
                                   job.path.c_str());
  GError* error = nullptr;
  if (!write_file_durably(job.path, *bytes, &error)) return g_task_return_error(task, error);
  g_task_return_pointer(task, nullptr, nullptr);
}

void make_folder_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& job = *static_cast<FileJob*>(data);
  GError* error = nullptr;
  if (!make_folder_durably(job.path, job.with_parents, &error)) return g_task_return_error(task, error);
  g_task_return_pointer(task, nullptr, nullptr);
}

void remove_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& job = *static_cast<FileJob*>(data);
  GError* error = nullptr;
  if (!remove_durably(job.path, &error)) return g_task_return_error(task, error);
  g_task_return_pointer(task, nullptr, nullptr);
}

void rename_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  const auto& job = *static_cast<FileJob*>(data);
  GError* error = nullptr;
  if (!rename_durably(job.path, job.other, &error)) return g_task_return_error(task, error);
  g_task_return_pointer(task, nullptr, nullptr);
}

void make_folder(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  g_autoptr(JSCValue) recursive = call->arg("recursive");
  run_on_worker(std::move(call), {std::move(*path), {}, jsc_value_to_boolean(recursive) != FALSE},
                make_folder_on_worker);
}

void remove_file(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  run_on_worker(std::move(call), {std::move(*path), {}}, remove_on_worker);
}

void read_text_file(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  run_on_worker(std::move(call), {std::move(*path), {}}, read_on_worker);
}

void write_text_file(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  auto data = call->string_arg("data");
  if (!data) return call->reject("missing argument data");
  run_on_worker(std::move(call), {std::move(*path), std::move(*data)}, write_on_worker);
}

void rename_file(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  auto from = scoped_path(*call, host, "oldPath", "oldPathBaseDir", &error);
  if (!from) return call->reject(error->message);
  auto to = scoped_path(*call, host, "newPath", "newPathBaseDir", &error);
  if (!to) return call->reject(error->message);
  run_on_worker(std::move(call), {std::move(*from), std::move(*to)}, rename_on_worker);
}

}  // namespace

bool write_file_durably(const std::string& path, std::span<const std::uint8_t> bytes, GError** error) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  // A name of its own for every write, so that two writes of one file never share a temporary file.
  g_autofree char* temporary = g_build_filename(folder, ".tessaline-XXXXXX", nullptr);
  Descriptor file(g_mkstemp_full(temporary, O_WRONLY | O_CLOEXEC, 0644));
  if (file.fd < 0) return fail_errno(error, "cannot write", path);
  TemporaryFile unfinished{temporary};
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail_errno(error, "cannot write", path);
    done += static_cast<std::size_t>(written);
  }
  // The new file replaces the old one whole, so it takes on the old one's permissions.
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && fchmod(file.fd, existing.st_mode & 07777) != 0)
    return fail_errno(error, "cannot write", path);
  if (fsync(file.fd) != 0) return fail_errno(error, "cannot flush", path);
  if (close(file.release()) != 0) return fail_errno(error, "cannot close", path);
  if (g_rename(temporary, path.c_str()) != 0) return fail_errno(error, "cannot write", path);
  unfinished.path = nullptr;
  return sync_folder_of(path, error);
}

bool make_folder_durably(const std::string& path, bool with_parents, GError** error) {
  if (with_parents) {
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return true;
    g_autofree char* parent = g_path_get_dirname(path.c_str());
    if (path != parent && !make_folder_durably(parent, true, error)) return false;
  }
  if (g_mkdir(path.c_str(), 0755) != 0) {
    // Made meanwhile by another call: with parents, a folder that exists is no error.
    if (with_parents && errno == EEXIST && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return true;
    return fail_errno(error, "cannot make folder", path);
  }
  return sync_folder_of(path, error);
}

bool remove_durably(const std::string& path, GError** error) {
  if (g_remove(path.c_str()) != 0) return fail_errno(error, "cannot remove", path);
  return sync_folder_of(path, error);
}

bool rename_durably(const std::string& from, const std::string& to, GError** error) {
  if (g_rename(from.c_str(), to.c_str()) != 0) return fail_errno(error, "cannot rename", from + " to " + to);
  g_autofree char* from_folder = g_path_get_dirname(from.c_str());
  g_autofree char* to_folder = g_path_get_dirname(to.c_str());
  if (!sync_folder_of(to, error)) return false;
  return g_strcmp0(from_folder, to_folder) == 0 || sync_folder_of(from, error);
}

Service file_service() {
  return {"",
          {{"fs|exists", exists},
           {"fs|mkdir", make_folder},
           {"fs|read_text_file", read_text_file},
           {"fs|write_text_file", write_text_file},
           {"fs|rename", rename_file},
           {"fs|remove", remove_file}}};
}

}  // namespace tessaline
