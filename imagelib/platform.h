// What differs between operating systems, for the library's own use: the
// modes of the standard streams, descriptors, raw writes, program names,
// what a stream is and aligned memory. Everything else in the library is
// plain standard C++.
#ifndef TOLVEX_PLATFORM_H
#define TOLVEX_PLATFORM_H

#include <cstddef>
#include <cstdio>

// Makes the standard streams fit for binary images before anything is read
// or written: no translation of line ends or end-of-file bytes, a closed
// standard descriptor never taken over by a file opened later, and a reader
// that goes away reported as a write error rather than killing the process.
void pm_prepare_standard_streams();

// Makes every argument UTF-8, whatever the system's code page: Windows hands
// a narrow argv in the ANSI code page, which cannot spell most names, and
// the arguments are taken again from the wide command line. Elsewhere the
// arguments are the system's bytes and stay as they are.
void pm_arguments_as_utf8(int argc, char* argv[]);

// Opens a file for reading in binary form; the name as the arguments give it
// (UTF-8 on Windows). Null with errno set when it cannot be opened.
FILE* pm_open_for_reading(const char* name);

// Opens (creates, or empties) a file for writing in binary form; the name as
// FILE* pm_open_for_reading takes it. Null with errno set when it cannot.
FILE* pm_open_for_writing(const char* name);

// Writes every byte to a file's descriptor at `offset`, whatever else
// writes to it meanwhile (threads writing parts of one file). Returns 0, or
// the errno value of the failure.
int pm_write_at(int fd, const void* bytes, size_t count, unsigned long long offset);

// Writes a report's text to a descriptor: on a Windows console as the
// characters it spells, elsewhere as its bytes. Returns 0 or an errno value.
int pm_write_text(int fd, const char* text, size_t count);

// Writes every byte to a descriptor, past stdio. Returns 0, or the errno
// value of the failure.
int pm_write_descriptor(int fd, const void* bytes, size_t count);

// Waits until a descriptor that said EAGAIN can be read (or written, when
// for_writing) without blocking. False where there is nothing to wait for or
// the wait itself failed: then the EAGAIN stands as the error.
bool pm_wait_for_descriptor(int fd, bool for_writing);

// The program's name as reports give it: the last component of the path it
// was started by, without an executable suffix where the platform has one.
// A path without a name gives fallback.
const char* pm_program_name_of(const char* path, const char* fallback);

// What an open stream reads from. The size is set for a regular file only.
enum pm_stream_kind { PM_STREAM_REGULAR, PM_STREAM_DIRECTORY, PM_STREAM_OTHER, PM_STREAM_UNKNOWN };
pm_stream_kind pm_stream_kind_of(FILE* file, long long* size);

// Whether a path names a directory.
bool pm_is_directory(const char* path);

// Memory starting on a multiple of alignment (a power of two, at least the
// size of a pointer), or nullptr with errno set; released by pm_aligned_free
// only.
void* pm_aligned_malloc(size_t size, size_t alignment);
void pm_aligned_free(void* block);

#endif
