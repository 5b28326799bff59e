// The Python face: the conversion and the figures of the figures library for
// numpy users. Frames come in as any object with the buffer protocol, read
// in place; pictures and planes go out as numpy arrays; figures as the JSON
// objects uyvyprobe prints, parsed. Every call releases the GIL while it
// works: the library keeps no state a call could share but its kernel
// table, filled once per process.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "frame_layout.h"
#include "inspection/inspect.h"
#include "inspection/planes.h"
#include "inspection/suggest_sizes.h"
#include "layout/canonical.h"
#include "layout/captures.h"
#include "measures/compare.h"
#include "messages.h"
#include "native/compare_captures.h"
#include "reports/images.h"
#include "reports/reports.h"
#include "yuv_matrix.h"

namespace py = pybind11;

namespace {

// The JSON the library writes, as Python objects.
py::object parsed(const std::string& json) { return py::module_::import("json").attr("loads")(json); }

// The py::value_error thrown here and below reaches the caller as a Python ValueError with this
// text.
pixel_format format_of(const std::string& name) {
    pixel_format f;
    if (!format_named(name, f)) throw py::value_error(unknown_format_message(name));
    return f;
}

// Goes through str, so the number 709 works as well as "709". compare_captures_of keeps the
// address of the result for its thread, so it must refer to something that outlives the call.
const yuv_matrix& matrix_of(const py::object& matrix) {
    const std::string name = py::str(matrix);
    const yuv_matrix* m = matrix_named(name.c_str());
    if (m == nullptr) throw py::value_error("matrix takes 601 or 709: not '" + name + "'");
    return *m;
}

// The headers default to 0 because a buffer holding one frame has nothing in front of it.
// make_layout's refusal becomes a ValueError.
frame_layout layout_of(pixel_format f, int width, int height, long long stride, long long frame_header = 0,
                       long long file_header = 0) {
    frame_layout l;
    std::string why;
    if (!make_layout(f, width, height, stride, frame_header, file_header, l, why)) throw py::value_error(why);
    return l;
}

// None becomes 0, which stands for the format's own row bytes, so passing 0 and passing None are
// the same.
long long stride_given(const py::object& stride) { return stride.is_none() ? 0 : stride.cast<long long>(); }

// A frame held by a buffer: its bytes, read in place, with the buffer kept
// alive as long as this is.
struct frame_bytes {
    // Its destructor releases the buffer through Python and so needs the GIL: the blocks below
    // that release the GIL must end before a frame_bytes goes away.
    py::buffer_info info;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    // Stays 0 for contiguous bytes; laid_out takes anything else as the stride.
    long long row_step = 0;  // a 2-D array's rows apart, when not contiguous
};

// The bytes of an object with the buffer protocol: contiguous (any shape
// or item type), or a 2-D array of bytes whose rows are contiguous, each
// row a frame's row (its step then the stride).
frame_bytes bytes_of(const py::object& data) {
    if (!py::isinstance<py::buffer>(data))
        throw py::type_error("a frame is an object with the buffer protocol (bytes, bytearray, memoryview, "
                             "numpy array, mmap): not " + std::string(py::str(data.get_type().attr("__name__"))));
    frame_bytes out;
    // Asks for read access only, so immutable objects such as bytes are accepted.
    out.info = data.cast<py::buffer>().request();
    const py::buffer_info& b = out.info;
    bool contiguous = true;
    ssize_t step = b.itemsize;
    // Walks from the innermost dimension out, with `step` as the distance contiguous items would
    // have. A 4 x 6 byte array with strides (6, 1) matches 1 and then 6; a slice of a wider one,
    // with strides (8, 1), fails at the rows.
    for (ssize_t d = b.ndim - 1; d >= 0; --d) {
        // A dimension of length 1 may carry any stride, since nothing is ever stepped along it.
        if (b.shape[static_cast<size_t>(d)] > 1 && b.strides[static_cast<size_t>(d)] != step) contiguous = false;
        step *= b.shape[static_cast<size_t>(d)];
    }
    out.bytes = static_cast<const uint8_t*>(b.ptr);
    if (contiguous) {
        out.size = static_cast<size_t>(b.size * b.itemsize);
        return out;
    }
    // The rows must run forward without overlapping. A flipped array (negative row step) or one
    // that takes every second column goes on to the error below.
    if (b.ndim == 2 && b.itemsize == 1 && b.strides[1] == 1 && b.strides[0] >= b.shape[1]) {
        out.row_step = b.strides[0];
        // The last row counts only up to its own end: 3 rows of 100 bytes, 128 apart, give 128 * 2
        // + 100 = 356 bytes, not 384, as what follows may not be there to read. No rows give 0
        // instead of a negative size.
        out.size = b.shape[0] == 0 ? 0 : static_cast<size_t>(b.strides[0] * (b.shape[0] - 1) + b.shape[1]);
        return out;
    }
    std::string strides;
    for (ssize_t s : b.strides) strides += (strides.empty() ? "" : ", ") + std::to_string(s);
    throw py::value_error("an array with strides (" + strides +
                          ") is not a frame: its bytes must be contiguous, or its rows contiguous bytes");
}

// A frame's bytes laid out: the layout, with the stride a 2-D array's rows
// give where none is asked for.
struct laid_frame {
    frame_bytes data;
    frame_layout layout;
    // How many bytes may be read: at most the layout's frame_bytes, and fewer only for a short
    // frame.
    size_t delivered;
};

// The common start of the calls that take a single frame: buffer, then stride, then layout, then
// the test for missing bytes. It handles Python objects and throws Python errors, so it runs with
// the GIL held; `name` is what the messages call the buffer.
laid_frame laid_out(const py::object& data, int width, int height, const std::string& format,
                    const py::object& stride, bool short_frame, const char* name) {
    laid_frame out{bytes_of(data), {}, 0};
    long long asked = stride_given(stride);
    const pixel_format f = format_of(format);
    if (out.data.row_step != 0) {
        // A single row step can describe only one plane, so a planar frame has to come as
        // contiguous bytes.
        if (format_planes(f) != 1)
            throw py::value_error(std::string("a planar frame (") + format_name(f) +
                                  ") is read from contiguous bytes, not from rows apart");
        // The array's own row step is a fact, so a stride asked for as well may only repeat it.
        if (asked != 0 && asked != out.data.row_step)
            throw py::value_error("the array's rows lie " + std::to_string(out.data.row_step) +
                                  " bytes apart, not the stride of " + std::to_string(asked));
        asked = out.data.row_step;
    }
    out.layout = layout_of(f, width, height, asked);
    const frame_layout& l = out.layout;
    // Rows apart must each hold a whole row: the bytes past a row's end
    // belong to the array's parent, not to the array.
    if (out.data.row_step != 0 && static_cast<size_t>(out.data.info.shape[1]) < l.row_bytes[0])
        throw py::value_error("the array's rows hold " + std::to_string(out.data.info.shape[1]) +
                              " bytes, fewer than a row's " + std::to_string(l.row_bytes[0]));
    // A buffer longer than the frame is no error: the bytes past the frame are left unread.
    out.delivered = out.data.size < l.frame_bytes ? out.data.size : l.frame_bytes;
    // A frame cut short is an error unless asked for: the converter draws
    // the rest as it draws a short input. The last row's padding need not
    // be there (a 2-D array's last row ends at its samples).
    if (!arrived_whole(arrival_of(l, out.delivered), height) && !short_frame)
        throw py::value_error(short_input_message(name, static_cast<long long>(out.delivered),
                                                  static_cast<long long>(l.frame_bytes), width, height,
                                                  f == pixel_format::uyvy ? nullptr : format_name(f)));
    return out;
}

// Runs work(from, to) over rows 0 .. height split among the cores, a part
// of at least `least` rows a thread; true when every part's work did.
bool on_every_core(int height, int least, const std::function<bool(int from, int to)>& work) {
    // hardware_concurrency may answer 0 when it cannot tell, hence the floor of one.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // The division rounds down, so no part falls below `least`: at 64, 1080 rows allow 16 parts,
    // of which 8 cores use 8, and 100 rows stay on one thread.
    const int parts = std::max(1, std::min(cores, height / least));
    std::vector<std::thread> threads;
    // Of char, not bool: vector<bool> packs its elements into shared bytes, and threads that set
    // neighbouring ones would race.
    std::vector<char> done(static_cast<size_t>(parts), 0);
    // Each part ends where the next starts, so no row is missed or done twice: 1080 rows in 7
    // parts begin at 0, 154, 308 and so on. An exception leaving `work` on one of these threads
    // would end the process, so failure is told by returning false.
    const auto part = [&](int i) { done[static_cast<size_t>(i)] = work(height * i / parts, height * (i + 1) / parts); };
    for (int i = 1; i < parts; ++i) {
        try {
            threads.emplace_back(part, i);
        } catch (const std::system_error&) {  // no thread to be had: this one does it
            part(i);
        }
    }
    // The calling thread takes part 0 itself, once the others have started, so one thread fewer is
    // needed.
    part(0);
    // All are joined before returning, because they use `done`, `work` and the caller's data by
    // reference.
    for (std::thread& t : threads) t.join();
    return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; });
}

