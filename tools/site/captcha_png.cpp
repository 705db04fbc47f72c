/*
 * Builds PNG files from scratch for the site's login captcha. DrawCaptchaPng paints digits from a
 * small bitmap font onto a fixed-size Canvas and then adds random lines and dots. EncodePng turns
 * the canvas into filtered scanlines, deflates them in one call and wraps them in IHDR, IDAT and
 * IEND chunks. BlankPng instead writes a 1-bit white picture of any size. It deflates the same row
 * again and again through DeflateRows, so memory stays near one row. All randomness comes from the
 * caller's generator, so the same seed gives the same picture.
 */
#include "site/captcha_png.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace roomdesk::site {

namespace {

// 5x7 glyphs of the digits, one row a byte, the low five bits from left (bit 4) to right.
constexpr std::array<std::array<std::uint8_t, 7>, 10> kGlyphs = {{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};

constexpr int kScale = 4;  // a glyph pixel is 4x4 image pixels: digits are 20x28
// With 20-pixel digits this leaves an 8-pixel gap. Four digits end at 6 + 3 * 28 + 20 = 110,
// inside the 120-pixel width even with 2 pixels of jitter.
constexpr int kCell = 28;  // horizontal room of one digit
constexpr int kLeft = 6;   // left margin of the first digit

struct Rgb {
    std::uint8_t r, g, b;
};

// Row-major RGB pixels of the fixed captcha size, filled with a pale background; every drawing
// call goes through Put.
class Canvas {
public:
    Canvas() : pixels_(std::size_t{kCaptchaWidth} * kCaptchaHeight, Rgb{238, 240, 232}) {}

    // Clips: points outside the picture are dropped, so callers need not bound their coordinates,
    // and jittered glyphs or lines may run off the edge.
    void Put(int x, int y, Rgb colour) {
        if (x >= 0 && x < kCaptchaWidth && y >= 0 && y < kCaptchaHeight) {
            pixels_[y * kCaptchaWidth + x] = colour;
        }
    }

    // Integer Bresenham line for every slope, with both end points drawn. dy is kept negative so
    // one error term serves both axes, and a step may move x, y or both.
    void Line(int x0, int y0, int x1, int y1, Rgb colour) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        while (true) {
            Put(x0, y0, colour);
            if (x0 == x1 && y0 == y1) break;
            const int twice = 2 * error;
            if (twice >= dy) error += dy, x0 += sx;
            if (twice <= dx) error += dx, y0 += sy;
        }
    }

    // PNG scanlines: each row led by filter type 0, then its RGB bytes.
    std::string Scanlines() const {
        std::string raw;
        // 48 rows of 1 + 360 bytes: 17,328 bytes are reserved up front.
        raw.reserve(std::size_t{kCaptchaHeight} * (1 + 3 * kCaptchaWidth));
        for (int y = 0; y < kCaptchaHeight; ++y) {
            raw += '\0';
            for (int x = 0; x < kCaptchaWidth; ++x) {
                const Rgb& p = pixels_[y * kCaptchaWidth + x];
                raw += static_cast<char>(p.r);
                raw += static_cast<char>(p.g);
                raw += static_cast<char>(p.b);
            }
        }
        return raw;
    }

private:
    std::vector<Rgb> pixels_;
};

// Writes the 32-bit value most significant byte first, as PNG stores every length and size.
void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A PNG chunk is the data length (not counting type or CRC), the four-letter type, the data, then
// the zlib CRC-32 of type and data together. The empty IEND gets length 0 and the CRC of its type
// alone.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const auto crc =
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    AppendBigEndian(png, static_cast<std::uint32_t>(crc));
}

std::string EncodePng(const Canvas& canvas) {
    const std::string raw = canvas.Scanlines();
    // compressBound gives the largest size compress2 can need; compress2 writes the real size back
    // into packedSize, which the resize then trims to.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    std::string header;
    AppendBigEndian(header, kCaptchaWidth);
    AppendBigEndian(header, kCaptchaHeight);
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no interlace

    // The fixed eight-byte PNG signature must come before the first chunk.
    std::string png("\x89PNG\r\n\x1A\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", "");
    return png;
}

