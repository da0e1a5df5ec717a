#pragma once

#include <string>

#include "win32.h"

// Wide strings are UTF-32 here; files, X11 titles and class names take UTF-8.
std::string to_utf8(LPCWSTR text);