// The conversion of a frame: height x width x 3, uint8 or, at depth 16,
// uint16 (the PPM's big-endian samples in the host's order), on every core.
py::array converted(const whole_frame& frame, const yuv_matrix& m, int depth) {
    if (depth != 8 && depth != 16) throw py::value_error("depth takes 8 or 16: not " + std::to_string(depth));
    const bool deep = depth == 16;
    const int width = frame.layout->width, height = frame.layout->height;
    py::array out = deep ? py::array(py::dtype::of<uint16_t>(), {height, width, 3})
                         : py::array(py::dtype::of<uint8_t>(), {height, width, 3});
    // Nothing else in Python can hold the new array yet, so threads may write to it while the GIL
    // is released.
    uint8_t* pixels = static_cast<uint8_t*>(out.mutable_data());
    // Must equal the array's own row step, as rows are written straight into it: a width of 4
    // makes 12 bytes, or 24 at depth 16.
    const size_t line = ppm_row_bytes(width, deep);
    bool done;
    {
        // Until this block ends no Python object may be touched or created, only the raw pointers
        // taken before it.
        py::gil_scoped_release free;
        done = on_every_core(height, 64, [&](int from, int to) {
            return for_each_band_of_rows(&frame, 1, frame.layout->depth, 0, from, to, [&](const yuv_band bands[]) {
                const yuv_band& band = bands[0];
                // first_row counts in the whole frame, not in the thread's part, so each thread
                // writes only to its own rows and no lock is needed.
                uint8_t* rows = pixels + line * static_cast<size_t>(band.first_row);
                band_ppm_rows(band, m, deep, rows);
                if (deep) {
                    uint16_t* samples = reinterpret_cast<uint16_t*>(rows);
                    // Done in place: sample i is read from bytes 2i and 2i + 1 and written back
                    // over the same two. Building the value by shifting works on hosts of either
                    // byte order: 0x12, 0x34 becomes 0x1234.
                    for (size_t i = 0; i < line / 2 * static_cast<size_t>(band.rows); ++i)
                        samples[i] = static_cast<uint16_t>(rows[2 * i] << 8 | rows[2 * i + 1]);
                }
                return true;
            });
        });
    }
    // Thrown only after the GIL is held again; pybind11 turns it into a MemoryError.
    if (!done) throw std::bad_alloc();
    return out;
}

