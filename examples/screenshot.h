// Screenshots for the example hosts: a window's client area to a PNG or BMP file.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace demo {

// Client-area pixels as top-down B,G,R,X.
inline std::vector<uint8_t> ReadClient(HWND hwnd, int w, int h) {
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // The negative height makes the bitmap top-down, so byte (y * w + x) * 4 is pixel x of row y
    // counted from the top.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC wdc = GetDC(hwnd);
    HDC mdc = CreateCompatibleDC(wdc);
    HBITMAP dib = CreateDIBSection(wdc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mdc, dib);
    BitBlt(mdc, 0, 0, w, h, wdc, 0, 0, SRCCOPY);
    // GDI may batch the blit, so it has to be flushed before the bitmap memory is read directly.
    GdiFlush();
    // Rows of 32-bit pixels need no padding, so the picture is exactly w * h * 4 bytes. The copy
    // must come before DeleteObject, which frees the memory behind bits.
    std::vector<uint8_t> out(static_cast<const uint8_t*>(bits),
                             static_cast<const uint8_t*>(bits) + static_cast<size_t>(w) * h * 4);
    SelectObject(mdc, old);
    DeleteObject(dib);
    DeleteDC(mdc);
    ReleaseDC(hwnd, wdc);
    return out;
}

// Most significant byte first, as PNG fields and the zlib checksum need: 640 becomes 00 00 02 80.
inline void Put32be(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// Bitwise CRC-32, low bit first. 0u - (c & 1u) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied without a branch.
inline uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// The length counts the data alone, while the CRC covers the type and the data; start therefore
// marks the position just after the length. Exactly four characters of type are read.
inline void PutChunk(std::vector<uint8_t>& png, const char* type,
                     const std::vector<uint8_t>& data) {
    Put32be(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32be(png, Crc32(&png[start], png.size() - start));
}

// An RGB PNG with stored (uncompressed) deflate blocks: no codec needed.
inline std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& bgrx, int w, int h) {
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (1 + 3 * w));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgrx[(static_cast<size_t>(y) * w + x) * 4];
            raw.push_back(p[2]);
            raw.push_back(p[1]);
            raw.push_back(p[0]);
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, hence the 65535 limit. A 640 x 360 image gives 360 *
    // 1921 = 691560 bytes: ten full blocks and a last one of 36210. The pos == 0 test lets empty
    // input still produce one final block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length is repeated as its one's complement, which decoders check.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    // Adler-32 runs over the unpacked bytes in raw, not over the block headers in z.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32be(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32be(ihdr, static_cast<uint32_t>(w));
    Put32be(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

inline std::vector<uint8_t> EncodeBmp(const std::vector<uint8_t>& bgrx, int w, int h) {
    BITMAPFILEHEADER fh = {};
    BITMAPINFOHEADER ih = {};
    ih.biSize = sizeof(ih);
    ih.biWidth = w;
    ih.biHeight = -h;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    // Pixels start right after the two headers, at 14 + 40 = 54.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = static_cast<DWORD>(fh.bfOffBits + bgrx.size());
    std::vector<uint8_t> out(reinterpret_cast<uint8_t*>(&fh),
                             reinterpret_cast<uint8_t*>(&fh) + sizeof(fh));
    out.insert(out.end(), reinterpret_cast<uint8_t*>(&ih),
               reinterpret_cast<uint8_t*>(&ih) + sizeof(ih));
    out.insert(out.end(), bgrx.begin(), bgrx.end());
    return out;
}

// Writes top-down B,G,R,X pixels to path: PNG when it ends in .png, else BMP.
inline bool WriteImageFile(const wchar_t* path, const std::vector<uint8_t>& bgrx, int w, int h) {
    const size_t len = wcslen(path);
    // The length test keeps path + len - 4 from pointing before the string.
    const bool png = len >= 4 && _wcsicmp(path + len - 4, L".png") == 0;
    const std::vector<uint8_t> file = png ? EncodePng(bgrx, w, h) : EncodeBmp(bgrx, w, h);
    FILE* f = _wfopen(path, L"wb");
    if (!f) return false;
    const bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose comes first so that the file is closed even after a short write; its own result
    // counts because buffered bytes may fail only then.
    return fclose(f) == 0 && ok;
}

}  // namespace demo
