// The import of Xcursor files on any bytes, held to what every import must hold.
#include "formats/Xcursor.h"
#include "fuzz/ImportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::CheckImport(formats::ImportXcursor, formats::ExportXcursor, data, size);
}