py::array convert(const py::object& data, int width, int height, const std::string& format,
                  const py::object& matrix, int depth, const py::object& stride, bool short_frame) {
    // `f` holds the buffer and must stay in scope for the whole conversion, which reads through
    // the bare pointer passed on below.
    const laid_frame f = laid_out(data, width, height, format, stride, short_frame, "the buffer");
    return converted({&f.layout, f.data.bytes, f.delivered}, matrix_of(matrix), depth);
}

frame_region region_of(const py::object& region, const frame_layout& l) {
    // All zeros, kept when the region is None, stands for the whole frame.
    frame_region asked = {0, 0, 0, 0};
    if (!region.is_none()) {
        // Any sequence of whole numbers will do, a list as well as a tuple.
        const auto r = region.cast<std::vector<int>>();
        if (r.size() != 4) throw py::value_error("a region is (x, y, width, height)");
        asked = {r[0], r[1], r[2], r[3]};
    }
    const frame_region out = region_in_frame(asked, l.width, l.height, l.sampling);
    if (out.width == 0) throw py::value_error("the region lies outside the frame");
    return out;
}

py::object compare(const py::object& a, const py::object& b, int width, int height, const std::string& format,
                   const py::object& format_b, bool ssim, const py::object& region, const py::object& matrix,
                   const py::object& stride, const py::object& stride_b, bool short_frame) {
    const laid_frame fa = laid_out(a, width, height, format, stride, short_frame, "A");
    // B's layout by the library's rule: A's format and stride unless asked
    // otherwise.
    b_options asked;
    // The flags keep "not said" apart from a value, so that only what was asked of B replaces what
    // it takes from A.
    asked.format_given = !format_b.is_none();
    if (asked.format_given) asked.format = format_of(py::str(format_b));
    asked.stride_given = !stride_b.is_none();
    if (asked.stride_given) asked.stride = stride_b.cast<long long>();
    // A's layout as asked (its stride given, not its array's rows).
    const layout_options ob = layout_of_b(layout_of(format_of(format), width, height, stride_given(stride)), false,
                                          asked, "");
    // A stride of 0 goes on as None, which leaves laid_out free to take the step of B's own rows;
    // that may differ from A's.
    const py::object sb = ob.stride == 0 ? py::none() : py::object(py::int_(ob.stride));
    const laid_frame fbb = laid_out(b, width, height, format_name(ob.format), sb, short_frame, "B");
    const std::string mismatch = size_mismatch("A", fa.layout, "B", fbb.layout);
    if (!mismatch.empty()) throw py::value_error(mismatch);
    const frame_region r = region_of(region, fa.layout);
    const yuv_matrix& m = matrix_of(matrix);
    // The total that the threads add to. with_ssim has to be set on it and on each part alike.
    frame_difference d = no_difference(fa.layout, fbb.layout);
    d.with_ssim = ssim;
    bool done;
    {
        // Parts of the frame on every core, added up in any order.
        py::gil_scoped_release free;
        std::mutex lock;
        const whole_frame wa = {&fa.layout, fa.data.bytes, fa.delivered}, wb = {&fbb.layout, fbb.data.bytes,
                                                                                  fbb.delivered};
        done = on_every_core(height, 64, [&](int from, int to) {
            // Each thread fills a part of its own without the lock, and holds the lock only to add
            // the part to the total.
            frame_difference part = no_difference(fa.layout, fbb.layout);
            part.with_ssim = ssim;
            if (!add_rows_difference(wa, wb, r, m, from, to, part)) return false;
            std::lock_guard<std::mutex> hold(lock);
            add_difference(d, part);
            return true;
        });
    }
    // The only failure a part can report here is false from add_rows_difference, passed to Python
    // as a MemoryError.
    if (!done) throw std::bad_alloc();
    // Back under the GIL, which building the dict needs. A lone frame is numbered 1.
    return parsed(comparison_json(1, d));
}

