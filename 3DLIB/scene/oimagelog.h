// Log access for the image readers.
#pragma once

#if __has_include("foundation/olog.h")
#include "foundation/olog.h"
// When foundation/olog.h can be included, error and plain messages go to the Error and Write
// methods of gLog.
#define FRL_IMG_LOG_ERROR(...) gLog.Error(__VA_ARGS__)
#define FRL_IMG_LOG_WRITE(...) gLog.Write(__VA_ARGS__)
#else
#include <cstdio>
// Without that header, messages go to standard error with a newline appended. An error gets an
// "Error: " prefix pasted before the format, so the format must be a string literal.
#define FRL_IMG_LOG_ERROR(...) (std::fprintf(stderr, "Error: " __VA_ARGS__), std::fputc('\n', stderr))
#define FRL_IMG_LOG_WRITE(...) (std::fprintf(stderr, __VA_ARGS__), std::fputc('\n', stderr))
#endif
