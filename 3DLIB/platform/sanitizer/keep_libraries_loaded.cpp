// Linked into every program of a sanitizer build (never into the game as
// shipped): a library, once opened, stays loaded until the process ends.
//
// The leak check runs after everything else at exit and names each leak by
// the libraries on its call stack; the suppression file lets go of what the
// system's graphics, windowing and sound libraries keep for the life of the
// process. A library that was closed before the check (one those libraries
// loaded and dropped again) leaves frames that belong to no module, which no
// suppression can name, and a run would fail by chance. With dlclose a no-op
// such a library stays mapped and its frames keep their names. The program
// exports this definition so that libraries opened at run time bind to it
// too.
#include <dlfcn.h>

extern "C" int dlclose(void* /*handle*/) { return 0; }