py::object stats(const py::object& data, int width, int height, const std::string& format,
                 const py::object& region, const py::object& matrix, const py::object& stride, bool short_frame) {
    const laid_frame f = laid_out(data, width, height, format, stride, short_frame, "the buffer");
    const frame_region r = region_of(region, f.layout);
    const yuv_matrix& m = matrix_of(matrix);
    // Declared outside the block so that the figures outlast it: they are computed without the GIL
    // and turned into Python objects with it.
    frame_statistics s;
    {
        py::gil_scoped_release free;
        s = inspect_frame({&f.layout, f.data.bytes, f.delivered}, r, m);
    }
    return parsed(with_frame(1, statistics_json(s)));
}

// Y, Cb and Cr of a frame in its codes, each at its own size: uint8 at 8
// bits, uint16 at 10; None for grey's Cb and Cr.
py::tuple planes(const py::object& data, int width, int height, const std::string& format,
                 const py::object& stride, bool short_frame) {
    const laid_frame f = laid_out(data, width, height, format, stride, short_frame, "the buffer");
    const frame_layout& l = f.layout;
    const int depth = l.depth;
    // Components the format lacks keep their None, and the loops below stop at the number it has.
    py::object arrays[3] = {py::none(), py::none(), py::none()};
    void* to[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < l.sampling.components; ++c) {
        // Rows before columns, as numpy has them: for 1920 x 1080, chroma is (1080, 960) at 4:2:2
        // and (540, 960) at 4:2:0.
        const std::vector<ssize_t> shape = {component_height(l.sampling, height, c), component_width(l.sampling, width, c)};
        py::array a = depth == 8 ? py::array(py::dtype::of<uint8_t>(), shape) : py::array(py::dtype::of<uint16_t>(), shape);
        to[c] = a.mutable_data();
        // This reference keeps the array alive after the loop body; without it the pointer in `to`
        // would dangle.
        arrays[c] = a;
    }
    bool done;
    {
        py::gil_scoped_release free;
        // A failed allocation gives null instead of throwing, so it joins the other failure in
        // `done` and is reported once the GIL is back.
        std::unique_ptr<uint8_t[]> memory(new (std::nothrow)
                                              uint8_t[canonical_frame_bytes(width, height, depth, l.sampling)]);
        canonical_frame c;
        // The frame is first brought into one common form, at its own depth so that no code is
        // rescaled, and the planes are then taken from that. This keeps plane_codes free of the
        // many input formats.
        done = memory && make_canonical_frame({&l, f.data.bytes, f.delivered}, depth, memory.get(), c);
        const plane_channel channels[3] = {plane_channel::y, plane_channel::cb, plane_channel::cr};
        // `done` is part of the condition so that nothing is read from a frame that could not be
        // made.
        for (int i = 0; done && i < l.sampling.components; ++i) plane_codes(c, channels[i], to[i]);
    }
    if (!done) throw std::bad_alloc();
    return py::make_tuple(arrays[0], arrays[1], arrays[2]);
}

// A capture's layout, as opened: what the Python capture object reads its
// frames with.
struct capture_layout_info {
    // Goes with no open file: open_layout closes the capture before it hands this out.
    frame_layout layout;
    bool y4m;
    long long size;
    std::string name;

