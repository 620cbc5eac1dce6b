#pragma once

// PNG and ICNS data that our own encoder does not make: one-bit grey, interlaced or very large
// images, written row by row with libpng (so a huge image of zeros costs the test one row), and
// icon families around them. Tests that include this link PNG::PNG.

#include "foundation/bytes.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zelmar::test_support {

struct PNGShape {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGBA;
    bool interlaced = false;
};

// `fillRow(y, row)` writes row `y` as the shape's format packs it.
inline Bytes writePNG(const PNGShape& shape, const std::function<void(int, std::uint8_t*)>& fillRow) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        throw std::runtime_error("libpng could not start");
    }
    Bytes out;
    std::vector<std::uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the image");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp writer, png_bytep data, png_size_t length) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(writer));
            bytes->insert(bytes->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(shape.width), static_cast<png_uint_32>(shape.height),
                 shape.bitDepth, shape.colorType, shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const int passes = shape.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < shape.height; ++y) {
            std::fill(row.begin(), row.end(), 0);
            fillRow(y, row.data());
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A one-bit grey image of zeros (black), the cheapest large image there is to send.
inline Bytes oneBitPNGOfZeros(int width, int height) {
    return writePNG({width, height, 1, PNG_COLOR_TYPE_GRAY, false}, [](int, std::uint8_t*) {});
}

inline void appendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// An ICNS icon family of the given members (type, data).
inline Bytes icnsFamily(const std::vector<std::pair<std::string, Bytes>>& members) {
    Bytes body;
    for (const auto& [type, data] : members) {
        body.insert(body.end(), type.begin(), type.end());
        appendBigEndian32(body, static_cast<std::uint32_t>(data.size() + 8));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out = {'i', 'c', 'n', 's'};
    appendBigEndian32(out, static_cast<std::uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace zelmar::test_support
