// The process entry: the application titled "Vintrel" and its one window.
#include <cstdio>
#include <cstdlib>

#include "app/VRmain.h"
#include "app/application.h"
#include "query/connection.h"

int main(int argc, char** argv) {
  int code = 0;
  {
    vintrel::VintrelApplication app(argc, argv);
    vintrel::TMainForm MainForm;
    MainForm.show();
    code = app.exec();
  }
  // A run left to a driver that has not returned still holds the driver's library: ending
  // the process here keeps the libraries' exit-time clean-up from running under its feet.
  if (vintrel::Connection::AbandonedRuns() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
