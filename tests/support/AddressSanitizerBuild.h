#pragma once
// TEST_UNDER_ASAN is 1 when the program is built with AddressSanitizer (gcc
// says so with a macro, clang through __has_feature), and then the leak
// checker's interface is included.
#if defined(__SANITIZE_ADDRESS__)
#define TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_UNDER_ASAN 1
#endif
#endif
#ifndef TEST_UNDER_ASAN
#define TEST_UNDER_ASAN 0
#endif

#if TEST_UNDER_ASAN
#include <sanitizer/lsan_interface.h>
#endif
