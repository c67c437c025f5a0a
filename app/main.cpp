// The process entry: the application titled "Vintrel" and its one window.
#include "app/VRmain.h"
#include "app/application.h"

int main(int argc, char** argv) {
  vintrel::VintrelApplication app(argc, argv);
  vintrel::TMainForm MainForm;
  MainForm.show();
  return app.exec();
}
