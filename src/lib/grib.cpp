// GRIB message location and section framing, and grid files.
//
// A grid file is a stream of GRIB messages (and GRID or BUFR ones), each
// possibly behind a bulletin header that the delivering feed put in front
// of it. Finding a message means reading the header of the file's kind and
// searching the 4-byte marker; the next message is found from the length
// the message declares, or, where it declares none, by scanning for its
// "777" end. Only the first octets of each message are read, so framing a
// multi-gigabyte feed file costs little more than its headers.
//
// The buffer of the current message holds its octets at their own
// positions (octet n at index n - 1), so the date of an edition-2 message
// lies where the identification section puts it, and the marker stays
// readable while sections are read into a buffer of their own.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "internal.h"
#include "qorgrd.h"

namespace {

using qor::kError;
using qor::kPrint;
using qor::kWarn;

// Traces of section framing and of the jump detector: the debug type with
// only its highest bit.
constexpr M_type kTrace = qor::kDebugD;

constexpr long kMaxSize = GRIB_MAX_SIZE;
constexpr char kRawHeader[] = "GRIB01 KXXX 010000";
constexpr std::size_t kWmoCopy = 18;     // characters GRIB_get_WMO_header copies
constexpr std::size_t kSectionMax = 1000; // bytes of a section held at once
constexpr std::size_t kInfoBytes = 40;    // bytes GRIB_get_info reads
constexpr int kRing = 20;                 // values the jump detector looks back on
// Octets the identification section must have for its date (6 to 18).
constexpr long kIdsOctets = 13;
// Reading buffer of a windowed grid file: what one refill copies out of the
// window after a jump, enough for the octets read at a message's start.
constexpr std::size_t kWindowedBuffer = 512;
// Reading buffer of a grid file read with read(2): large enough that the
// jump from one small message to the next stays inside it.
constexpr std::size_t kStreamBuffer = std::size_t{1} << 17;

// --- Data tables -------------------------------------------------------------

constexpr std::array<const char *, 3> kMarkers = {"GRIB", "GRID", "BUFR"};

struct AccessMode {
    int access;
    const char *mode;
};
constexpr AccessMode kAccessModes[] = {{0, "rb"}, {1, "wb"}, {2, "ab"}};

// Where GRIB_next finds the next message after one whose length is known,
// counted from the offset after the octets the search read: the suite's
// own files keep a byte (edition 1) or four (edition 2) after each message,
// the feed a 4-byte trailer after its product.
struct NextRule {
    int kind;
    long ed2_back; // subtracted from an edition-2 length
    long ed1_back; // subtracted from an edition-1 length
    long trailer;  // added after the message
};
constexpr NextRule kNextRules[] = {
    {GRIB_HEAD_QOR, 12, 7, 0},
    {GRIB_HEAD_FEED, 16, 8, 4},
    {GRIB_HEAD_RAW, 16, 8, 0},
};

// --- State -----------------------------------------------------------------

// A grid file. A regular file opened for reading is read through a map of
// it: going from one message to the next then costs no system call, and the
// bytes jumped over are never copied.
struct GridFile {
    GRD_file rec{};
    std::vector<char> buffer; // the reading buffer of rec.file
    qor::Stream stream;       // the file as opened
    FILE *windowed = nullptr; // the stream over the file's windows, when there is one
    int fd = -1;              // the file's descriptor, for its size
    long size = -1;           // the file's size when last looked at; -1 unknown

    GridFile() = default;
    GridFile(const GridFile &) = delete;
    GridFile &operator=(const GridFile &) = delete;
    ~GridFile() { close(); }

    // Closes the map's stream, then the file; 0, or -1 when either failed.
    int close() {
        int result = 0;
        if (windowed && std::fclose(windowed) != 0) result = -1;
        windowed = nullptr;
        if (stream && stream.close() != 0) result = -1;
        return result;
    }
};

struct State {
    std::vector<std::unique_ptr<GridFile>> files;

    // The current message.
    int gfd = -1;                          // its grid file
    std::array<unsigned char, 56> head{};  // its octets 1 to 56
    int held = 0;                          // octets of head read by the search
    long offset = -1;                      // file offset of its marker
    long new_pos = -1;                     // offset after the octets the search read
    char wmo_header[31] = "";
    int version = -1;
    int discipline = -1;
    int source = -1;
    long grid_size = 0; // old suite header: the offset at which the message ends
    Date date{QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING,
              QOR_MISSING, QOR_MISSING, QOR_MISSING, QOR_MISSING};
    int prev = 0;      // a header kind that failed on the last call...
    int prev_gfd = -1; // ...and the grid file it failed in

