// SPDX-License-Identifier: GPL-3.0-or-later
// PNG reading and writing through libpng.
#include "platform/png_file.h"

#include <png.h>

#include <string>

#include "platform/graphics.h"
#include "platform/output_file.h"
#include "platform/palette.h"

namespace {

// libpng calls this for each piece of the encoded file; the pointer it returns is the string that
// encodePng registered with png_set_write_fn.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but the function must exist: given a null here, libpng would fall
// back to its default flush, which treats the pointer as a FILE.
void flushNothing(png_structp) {}

}  // namespace

bool encodePng(int width, int height, const std::uint8_t* pixels, std::string& out, int scaleX, int scaleY) {
    out.clear();
    if (width <= 0 || height <= 0 || scaleX <= 0 || scaleY <= 0) return false;
    // libpng reports errors by longjmp back to the setjmp below. Volatile keeps this value defined
    // after such a jump.
    volatile bool ok = false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png && info) {
        // The row is built before setjmp, so a jump back neither skips its destructor nor lands
        // before its construction. It holds one widened row at three bytes a pixel: width 320 with
        // scaleX 2 needs 1920 bytes.
        std::vector<png_byte> row(static_cast<std::size_t>(width * scaleX) * 3);
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_set_write_fn(png, &out, appendToString, flushNothing);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width * scaleX), static_cast<png_uint_32>(height * scaleY),
                         8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Only the low four bits choose the colour, so the index stays within the 16
                    // entries: 0x1A gives colour 10.
                    const Rgb c = defaultPalette[pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                        static_cast<std::size_t>(x)] &
                                                 0x0F];
                    for (int s = 0; s < scaleX; ++s) {
                        // With scaleX 2, x = 5 fills output pixels 10 and 11, which start at bytes
                        // 30 and 33.
                        const std::size_t o = (static_cast<std::size_t>(x * scaleX + s)) * 3;
                        row[o] = c.r;
                        row[o + 1] = c.g;
                        row[o + 2] = c.b;
                    }
                }
                // The same row is written scaleY times, which adds up to the height * scaleY rows
                // announced in the header.
                for (int s = 0; s < scaleY; ++s) png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            ok = true;
        }
    }
    // Reached on success and on failure alike, also when one of the two structures could not be
    // created.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Rows may have been appended before an error, so a failed call leaves an empty string and not
    // half a PNG.
    if (!ok) out.clear();
    return ok;
}

bool writePng(const std::string& path, int width, int height, const std::uint8_t* pixels, int scaleX, int scaleY) {
    std::string error;
    return writePng(path, width, height, pixels, error, scaleX, scaleY);
}

bool writePng(const std::string& path, int width, int height, const std::uint8_t* pixels, std::string& error,
              int scaleX, int scaleY) {
    std::string bytes;
    // The whole picture is encoded in memory first, so a failure here leaves the file at path
    // untouched.
    if (!encodePng(width, height, pixels, bytes, scaleX, scaleY)) {
        error = "the picture cannot be encoded";
        return false;
    }
    return writeOutputFile(path, bytes, error);
}

bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& pixels, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = std::string("cannot read PNG: ") + image.message;
        return false;
    }
    // The format must be set between the two read calls: it makes libpng convert whatever the file
    // holds to 8-bit RGB, and PNG_IMAGE_SIZE computes the buffer from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = std::string("cannot decode PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    // From here on the caller's width, height and pixels are overwritten, even if a colour is
    // refused below.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const png_byte* p = &rgb[i * 3];
        int found = -1;
        // The match must be exact in all three channels; a near colour is not rounded to the
        // closest entry.
        for (int c = 0; c < 16; ++c) {
            if (defaultPalette[static_cast<std::size_t>(c)].r == p[0] &&
                defaultPalette[static_cast<std::size_t>(c)].g == p[1] &&
                defaultPalette[static_cast<std::size_t>(c)].b == p[2]) {
                found = c;
                break;
            }
        }
        if (found < 0) {
            // The index is turned back into column and row: at width 320, i = 645 is reported as
            // 5,2.
            error = "pixel " + std::to_string(i % static_cast<std::size_t>(width)) + "," +
                    std::to_string(i / static_cast<std::size_t>(width)) + " is not one of the 16 palette colours";
            return false;
        }
        pixels[i] = static_cast<std::uint8_t>(found);
    }
    return true;
}

bool writeScreenshot(const std::string& path) {
    std::string error;
    return writeScreenshot(path, error);
}

bool writeScreenshot(const std::string& path, std::string& error) {
    // An empty pixel buffer means no screen has been set up, so this is checked before its size
    // and pixels are used.
    if (screen.pixels.empty()) {
        error = "there is no screen";
        return false;
    }
    return writePng(path, screen.width, screen.height, shownPixels(), error);
}
