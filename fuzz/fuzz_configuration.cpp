// Configuration text of arbitrary bytes: parsing and every reader must hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "utils/configuration.h"

// Loads the input, then reads back the keys reported for three sections; values go unchecked, so a
// failure shows only as a crash, hang or escaped exception.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    utils::Configuration config;
    // Zero-length input becomes one space, so load never gets empty text.
    config.load(text.empty() ? std::string(" ") : text);
    for (const char* section : {"", "s", "normal_months"}) {
        for (const std::string& key : config.getProperties(section)) {
            config.read(section, key);
            config.readInt(section, key, 0);
            config.readVector(section, key, ",");
        }
    }
    return 0;
}
