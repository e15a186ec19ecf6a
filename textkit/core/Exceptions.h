// textkit/core/Exceptions.h: the exceptions through which textkit reports failures that the
// caller must handle.
//
// Header-only: every member is defined here. The classes are exported with their type
// information, so `catch (const BadFileException&)` in a program catches exactly what the
// library throws, across the shared-library boundary.
//
// Thread safety: exception objects are independent values. getType() may be called from any
// number of threads at once; its string is built once per process, on the first call.
#ifndef TEXTKIT_CORE_EXCEPTIONS_H
#define TEXTKIT_CORE_EXCEPTIONS_H

#include <exception>
#include <string>

#include "textkit/core/Export.h"

// The root of textkit's exceptions. Carries a message, owned by the exception object.
class TEXTKIT_EXPORT BaseException : public std::exception {
  public:
    explicit BaseException(const std::string& message) : message_(message) {}
    ~BaseException() override = default;

    // The message given to the constructor, exactly; valid while the exception lives.
    const char* what() const noexcept override { return message_.c_str(); }

    // "BaseException", for this class and every class derived from it: tell them apart by
    // their dynamic type (catch by type), not by this string.
    //
    // The string is a function-local static, constructed under the thread-safe one-time
    // initialisation of statics. The function is marked for export so that this static has one
    // instance in the whole process, however many modules include this header.
    TEXTKIT_EXPORT virtual std::string getType() const {
        static const std::string EXCEPTION_TYPE = "BaseException";
        return EXCEPTION_TYPE;
    }

  private:
    std::string message_;
};

// Thrown by FileStream::open when a file cannot be opened or read; what() is "Bad File ".
class TEXTKIT_EXPORT BadFileException : public BaseException {
  public:
    explicit BadFileException(const std::string& message) : BaseException(message) {}
    ~BadFileException() override = default;
};

#endif  // TEXTKIT_CORE_EXCEPTIONS_H
