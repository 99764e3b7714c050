// The configuration reader and the rewrite on any bytes, with the
// program's own sections and one of every value kind. Each variable is its
// own object of exactly the size of its kind, so a value stored past its
// end is a fault the address checks see; a text keeps within its capacity,
// a switch is 0 or 1. A rewrite of a rewrite changes nothing more, and the
// description gives the heap back all it took.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Heap.h"
#include "platform/Machine.h"
#include "storage/Config.h"
#include "storage/ConfigIo.h"

namespace {

uint16_t x_ratio, y_ratio, refresh_rate, word;
uint8_t scaling, swap, flag, byte, character;
int8_t small;
int16_t number;
int32_t wide;
uint8_t real[6];
uint8_t short_text[1 + 8];
uint8_t long_text[1 + 255];
uint8_t read_only_text[1 + 3];
uint32_t unknown_kind;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace storage;
    static const bool machine_started = platform::MachineReset(platform::MachineOptions{});
    if (!machine_started) std::abort();
    const size_t heap_before = platform::HeapMemAvail();

    ConfigFile file;
    ConfigInit(file);
    ConfigAddSection("[mys]", file);
    ConfigAddKey("x-citlivost", &x_ratio, CfgUInt16, file);
    ConfigAddKey("y-citlivost", &y_ratio, CfgUInt16, file);
    ConfigAddKey("korekce pohybu", &scaling, CfgBool, file);
    ConfigAddKey("zamena tlacitek", &swap, CfgBool, file);
    ConfigAddSection("[VESA]", file);
    ConfigAddKey("frekvence", &refresh_rate, CfgUInt16, file);
    ConfigAddSection("[vse]", file);
    ConfigAddKey("prepinac", &flag, CfgBool, file);
    ConfigAddKey("znak", &character, CfgChar, file);
    ConfigAddKey("bajt", &byte, CfgUInt8, file);
    ConfigAddKey("maly", &small, CfgInt8, file);
    ConfigAddKey("slovo", &word, CfgUInt16, file);
    ConfigAddKey("cislo", &number, CfgInt16, file);
    ConfigAddKey("siroke", &wide, CfgInt32, file);
    ConfigAddKey("realne", real, CfgReal, file);
    ConfigAddKey("kratky", short_text, CfgText | 8, file);
    ConfigAddKey("dlouhy", long_text, CfgText, file);
    ConfigAddKey("jen cist", read_only_text, CfgText | 3 | CfgNoWrite, file);
    ConfigAddKey("neznamy", &unknown_kind, 0x7F00, file);
    ConfigAddKey("odebrany", &word, CfgUInt16, file);
    ConfigRemoveKey("odebrany", file);

    ConfigReadBytes(std::string_view(reinterpret_cast<const char*>(data), size), file);

    if (short_text[0] > 8 || read_only_text[0] > 3 || scaling > 1 || swap > 1 || flag > 1)
        std::abort();
    const std::string rewritten =
        ConfigRewriteBytes(std::string_view(reinterpret_cast<const char*>(data), size), file);
    if (ConfigRewriteBytes(rewritten, file) != rewritten) std::abort();
    ConfigFree(file);
    if (platform::HeapMemAvail() != heap_before) std::abort();
    return 0;
}
