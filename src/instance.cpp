#include "instance.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tessaline {

namespace {

constexpr const char* lock_name = "instance.lock";
constexpr std::string_view presented = "presented";
constexpr std::string_view closing = "closing";
// Long enough for a program that has closed its window to finish writing and end.
constexpr gint64 wait_for_ending_us = 10 * G_USEC_PER_SEC;
// Long enough for a program that has just taken the lock to begin listening.
constexpr gint64 wait_for_listening_us = G_USEC_PER_SEC;
constexpr guint answer_timeout_s = 2;

std::string in_folder(const std::string& folder, const char* name) {
  g_autofree char* path = g_build_filename(folder.c_str(), name, nullptr);
  return path;
}

// The address on which the program holding the folder's lock listens: an abstract socket, which
// leaves no file behind (a killed program's socket file would stay, and a data folder holding one
// cannot be copied whole), named for the user and the folder's real path.
GSocketAddress* address_of(const std::string& folder) {
  g_autofree char* real = realpath(folder.c_str(), nullptr);
  const std::string key = std::to_string(getuid()) + ":" + (real ? real : folder);
  g_autofree char* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.c_str(), -1);
  const std::string name = "tessaline-" + std::string(digest, 32);
  return g_unix_socket_address_new_with_type(name.c_str(), -1, G_UNIX_SOCKET_ADDRESS_ABSTRACT);
}

// Any local user can reach an abstract socket: both ends talk only to their own user.
bool peer_is_this_user(GSocket* socket) {
  g_autoptr(GCredentials) peer = g_socket_get_credentials(socket, nullptr);
  return peer && g_credentials_get_unix_user(peer, nullptr) == getuid();
}

// One later launch's request, read without blocking the window.
struct PresentRequest {
  GObjectPtr<GSocketConnection> connection;
  GObjectPtr<GDataInputStream> input;
  InstanceLock& lock;
};

// The time of the user's action that started the launch, which a startup token carries after
// "_TIME"; the desktop gives the focus to a window presented with it.
guint32 action_time(const char* token) {
  const char* time = token ? std::strstr(token, "_TIME") : nullptr;
  return time ? static_cast<guint32>(g_ascii_strtoull(time + 5, nullptr, 10)) : GDK_CURRENT_TIME;
}

enum class Answer { presented, closing, none, unreachable };

// Asks the program holding the lock to come forward, passing this launch's startup token so the
// desktop lets it take the focus.
Answer ask_to_present(const std::string& folder) {
  g_autoptr(GSocket) socket =
      g_socket_new(G_SOCKET_FAMILY_UNIX, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr);
  if (!socket) return Answer::unreachable;
  g_socket_set_timeout(socket, answer_timeout_s);
  g_autoptr(GSocketAddress) address = address_of(folder);
  if (!g_socket_connect(socket, address, nullptr, nullptr) || !peer_is_this_user(socket)) return Answer::unreachable;
  g_autoptr(GSocketConnection) connection = g_socket_connection_factory_create_connection(socket);
  const char* token =
      g_getenv("DESKTOP_STARTUP_ID") ? g_getenv("DESKTOP_STARTUP_ID") : g_getenv("XDG_ACTIVATION_TOKEN");
  const std::string request = std::string(token ? token : "") + "\n";
  if (!g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), request.data(), request.size(),
                                 nullptr, nullptr, nullptr))
    return Answer::none;
  g_autoptr(GDataInputStream) input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
  g_autofree char* answer = g_data_input_stream_read_line(input, nullptr, nullptr, nullptr);
  if (answer && answer == presented) return Answer::presented;
  return answer && answer == closing ? Answer::closing : Answer::none;
}

}  // namespace

InstanceLock::~InstanceLock() {
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  if (fd_ >= 0) close(fd_);
}

bool InstanceLock::take(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    std::fprintf(stderr, "cannot make folder %s: %s\n", folder.c_str(), g_strerror(errno));
    return true;
  }
  const std::string lock_path = in_folder(folder, lock_name);
  // Close-on-exec, so that the web engine's own processes never hold the lock.
  const int fd = g_open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", lock_path.c_str(), g_strerror(errno));
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int code = errno;
    close(fd);
    if (code == EWOULDBLOCK) return false;
    std::fprintf(stderr, "cannot lock %s: %s\n", lock_path.c_str(), g_strerror(code));
    return true;
  }
  fd_ = fd;
  // Later launches queue until the window exists to be presented.
  service_.reset(g_socket_service_new());
  g_socket_service_stop(service_.get());
  g_autoptr(GSocketAddress) address = address_of(folder);
  g_autoptr(GError) error = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error))
    std::fprintf(stderr, "cannot listen for later launches: %s\n", error->message);
  return true;
}

void InstanceLock::present_on_request(GtkWindow* window) {
  if (!service_) return;
  window_ = window;
  g_signal_connect(window, "destroy", G_CALLBACK(on_presented_window_destroy), this);
  g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_second_launch), this);
  g_socket_service_start(service_.get());
}

gboolean on_second_launch(GSocketService*, GSocketConnection* connection, GObject*, gpointer lock) {
  if (!peer_is_this_user(g_socket_connection_get_socket(connection))) return TRUE;
  auto* request = new PresentRequest{
      retain(connection),
      GObjectPtr<GDataInputStream>(g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)))),
      *static_cast<InstanceLock*>(lock)};
  g_data_input_stream_read_line_async(request->input.get(), G_PRIORITY_DEFAULT, nullptr, on_second_launch_read,
                                      request);
  return TRUE;
}

void on_second_launch_read(GObject* input, GAsyncResult* result, gpointer request_data) {
  std::unique_ptr<PresentRequest> request(static_cast<PresentRequest*>(request_data));
  g_autofree char* token =
      g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(input), result, nullptr, nullptr);
  GtkWindow* window = request->lock.window_;
  if (window) {
    // Ends the launch's startup notification, so the desktop stops showing it as busy.
    if (token && *token) gtk_window_set_startup_id(window, token);
    gtk_window_present_with_time(window, action_time(token));
  }
  const std::string answer = std::string(window ? presented : closing) + "\n";
  GIOStream* stream = G_IO_STREAM(request->connection.get());
  g_output_stream_write_all(g_io_stream_get_output_stream(stream), answer.data(), answer.size(), nullptr, nullptr,
                            nullptr);
  g_io_stream_close(stream, nullptr, nullptr);
}

void on_presented_window_destroy(GtkWidget*, gpointer lock) { static_cast<InstanceLock*>(lock)->window_ = nullptr; }

Claim claim_data_folder(const std::string& folder, InstanceLock& lock) {
  const gint64 started = g_get_monotonic_time();
  while (!lock.take(folder)) {
    const Answer answer = ask_to_present(folder);
    if (answer == Answer::presented) return Claim::presented_elsewhere;
    const gint64 waited = g_get_monotonic_time() - started;
    if (waited > (answer == Answer::unreachable ? wait_for_listening_us : wait_for_ending_us))
      return Claim::held_elsewhere;
    g_usleep(100'000);
  }
  return Claim::taken;
}

void say_already_running() {
  constexpr const char* message = "Tessaline is already running.";
  std::fprintf(stderr, "%s\n", message);
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", message);
  gtk_window_set_title(GTK_WINDOW(dialog), "Tessaline");
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace tessaline
