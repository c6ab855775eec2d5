#include "file_service.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base64.h"
#include "call_message.h"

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

// A new file beside the one it is to replace, open for writing; removed unless it was put in place.
struct Beside {
  Descriptor file;
  std::string name;
  bool placed = false;
  Beside(int fd, std::string name) : file(fd), name(std::move(name)) {}
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside() {
    if (!placed) g_unlink(name.c_str());
  }
};

// How many files of a write of several are open at once: enough that one wait for the disk covers
// many of them, few enough to stay far below the limit of open files.
constexpr std::size_t files_open_at_once = 32;

bool fail_errno(GError** error, const char* what, const std::string& path) {
  const int code = errno;
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(code), "%s %s: %s", what, path.c_str(), g_strerror(code));
  return false;
}

bool sync_folder(const std::string& folder, GError** error) {
  Descriptor dir(g_open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (dir.fd < 0) return fail_errno(error, "cannot open folder", folder);
  if (fsync(dir.fd) != 0) return fail_errno(error, "cannot flush folder", folder);
  return true;
}

std::string folder_of(const std::string& path) {
  g_autofree char* folder = g_path_get_dirname(path.c_str());
  return folder;
}

bool sync_folder_of(const std::string& path, GError** error) { return sync_folder(folder_of(path), error); }

// Write the bytes into a new file beside path, with the permissions of the file it is to replace.
std::unique_ptr<Beside> write_beside(const std::string& path, std::span<const std::uint8_t> bytes, GError** error) {
  // A name of its own for every write, so that two writes of one file never share a temporary file.
  g_autofree char* temporary = g_build_filename(folder_of(path).c_str(), ".tessaline-XXXXXX", nullptr);
  const int fd = g_mkstemp_full(temporary, O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    fail_errno(error, "cannot write", path);
    return nullptr;
  }
  auto beside = std::make_unique<Beside>(fd, temporary);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      fail_errno(error, "cannot write", path);
      return nullptr;
    }
    done += static_cast<std::size_t>(written);
  }
  // Start putting the bytes on the disk now, so that the flush after the group's last write waits less.
  sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  // The new file replaces the old one whole, so it takes on the old one's permissions.
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && fchmod(fd, existing.st_mode & 07777) != 0) {
    fail_errno(error, "cannot write", path);
    return nullptr;
  }
  return beside;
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

// Reads a string member of one item of a list argument.
std::optional<std::string> member(JSCValue* item, const char* name) {
  if (!jsc_value_is_object(item)) return std::nullopt;
  g_autoptr(JSCValue) value = jsc_value_object_get_property(item, name);
  return string_value(value);
}

// Reads a list argument of {first, second} items of strings, and whether their paths are relative to
// the application-data folder (baseDir given). The paths are checked on the worker, as the files are
// touched: checking a thousand paths would hold up the main thread while the disk is busy.
std::optional<std::vector<std::pair<std::string, std::string>>> read_pairs(const Call& call, const char* list_key,
                                                                           const char* first, const char* second,
                                                                           bool& in_app_data, GError** error) {
  g_autoptr(JSCValue) list = call.arg(list_key);
  if (!jsc_value_is_array(list)) {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "missing argument %s", list_key);
    return std::nullopt;
  }
  const auto base = call.string_arg("baseDir");
  if (base && *base != "appdata") {
    g_set_error(error, TESSALINE_HOST_ERROR, 0, "unknown base directory: %s", printable(*base).c_str());
    return std::nullopt;
  }
  in_app_data = base.has_value();
  g_autoptr(JSCValue) length = jsc_value_object_get_property(list, "length");
  std::vector<std::pair<std::string, std::string>> pairs;
  for (guint i = 0, count = jsc_value_to_int32(length); i < count; ++i) {
    g_autoptr(JSCValue) item = jsc_value_object_get_property_at_index(list, i);
    auto one = member(item, first);
    auto other = member(item, second);
    if (!one || !other) {
      g_set_error(error, TESSALINE_HOST_ERROR, 0, "missing argument %s", one ? second : first);
      return std::nullopt;
    }
    pairs.emplace_back(std::move(*one), std::move(*other));
  }
  return pairs;
}

void exists(std::unique_ptr<Call> call, Host& host) {
  g_autoptr(GError) error = nullptr;
  const auto path = scoped_path(*call, host, "path", "baseDir", &error);
  if (!path) return call->reject(error->message);
  call->resolve_bool(g_file_test(path->c_str(), G_FILE_TEST_EXISTS));
}

// Work handed to a worker thread: only plain strings cross, never the page's values.
struct FileJob {
  std::string path{};
  std::string other{};                                      // the new name of a rename, the base64 bytes of a write
  bool with_parents = false;                                // for making a folder
  std::vector<std::pair<std::string, std::string>> each{};  // of several: path and base64 bytes, or old and new name
  const FileScope* scope = nullptr;                         // that checks the paths of several, on the worker
  bool in_app_data = false;                                 // whether those are relative to the application data
};