    // Edition-2 sections.
    int sect = 0;
    long slen = 0;
    long section_left = 0; // bytes of the framed section not read yet
    std::array<unsigned char, kSectionMax> section{};

    // Bit reader and jump detector.
    int bpval = 0;
    int data_bits = 0;
    long data_bytes = 0;
    unsigned long temp_data = 0;
    long previous = -1;
    int bad_max = -1;
    int bad_limit = 0;
    int bad_test = 0;
    int bad = 0;
    std::array<unsigned char, kRing> valid_data{};
};

State g;

GridFile *grid_file(int gfd) {
    if (gfd < 0 || static_cast<std::size_t>(gfd) >= g.files.size()) return nullptr;
    return g.files[static_cast<std::size_t>(gfd)].get();
}

bool is_current(int gfd) { return gfd >= 0 && gfd == g.gfd && g.offset >= 0; }

// --- Bytes -----------------------------------------------------------------

unsigned long be(const unsigned char *b, int n) {
    unsigned long v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}

bool seek(FILE *fp, long pos) { return pos >= 0 && std::fseek(fp, pos, SEEK_SET) == 0; }

// The size of a regular file; LONG_MAX when it has none that could be told.
long file_size(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return LONG_MAX;
    return static_cast<long>(st.st_size);
}

// True when an offset lies within the file; the size is looked at again
// before an offset is refused, since a feed file may be growing.
bool within_file(GridFile &f, long pos) {
    if (f.size >= 0 && pos <= f.size) return true;
    f.size = file_size(f.fd);
    return pos <= f.size;
}

bool is_marker(const unsigned char *b) {
    for (const char *m : kMarkers)
        if (std::memcmp(b, m, 4) == 0) return true;
    return false;
}

char marker_letter() { return g.offset >= 0 ? static_cast<char>(g.head[3]) : '\0'; }

void set_wmo_header(const char *text) { qor::copy_text(g.wmo_header, sizeof g.wmo_header, text); }

// --- Search ------------------------------------------------------------------

// Reads up to n bytes; the count read. Byte by byte, since the reads at a
// message's start are a few bytes each and framing makes one per message.
int read_few(FILE *fp, unsigned char *out, int n) {
    int got = 0;
    int c;
    while (got < n && (c = getc_unlocked(fp)) != EOF) out[got++] = static_cast<unsigned char>(c);
    return got;
}

// Reads the octets after a marker that lies at `offset`, the stream just
// after it; gives the count of the last read.
int read_octets(int gfd, long offset, FILE *fp) {
    g.gfd = gfd;
    g.offset = offset;
    std::fill(g.head.begin() + 4, g.head.end(), 0);
    g.discipline = -1;
    g.source = -1;
    g.section_left = 0;
    DATE_init(&g.date);
    const int n = read_few(fp, g.head.data() + 4, 4);
    g.held = 4 + n;
    int last = n;
    const char letter = marker_letter();
    const int edition = n == 4 ? g.head[7] : -1;
    if (letter == 'B' && edition == 2) {
        last = read_few(fp, g.head.data() + 8, 8);
        g.held += last;
        g.discipline = g.head[6];
        g.version = 2;
    } else if ((letter == 'B' || letter == 'R') && edition == 1) {
        g.version = 1;
    } else {
        // No edition that gives a length: the end is found by scanning.
        g.version = 0;
    }
    g.new_pos = offset + g.held;
    return last;
}

// The next marker from the stream's offset; the count of bytes read up to
// its end, 0 when there is none. Every byte starts a candidate, so a marker
// right after a partial one ("GGRIB", "GRGRIB") is found and nothing but
// the three markers is taken for one.
long find_marker(FILE *fp) {
    unsigned char window[4];
    long count = 0;
    int c;
    while ((c = getc_unlocked(fp)) != EOF) {
        if (count >= 4) std::memmove(window, window + 1, 3);
        window[count >= 4 ? 3 : count] = static_cast<unsigned char>(c);
        if (++count >= 4 && is_marker(window)) {
            std::memcpy(g.head.data(), window, 4);
            return count;
        }
    }
    return 0;
}

// Searches from `here`, the stream's offset when the caller knows it (else
// -1, and the stream is asked).
int search(int gfd, GridFile &f, long here = -1) {
    FILE *fp = f.rec.file;
    const long from = here >= 0 ? here : std::ftell(fp);
    const long count = find_marker(fp);
    if (count == 0) return 0;
    return read_octets(gfd, from + count - 4, fp);
}

// --- Header kinds --------------------------------------------------------------

// A header of `kind` was read: its message's marker follows. `none` is the
// result when no marker does.
int marker_after(int gfd, GridFile &f, int kind, const char *header, int none) {
    if (search(gfd, f) <= 0) return none;
    f.rec.itype = kind;
    set_wmo_header(header);
    return 1;
}

// Kind 1: "** " and the bulletin header, whose last three characters (the
// suite's own suffix) are cut off.
int header_qor(int gfd, GridFile &f, long, long) {
    FILE *fp = f.rec.file;
    char text[31] = "";
    int n = std::fscanf(fp, "%*[\r\n\x03]** %30[^\n]\n", text);
    if (n == EOF) return -1;
    if (n != 1) {
        n = std::fscanf(fp, "** %30[^\n]\n", text);
        if (n == EOF) return -1;
        if (n != 1) return 0;
    }
    const std::size_t len = std::strlen(text);
    text[len >= 3 ? len - 3 : 0] = '\0';
    return marker_after(gfd, f, GRIB_HEAD_QOR, text, -1);
}

// Kind 2: SOH, the sequence number and the bulletin header, perhaps behind
// the end ("\n" ETX) of the product before.
int header_ldm(int gfd, GridFile &f, long, long) {
    FILE *fp = f.rec.file;
    char text[31] = "";
    const long before = std::ftell(fp);
    int n = std::fscanf(fp, "\x01\r\r\n%*d\r\r\n%30[^\r\n]\r\r\n", text);
    if (n != 1 && std::ftell(fp) == before)
        n = std::fscanf(fp, "\n\x03\x01\r\r\n%*d\r\r\n%30[^\r\n]\r\r\n", text);
    return n == 1 ? marker_after(gfd, f, GRIB_HEAD_FEED, text, 0) : 0;
}

// Kind 3: "GRIB: <length>" (counted from the end of that line), SOH, a line
// that is skipped, the bulletin header.
int header_old_qor(int gfd, GridFile &f, long, long) {
    FILE *fp = f.rec.file;
    char number[21] = "";
    int n = std::fscanf(fp, "GRIB: %20[-+0123456789]\n", number);
    if (n == EOF) return -1;
    if (n != 1) return 0;
    const long after = std::ftell(fp);
    // A length no file holds marks the end as unknown; GRIB_next then ends.
    long length = -1;
    qor::parse_long(number, 0, LONG_MAX, length);
    g.grid_size = (length < 0 || after < 0 || length > LONG_MAX - after) ? -1 : after + length;
    char text[31] = "";
    n = std::fscanf(fp, "\x01\r\r\n%*[^\n]\n%30[^\r\n]\r\r\n", text);
    if (n == EOF) return -1;
    return n == 1 ? marker_after(gfd, f, GRIB_HEAD_OLD_QOR, text, -1) : 0;
}

// Kind 4: no header. When a reader tried before took exactly the 4 bytes
// of a marker (the old suite header's "GRIB: " pattern does), the marker is
// taken as read; the bytes are looked at again so that anything else taken
// is not mistaken for one.
int header_raw(int gfd, GridFile &f, long start, long here) {
    FILE *fp = f.rec.file;
    f.rec.itype = GRIB_HEAD_RAW;
    set_wmo_header(kRawHeader);
    if (here < 0) here = std::ftell(fp);
    if (start >= 0 && here - start == 4 && seek(fp, start)) {
        unsigned char b[4];
        if (std::fread(b, 1, 4, fp) == 4 && is_marker(b)) {
            std::memcpy(g.head.data(), b, 4);
            return read_octets(gfd, start, fp) > 0 ? 1 : 0;
        }
        seek(fp, here);
    }
    return search(gfd, f, here) > 0 ? 1 : 0;
}

// A header reader: the grid file, the offset at which the header search
// began and the stream's offset when the caller knows it (else -1).
using HeaderReader = int (*)(int, GridFile &, long, long);
struct HeaderKind {
    int kind;
    HeaderReader read;
    bool remembered; // a failure is remembered and the kind tried again next time
};
constexpr HeaderKind kHeaderKinds[] = {
    {GRIB_HEAD_QOR, header_qor, true},
    {GRIB_HEAD_FEED, header_ldm, true},
    {GRIB_HEAD_OLD_QOR, header_old_qor, true},
    {GRIB_HEAD_RAW, header_raw, false},
};
// The order in which an unknown kind is detected.
constexpr int kDetectOrder[] = {GRIB_HEAD_QOR, GRIB_HEAD_FEED, GRIB_HEAD_RAW, GRIB_HEAD_OLD_QOR};

const HeaderKind *header_kind(int kind) {
    for (const HeaderKind &k : kHeaderKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

int read_header(int gfd, int kind, long start, long here = -1) {
    GridFile *f = grid_file(gfd);
    const HeaderKind *k = header_kind(kind);
    return f && k ? k->read(gfd, *f, start, here) : -1;
}

// The message found begins where the header search began; a message
// without a header begins at its marker.
void note_message_start(GridFile &f, long start) {
    f.rec.pos = f.rec.itype == GRIB_HEAD_RAW ? g.offset : start;
}

// --- The next message ----------------------------------------------------------

// Scans for the "777" end of a message that declares no length, then for
// the byte that begins what follows (a suite header's '*', the feed's ETX,
// a marker's first letter, which is not consumed). -1 when the file ends.
long scan_end(FILE *fp) {
    int run = 0;
    int c;
    while (run < 3) {
        c = getc(fp);
        if (c == EOF) return -1;
        run = c == '7' ? run + 1 : 0;
    }
    while ((c = getc(fp)) != EOF) {
        if (c == '*' || c == 3) return std::ftell(fp);
        if (c == 'G' || c == 'B') return std::ftell(fp) - 1;
    }
    return -1;
}

const NextRule *next_rule(int kind) {
    for (const NextRule &r : kNextRules)
        if (r.kind == kind) return &r;
    return nullptr;
}

long next_by_scan(GridFile &f, int where) {
    FILE *fp = f.rec.file;
    const long here = std::ftell(fp);
    long next = seek(fp, g.new_pos) ? scan_end(fp) : -1;
    if (where == 0 || next < 0) seek(fp, here);
    g.version = 0;
    return next;
}

// The next offset from the declared length; -1 when the message reaches
// past the end of the file or its length points back before its octets.
long next_by_length(GridFile &f, const NextRule &rule) {
    long length;
    long back;
    if (g.version == 2) {
        if (g.held < 16) return -1;
        length = static_cast<long>(be(&g.head[12], 4));
        back = rule.ed2_back;
    } else {
        length = static_cast<long>(be(&g.head[4], 3));
        if (length > kMaxSize || length < 0) {
            MESS_print(kWarn, "Invalid product size: %ld\n", length);
            return 0;
        }
        back = rule.ed1_back;
    }
    const long own_octets = g.new_pos - g.offset;
    if (length < own_octets) return -1;
    if (!within_file(f, g.offset + length)) return -1;
    const long next = g.new_pos + length - back + rule.trailer;
    // A trailer the last message lacks does not hide it.
    return within_file(f, next) ? next : f.size;
}

long next_after_old_header(GridFile &f) {
    const long end = g.grid_size;
    if (end < g.new_pos || end - g.new_pos > kMaxSize || !within_file(f, end)) return -1;
    return within_file(f, end + 1) ? end + 1 : f.size;
}

// --- Grid files ----------------------------------------------------------------

// The reading stream over a regular file, one window of it at a time read
// with pread into a buffer of its own: large reads that follow the offset
// wherever the framing jumps. The file's size is looked at again at the end
// of what was read, so what a growing file gains is read too; a file cut
// shorter meanwhile simply ends sooner.
constexpr std::size_t kWindow = std::size_t{4} << 20;

struct Window {
    int fd = -1;
    std::vector<char> buf;   // the window's bytes
    off64_t base = 0;        // their file offset
    std::size_t length = 0;  // how many are valid
    off64_t pos = 0;         // the stream's offset
};

// Reads the window that starts at w.pos: 1, 0 at the end of the file, -1
// when reading failed.
int fill_window(Window &w) {
    ssize_t got;
    while ((got = ::pread64(w.fd, w.buf.data(), w.buf.size(), w.pos)) < 0 && errno == EINTR) {
    }
    if (got < 0) return -1;
    w.base = w.pos;
    w.length = static_cast<std::size_t>(got);
    return got > 0 ? 1 : 0;
}

ssize_t window_read(void *cookie, char *buf, std::size_t size) {
    Window &w = *static_cast<Window *>(cookie);
    if (w.pos < w.base || w.pos >= w.base + static_cast<off64_t>(w.length)) {
        const int filled = fill_window(w);
        if (filled <= 0) return filled;
    }
    const auto at = static_cast<std::size_t>(w.pos - w.base);
    const std::size_t n = std::min(size, w.length - at);
    std::memcpy(buf, w.buf.data() + at, n);
    w.pos += static_cast<off64_t>(n);
    return static_cast<ssize_t>(n);
}

int window_seek(void *cookie, off64_t *offset, int whence) {
    Window &w = *static_cast<Window *>(cookie);
    off64_t base = 0;
    if (whence == SEEK_CUR) base = w.pos;
    if (whence == SEEK_END) base = file_size(w.fd);
    if (*offset > 0 && base > std::numeric_limits<off64_t>::max() - *offset) return -1;
    const off64_t to = base + *offset;
    if (to < 0) {
        errno = EINVAL;
        return -1;
    }
    w.pos = *offset = to;
    return 0;
}

int window_close(void *cookie) {
    delete static_cast<Window *>(cookie);
    return 0;
}

// A reading stream over a regular file fd, read window by window from the
// descriptor's offset; null when it is no regular file (then it is read as
// it is).
FILE *open_windowed(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    auto *w = new (std::nothrow) Window{};
    if (!w) return nullptr;
    try {
        w->buf.resize(kWindow);
    } catch (...) {
        delete w;
        return nullptr;
    }
    w->fd = fd;
    w->pos = std::max<off64_t>(::lseek(fd, 0, SEEK_CUR), 0);
    FILE *fp = fopencookie(w, "r", cookie_io_functions_t{window_read, nullptr, window_seek, window_close});
    if (!fp) delete w;
    return fp;
}

const char *access_mode(int access) {
    for (const AccessMode &a : kAccessModes)
        if (a.access == access) return a.mode;
    return nullptr;
}

// Refuses what cannot be read by offset: pipes, terminals, directories.
const char *unreadable_reason(FILE *fp) {
    struct stat st;
    if (::fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory";
    if (std::fseek(fp, 0, SEEK_CUR) != 0 || std::ftell(fp) < 0)
        return "cannot be read by offset (not a seekable file)";
    return nullptr;
}

int add_grid_file(std::unique_ptr<GridFile> f) {
    for (std::size_t i = 0; i < g.files.size(); ++i) {
        if (!g.files[i]) {
            g.files[i] = std::move(f);
            return static_cast<int>(i);
        }
    }
    if (g.files.size() >= static_cast<std::size_t>(INT_MAX)) return -1;
    g.files.push_back(std::move(f));
    return static_cast<int>(g.files.size() - 1);
}

int open_grid_file(const char *filename, int f_access, int f_type) {
    const std::string shown = qor::escaped(qor::cut(filename, FILE_NAME_LEN));
    const char *mode = access_mode(f_access);
    if (!mode) {
        MESS_print(kError, "Grid file %s: unknown access %d (0 read, 1 write, 2 append)\n",
                   shown.c_str(), f_access);
        return -1;
    }
    if (f_type < GRIB_HEAD_UNKNOWN || f_type > GRIB_HEAD_RAW) {
        MESS_print(kError, "Grid file %s: unknown header kind %d (0 to 4)\n", shown.c_str(),
                   f_type);
        return -1;
    }
    errno = 0;
    auto f = std::make_unique<GridFile>();
    f->stream = qor::open_stream(filename, mode, qor::Origin::kUser, "the program");
    if (!f->stream) {
        MESS_print(kError, "Cannot open grid file %s: %s\n", shown.c_str(),
                   errno != 0 ? std::strerror(errno) : "cannot be opened");
        return -1;
    }
    FILE *fp = f->stream.get();
    f->fd = fileno(fp);
    if (f_access == 0) {
        if (const char *why = unreadable_reason(fp)) {
            MESS_print(kError, "Cannot read grid file %s: %s\n", shown.c_str(), why);
            return -1;
        }
        // A standard stream may have been read already: its buffer stays.
        if (!f->stream.is_standard()) {
            f->windowed = open_windowed(f->fd);
            if (f->windowed) fp = f->windowed;
            f->buffer.resize(f->windowed ? kWindowedBuffer : kStreamBuffer);
            std::setvbuf(fp, f->buffer.data(), _IOFBF, f->buffer.size());
        }
    }
    f->rec.file = fp;
    f->rec.itype = f_type;
    f->rec.grid = 0;
    f->rec.access = f_access;
    f->rec.pos = std::max(0L, std::ftell(fp));
    qor::copy_text(f->rec.name, sizeof f->rec.name, filename);
    return add_grid_file(std::move(f));
}

// --- Bit reader ------------------------------------------------------------------

void detect_jump(long value) {
    const int slot = g.bad_test % kRing;
    g.valid_data[static_cast<std::size_t>(slot)] = 0;
    if (g.bad_test > 0 && g.previous >= 0 && std::labs(g.previous - value) > g.bad_limit) {
        g.valid_data[static_cast<std::size_t>(slot)] = 1;
        const int count =
            static_cast<int>(std::count(g.valid_data.begin(), g.valid_data.end(), 1));
        if (count > g.bad_max) g.bad = 1;
        MESS_print(kTrace, "BAD: %6d %6ld %6ld %2d %2d\n", g.bad_limit, g.previous, value, count,
                   g.bad);
    }
    if (g.bad_test < INT_MAX) ++g.bad_test;
}

double ibm_float(const unsigned char *b) {
    if (b[0] == 0) return 0.0;
    const double sign = (b[0] & 0x80) ? -1.0 : 1.0;
    const int exponent = (b[0] & 0x7F) - 64;
    const double mantissa = b[1] / 256.0 + b[2] / 65536.0 + b[3] / 16777216.0;
    return sign * std::ldexp(mantissa, 4 * exponent); // mantissa times 16 to the exponent
}

double scale_power(const unsigned char *b) {
    if (b[0] == 0 && b[1] == 0) return 1.0;
    int e = static_cast<int>(((b[0] & 0x7Fu) << 8) | b[1]);
    if (b[0] & 0x80) e = -e;
    return std::ldexp(1.0, e);
}

double ieee_float(const unsigned char *b) {
    if (b[0] == 0) return 0.0;
    const unsigned long bits = be(b, 4);
    const double sign = (bits & 0x80000000UL) ? -1.0 : 1.0;
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const double fraction = static_cast<double>(bits & 0x7FFFFF) / 8388608.0;
    return sign * std::ldexp(1.0 + fraction, exponent);
}

} // namespace

// --- GRIB operations -------------------------------------------------------------

extern "C" int GRIB_header(int gfd) {
    GridFile *f = grid_file(gfd);
    if (!f) return -1;
    const long start = std::ftell(f->rec.file);
    // A kind that failed on the last call is tried again, in its own file.
    if (g.prev != 0 && g.prev_gfd == gfd) f->rec.itype = g.prev;
    g.prev = 0;
    const int known = f->rec.itype;
    // The first reader of the call finds the stream where the call began.
    bool untouched = true;
    if (const HeaderKind *k = header_kind(known)) {
        untouched = false;
        const int result = k->read(gfd, *f, start, start);
        if (known == GRIB_HEAD_OLD_QOR) MESS_print(kPrint, "old QOR: %d\n", result);
        if (result == 0) {
            if (k->remembered) {
                g.prev = known;
                g.prev_gfd = gfd;
            }
            f->rec.itype = GRIB_HEAD_UNKNOWN;
        }
        if (f->rec.itype != GRIB_HEAD_UNKNOWN) {
            if (result == 1) note_message_start(*f, start);
            return result;
        }
    }
    for (int kind : kDetectOrder) {
        const int result = read_header(gfd, kind, start, untouched ? start : -1);
        untouched = false;
        if (result != 0) {
            if (result == 1) note_message_start(*f, start);
            return result;
        }
    }
    return 0;
}

extern "C" int GRIB_header_qor(int gfd) { return read_header(gfd, GRIB_HEAD_QOR, -1); }

extern "C" int GRIB_header_old_qor(int gfd) { return read_header(gfd, GRIB_HEAD_OLD_QOR, -1); }

extern "C" int GRIB_header_ldm(int gfd, long start) {
    return grid_file(gfd) ? read_header(gfd, GRIB_HEAD_FEED, start) : 0;
}

extern "C" int GRIB_header_raw(int gfd, long start) {
    return grid_file(gfd) ? read_header(gfd, GRIB_HEAD_RAW, start) : 0;
}

extern "C" int GRIB_search(int gfd) {
    GridFile *f = grid_file(gfd);
    return f ? search(gfd, *f) : -1;
}

extern "C" long GRIB_next(int gfd, int where) {
    GridFile *f = grid_file(gfd);
    if (!f || !is_current(gfd)) return -1;
    const int kind = f->rec.itype;
    long next = 0;
    if (kind == GRIB_HEAD_OLD_QOR) {
        next = next_after_old_header(*f);
    } else if (const NextRule *rule = next_rule(kind)) {
        // Editions 1 and 2 declare their length; anything else is scanned.
        next = g.version == 1 || g.version == 2 ? next_by_length(*f, *rule)
                                                : next_by_scan(*f, where);
    }
    if (next > 0 && where != 0 && !seek(f->rec.file, next)) return -1;
    return next;
}

extern "C" int GRIB_get_raw(int gfd, unsigned char **buf, int *size) {
    GridFile *f = grid_file(gfd);
    if (!f || !buf) return -1;
    FILE *fp = f->rec.file;
    if (!seek(fp, f->rec.pos) || GRIB_header(gfd) != 1) return -1;
    const long start = f->rec.pos;
    const long next = GRIB_next(gfd, 1);
    if (next <= start || next - start > kMaxSize || !seek(fp, start)) return -1;
    const auto length = static_cast<std::size_t>(next - start);
    if (!*buf) {
        *buf = static_cast<unsigned char *>(std::malloc(length));
        if (!*buf) return -1;
    }
    if (size) *size = static_cast<int>(length);
    const std::size_t n = std::fread(*buf, 1, length, fp);
    return n > 0 ? static_cast<int>(n) : -1;
}

extern "C" int GRIB_get_WMO_header(int gfd, char *header) {
    if (!header || !grid_file(gfd)) return -1;
    qor::copy_text(header, kWmoCopy + 1, g.wmo_header);
    return 0;
}

extern "C" int GRIB_get_type(int gfd) { return grid_file(gfd) ? marker_letter() : 0; }

extern "C" int GRIB_get_version(void) { return g.version; }

extern "C" long GRIB_get_offset(void) { return g.offset; }

extern "C" long GRIB_get_length(void) {
    if (g.offset < 0) return -1;
    if (g.version == 2) return g.held >= 16 ? static_cast<long>(be(&g.head[12], 4)) : -1;
    if (g.version == 1 && g.held >= 8) return static_cast<long>(be(&g.head[4], 3));
    return -1;
}

extern "C" int GRIB_get_discipline(void) { return g.discipline; }

extern "C" int GRIB_get_info(int gfd, GRD_info *info) {
    GridFile *f = grid_file(gfd);
    if (!f || !info || !is_current(gfd)) return -1;
    FILE *fp = f->rec.file;
    if (g.held < 8) {
        if (!seek(fp, g.offset + 4) || std::fread(g.head.data() + 4, 1, 4, fp) != 4) return -1;
        g.held = 8;
    }
    // The bytes go to their own octets' places: after octet 16 when the
    // search read an edition-2 message's octets 9 to 16, else after octet 8.
    const std::size_t at = g.held >= 16 ? 16 : 8;
    if (!seek(fp, g.offset + static_cast<long>(at)) ||
        std::fread(g.head.data() + at, 1, kInfoBytes, fp) != kInfoBytes)
        return -1;
    const int edition = g.head[7];
    f->rec.grid = edition;
    Date date;
    DATE_init(&date);
    const unsigned char *h = g.head.data();
    if (marker_letter() == 'B' && edition <= 1) {
        // The product definition section, octet n at pds[n - 1].
        const unsigned char *pds = h + (edition == 1 ? 8 : 4);
        if (pds[4] == 98 && edition == 0) f->rec.grid = 10;
        date.year = pds[12];
        if (date.year < 50) date.year += 2000;
        if (date.year < 200) date.year += 1900;
        date.month = pds[13] > 12 ? 1 : pds[13];
        date.day = pds[14];
        date.hour = pds[15];
        date.min = 0;
    } else if (marker_letter() == 'B' && edition == 2) {
        date.year = static_cast<int>(be(h + 28, 2));
        date.month = h[30];
        date.day = h[31];
        date.hour = h[32];
        date.min = h[33];
    }
    info->date = date;
    info->datim[0] = '\0';
    if (date.year != QOR_MISSING) DATE_make_label(&info->date, info->datim);
    return 0;
}

extern "C" int GRIB_read_section(int gfd) {
    GridFile *f = grid_file(gfd);
    if (!f) return 0;
    FILE *fp = f->rec.file;
    unsigned char b[4];
    g.section_left = 0;
    if (std::fread(b, 1, 4, fp) != 4) return 0;
    if (b[0] == '7' && b[1] == '7') {
        g.sect = -1;
        return 0;
    }
    const int number = getc(fp);
    if (number == EOF) return 0;
    g.slen = static_cast<long>(be(b, 4));
    g.sect = number;
    g.section_left = std::max(0L, g.slen - 5);
    MESS_print(kTrace, "section: %d %ld - %ld\n", g.sect, g.slen, std::ftell(fp));
    return g.sect < 9 ? 1 : 0;
}

extern "C" int GRIB_skip_section(int gfd) {
    GridFile *f = grid_file(gfd);
    if (!f) return -1;
    FILE *fp = f->rec.file;
    if (g.section_left > 0) std::fseek(fp, g.section_left, SEEK_CUR);
    g.section_left = 0;
    MESS_print(kTrace, "skip section: %ld - %ld\n", g.slen, std::ftell(fp));
    return 1;
}

extern "C" int GRIB_get_sect(void) { return g.sect; }

extern "C" int GRIB_get_slen(void) { return static_cast<int>(std::min<long>(g.slen, INT_MAX)); }

extern "C" int GRIB_IDS(int gfd, GRD_report *report) {
    GridFile *f = grid_file(gfd);
    if (!f || !report || g.sect != 1 || g.section_left <= 0) return 0;
    FILE *fp = f->rec.file;
    // Only the octets that fit are kept; the rest of a longer section is
    // passed over so that the stream ends after it.
    const long want = g.section_left;
    const auto take = static_cast<std::size_t>(std::min<long>(want, kSectionMax));
    const std::size_t n = std::fread(g.section.data(), 1, take, fp);
    g.section_left = 0;
    const long rest = want - static_cast<long>(take);
    if (n == take && rest > 0) std::fseek(fp, rest, SEEK_CUR);
    if (static_cast<long>(n) < kIdsOctets) return 0;
    const unsigned char *s = g.section.data(); // octet n of the section at s[n - 6]
    g.source = static_cast<int>(be(s, 2));
    DATE_init(&g.date);
    g.date.year = static_cast<int>(be(s + 7, 2));
    g.date.month = s[9];
    g.date.day = s[10];
    g.date.hour = s[11];
    g.date.min = s[12];
    report->type = 0;
    report->version = g.version;
    report->source = g.source;
    report->date = g.date;
    return 1;
}

extern "C" int GRIB_set_bits(int bpval, int bad_limit) {
    if (bpval < 1 || bpval > 32) return -1;
    g.bpval = bpval;
    g.bad_limit = bad_limit;
    g.data_bits = 0;
    g.data_bytes = 0;
    g.temp_data = 0;
    g.bad_test = 0;
    g.bad = 0;
    g.valid_data.fill(0);
    return 0;
}

extern "C" long GRIB_bit_read(int gfd) {
    GridFile *f = grid_file(gfd);
    // Wider values would shift past the holder.
    if (!f || g.bpval < 1 || g.bpval > 32) return -1;
    FILE *fp = f->rec.file;
    while (g.data_bits < g.bpval) {
        const int c = getc(fp);
        if (c == EOF) return -1;
        ++g.data_bytes;
        g.temp_data = (g.temp_data << 8) | static_cast<unsigned long>(c);
        g.data_bits += 8;
    }
    const int keep = g.data_bits - g.bpval;
    const long value = static_cast<long>(g.temp_data >> keep);
    g.temp_data &= (1UL << keep) - 1;
    g.data_bits = keep;
    if (g.bad_max > 0) detect_jump(value);
    g.previous = value;
    return value;
}

extern "C" int GRIB_set_max_bad(int max_bad) {
    g.bad_max = max_bad;
    return 0;
}

extern "C" int GRIB_get_bad(void) { return g.bad; }

extern "C" long GRIB_get_bit_bytes(void) { return g.data_bytes; }

extern "C" double GRIB_flt_conv(const unsigned char *bytes) {
    return bytes ? ibm_float(bytes) : 0.0;
}

extern "C" double GRIB_scl_conv(const unsigned char *bytes) {
    return bytes ? scale_power(bytes) : 0.0;
}

extern "C" double GRIB_ieee_float_conv(const unsigned char *bytes) {
    return bytes ? ieee_float(bytes) : 0.0;
}

// --- Grid-file operations ----------------------------------------------------------

extern "C" int GRD_open(const char *filename, int f_access, int f_type) {
    if (!filename || !*filename) {
        MESS_print(kError, "Cannot open grid file: no file name\n");
        return -1;
    }
    try {
        return open_grid_file(filename, f_access, f_type);
    } catch (const std::bad_alloc &) {
        MESS_print(kError, "Cannot open grid file %s: out of memory\n",
                   qor::escaped(qor::cut(filename, FILE_NAME_LEN)).c_str());
        return -1;
    }
}

extern "C" int GRD_close(int gfd) {
    GridFile *f = grid_file(gfd);
    if (!f) return -1;
    const int result = f->close();
    g.files[static_cast<std::size_t>(gfd)].reset();
    // Nothing of this file carries over to one given its number later.
    if (g.gfd == gfd) g.gfd = -1;
    if (g.prev_gfd == gfd) g.prev = 0;
    return result;
}

extern "C" GRD_file *GRD_get_gfile(int gfd) {
    GridFile *f = grid_file(gfd);
    return f ? &f->rec : nullptr;
}

extern "C" long GRD_get_pos(int gfd) {
    GridFile *f = grid_file(gfd);
    return f ? f->rec.pos : -1;
}

extern "C" int GRD_set_pos(int gfd, long pos) {
    GridFile *f = grid_file(gfd);
    if (!f || !seek(f->rec.file, pos)) return -1;
    f->rec.pos = pos;
    return 0;
}