    // The byte offset of frame n, counted from 0, unlike the frame numbers of the comparisons,
    // which start at 1. It is not held against frames(), so an offset past the file's end can be
    // returned.
    uint64_t start(long long n) const {
        uint64_t at;
        // Negative numbers are turned away before the cast, which would make a huge frame number
        // of -1.
        if (n < 0 || !frame_start(layout, static_cast<uint64_t>(n), at))
            throw py::index_error("frame " + std::to_string(n) + " lies past where a file can reach");
        return at;
    }
    long long frames() const { return frames_in_file(layout, size); }
    bool whole() const {
        bool whole = true;
        frames_in_file(layout, size, &whole);
        return whole;
    }
};

// Sets Python's pending error and throws error_already_set to carry it out, so it may only be
// called with the GIL held.
[[noreturn]] void os_error(const std::string& why) {
    PyErr_SetString(PyExc_OSError, why.c_str());
    throw py::error_already_set();
}

// Shared by open_layout and compare_captures_of. A size of 0, 0 is passed on as it is, for
// capture_layout to fill from a stream header or refuse.
layout_options options_of(int width, int height, const py::object& format, const py::object& stride,
                          long long frame_header, long long file_header) {
    layout_options o;
    o.width = width;
    o.height = height;
    if (!format.is_none()) {
        // Set only when a format is named, so that naming the default one can be told from naming
        // none.
        o.format_given = true;
        o.format = format_of(py::str(format));
    }
    o.stride = stride_given(stride);
    o.frame_header = frame_header;
    o.file_header = file_header;
    return o;
}

capture_layout_info open_layout(const std::string& path, int width, int height, const py::object& format,
                                const py::object& stride, long long frame_header, long long file_header) {
    const layout_options o = options_of(width, height, format, stride, frame_header, file_header);
    capture c;
    if (!open_capture(path.c_str(), c)) os_error("cannot open " + path + ": " + strerror(errno));
    capture_layout_info out;
    std::string why;
    // The result is kept instead of thrown on at once: what is needed is copied and the capture
    // closed first, so a refused layout leaves no file open.
    const bool laid = capture_layout(c, o, out.layout, why);
    out.y4m = c.y4m;
    out.size = c.size;
    out.name = c.name;
    close_capture(c);
    if (!laid) {
        // Without a size and without a stream header, the reason also says why a size was needed.
        if (width == 0 && !out.y4m) why += ": " + out.name + " is not a YUV4MPEG2 stream";
        throw py::value_error(why);
    }
    // The frame count is worked out from the size, which a pipe does not have, so such a capture
    // is refused.
    if (out.size < 0) os_error(out.name + " is not a regular file");
    return out;
}

// Frames compared in a thread of their own, handed over one at a time: the
// iterator's next waits for the next (the GIL released), and the thread
// waits while a few are not taken yet.
struct comparison_stream {
    // Guards lines, finished, stopped, problem and summary. The captures, layouts and `how` need
    // no lock: they are set before the worker starts, used by it alone while it runs, and closed
    // only after it is joined.
    std::mutex lock;
    // Serves both directions: the iterator waits for a line or the end, the worker for room or a
    // stop. Hence notify_all at each change.
    std::condition_variable changed;
    std::deque<std::string> lines;
    // `finished` is the worker's word that no more lines will come; `stopped` is the destructor's
    // request that it give up.
    bool finished = false, stopped = false;
    std::string problem;
    std::string summary;
    std::thread worker;
    // Initialised because the destructor hands both to close_capture, even when opening the first
    // one failed and the second was never tried.
    capture a{}, b{};
    frame_layout la{}, lb{};
    capture_comparison how{};

    // Runs when the last iterator goes, perhaps half way through. `stopped` must be set and
    // announced before the join, or a worker waiting for room would never wake; the captures are
    // closed last, as the worker reads them until then. It never takes the GIL, so joining with
    // the GIL held cannot deadlock.
    ~comparison_stream() {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopped = true;
        }
        changed.notify_all();
        if (worker.joinable()) worker.join();
        close_capture(a);
        close_capture(b);
    }

    // The worker's whole life: it queues a line for each pair, then leaves either a problem or the
    // summary and sets `finished`.
    void run() {
        compared_captures result;
        std::string why;
        const compared_frame each = [&](long long n, const frame_difference& d, comparison_summary&) {
            // Written out before the lock is taken, so that the iterator is not held up by the
            // formatting.
            const std::string line = comparison_json(n, d);
            std::unique_lock<std::mutex> hold(lock);
            // Holds the comparison back once 16 lines wait, so a slow reader of long captures does
            // not fill the memory.
            changed.wait(hold, [&] { return stopped || lines.size() < 16; });
            // False makes compare_captures give up early; the test of `stopped` below then keeps
            // that from being taken for a failure.
            if (stopped) return false;
            lines.push_back(line);
            changed.notify_all();
            return true;
        };
        const bool done = compare_captures(a, la, b, lb, how, each, result, why);
        std::lock_guard<std::mutex> hold(lock);
        // A read error of either capture goes before the general reason. A run that was stopped
        // leaves neither problem nor summary, as nobody is left to read them.
        if (!done && !stopped)
            problem = a.error != 0 ? read_failure(a) : b.error != 0 ? read_failure(b) : why;
        else if (done)
            summary = compared_captures_json(result, how.offset);
        // Set under the same lock as the problem and the summary, so an iterator that sees the end
        // sees its outcome too.
        finished = true;
        changed.notify_all();
    }
};

