// The import of PNG files on any bytes, held to what every import must hold.
#include "formats/Png.h"
#include "fuzz/ImportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::CheckImport(formats::ImportPng, formats::ExportPng, data, size);
}