// The zlib stream of `rows` rows of `row` each, compressed a row at a time so that no picture's
// worth of raw bytes is ever held; as runs of one byte, which is all a blank picture is.
std::string DeflateRows(const std::string& row, std::uint32_t rows) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_RLE);
    std::string packed;
    std::string out(1 << 16, '\0');
    // Runs rows + 1 rounds. The extra round feeds no input and asks for Z_FINISH, so the stream
    // gets its end and checksum; height 0 gives just that round.
    for (std::uint32_t y = 0; y <= rows; ++y) {
        const bool last = y == rows;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A full 64 KiB output buffer means deflate may have more to give, so it is called again
        // until it leaves room; each round appends only the bytes it wrote.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.data(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

}  // namespace

std::string BlankPng(std::uint32_t width, std::uint32_t height) {
    std::string header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, deflate, no interlace
    // Filter type 0, then white: every bit set.
    const std::string row = '\0' + std::string((std::size_t{width} + 7) / 8, '\xFF');

    std::string png("\x89PNG\r\n\x1A\n", 8);
    AppendChunk(png, "IHDR", header);
    // Each row is 1 + ceil(width / 8) bytes, with spare bits also set: width 36000 gives 4501,
    // width 10 gives 3. DeflateRows repeats that row height times.
    AppendChunk(png, "IDAT", DeflateRows(row, height));
    AppendChunk(png, "IEND", "");
    return png;
}

std::string DrawCaptchaPng(const std::string& digits, std::mt19937& random) {
    std::uniform_int_distribution<int> dark(10, 120);
    std::uniform_int_distribution<int> light(150, 215);
    std::uniform_int_distribution<int> jitter(-4, 4);
    Canvas canvas;

    // Digit i sits in cell i. A character outside 0-9 is skipped but still takes its cell, leaving
    // a gap.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') continue;
        const auto& glyph = kGlyphs[digits[i] - '0'];
        const Rgb ink{static_cast<std::uint8_t>(dark(random)),
                      static_cast<std::uint8_t>(dark(random)),
                      static_cast<std::uint8_t>(dark(random))};
        // Horizontal jitter is halved to -2..2. The top is (48 - 28) / 2 = 10 plus -4..4, so a
        // digit spans rows 6..41 at most.
        const int left = kLeft + static_cast<int>(i) * kCell + jitter(random) / 2;
        const int top = (kCaptchaHeight - 7 * kScale) / 2 + jitter(random);
        for (int row = 0; row < 7; ++row) {
            for (int column = 0; column < 5; ++column) {
                // Bit 4 is the leftmost column, so column c tests 0x10 >> c; each set bit becomes
                // a 4x4 block.
                if (!(glyph[row] & (0x10 >> column))) continue;
                for (int dy = 0; dy < kScale; ++dy) {
                    for (int dx = 0; dx < kScale; ++dx) {
                        canvas.Put(left + column * kScale + dx, top + row * kScale + dy, ink);
                    }
                }
            }
        }
    }

    std::uniform_int_distribution<int> anyX(0, kCaptchaWidth - 1);
    std::uniform_int_distribution<int> anyY(0, kCaptchaHeight - 1);
    // Lines run from the left edge to the right edge at random heights. The green channel is
    // lowered by 60, from 150-215 to 90-155, which tints them.
    for (int line = 0; line < 4; ++line) {
        const Rgb colour{static_cast<std::uint8_t>(light(random)),
                         static_cast<std::uint8_t>(light(random) - 60),
                         static_cast<std::uint8_t>(light(random))};
        canvas.Line(0, anyY(random), kCaptchaWidth - 1, anyY(random), colour);
    }
    // 120 single pixels of light noise, drawn last so they may land on digits too.
    for (int dot = 0; dot < 120; ++dot) {
        canvas.Put(
            anyX(random), anyY(random),
            Rgb{static_cast<std::uint8_t>(light(random)), static_cast<std::uint8_t>(light(random)),
                static_cast<std::uint8_t>(light(random))});
    }
    return EncodePng(canvas);
}

}  // namespace roomdesk::site
