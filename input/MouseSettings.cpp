#include "input/MouseSettings.h"

#include "input/Mouse.h"
#include "storage/Config.h"
#include "storage/ConfigIo.h"

namespace input {

bool MouseSettingsFile(bool save) {
    storage::ConfigFile file;
    storage::ConfigInit(file);
    storage::ConfigAddSection("[mys]", file);
    // The order of registration is the order in which a rewrite adds keys
    // that the file lacks. The two flags are one-byte bools, the width the
    // boolean kind stores 0 or 1 into.
    storage::ConfigAddKey("x-citlivost", &MickeyRatioX(), storage::CfgUInt16, file);
    storage::ConfigAddKey("y-citlivost", &MickeyRatioY(), storage::CfgUInt16, file);
    static_assert(sizeof(bool) == 1);
    storage::ConfigAddKey("korekce pohybu", &MotionScaling(), storage::CfgBool, file);
    storage::ConfigAddKey("zamena tlacitek", &SwapButtons(), storage::CfgBool, file);
    const std::string_view name = storage::ConfigUnit().ConfigFileName.view();
    bool written = true;
    if (save) {
        written = storage::ConfigWrite(name, file);
    } else {
        storage::ConfigRead(name, file);
    }
    storage::ConfigFree(file);
    return written;
}

void LoadMouseSettings() {
    MouseSettingsFile(false);
    SetMickeyRatio(MickeyRatioX(), MickeyRatioY());
    SetMotionScaling(MotionScaling());
}

bool SaveMouseSettings() { return MouseSettingsFile(true); }

}  // namespace input
