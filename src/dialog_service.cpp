/*
 * Shows the native save dialog for the page and answers its call once the user decides. The save
 * command puts the call, the chooser and the host in one heap object, shows the dialog and
 * returns; the response handler takes that object over and settles the call. A confirmed path is
 * also allowed in the host's scope and remembered for the next dialog's folder. A page script
 * turns alert and confirm into bridge calls.
 */
#include "dialog_service.h"

#include "gobject_ptr.h"

namespace tessaline {

namespace {

// Both return promises, unlike the browser's own, so page code has to await them; confirm yields
// true only for an answer of exactly true.
constexpr std::string_view message_box_script = R"js(
(() => {
  const ask = (message, buttons) =>
    window.__tessalineHost.invoke('dialog|message', { message: String(message ?? ''), buttons });
  window.alert = (message) => ask(message, 'ok').then(() => undefined);
  window.confirm = (message) => ask(message, 'ok-cancel').then((answer) => answer === true);
})();
)js";

// The file the last confirmed save dialog chose in this run (main thread only).
std::string last_saved;

// One open save dialog and the page call waiting for it.
struct SaveDialog {
  GObjectPtr<GtkFileChooserNative> chooser;
  std::unique_ptr<Call> call;
  // Held by reference, so the host must outlive each open dialog.
  Host& host;
};

void on_save_dialog_response(GtkNativeDialog*, gint response, gpointer dialog_data) {
  std::unique_ptr<SaveDialog> dialog(static_cast<SaveDialog*>(dialog_data));
  g_autofree char* path = response == GTK_RESPONSE_ACCEPT
                              ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog->chooser.get()))
                              : nullptr;
  // A cancelled or dismissed dialog answers null, which is no error, and leaves last_saved as it
  // was.
  if (!path) return dialog->call->resolve_null();
  last_saved = path;
  // Allowed before the answer, so the page's write that follows always passes the scope.
  dialog->host.scope.allow(path);
  dialog->call->resolve_string(path);
}

void add_filters(GtkFileChooser* chooser, JSCValue* filters) {
  if (!jsc_value_is_array(filters)) return;
  g_autoptr(JSCValue) count = jsc_value_object_get_property(filters, "length");
  for (guint i = 0, n = static_cast<guint>(jsc_value_to_int32(count)); i < n; ++i) {
    g_autoptr(JSCValue) filter = jsc_value_object_get_property_at_index(filters, i);
    g_autoptr(JSCValue) name = jsc_value_object_get_property(filter, "name");
    g_autoptr(JSCValue) extensions = jsc_value_object_get_property(filter, "extensions");
    // A filter lacking a string name or an array of extensions is skipped; the others still apply.
    if (!jsc_value_is_string(name) || !jsc_value_is_array(extensions)) continue;
    GtkFileFilter* file_filter = gtk_file_filter_new();
    g_autofree char* label = jsc_value_to_string(name);
    gtk_file_filter_set_name(file_filter, label);
    g_autoptr(JSCValue) extension_count = jsc_value_object_get_property(extensions, "length");
    for (guint j = 0, m = static_cast<guint>(jsc_value_to_int32(extension_count)); j < m; ++j) {
      g_autoptr(JSCValue) extension = jsc_value_object_get_property_at_index(extensions, j);
      g_autofree char* text = jsc_value_to_string(extension);
      g_autofree char* pattern = g_strconcat("*.", text, nullptr);
      gtk_file_filter_add_pattern(file_filter, pattern);
    }
    gtk_file_chooser_add_filter(chooser, file_filter);  // takes the floating reference
  }
}

void save(std::unique_ptr<Call> call, Host& host) {
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new("Save File", host.window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  // Freed by the response handler; from here on the call is reached through it, as the parameter
  // has been moved away.
  auto* dialog = new SaveDialog{GObjectPtr<GtkFileChooserNative>(chooser), std::move(call), host};
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  // Without a folder of its own the dialog opens in the working folder, which is nothing of the writer's.
  const std::string folder =
      save_dialog_folder(last_saved, g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.c_str());
  // Despite its key, this fills in the suggested file name only; the folder was set above.
  if (const auto name = dialog->call->string_arg("defaultPath"))
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name->c_str());
  g_autoptr(JSCValue) filters = dialog->call->arg("filters");
  add_filters(GTK_FILE_CHOOSER(chooser), filters);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  g_signal_connect(chooser, "response", G_CALLBACK(on_save_dialog_response), dialog);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

// With /home/a/book/one.txt saved last, the result is /home/a/book while that folder exists; once
// it is gone, documents is tried, where null or empty counts as no folder.
std::string save_dialog_folder(const std::string& last_saved, const char* documents, const char* home) {
  const auto is_folder = [](const char* path) { return path && *path && g_file_test(path, G_FILE_TEST_IS_DIR); };
  if (!last_saved.empty()) {
    g_autofree char* folder = g_path_get_dirname(last_saved.c_str());
    if (is_folder(folder)) return folder;
  }
  return is_folder(documents) ? documents : home;
}

Service dialog_service() { return {message_box_script, {{"dialog|save", save}}}; }

}  // namespace tessaline
