// Start-up probe for the desktop program: starts it several times on the current X display and
// prints, for each run, the time from exec to the window being mapped, to the first painted frame of
// the page (its loading screen), to the first frame that shows the workspace, and the memory (PSS)
// of the host and of the engine's processes (and of its web process alone), with the CPU time they had
// used when the workspace showed.
// Without DATA_HOME each run starts on an empty data folder of its own; with it every run reopens the
// project stored there. With PROBE_SHOT set, the frame that first shows the workspace is written there
// as a PPM image.
//
//   startup_probe PROGRAM RUNS [DATA_HOME]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every process below root, read from /proc.
std::vector<pid_t> descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state;
      pid_t parent;
      rest >> state >> parent;
      children.emplace(parent, pid);
    }
    closedir(proc);
  }
  std::vector<pid_t> found, queue{root};
  while (!queue.empty()) {
    const pid_t pid = queue.back();
    queue.pop_back();
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) {
      found.push_back(it->second);
      queue.push_back(it->second);
    }
  }
  return found;
}

double pss_mib(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string key; rollup >> key;) {
    if (key == "Pss:") {
      double kib = 0;
      rollup >> kib;
      return kib / 1024.0;
    }
    rollup.ignore(4096, '\n');
  }
  return 0;
}

// User and system CPU time of one process, in ms.
double cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) rest >> field;  // state .. cmajflt
  double user = 0, system = 0;
  rest >> user >> system;
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string process_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Write the window's pixels as a binary PPM file, to look at what the measured frame showed.
void save_frame(Display* display, Window window, int width, int height, const char* path) {
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        const unsigned char rgb[] = {static_cast<unsigned char>((pixel >> 16) & 0xff),
                                     static_cast<unsigned char>((pixel >> 8) & 0xff),
                                     static_cast<unsigned char>(pixel & 0xff)};
        std::fwrite(rgb, 1, 3, file);
      }
    std::fclose(file);
  }
  XDestroyImage(image);
}

// The share of (sampled) pixels that differ from the frame's centre: 0 for one flat colour.
double busy_share(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long background = XGetPixel(image, width / 2, height / 2);
  long differing = 0;
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2) differing += XGetPixel(image, x, y) != background;
  XDestroyImage(image);
  return static_cast<double>(differing) / ((width / 2) * (height / 2));
}

struct Run {
  double mapped_ms = -1;
  double paint_ms = -1;    // anything of the page: a few glyphs of its loading screen
  double content_ms = -1;  // the workspace: panes, text and controls over at least 0.5% of the window
  double cpu_ms = 0;       // the host's and the engine's processes, by the time the workspace showed
  double host_mib = 0;
  double engine_mib = 0;
  double web_mib = 0;  // the web process alone, part of engine_mib
};

Run measure(Display* display, const char* program, const char* seeded) {
  char fresh[] = "/tmp/tessaline-bench-XXXXXX";
  if (!seeded && !mkdtemp(fresh)) std::exit(EXIT_FAILURE);
  const char* data_home = seeded ? seeded : fresh;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);

  Run run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", data_home, 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  Window window = 0;
  int width = 0, height = 0;
  while (ms_since(start) < 15000 && run.content_ms < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify || window) continue;
      XWindowAttributes attributes;
      XGetWindowAttributes(display, event.xmap.window, &attributes);
      if (attributes.width < 100) continue;  // the toolkit's own small helper windows
      window = event.xmap.window;
      width = attributes.width;
      height = attributes.height;
      run.mapped_ms = ms_since(start);
    }
    if (window) {
      const double share = busy_share(display, window, width, height);
      if (share > 0 && run.paint_ms < 0) run.paint_ms = ms_since(start);
      if (share > 0.005) {
        run.content_ms = ms_since(start);
        if (const char* shot = std::getenv("PROBE_SHOT")) save_frame(display, window, width, height, shot);
        run.cpu_ms = cpu_ms(child);
        for (pid_t pid : descendants(child)) run.cpu_ms += cpu_ms(pid);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // let the page settle before measuring
  run.host_mib = pss_mib(child);
  for (pid_t pid : descendants(child))
    if (const std::string name = process_name(pid); name.starts_with("WebKit")) {
      const double mib = pss_mib(pid);
      run.engine_mib += mib;
      if (name.starts_with("WebKitWebProc")) run.web_mib += mib;
    }

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (!seeded) std::system((std::string("rm -rf ") + fresh).c_str());
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: startup_probe PROGRAM RUNS [DATA_HOME]\n");
    return EXIT_FAILURE;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_probe: no X display\n");
    return EXIT_FAILURE;
  }
  const int runs = std::max(1, std::atoi(argv[2]));
  const char* seeded = argc == 4 ? argv[3] : nullptr;
  std::vector<double> mapped, paint, content, cpu, host, engine, total, web;
  std::printf("%4s %10s %10s %11s %7s %9s %11s %8s %8s\n", "run", "mapped ms", "paint ms", "content ms", "CPU ms",
              "host MiB", "engine MiB", "all MiB", "web MiB");
  for (int i = 1; i <= runs; ++i) {
    const Run run = measure(display, argv[1], seeded);
    std::printf("%4d %10.0f %10.0f %11.0f %7.0f %9.1f %11.1f %8.1f %8.1f\n", i, run.mapped_ms, run.paint_ms,
                run.content_ms, run.cpu_ms, run.host_mib, run.engine_mib, run.host_mib + run.engine_mib, run.web_mib);
    mapped.push_back(run.mapped_ms);
    paint.push_back(run.paint_ms);
    content.push_back(run.content_ms);
    cpu.push_back(run.cpu_ms);
    host.push_back(run.host_mib);
    engine.push_back(run.engine_mib);
    total.push_back(run.host_mib + run.engine_mib);
    web.push_back(run.web_mib);
  }
  std::printf("%4s %10.0f %10.0f %11.0f %7.0f %9.1f %11.1f %8.1f %8.1f\n", "med", median(mapped), median(paint),
              median(content), median(cpu), median(host), median(engine), median(total), median(web));
  XCloseDisplay(display);
}
