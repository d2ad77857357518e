// The program as it starts, with the index host taken from its first
// argument: the tests that drive a whole process over the display and the
// accessibility bus (closing it, a screen reader reading it during a
// search) point it at a server of their own. The program itself takes no
// command line.
#include "app/hosts.h"
#include "app/startup.h"

int main(int argc, char** argv) {
  return zarvo::RunProgram(argc, argv, [&] {
    if (argc > 1) zarvo::Hosts().indexHost = zarvo::Text(argv[1]);
  });
}
