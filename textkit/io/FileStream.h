// textkit/io/FileStream.h: reads a whole file into memory in one call.
//
// Example:
//   FileStream file;
//   try {
//       file.open("/etc/app/key.pem");       // reads the whole file
//   } catch (const BadFileException& e) {  // e.what() is "Bad File "
//       ...
//   }
//   const std::string pem = file.getContent();
//   file.close();                           // or let the destructor close it
//
// States:
//
//   | State         | Entered by                                     | Content                 |
//   |---------------|------------------------------------------------|-------------------------|
//   | Closed, empty | construction                                   | empty                   |
//   | Open, read    | open() on a closed object with a readable path | every byte of the file  |
//   | Closed, read  | close()                                        | kept from the last read |
//
//   A failed open() leaves the content and the state as they were, except that a file whose
//   reading failed is closed again.
//
// Guarantees:
// - Bytes are handed out exactly as stored: NUL bytes, carriage returns and bytes above 127
//   included; no line-ending or encoding conversion happens.
// - A read that fails never replaces the content: after any exception the content is what it
//   was before the call. There is no half-read file.
// - A file that knows its size (a regular file) costs one question for the size and one read
//   straight into a buffer of exactly that size (and one byte more, which shows the end), which
//   becomes the content; a large one is read in steps into that one buffer, with no further
//   copy. open() holds about one file size of memory, plus the old content until the new one
//   has been read. Files that report no size (/proc files, pipes, character devices) are read
//   to their end in blocks that start at 16 KiB and double from 64 KiB, and the buffer is then
//   trimmed to what was read. A file that grows or shrinks meanwhile gives exactly the bytes
//   read up to its end.
// - The object owns at most one open file and closes it on close() and on destruction; no
//   descriptor is left behind by a failed open(). The file is opened close-on-exec, so a
//   program started meanwhile (from another thread, say) does not inherit it.
//
// Thread safety: one object is used by one thread at a time; separate objects are independent.
#ifndef TEXTKIT_IO_FILESTREAM_H
#define TEXTKIT_IO_FILESTREAM_H

#include <fstream>
#include <sstream>
#include <string>

#include "textkit/core/Exceptions.h"
#include "textkit/core/Export.h"

class TEXTKIT_EXPORT FileStream {
  public:
    // No file open, empty content.
    FileStream();

    // Closes the file if one is open.
    ~FileStream();

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens `path` read-only and reads all of it: afterwards the file is open, the stream
    // stands at its end and getContent() returns every byte of the file.
    //
    // @throws BadFileException with what() exactly "Bad File " (the message never names the
    //   path) when
    //   - a file is still open in this object (close() it first; it stays open),
    //   - `path` is empty, does not exist, has a non-directory in its middle
    //     ("file/child"), lacks read permission or names something that cannot be opened
    //     (a socket, for example),
    //   - `path` names a directory,
    //   - reading the opened file fails part-way (an I/O error).
    //   The content is then unchanged, and apart from the first case no file is left open.
    // @throws std::bad_alloc (std::length_error past a string's largest size) when the file,
    //   or the size the file system reports for it, does not fit in memory; the content is then
    //   unchanged and the file closed.
    //
    // Opening a FIFO waits for a writer, as opening one always does; it is then read until the
    // writer closes it.
    void open(const std::string& path);

    // Replaces the content by every byte that remains in the open file, read to its end. Right
    // after open() nothing remains, so read() then empties the content. With no file open the
    // content becomes empty.
    //
    // @throws BadFileException ("Bad File ") when reading fails part-way; the content is then
    //   unchanged and the file stays open.
    void read();

    // A copy of the content; may be called any number of times.
    std::string getContent() const;

    // Closes the file if one is open (no effect otherwise). The content stays available
    // through getContent().
    void close();

  private:
    std::ifstream file_;         // keeps the descriptor of the file being read (FileStream.cpp)
    std::stringstream content_;  // the bytes read from it
};

#endif  // TEXTKIT_IO_FILESTREAM_H
