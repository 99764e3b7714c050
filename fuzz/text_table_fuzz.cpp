// The text table loader on any bytes, as the toolkit loads it (every line a
// text) and between start and end markers. Every text reads back whole or
// empty; freeing the table gives the heap and extended memory back all
// they lent.
#include <cstdlib>
#include <utility>

#include "common/ShortText.h"
#include "platform/Heap.h"
#include "platform/Machine.h"
#include "storage/Xms.h"
#include "toolkit/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool machine_started = [] {
        if (!platform::MachineReset(platform::MachineOptions{})) return false;
        storage::XmsInit();
        storage::XmsStartup();
        return !storage::XmsSwapMode();
    }();
    if (!machine_started) std::abort();
    using common::ShortText;
    for (const auto& [start, end] : {std::pair(ShortText(), ShortText()),
                                     std::pair(ShortText("[texty]"), ShortText("[konec]"))}) {
        const size_t heap_before = platform::HeapMemAvail();
        const uint16_t xms_before = storage::XmsTotalFree();
        toolkit::TextTable table;
        toolkit::LoadTextTableBytes(data, size, start, end, table);
        // Each text is at least its line end, except the last line.
        if (table.count > size + 1) std::abort();
        ShortText text;
        for (uint32_t n = 0; n <= uint32_t(table.count) + 1; ++n) {
            toolkit::GetText(text, uint16_t(n), table);
            if ((n == 0 || n > table.count) && !text.empty()) std::abort();
        }
        toolkit::FreeTextTable(table);
        if (platform::HeapMemAvail() != heap_before || storage::XmsTotalFree() != xms_before)
            std::abort();
    }
    return 0;
}
