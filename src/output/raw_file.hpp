// The bottom layer of every binary file: descriptor primitives, byte-order
// reversal and word-width conversion, and word-level block input and output.
//
// Words are 4 or 8 bytes: IEEE reals, two's-complement integers, in the byte
// order of the machine that wrote them. Files are written in this machine's
// order with the widths of record `precision` (outputrlen, outputilen); a
// reader finds the width and order of the file it opens and records them
// with the file (inputrlen, inputilen, byte_reverse), and every read below
// obeys them.
//
// Reading is collective over the mesh communicator of the grid record
// passed: process 0 alone holds the descriptor and reads, every process
// receives the bytes (two broadcasts per call: the count, then the data), so
// all processes must issue the same reads in the same order. A read that
// comes back short ends the run on every process with the file named.
// Writing goes through a checked OutFile on the one process that writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/fileout.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Descriptor primitives over the operating system's calls.
// mode 1: read only; any other mode: read and write, created with
// permissions 0644 when missing and emptied when present (a file that is
// written anew keeps no bytes of an older, longer one). -1 on failure.
int copen(const std::string& name, int mode);
int copenc(int mode, const std::string& name);
// Reads up to nbytes (repeating short reads); the count read, 0 at the end
// of the file, -1 on an error.
std::int64_t cread(int fd, void* buffer, std::int64_t nbytes);
// Writes nbytes (repeating short writes); the count written, -1 on an error.
std::int64_t cwrite(int fd, const void* buffer, std::int64_t nbytes);
// Closes the descriptor; 0, or -1 when the system reports an error.
int cclose(int fd);
// Size of the open file in bytes; -1 on an error.
std::int64_t file_length(int fd);

// Byte-order reversal of n consecutive items, in place (n < 1: nothing).
void byte_reverse4(int n, void* data);
void byte_reverse8(int n, void* data);
// length 8: 8-byte items, any other length: 4-byte items.
void byte_reversen(int n, void* data, int length);

// Width conversions of n values. The widening forms run from the last
// element to the first, so source and destination may start at the same
// address; the narrowing forms run first to last.
void r32_to_64bit(const void* r4, double* r8, int n);
void r64_to_32bit(const double* r8, float* r4, int n);  // rounds to nearest
void i32_to_64bit(const void* i4, std::int64_t* i8, int n);
void i64_to_32bit(const std::int64_t* i8, std::int32_t* i4, int n);  // keeps the low 32 bits

// A binary file open for collective reading: the name (for messages), the
// size and the descriptor and position held by process 0, and the byte
// widths and order of its words (read_magic_word finds them).
struct RawFile {
  std::string name;
  std::int64_t size = 0;
  std::int64_t pos = 0;
  int fd = -1;
  int inputrlen = 4;
  int inputilen = 4;
  bool byte_reverse = false;
};

// Opens `name` for reading: process 0 opens it and shares the outcome and
// the file's size; a file that cannot be opened ends the run on every
// process with "File not found" and the name. Collective over g's mesh.
RawFile open_file(const std::string& name, const geominfo& g);
// Closes the file (process 0's descriptor).
void close_file(RawFile& f);
// Positions process 0's descriptor at byte `offset`. Collective only in
// that every process records the position.
void seek_file(RawFile& f, std::int64_t offset);

// len bytes, read on process 0 and broadcast.
void gcread(RawFile& f, void* buffer, std::int64_t len, const geominfo& g);
// nitems reals of width inputrlen, delivered as native 64-bit reals.
void grread(RawFile& f, double* buffer, std::int64_t nitems, const geominfo& g);
// nitems integers of width inputilen, delivered as native 32-bit integers.
void giread(RawFile& f, int* buffer, std::int64_t nitems, const geominfo& g);
void grread1(RawFile& f, double& value, const geominfo& g);
void giread1(RawFile& f, int& value, const geominfo& g);

// A printed line without its line end (for messages built from one).
std::string trimmed_line(const std::string& line);

// The reading of a file's first eight bytes as a magic number that `known`
// takes: a 4- or 8-byte word (8000 is added to the magic of an 8-byte
// file, and taken off here), in native or reversed byte order. Nothing when
// no reading is known.
struct magic_reading {
  int magic = 0;
  int width = 4;
  bool byte_reverse = false;
};
std::optional<magic_reading> recognise_magic(const unsigned char head[8], bool (*known)(std::int64_t magic));

// Reads a file's magic number and recognises from its first eight bytes
// the word width and byte order (a 4- or 8-byte word, native or reversed;
// 8000 is added to the magic of an 8-byte file) for which `known` takes the
// magic; records inputilen, inputrlen and byte_reverse with the file and leaves it at
// the word after the magic. An unknown magic ends the run on every process
// with "Input file type not recognised", the value and the file's name.
int read_magic_word(RawFile& f, bool (*known)(std::int64_t magic), const geominfo& g);

// nitems native reals written as words of width outputrlen.
void rwrite(OutFile& f, const double* buffer, std::int64_t nitems);
// nitems native integers written as words of width outputilen.
void intwrite(OutFile& f, const int* buffer, std::int64_t nitems);
void rwrite1(OutFile& f, double value);
void intwrite1(OutFile& f, int value);

}  // namespace orv