// Checks the first of each pair, and the second too when it is a path, as scoped_path does.
bool resolve_pairs(FileJob& job, bool second_is_path, GError** error) {
  for (auto& [first, second] : job.each) {
    auto path = job.scope->resolve(first, job.in_app_data, error);
    if (!path) return false;
    first = std::move(*path);
    if (!second_is_path) continue;
    auto other = job.scope->resolve(second, job.in_app_data, error);
    if (!other) return false;
    second = std::move(*other);
  }
  return true;
}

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

void write_all_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& job = *static_cast<FileJob*>(data);
  GError* error = nullptr;
  // Every file checked before any is touched.
  if (!resolve_pairs(job, false, &error)) return g_task_return_error(task, error);
  std::vector<std::vector<std::uint8_t>> decoded;
  for (const auto& [path, base64] : job.each) {
    auto bytes = decode_base64(base64);
    if (!bytes)
      return g_task_return_new_error(task, TESSALINE_HOST_ERROR, 0, "cannot write %s: the data is not base64",
                                     path.c_str());
    decoded.push_back(std::move(*bytes));
  }
  std::vector<FileBytes> files;
  for (std::size_t i = 0; i < decoded.size(); ++i) files.push_back({job.each[i].first, decoded[i]});
  if (!write_files_durably(files, &error)) return g_task_return_error(task, error);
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

void rename_all_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& job = *static_cast<FileJob*>(data);
  GError* error = nullptr;
  if (!resolve_pairs(job, true, &error)) return g_task_return_error(task, error);
  if (!rename_all_durably(job.each, &error)) return g_task_return_error(task, error);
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

// Reads a list of {first, second} pairs and hands it to work that checks and goes through them.
void run_pairs_on_worker(std::unique_ptr<Call> call, Host& host, const char* list_key, const char* first,
                         const char* second, GTaskThreadFunc work) {
  g_autoptr(GError) error = nullptr;
  bool in_app_data = false;
  auto pairs = read_pairs(*call, list_key, first, second, in_app_data, &error);
  if (!pairs) return call->reject(error->message);
  run_on_worker(std::move(call), {.each = std::move(*pairs), .scope = &host.scope, .in_app_data = in_app_data}, work);
}

void write_text_files(std::unique_ptr<Call> call, Host& host) {
  run_pairs_on_worker(std::move(call), host, "files", "path", "data", write_all_on_worker);
}

void rename_files(std::unique_ptr<Call> call, Host& host) {
  run_pairs_on_worker(std::move(call), host, "renames", "oldPath", "newPath", rename_all_on_worker);
}

}  // namespace

bool write_file_durably(const std::string& path, std::span<const std::uint8_t> bytes, GError** error) {
  const FileBytes file{path, bytes};
  return write_files_durably({&file, 1}, error);
}

bool write_files_durably(std::span<const FileBytes> files, GError** error) {
  std::set<std::string> folders;
  for (std::size_t start = 0; start < files.size(); start += files_open_at_once) {
    const auto group = files.subspan(start, std::min(files_open_at_once, files.size() - start));
    std::vector<std::unique_ptr<Beside>> written;
    for (const auto& file : group) {
      written.push_back(write_beside(file.path, file.bytes, error));
      if (!written.back()) return false;
    }
    // Flushed only once all are written: the first flush then takes most of the others' data with it.
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (fsync(written[i]->file.fd) != 0) return fail_errno(error, "cannot flush", group[i].path);
      if (close(written[i]->file.release()) != 0) return fail_errno(error, "cannot close", group[i].path);
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (g_rename(written[i]->name.c_str(), group[i].path.c_str()) != 0)
        return fail_errno(error, "cannot write", group[i].path);
      written[i]->placed = true;
      folders.insert(folder_of(group[i].path));
    }
  }
  for (const auto& folder : folders)
    if (!sync_folder(folder, error)) return false;
  return true;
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
  const std::pair<std::string, std::string> rename{from, to};
  return rename_all_durably({&rename, 1}, error);
}

bool rename_all_durably(std::span<const std::pair<std::string, std::string>> renames, GError** error) {
  std::set<std::string> folders;
  for (const auto& [from, to] : renames) {
    if (g_rename(from.c_str(), to.c_str()) != 0) return fail_errno(error, "cannot rename", from + " to " + to);
    folders.insert(folder_of(to));
    folders.insert(folder_of(from));
  }
  for (const auto& folder : folders)
    if (!sync_folder(folder, error)) return false;
  return true;
}

Service file_service() {
  return {"",
          {{"fs|exists", exists},
           {"fs|mkdir", make_folder},
           {"fs|read_text_file", read_text_file},
           {"fs|write_text_file", write_text_file},
           {"fs|write_text_files", write_text_files},
           {"fs|rename", rename_file},
           {"fs|rename_files", rename_files},
           {"fs|remove", remove_file}}};
}

}  // namespace tessaline
