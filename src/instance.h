// One program per data folder: a lock held in the application-data folder for the life of the
// process, and a socket on which a second launch asks the running program to bring its window to
// the front.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "gobject_ptr.h"

namespace tessaline {

/** This process's hold on its application-data folder, and its answer to later launches. */
class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  /**
   * Take the folder's lock (making the folder when missing); false only when another program holds
   * it. Where no lock can be made the program goes on without one: the page reports the folder.
   */
  bool take(const std::string& folder);

  /** Bring the window to the front whenever a later launch asks, until the window goes. */
  void present_on_request(GtkWindow* window);

 private:
  friend gboolean on_second_launch(GSocketService*, GSocketConnection*, GObject*, gpointer);
  friend void on_second_launch_read(GObject*, GAsyncResult*, gpointer);
  friend void on_presented_window_destroy(GtkWidget*, gpointer);

  int fd_ = -1;
  GObjectPtr<GSocketService> service_;
  GtkWindow* window_ = nullptr;  // cleared when the window is destroyed
};

/** What a launch found in its data folder. */
enum class Claim { taken, presented_elsewhere, held_elsewhere };

/**
 * Take the folder's lock for this process; while another program holds it, ask that one to bring
 * its window to the front, waiting a while for one whose window has closed to end.
 */
Claim claim_data_folder(const std::string& folder, InstanceLock& lock);

/** Tell the user that Tessaline is already running: on standard error, and in a message box where there is a display.
 */
void say_already_running();

/** Take a later launch's connection from this user and read its request. */
gboolean on_second_launch(GSocketService*, GSocketConnection* connection, GObject*, gpointer lock);
/** Present the window for a later launch, or tell it that this program is closing. */
void on_second_launch_read(GObject* input, GAsyncResult* result, gpointer request);
/** Forget the window once it is gone, so later launches hear that this program is closing. */
void on_presented_window_destroy(GtkWidget*, gpointer lock);

}  // namespace tessaline