struct comparison_iterator {
    // Shared because the iterator is returned by value, while a stream with its mutex and running
    // thread can be neither copied nor moved.
    std::shared_ptr<comparison_stream> stream;
    // None until next() has met the end of a comparison that succeeded.
    py::object summary = py::none();

    // Takes what it needs out of the stream into plain strings, and makes Python objects of them
    // only after the lock is dropped and the GIL is back.
    py::object next() {
        std::string line, problem, summary_line;
        bool ended = false;
        {
            // Declared before the lock so that it ends after it: the lock is given up first and
            // the GIL taken back second, and no thread waits for the GIL while holding the lock.
            py::gil_scoped_release free;
            std::unique_lock<std::mutex> hold(stream->lock);
            stream->changed.wait(hold, [&] { return !stream->lines.empty() || stream->finished; });
            // Waiting lines go first even when the worker has finished, so frames compared before
            // a failure are still handed out before the error is raised.
            if (!stream->lines.empty()) {
                line = std::move(stream->lines.front());
                stream->lines.pop_front();
                // Tells a worker waiting at the limit that there is room again.
                stream->changed.notify_all();
            } else {
                ended = true;
                problem = stream->problem;
                summary_line = stream->summary;
            }
        }
        if (!ended) return parsed(line);
        // The problem stays in the stream, so calling next again raises the same OSError rather
        // than ending quietly.
        if (!problem.empty()) os_error(problem);
        // Parsed once only; further calls past the end find the summary there and just raise
        // StopIteration again.
        if (summary.is_none() && !summary_line.empty()) summary = parsed(summary_line)["summary"];
        throw py::stop_iteration();
    }
};

comparison_iterator compare_captures_of(const std::string& path_a, const std::string& path_b, int width, int height,
                                        long long offset, const py::object& frames, bool ssim,
                                        const py::object& format, const py::object& format_b,
                                        const py::object& stride, long long frame_header, long long file_header,
                                        const py::object& stride_b, const py::object& frame_header_b,
                                        const py::object& file_header_b, const py::object& region,
                                        const py::object& matrix) {
    // Whatever throws from here on destroys the stream, whose destructor closes the captures. The
    // worker is not running yet, so there is nothing to join.
    auto s = std::make_shared<comparison_stream>();
    // B's layout by the library's rule, from A's once A is open.
    const layout_options oa = options_of(width, height, format, stride, frame_header, file_header);
    b_options asked;
    asked.format_given = !format_b.is_none();
    if (asked.format_given) asked.format = format_of(py::str(format_b));
    asked.stride_given = !stride_b.is_none();
    // Given and zero are different things: a frame_header_b of 0 says that B has no header even
    // where A has one, while None leaves it to the rule.
    asked.frame_header_given = !frame_header_b.is_none();
    asked.file_header_given = !file_header_b.is_none();
    if (asked.stride_given) asked.stride = stride_b.cast<long long>();
    if (asked.frame_header_given) asked.frame_header = frame_header_b.cast<long long>();
    if (asked.file_header_given) asked.file_header = file_header_b.cast<long long>();
    const std::string* paths[2] = {&path_a, &path_b};
    capture* captures[2] = {&s->a, &s->b};
    frame_layout* layouts[2] = {&s->la, &s->lb};
    // The order matters: the second pass derives B's layout from la and a.y4m, which the first has
    // filled in.
    for (int i = 0; i < 2; ++i) {
        if (!open_capture(paths[i]->c_str(), *captures[i]))
            os_error("cannot open " + *paths[i] + ": " + strerror(errno));
        const layout_options o = i == 0 ? oa : layout_of_b(s->la, s->a.y4m, asked, path_b);
        std::string why;
        if (!capture_layout(*captures[i], o, *layouts[i], why)) throw py::value_error(why);
    }
    const std::string mismatch = size_mismatch(s->a.name, s->la, s->b.name, s->lb);
    if (!mismatch.empty()) throw py::value_error(mismatch);
    // These defaults take in the whole capture.
    long long first = 1, last = 0;
    if (!frames.is_none()) {
        const auto range = frames.cast<std::pair<long long, long long>>();
        first = range.first;
        last = range.second;
        // (5, 0) runs from the fifth frame to the end and (5, 5) is one frame; (0, 3) and (5, 3)
        // are refused.
        if (first < 1 || (last != 0 && last < first))
            throw py::value_error("frames are (first, last), counted from 1, last 0 for the end");
    }
    // Filled by position, so this list has to follow the order of capture_comparison's fields.
    s->how = {region_of(region, s->la), &matrix_of(matrix), ssim, first, last, offset};
    // Started last, when all it reads is in place. It gets a bare pointer on purpose: with a share
    // of its own the worker would keep the stream alive, and the destructor that stops it would
    // not run when the iterator is dropped.
    s->worker = std::thread([stream = s.get()] { stream->run(); });
    return {s};
}

