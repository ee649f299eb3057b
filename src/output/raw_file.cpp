/*
 * Moves words between binary files and memory in three layers: descriptor calls that repeat short
 * transfers, conversions of width and byte order, and block reads and writes built on both. A
 * reader calls open_file and then read_magic_word, which stores the word width and byte order in
 * the RawFile; grread and giread choose their conversion from those fields. Their bytes pass
 * through gcread, where process 0 reads and the others receive, so a call skipped on one process
 * would leave the broadcasts unmatched. Writers take their widths from the shared precision record
 * at each call.
 */
#include "output/raw_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/message.hpp"
#include "state/precision.hpp"

namespace orv {

int copen(const std::string& name, int mode) {
  if (mode == 1) return ::open(name.c_str(), O_RDONLY);
  return ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
}

int copenc(int mode, const std::string& name) { return copen(name, mode); }

std::int64_t cread(int fd, void* buffer, std::int64_t nbytes) {
  auto* p = static_cast<char*>(buffer);
  std::int64_t done = 0;
  while (done < nbytes) {
    const ssize_t r = ::read(fd, p + done, static_cast<std::size_t>(nbytes - done));
    if (r < 0) {
      // An interrupted call moved no bytes, so the same request is repeated from the same offset.
      if (errno == EINTR) continue;
      // The bytes already read are not reported on an error; gcread sees -1, which differs from
      // the length it asked for, and ends the run.
      return -1;
    }
    // End of file: the partial count goes back, and the caller must compare it with nbytes to
    // notice a short file.
    if (r == 0) break;
    done += r;
  }
  return done;
}

std::int64_t cwrite(int fd, const void* buffer, std::int64_t nbytes) {
  const auto* p = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < nbytes) {
    const ssize_t r = ::write(fd, p + done, static_cast<std::size_t>(nbytes - done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += r;
  }
  return done;
}

int cclose(int fd) { return ::close(fd) == 0 ? 0 : -1; }

std::int64_t file_length(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

namespace {
// Swaps mirrored bytes inside each W-byte item, for W = 4 byte 0 with 3 and byte 1 with 2. Working
// on single bytes puts no alignment demand on data.
template <int W>
void reverse_items(int n, void* data) {
  auto* p = static_cast<unsigned char*>(data);
  for (int k = 0; k < n; ++k, p += W)
    for (int i = 0; i < W / 2; ++i) std::swap(p[i], p[W - 1 - i]);
}
}  // namespace

void byte_reverse4(int n, void* data) { reverse_items<4>(n, data); }
void byte_reverse8(int n, void* data) { reverse_items<8>(n, data); }
void byte_reversen(int n, void* data, int length) {
  if (length == 8)
    byte_reverse8(n, data);
  else
    byte_reverse4(n, data);
}

void r32_to_64bit(const void* r4, double* r8, int n) {
  const auto* src = static_cast<const unsigned char*>(r4);
  // Going forward in a shared buffer, writing item 0 would fill bytes 0-7 and destroy item 1,
  // which still waits in bytes 4-7.
  for (int i = n - 1; i >= 0; --i) {
    float v;
    std::memcpy(&v, src + 4 * static_cast<std::size_t>(i), 4);
    r8[i] = v;
  }
}

void r64_to_32bit(const double* r8, float* r4, int n) {
  // Forward order suits narrowing in place: item i lands at byte 4*i, never beyond the 8-byte
  // value just read into v.
  for (int i = 0; i < n; ++i) {
    const double v = r8[i];
    const float f = static_cast<float>(v);
    std::memcpy(r4 + i, &f, 4);
  }
}

void i32_to_64bit(const void* i4, std::int64_t* i8, int n) {
  const auto* src = static_cast<const unsigned char*>(i4);
  for (int i = n - 1; i >= 0; --i) {
    std::int32_t v;
    std::memcpy(&v, src + 4 * static_cast<std::size_t>(i), 4);
    i8[i] = v;
  }
}

void i64_to_32bit(const std::int64_t* i8, std::int32_t* i4, int n) {
  for (int i = 0; i < n; ++i) {
    const std::int64_t v = i8[i];
    // The mask works on the unsigned pattern, so small negative values survive (-1 stays -1),
    // while a value outside 32 bits wraps: 4294967301 becomes 5.
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xffffffffu));
    std::memcpy(i4 + i, &low, 4);
  }
}

// ---------------------------------------------------------------------------
// Collective reading.

namespace {

// Broadcast of any number of bytes in pieces the message layer can count.
void broadcast_bytes(void* buffer, std::int64_t len, const geominfo& g) {
  // Two to the power 30 bytes fits the int count of cbroadcast. A length of 2.5 times that goes
  // out as two full pieces and a half one; length 0 sends nothing.
  constexpr std::int64_t piece = 1 << 30;
  auto* p = static_cast<char*>(buffer);
  for (std::int64_t off = 0; off < len; off += piece)
    cbroadcast(p + off, static_cast<int>(std::min(piece, len - off)), g);
}

void broadcast_i64(std::int64_t& v, const geominfo& g) { cbroadcast(reinterpret_cast<char*>(&v), 8, g); }

}  // namespace

RawFile open_file(const std::string& name, const geominfo& g) {
  RawFile f;
  f.name = name;
  // The size doubles as the success flag: it stays -1 unless process 0 both opened the file and
  // learned its length. An empty file has size 0 and passes.
  std::int64_t size = -1;
  if (g.me == 0) {
    f.fd = copen(name, 1);
    if (f.fd >= 0) {
      size = file_length(f.fd);
      if (size < 0) {
        cclose(f.fd);
        f.fd = -1;
      }
    }
  }
  // The outcome is shared before it is tested, so that all processes take the same branch and fail
  // together.
  broadcast_i64(size, g);
  if (size < 0) ORV_FAIL(collective, trimmed_line(free_line("File not found ", name)));
  f.size = size;
  f.pos = 0;
  return f;
}

void close_file(RawFile& f) {
  if (f.fd >= 0) cclose(f.fd);
  // With fd back at -1, a second close does nothing, as on the processes that never held a
  // descriptor.
  f.fd = -1;
}

void seek_file(RawFile& f, std::int64_t offset) {
  if (f.fd >= 0) ::lseek(f.fd, static_cast<off_t>(offset), SEEK_SET);
  f.pos = offset;
}

void gcread(RawFile& f, void* buffer, std::int64_t len, const geominfo& g) {
  std::int64_t count = 0;
  // A length of 0 skips the read but not the broadcast of the count, so empty requests remain
  // collective calls.
  if (g.me == 0) count = len > 0 ? cread(f.fd, buffer, len) : 0;
  broadcast_i64(count, g);
  if (count != len)
    ORV_FAIL(collective, trimmed_line(free_line("ERROR in reading from the file: read", count, "instead of ", len)) +
               " : " + f.name);
  // Every process advances pos, though only process 0's descriptor really moved. The buffer must
  // hold len bytes on all of them.
  f.pos += len;
  broadcast_bytes(buffer, len, g);
}

std::string trimmed_line(const std::string& line) {
  std::string s = line;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Tries the four readings in a fixed order and takes the first that `known` accepts. On a
// little-endian machine an 8-byte file with magic 201 starts with the word 8201, and its first
// four bytes also read 8201. So `known` must refuse a magic raised by 8000, or the file would be
// taken for a 4-byte one.
std::optional<magic_reading> recognise_magic(const unsigned char head[8], bool (*known)(std::int64_t magic)) {
  std::int32_t a;
  std::int64_t w;
  std::memcpy(&a, head, 4);
  std::memcpy(&w, head, 8);
  std::int32_t ra = a;
  byte_reverse4(1, &ra);
  std::int64_t rw = w;
  byte_reverse8(1, &rw);
  if (known(a)) return magic_reading{a, 4, false};
  if (known(w - 8000)) return magic_reading{static_cast<int>(w - 8000), 8, false};
  if (known(ra)) return magic_reading{ra, 4, true};
  if (known(rw - 8000)) return magic_reading{static_cast<int>(rw - 8000), 8, true};
  return std::nullopt;
}

int read_magic_word(RawFile& f, bool (*known)(std::int64_t magic), const geominfo& g) {
  unsigned char head[8];
  // Eight bytes are needed to test the wide readings, so a file shorter than that ends the run
  // here, even if its magic is a 4-byte word.
  gcread(f, head, 8, g);
  const std::optional<magic_reading> m = recognise_magic(head, known);
  if (!m) {
    std::int32_t a;
    std::memcpy(&a, head, 4);
    ORV_FAIL(collective, trimmed_line(free_line("Input file type not recognised", a)) + " : " + f.name);
  }
  f.inputilen = m->width;
  f.byte_reverse = m->byte_reverse;
  // The magic reveals one width only; reals are taken to be as wide as the integers.
  f.inputrlen = f.inputilen;
  // Steps back over bytes read too far: in a 4-byte file the next word starts at byte 4, not 8.
  seek_file(f, f.inputilen);
  return m->magic;
}

void grread(RawFile& f, double* buffer, std::int64_t nitems, const geominfo& g) {
  if (nitems < 1) {
    // The empty read still takes part in gcread's broadcast, in step with the other processes.
    gcread(f, buffer, 0, g);
    return;
  }
  const int width = f.inputrlen;
  if (width == 4) {
    std::vector<unsigned char> scratch(static_cast<std::size_t>(nitems) * 4);
    gcread(f, scratch.data(), nitems * 4, g);
    // Bytes must be put in native order before widening, since the conversion interprets them as
    // floats.
    if (f.byte_reverse) byte_reverse4(static_cast<int>(nitems), scratch.data());
    r32_to_64bit(scratch.data(), buffer, static_cast<int>(nitems));
  } else {
    gcread(f, buffer, nitems * 8, g);
    if (f.byte_reverse) byte_reverse8(static_cast<int>(nitems), buffer);
  }
}

void giread(RawFile& f, int* buffer, std::int64_t nitems, const geominfo& g) {
  if (nitems < 1) {
    gcread(f, buffer, 0, g);
    return;
  }
  const int width = f.inputilen;
  if (width == 8) {
    std::vector<std::int64_t> scratch(static_cast<std::size_t>(nitems));
    gcread(f, scratch.data(), nitems * 8, g);
    if (f.byte_reverse) byte_reverse8(static_cast<int>(nitems), scratch.data());
    // Only the low 32 bits of each stored integer are kept, so larger values do not survive the
    // reading.
    i64_to_32bit(scratch.data(), buffer, static_cast<int>(nitems));
  } else {
    gcread(f, buffer, nitems * 4, g);
    if (f.byte_reverse) byte_reverse4(static_cast<int>(nitems), buffer);
  }
}

void grread1(RawFile& f, double& value, const geominfo& g) { grread(f, &value, 1, g); }
void giread1(RawFile& f, int& value, const geominfo& g) { giread(f, &value, 1, g); }

// ---------------------------------------------------------------------------
// Writing.

void rwrite(OutFile& f, const double* buffer, std::int64_t nitems) {
  if (nitems < 1) return;
  // Only width 4 converts; with any other setting the reals go out as the 8-byte words they are in
  // memory.
  if (precision.outputrlen == 4) {
    std::vector<float> scratch(static_cast<std::size_t>(nitems));
    r64_to_32bit(buffer, scratch.data(), static_cast<int>(nitems));
    f.write(scratch.data(), scratch.size() * 4);
  } else {
    f.write(buffer, static_cast<std::size_t>(nitems) * 8);
  }
}

void intwrite(OutFile& f, const int* buffer, std::int64_t nitems) {
  if (nitems < 1) return;
  if (precision.outputilen == 8) {
    // The widened copy goes through scratch because the caller's buffer is const and only half as
    // large as needed.
    std::vector<std::int64_t> scratch(static_cast<std::size_t>(nitems));
    i32_to_64bit(buffer, scratch.data(), static_cast<int>(nitems));
    f.write(scratch.data(), scratch.size() * 8);
  } else {
    f.write(buffer, static_cast<std::size_t>(nitems) * 4);
  }
}

void rwrite1(OutFile& f, double value) { rwrite(f, &value, 1); }
void intwrite1(OutFile& f, int value) { intwrite(f, &value, 1); }

}  // namespace orv
