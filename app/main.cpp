#include "app/Program.h"

int main(int argc, char** argv) { return Evade::Main(argc, argv); }
