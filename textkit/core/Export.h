// textkit/core/Export.h: the one macro that puts a declaration into libtextkit's exported
// interface.
//
// The library is built with hidden visibility, so only what is marked TEXTKIT_EXPORT can be
// called, caught or linked against from outside. The mark is harmless in a static build.
#ifndef TEXTKIT_CORE_EXPORT_H
#define TEXTKIT_CORE_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define TEXTKIT_EXPORT __attribute__((visibility("default")))
#else
#define TEXTKIT_EXPORT
#endif

#endif  // TEXTKIT_CORE_EXPORT_H
