// Click probe for the desktop window: rests the pointer on a point of the screen, presses and
// releases the left button there through the X server, and prints, for each watched box of the
// screen, the milliseconds from the press until the box first shows other pixels (-1 when it does
// not change within the time limit). So it times a click to the frame that shows it, as the
// screen has it.
//
//   click_probe X Y TIMEOUT_MS LEFT TOP WIDTH HEIGHT [LEFT TOP WIDTH HEIGHT ...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Box {
  int left, top, width, height;
};

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// A hash of the box's pixels as the screen shows them now.
std::uint64_t pixels_of(Display* display, const Box& box) {
  const std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display, DefaultRootWindow(display), box.left, box.top, box.width, box.height, AllPlanes, ZPixmap));
  std::uint64_t hash = 1469598103934665603u;
  if (!image) return hash;
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) hash = (hash ^ XGetPixel(image.get(), x, y)) * 1099511628211u;
  return hash;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8 || (argc - 4) % 4 != 0) {
    std::fprintf(stderr, "usage: click_probe X Y TIMEOUT_MS LEFT TOP WIDTH HEIGHT [...]\n");
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "click_probe: no X display\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const double timeout = std::atof(argv[3]);
  std::vector<Box> boxes;
  for (int at = 4; at < argc; at += 4)
    boxes.push_back({std::atoi(argv[at]), std::atoi(argv[at + 1]), std::atoi(argv[at + 2]), std::atoi(argv[at + 3])});

  // The pointer rests first, so that what hovering shows is drawn before the press.
  XTestFakeMotionEvent(display.get(), -1, x, y, 0);
  XSync(display.get(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::vector<std::uint64_t> before;
  for (const Box& box : boxes) before.push_back(pixels_of(display.get(), box));
  std::vector<double> changed(boxes.size(), -1);

  const auto pressed = Clock::now();
  XTestFakeButtonEvent(display.get(), 1, True, 0);
  XTestFakeButtonEvent(display.get(), 1, False, 0);
  XSync(display.get(), False);
  for (std::size_t left = boxes.size(); left > 0;) {
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - pressed).count();
    if (now > timeout) break;
    for (std::size_t k = 0; k < boxes.size(); ++k)
      if (changed[k] < 0 && pixels_of(display.get(), boxes[k]) != before[k]) {
        changed[k] = now;
        --left;
      }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  for (double ms : changed) std::printf("%.1f ", ms);
  std::printf("\n");
  return 0;
}
