// One pass of a dialog's loop with nothing to do: the mouse state read, every
// control of a full dialog polled (an entry field, two buttons, a check box,
// a slider and a scroll bar, as the mouse settings and file dialogs hold
// them) and the key check. The pass must not allocate: the benchmark counts
// the heap's free bytes before and after and reports the difference.
#include <benchmark/benchmark.h>

#include "bench/support/Machine.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "platform/Heap.h"
#include "toolkit/Button.h"
#include "toolkit/Controls.h"
#include "toolkit/EditField.h"

namespace {

void BM_DialogPassWithNothingToDo(benchmark::State& state) {
    bench::StartToolkit(bench::Options(), false);

    toolkit::EditField field;
    toolkit::Button confirm, cancel;
    toolkit::CheckBox check;
    toolkit::Slider slider;
    toolkit::ScrollBar bar;
    toolkit::InitEditField(100, 100, 12, "KURZOR.KUR", true, true, field);
    toolkit::InitButton(100, 300, "OK", "", 0, confirm);
    toolkit::InitButton(200, 300, "Zpet", "", 0, cancel);
    toolkit::InitCheckBox(100, 140, "Korekce", "", false, check);
    toolkit::InitSlider(100, 180, 133, 1, 100, 50, "Citlivost", "a", "b", true, 7, slider);
    toolkit::InitScrollBar(400, 100, 160, 100, 10, bar);
    input::SetMousePos(20, 460);  // over nothing

    const size_t free_before = platform::HeapMemAvail();
    for (auto _ : state) {
        input::PollMouse();
        toolkit::PollEditField(field);
        toolkit::PollButton(confirm);
        toolkit::PollButton(cancel);
        toolkit::PollCheckBox(check);
        toolkit::PollSlider(slider);
        toolkit::PollScrollBar(bar);
        benchmark::DoNotOptimize(input::KeyPressed());
    }
    state.counters["heap_bytes_taken"] =
        benchmark::Counter(double(free_before) - double(platform::HeapMemAvail()));
}

}  // namespace

BENCHMARK(BM_DialogPassWithNothingToDo);
BENCHMARK_MAIN();
