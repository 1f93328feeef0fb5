#include <QApplication>

#include "Program.h"
#include "Unit1.h"

int main(int, char** argv) {
  // Qt sees the program's own path and nothing else: the player reads no command line.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication qt(qtArgc, qtArgv);
  {
    TApplication application;
    RunProgram(application);
  }
  Form1 = nullptr;
  return 0;
}
