// The default terminate handler of the C++ runtime prints the demangled type of an uncaught
// exception, which drags the demangler and the narrow printf into the executable (about 90 KB).
// A GUI program has no console to print to anyway, so an uncaught exception simply aborts.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