py::object suggest(const std::string& path, const py::object& format) {
    capture c;
    if (!open_capture(path.c_str(), c)) os_error("cannot open " + path + ": " + strerror(errno));
    if (c.size < 0) {
        // Closed by hand before throwing, as nothing here closes the capture on the way out.
        close_capture(c);
        os_error(c.name + " is not a regular file");
    }
    const bool given = !format.is_none();
    // Without a format, uyvy only fills the parameter: `given` is false, and formats are ranked
    // along with the sizes.
    const pixel_format f = given ? format_of(py::str(format)) : pixel_format::uyvy;
    std::string why;
    size_ranking ranking;
    {
        py::gil_scoped_release free;
        ranking = suggest_capture_sizes(c, given, f, 8, why);
    }
    // Closed before either outcome, so that the error below leaves no file open.
    close_capture(c);
    if (!why.empty()) throw py::value_error(why);
    return parsed(size_ranking_json(ranking));
}

}  // namespace

PYBIND11_MODULE(_native, m) {
    m.doc() = "The exact conversion and figures of raw YUV frames (the figures library's Python face).";
    m.attr("version") = UYVY2PPM_VERSION;
    // Built from the enum's values 0 up to pixel_format_count, so a new format appears in the list
    // without a change here.
    m.attr("formats") = [] {
        py::list out;
        for (int f = 0; f < pixel_format_count; ++f) out.append(format_name(static_cast<pixel_format>(f)));
        return out;
    }();

    // The names are matched to convert's parameters by position, so both lists must keep the same
    // order. Whatever follows kw_only has to be named by the caller.
    m.def("convert", &convert, py::arg("data"), py::arg("width"), py::arg("height"), py::kw_only(),
          py::arg("format") = "uyvy", py::arg("matrix") = "601", py::arg("depth") = 8, py::arg("stride") = py::none(),
          py::arg("short_frame") = false,
          R"(The RGB picture of one frame, as uyvyprobe convert writes it.

data: one frame's bytes, any object with the buffer protocol (bytes,
  bytearray, memoryview, numpy array, mmap), read in place. A 2-D array
  of bytes whose rows lie apart is read at that stride.
width, height: the frame's size in pixels (the width even at 4:2:2 and
  4:2:0, the height too at 4:2:0).
