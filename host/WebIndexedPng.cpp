// Screenshots in the page: the picture is handed to the page's script as
// palette indices and the DAC (8 bits a value), which keeps it under the
// screenshot's name for whoever asked for it (a test, or a download). The
// page has no PNG library; reading PNG files is for the native program.
#include "host/IndexedPng.h"
#include "host/WebInternal.h"

namespace host {

bool WriteIndexedPng(const std::string& path, const Picture& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.indices.size() != size_t(image.width) * size_t(image.height) ||
        image.palette.size() != 768) {
        *error = path + ": not a complete picture";
        return false;
    }
    zuvrol_web_shot(path.c_str(), image.width, image.height, image.indices.data(),
                    image.palette.data());
    return true;
}

bool ReadIndexedPng(const std::string& path, Picture*, std::string* error) {
    *error = path + ": PNG files are read by the native program only";
    return false;
}

}  // namespace host
