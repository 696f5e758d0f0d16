// The bundled picture, disk/#mydemo/yot.bmp: a lake at dusk (sky from night to a glowing
// horizon, a setting sun behind far hills, a near hill, the water mirroring it all with
// ripples). Made so the fade shows off: smooth ramps over many palette entries.
//
// landscape_bmp returns the whole file: an uncompressed 8-bit BMP of 320 x 200 with a
// 40-byte information header and a full 256-entry colour table, 65078 bytes, the same
// bytes on every run and every machine (no library maths: only + - * / and sqrt).
#pragma once

#include <string>

namespace tools::picture {

std::string landscape_bmp();

}  // namespace tools::picture
