// What runs should an exception ever escape the plug-in's catches: an abort.
// Defined here, in place of libstdc++'s own, whose message to the console
// the editor has none of pulls in libstdc++'s demangler and the printf
// family, some 60 KB of each DLL.
#include <cstdlib>
#include <exception>

void __gnu_cxx::__verbose_terminate_handler()
{
    std::abort();
}
