// printf-style formatting into a std::string of the needed length.
#pragma once

#include <cstdarg>
#include <string>

std::string OFormatV(const char* format, va_list args);
std::string OFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
