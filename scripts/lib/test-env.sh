# Sourced from the repository root: the environment every test runs in.
# intercept_tls_get_addr=0: this compiler's leak checker guesses the bounds of
# a thread's dynamic TLS blocks from a header it expects before a block that
# starts 16 bytes into a page; a block that merely lies there (now and then,
# by chance) gave it bounds such as 0x12f0-0x18000023f2, and
# its tracer crashed scanning them at exit ("Tracer caught signal 11"). The
# system libraries' dynamic TLS goes unscanned; our code's TLS is static.
export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export FRL_HEADLESS=1 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# The software renderer draws on the calling thread and keeps no shader-cache
# thread, and the synthesiser's parallel mixing keeps no worker pool: no
# thread of the system's libraries is alive when a test program exits and the
# leak checker stops every thread to scan memory.
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true OMP_NUM_THREADS=1
