// The program: one window, and the event loop until it is closed.
#include "app/startup.h"

int main(int argc, char** argv) { return zarvo::RunProgram(argc, argv); }
