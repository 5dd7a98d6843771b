// Progressive JPEG files for the picture tests: a greyscale gradient encoded with a scan
// script of our choosing, and a file with one of its scans sent again.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace test_jpeg {

// One scan of the single component: spectral band Ss..Se, successive approximation Ah, Al.
struct Scan {
    int ss, se, ah, al;
};

// A 64 x 64 greyscale picture encoded with the scans (which libjpeg checks); empty on failure.
inline std::vector<uint8_t> progressive(const std::vector<Scan>& scans)
{
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 64;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> script(scans.size());
    for (size_t i = 0; i < scans.size(); ++i) {
        script[i].comps_in_scan = 1;
        script[i].component_index[0] = 0;
        script[i].Ss = scans[i].ss;
        script[i].Se = scans[i].se;
        script[i].Ah = scans[i].ah;
        script[i].Al = scans[i].al;
    }
    info.scan_info = script.data();
    info.num_scans = int(script.size());
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(64);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < 64; ++x) row[size_t(x)] = JSAMPLE((x * 4 + int(info.next_scanline) * 2) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// The file with its first scan (its header and entropy-coded data, up to the next marker)
// sent `times` times more right after itself.
inline std::vector<uint8_t> withFirstScanRepeated(const std::vector<uint8_t>& jpeg, int times)
{
    size_t start = 0;
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
            start = i;
            break;
        }
    if (start == 0) return {};
    // Past the scan header, the data ends at the first marker that is neither a stuffed zero
    // nor a restart marker.
    size_t end = start + 2 + ((size_t(jpeg[start + 2]) << 8) | jpeg[start + 3]);
    while (end + 1 < jpeg.size() &&
           !(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
        ++end;
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(end));
    for (int t = 0; t < times; ++t) out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(start), jpeg.begin() + std::ptrdiff_t(end));
    out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(end), jpeg.end());
    return out;
}

// A full-precision script: the DC coefficient, then the AC band in one scan.
inline std::vector<Scan> twoScans() { return {{0, 0, 0, 0}, {1, 63, 0, 0}}; }

// A valid script of 127 scans: the DC coefficient, then each AC coefficient on its own,
// first its high bits and then its last one.
inline std::vector<Scan> manyScans()
{
    std::vector<Scan> scans{{0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) scans.push_back({k, k, 0, 1});
    for (int k = 1; k < 64; ++k) scans.push_back({k, k, 1, 0});
    return scans;
}

} // namespace test_jpeg
