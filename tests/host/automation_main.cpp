// The program as the real-window tests drive it: the same library, with WebKitWebDriver allowed
// to take over the window. WebDriver's own arguments are ignored.
#include "run.h"

int main() { tessaline::start(tessaline::Automation::on); }
