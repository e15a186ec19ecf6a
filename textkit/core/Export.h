// textkit/core/Export.h: the one macro that puts a declaration into libtextkit's exported
// interface.
//
// The shared library is built with hidden visibility, so only what is marked TEXTKIT_EXPORT
// can be called, caught or linked against from outside. A static libtextkit.a, and every
// program compiled against it, defines TEXTKIT_STATIC (the CMake target and textkit-static.pc
// add it): the mark then expands to nothing, the library's own symbols
// stay hidden, and a shared object that links the archive exports none of them.
#ifndef TEXTKIT_CORE_EXPORT_H
#define TEXTKIT_CORE_EXPORT_H

#if defined(TEXTKIT_STATIC)
#define TEXTKIT_EXPORT
#elif defined(__GNUC__) || defined(__clang__)
#define TEXTKIT_EXPORT __attribute__((visibility("default")))
#else
#define TEXTKIT_EXPORT
#endif

#endif  // TEXTKIT_CORE_EXPORT_H
