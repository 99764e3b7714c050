// The import of Windows cursor and icon files on any bytes, held to what every import must hold.
#include "formats/Cur.h"
#include "fuzz/ImportCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::CheckImport(formats::ImportCur, formats::ExportCur, data, size);
}