format: one of uyvy2ppm.formats (or an alias: "2vuy", "yuyv422", ...).
matrix: "601" (the converter's) or "709".
depth: 8 for uint8 samples, 16 for uint16 (maxval 65535).
stride: the first plane's row bytes, padding included; None for the
  format's own.
short_frame: take a buffer shorter than the frame, the rest drawn as the
  converter draws a short input; otherwise that is a ValueError.

Returns an ndarray of shape (height, width, 3).)");

    // short_frame holds for both buffers: a short A and a short B are accepted or refused alike.
    m.def("compare", &compare, py::arg("a"), py::arg("b"), py::arg("width"), py::arg("height"), py::kw_only(),
          py::arg("format") = "uyvy", py::arg("format_b") = py::none(), py::arg("ssim") = false,
          py::arg("region") = py::none(), py::arg("matrix") = "601", py::arg("stride") = py::none(),
          py::arg("stride_b") = py::none(), py::arg("short_frame") = false,
          R"(The figures of frame A against frame B: uyvyprobe compare --json's line.

a, b: each one frame's bytes (see convert), of one size and chroma
  sampling.
format, format_b: A's format, and B's (A's when None).
ssim: add the SSIM of Y, Cb, Cr and All.
region: (x, y, width, height) to compare, or None for the whole frame.
matrix: "601" or "709", for the RGB figures.
stride, stride_b: A's row bytes, and B's (A's when B is of A's format).

Returns a dict: {"frame": 1, "psnr_y": ..., ...}.)");

    // The buffer's argument is called "frame" here but "data" in convert and planes; these names
    // are part of the Python interface for callers who pass them by keyword.
    m.def("stats", &stats, py::arg("frame"), py::arg("width"), py::arg("height"), py::kw_only(),
          py::arg("format") = "uyvy", py::arg("region") = py::none(), py::arg("matrix") = "601",
          py::arg("stride") = py::none(), py::arg("short_frame") = false,
          R"(The statistics of one frame: uyvyprobe stats --json's line.

frame: one frame's bytes (see convert).
region: (x, y, width, height), or None for the whole frame.

Returns a dict: {"frame": 1, ...}, levels in the capture's codes.)");

    // The arrays returned are copies with memory of their own, so they do not keep the input
    // buffer alive.
    m.def("planes", &planes, py::arg("data"), py::arg("width"), py::arg("height"), py::kw_only(),
          py::arg("format") = "uyvy", py::arg("stride") = py::none(), py::arg("short_frame") = false,
          R"(Y, Cb and Cr of one frame in its codes, each at its own size.

Returns (y, cb, cr): y of shape (height, width), cb and cr as the
format's chroma sampling has them ((height, width / 2) at 4:2:2,
(height / 2, width / 2) at 4:2:0, (height, width) at 4:4:4), uint8 for
8-bit formats and uint16 for 10-bit ones; cb and cr are None for grey.)");

    m.def("suggest_sizes", &suggest, py::arg("path"), py::kw_only(), py::arg("format") = py::none(),
          R"(The (format, width, height, frames) a capture may be, best first.

path: the capture's file.
format: rank sizes of this format alone; None ranks formats too.

Returns uyvyprobe sizes --json's object: its "sizes" are dicts of
"format", "width", "height" and "frames", best first, guesses marked.)");

    // No constructor is bound, so Python gets one only from _open_layout, and its attributes are
    // read-only.
    py::class_<capture_layout_info>(m, "_Layout")
        .def_readonly("name", &capture_layout_info::name)
        .def_readonly("y4m", &capture_layout_info::y4m)
        .def_readonly("file_size", &capture_layout_info::size)
        .def_property_readonly("format", [](const capture_layout_info& i) { return format_name(i.layout.format); })
        .def_property_readonly("width", [](const capture_layout_info& i) { return i.layout.width; })
        .def_property_readonly("height", [](const capture_layout_info& i) { return i.layout.height; })
        .def_property_readonly("depth", [](const capture_layout_info& i) { return i.layout.depth; })
        .def_property_readonly("stride", [](const capture_layout_info& i) { return i.layout.stride[0]; })
        .def_property_readonly("frame_bytes", [](const capture_layout_info& i) { return i.layout.frame_bytes; })
        .def_property_readonly("frames", &capture_layout_info::frames)
        .def_property_readonly("whole", &capture_layout_info::whole)
        .def("start", &capture_layout_info::start);
    // No defaults here: the caller has to pass every argument, with None for a format or stride
    // not given and 0 for a header that is not there.
    m.def("_open_layout", &open_layout, py::arg("path"), py::arg("width"), py::arg("height"), py::arg("format"),
          py::arg("stride"), py::arg("frame_header"), py::arg("file_header"));

    // Made only by compare_captures. It returns itself from __iter__, so it can be gone through
    // once; a second loop finds it exhausted.
    py::class_<comparison_iterator>(m, "CaptureComparison",
                                    "Each frame pair's figures, one dict a frame; .summary once exhausted.")
        .def("__iter__", [](py::object self) { return self; })
        .def("__next__", &comparison_iterator::next)
        .def_readonly("summary", &comparison_iterator::summary,
                      "uyvyprobe compare --json's summary, once every frame is compared; None before.");
    // The format defaults to None, not to "uyvy" as in convert, so that format_given stays false
    // unless the caller names one. Frames and B's own settings default to None for the same
    // reason.
    m.def("compare_captures", &compare_captures_of, py::arg("path_a"), py::arg("path_b"), py::arg("width") = 0,
          py::arg("height") = 0, py::kw_only(), py::arg("offset") = 0, py::arg("frames") = py::none(),
          py::arg("ssim") = false, py::arg("format") = py::none(), py::arg("format_b") = py::none(),
          py::arg("stride") = py::none(), py::arg("frame_header") = 0, py::arg("file_header") = 0,
          py::arg("stride_b") = py::none(), py::arg("frame_header_b") = py::none(),
          py::arg("file_header_b") = py::none(), py::arg("region") = py::none(), py::arg("matrix") = "601",
          R"(Two captures compared frame by frame, on every core, as uyvyprobe compare does.

path_a, path_b: the captures' files.
width, height: their frames' size (0, 0 for YUV4MPEG2 streams' own).
offset: B's frame n + offset is compared with A's frame n.
frames: (first, last) of A's frames, from 1 (last 0: to the end).
ssim: add each frame's SSIM.
format, stride, frame_header, file_header: how A lies (and B, unless
  format_b names another format, which B then takes with its own layout);
  stride_b, frame_header_b, file_header_b: B's own, over either.

Returns an iterator of uyvyprobe compare --json's lines, as dicts; once
it is exhausted, its .summary holds the summary.)");
}
