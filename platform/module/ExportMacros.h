#pragma once
// Calling convention and symbol export of plain C entry points shared between a shared library
// and the program that loads it. stdcall exists only on 32-bit Windows; elsewhere the
// platform's one C convention is used.

#if defined(_WIN32)
#define ORVEX_STDCALL __stdcall
#define ORVEX_EXPORT_C extern "C" __declspec(dllexport)
#define ORVEX_IMPORT_C extern "C" __declspec(dllimport)
#else
#define ORVEX_STDCALL
#define ORVEX_EXPORT_C extern "C" __attribute__((visibility("default")))
#define ORVEX_IMPORT_C extern "C"
#endif
