// The editing tools as a user works with them: unbroken strokes, undo and
// redo, fill, Shift lines, mirroring and moving the drawing. The real
// executable runs headless from a script; every screenshot is checked pixel
// by pixel against a model of the grid, the hot-spot marker and the preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/EditorScreen.h"
#include "tests/support/Support.h"

namespace {

using Model = support::EditorModel;
using Cells = std::vector<std::pair<int, int>>;

// Where the scripts park the pointer before a screenshot: clear of the grid
// and of the preview.
constexpr const char* kPark = "move 520 350\n";
// The colour box opened by b: two steps right of pen colour 15.
constexpr const char* kPen17 = "key b\nkey Right\nkey Right\nkey Enter\n";

std::string Middle(int c, int r) {
    return std::to_string(10 * c + 5) + " " + std::to_string(10 * r + 5);
}
std::string MoveTo(int c, int r) { return "move " + Middle(c, r) + "\n"; }
std::string Click(int c, int r) { return "click left " + Middle(c, r) + "\n"; }
// A press on the first cell, one move to each further cell (each a poll
// apart, so the hand is far quicker than the cells), the release.
std::string Drag(const Cells& cells, const std::string& button = "left") {
    std::string out = MoveTo(cells[0].first, cells[0].second) + "press " + button + "\n";
    for (size_t i = 1; i < cells.size(); ++i) out += MoveTo(cells[i].first, cells[i].second);
    return out + "release " + button + "\n";
}
std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}
std::string Shot(const std::string& name) { return kPark + std::string("shot ") + name + "\n"; }

// The model as the screen shows it once an undo or a redo has drawn the
// preview.
Model Previewed(Model m) {
    m.DrawPreview();
    return m;
}

// The editor with the program's parameters; without any it first offers
// the file dialog, which the run cancels.
support::RunResult RunEditor(const std::string& script,
                             const std::vector<std::string>& parameters = {},
                             const std::vector<std::string>& host_options = {},
                             const std::function<void(const std::string&)>& prepare = {}) {
    std::vector<std::string> args = {"--headless", "--script", "script.txt", "--screenshot",
                                     "out.png"};
    args.insert(args.end(), host_options.begin(), host_options.end());
    args.push_back("--");
    args.insert(args.end(), parameters.begin(), parameters.end());
    const std::string start = parameters.empty() ? "key Esc\n" : "";
    support::RunResult result = support::RunExecutable(args, {}, [&](const std::string& dir) {
        std::ofstream(dir + "/script.txt") << start << script;
        if (prepare) prepare(dir);
    });
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result;
}

::testing::AssertionResult Shows(const support::RunResult& run, const std::string& shot,
                                 const Model& m) {
    return support::ShowsEditorModel(support::ReadIndexedPng(run.Path(shot)), m);
}

void PaintAll(Model& m, const Cells& cells, uint8_t colour) {
    for (const auto& [c, r] : cells) m.Paint(c, r, colour);
}

TEST(EditorToolsTest, AFastDragPaintsEveryCellOnTheLineBetweenTwoPolls) {
    struct Case {
        const char* what;
        Cells drag;
        Cells painted;
    };
    const Case cases[] = {
        {"shallow",
         {{2, 3}, {9, 6}},
         {{2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {7, 5}, {8, 6}, {9, 6}}},
        {"the same line backwards",
         {{9, 16}, {2, 13}},
         {{2, 13}, {3, 13}, {4, 14}, {5, 14}, {6, 15}, {7, 15}, {8, 16}, {9, 16}}},
        {"steep",
         {{20, 2}, {23, 9}},
         {{20, 2}, {20, 3}, {21, 4}, {21, 5}, {22, 6}, {22, 7}, {23, 8}, {23, 9}}},
        {"to a far corner", {{30, 20}, {47, 37}}, {}},
    };
    std::string script;
    Model m;
    for (const Case& c : cases) {
        script += Drag(c.drag);
        PaintAll(m, c.painted, 15);
    }
    for (int i = 0; i <= 17; ++i) m.Paint(30 + i, 20 + i, 15);
    // A press outside the grid joins nothing to the first cell inside it.
    script += "move 490 300\npress left\n" + MoveTo(40, 30) + MoveTo(44, 30) + "release left\n";
    for (int c = 40; c <= 44; ++c) m.Paint(c, 30, 15);
    // The right button empties the cells of its line in the same way.
    script += Drag({{2, 3}, {9, 3}}, "right");
    for (int c = 2; c <= 9; ++c) m.Paint(c, 3, 0);
    const auto run = RunEditor(script + kPark);
    EXPECT_TRUE(Shows(run, "out.png", m));
}

TEST(EditorToolsTest, UndoRestoresExactlyRedoBringsBackAndANewChangeDropsTheRedoSteps) {
    const Cells a = {{2, 2}, {10, 2}};  // row 2, columns 2..10
    const Cells b = {{2, 5}, {6, 9}};   // a diagonal
    const std::string script =
        Drag(a) + Drag(b) + Drag({{4, 2}, {6, 2}}, "right") + Shot("all.png") + "key Ctrl+z\n" +
        Shot("undo1.png") + "key Ctrl+z\n" + Shot("undo2.png") + "key Ctrl+y\n" +
        Shot("redo1.png") + "key Ctrl+Shift+Z\n" + Shot("redo2.png") + "key Ctrl+z\nkey Ctrl+z\n" +
        Click(20, 20) + "key Ctrl+y\n" + "key Ctrl+Shift+Z\n" + Shot("dropped.png") +
        "key Ctrl+z\n" + "key Ctrl+z\nkey Ctrl+z\n" + Shot("empty.png");
    const auto run = RunEditor(script);

    Model with_a;
    for (int c = 2; c <= 10; ++c) with_a.Paint(c, 2, 15);
    Model with_ab = with_a;
    for (int i = 0; i <= 4; ++i) with_ab.Paint(2 + i, 5 + i, 15);
    Model all = with_ab;
    for (int c = 4; c <= 6; ++c) all.Paint(c, 2, 0);

    // Painting leaves the preview alone; every undo and redo draws it.
    EXPECT_TRUE(Shows(run, "all.png", all));
    EXPECT_TRUE(Shows(run, "undo1.png", Previewed(with_ab)));
    EXPECT_TRUE(Shows(run, "undo2.png", Previewed(with_a)));
    EXPECT_TRUE(Shows(run, "redo1.png", Previewed(with_ab)));
    EXPECT_TRUE(Shows(run, "redo2.png", Previewed(all)));
    // Undone to A, then a click: neither redo key has anything left to do.
    Model m = Previewed(with_a);
    m.Paint(20, 20, 15);
    EXPECT_TRUE(Shows(run, "dropped.png", m));
    // The click and A are undone, and the third undo finds nothing.
    EXPECT_TRUE(Shows(run, "empty.png", Previewed(Model{})));
}

TEST(EditorToolsTest, HotSpotMovesMergeIntoOneStepUntilAnotherChange) {
    const std::string script =
        "key Right\nkey Right\nkey Down\n" + Click(5, 5) + "key Left\nkey Left\n" + "key Ctrl+z\n" +
        Shot("run2.png") + "key Ctrl+z\n" + Shot("click.png") + "key Ctrl+z\n" + Shot("run1.png");
    const auto run = RunEditor(script);
    Model m;
    m.Paint(5, 5, 15);
    m.hot_x = 2;
    m.hot_y = 1;
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "run2.png", m));
    m.Paint(5, 5, 0);
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "click.png", m));
    m.hot_x = m.hot_y = 0;
    EXPECT_TRUE(Shows(run, "run1.png", m));
}

TEST(EditorToolsTest, OfManyChangesTheLastHundredCanBeUndone) {
    std::string script;
    for (int i = 0; i < 150; ++i) script += Click(i % 48, i / 48);
    script += Repeat("key Ctrl+z\n", 101) + kPark;
    const auto run = RunEditor(script);
    Model m;
    for (int i = 0; i < 50; ++i) m.Paint(i % 48, i / 48, 15);
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "out.png", m));
}

TEST(EditorToolsTest, LoadsAreChangesAndASaveKeepsTheHistory) {
    // D.KUR does not exist at the start: its message is closed first.
    const std::string script = "key Enter\n" + Click(0, 0) + Click(1, 1) + "key F2\n" +
                               "key Ctrl+z\n" + Shot("saved_undone.png") + "key Ctrl+y\n" +
                               "key F3\n" + Shot("loaded.png") + "key Ctrl+z\n" +
                               Shot("load_undone.png");
    const auto run = RunEditor(script, {"D.KUR"});
    std::ifstream saved(run.Path("D.KUR"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}),
              std::string("\x02\x02\x00\x00\x0f\x00\x00\x0f", 8));

    Model m;
    m.Paint(0, 0, 15);
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "saved_undone.png", m));
    Model loaded;
    loaded.Paint(23, 23, 15);
    loaded.Paint(24, 24, 15);
    loaded.hot_x = loaded.hot_y = 23;
    loaded.DrawPreview();
    EXPECT_TRUE(Shows(run, "loaded.png", loaded));
    m.Paint(1, 1, 15);
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "load_undone.png", m));

    // The load at the start is a change of its own, too.
    const auto started = RunEditor("key Ctrl+z\n" + Shot("start_undone.png"), {"S.KUR"}, {},
                                   [](const std::string& dir) {
                                       std::ofstream(dir + "/S.KUR", std::ios::binary)
                                           << std::string("\x01\x01\x00\x00\x0c", 5);
                                   });
    Model empty;
    empty.DrawPreview();
    EXPECT_TRUE(Shows(started, "start_undone.png", empty));
}

TEST(EditorToolsTest, FillTakesTheFourConnectedRegionUnderThePointer) {
    // A diamond: closed for a fill along rows and columns, open along its
    // diagonals.
    const Cells diamond = {{10, 5}, {15, 10}, {10, 15}, {5, 10}, {10, 5}};
    const std::string script =
        Drag(diamond) + kPen17 + MoveTo(10, 10) + "key f\n" + Shot("inside.png") + "key Ctrl+z\n" +
        Shot("undone.png") + MoveTo(0, 0) + "key f\n" + Shot("outside.png") + MoveTo(10, 5) +
        "key f\n" + Shot("outline.png") +
        // Outside the grid, and on a cell of the pen's colour:
        // nothing to fill.
        "move 600 300\nkey f\n" + MoveTo(10, 5) + "key f\n" + Shot("nothing.png");
    const auto run = RunEditor(script);

    auto distance = [](int c, int r) { return std::abs(c - 10) + std::abs(r - 10); };
    Model outline;
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 48; ++c) {
            if (distance(c, r) == 5) outline.Paint(c, r, 15);
        }
    }
    Model m = outline;
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 48; ++c) {
            if (distance(c, r) < 5) m.Paint(c, r, 17);
        }
    }
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "inside.png", m));
    m = outline;
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "undone.png", m));
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 48; ++c) {
            if (distance(c, r) > 5) m.Paint(c, r, 17);
        }
    }
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "outside.png", m));
    // An outline cell touches the others only at its corners.
    m.Paint(10, 5, 17);
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "outline.png", m));
    EXPECT_TRUE(Shows(run, "nothing.png", m));
}

TEST(EditorToolsTest, ShiftClickDrawsALineFromTheLastPaintedCell) {
    const std::string script =
        // Nothing painted yet: the click paints its own cell.
        "hold Shift\n" + Click(40, 40) + "unhold Shift\n" + Click(2, 2) + "hold Shift\n" +
        Click(9, 5) + "unhold Shift\n" + Shot("line.png") + "key Ctrl+z\n" + Shot("undone.png") +
        // The end of a stroke is the last painted cell; an erased cell is
        // not painted.
        Drag({{20, 20}, {25, 20}}) + Drag({{30, 30}, {31, 30}}, "right") + "hold Shift\n" +
        Click(25, 26) + "unhold Shift\n" + Shot("after_stroke.png");
    const auto run = RunEditor(script);
    Model m;
    m.Paint(40, 40, 15);
    m.Paint(2, 2, 15);
    Model line = m;
    PaintAll(line, {{3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}, {8, 5}, {9, 5}}, 15);
    EXPECT_TRUE(Shows(run, "line.png", line));
    m.DrawPreview();
    EXPECT_TRUE(Shows(run, "undone.png", m));
    for (int c = 20; c <= 25; ++c) m.Paint(c, 20, 15);
    for (int r = 21; r <= 26; ++r) m.Paint(25, r, 15);
    EXPECT_TRUE(Shows(run, "after_stroke.png", m));
}

TEST(EditorToolsTest, MirrorAndMoveTakeTheHotSpotWithTheDrawing) {
    // A Γ of five cells with the hot spot on its lower end (5, 7).
    const std::string script = Drag({{7, 5}, {5, 5}, {5, 7}}) + Repeat("key Right\n", 5) +
                               Repeat("key Down\n", 7) + "key h\n" + Shot("h.png") + "key v\n" +
                               Shot("v.png") + "key Ctrl+Right\n" + Shot("right.png") +
                               Repeat("key Ctrl+Up\n", 6) + Shot("up.png") + "key Ctrl+z\n" +
                               Shot("up_undone.png") +
                               // The hot spot cannot follow a move off the grid,
                               // so the drawing stays too.
                               Repeat("key Left\n", 8) + "key Ctrl+Left\n" + Shot("blocked.png");
    const auto run = RunEditor(script);
    struct Expect {
        const char* shot;
        Cells cells;
        int hot_x, hot_y;
    };
    const Expect expects[] = {
        {"h.png", {{7, 5}, {6, 5}, {5, 5}, {7, 6}, {7, 7}}, 7, 7},
        {"v.png", {{7, 7}, {6, 7}, {5, 7}, {7, 6}, {7, 5}}, 7, 5},
        {"right.png", {{8, 7}, {7, 7}, {6, 7}, {8, 6}, {8, 5}}, 8, 5},
        // Five moves up reach the top row; the sixth would leave the grid.
        {"up.png", {{8, 2}, {7, 2}, {6, 2}, {8, 1}, {8, 0}}, 8, 0},
        {"up_undone.png", {{8, 3}, {7, 3}, {6, 3}, {8, 2}, {8, 1}}, 8, 1},
        {"blocked.png", {{8, 3}, {7, 3}, {6, 3}, {8, 2}, {8, 1}}, 0, 1},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.shot);
        Model m;
        PaintAll(m, e.cells, 15);
        m.DrawPreview();
        m.hot_x = e.hot_x;
        m.hot_y = e.hot_y;
        EXPECT_TRUE(Shows(run, e.shot, m));
    }

    // A drawing at the right edge moves no further right; mirrored, a hot
    // spot far left of it would land beyond the edge and stops there.
    const auto edge =
        RunEditor(Drag({{44, 10}, {47, 10}}) + Click(44, 11) + "key Down\n" + "key Ctrl+Right\n" +
                  Shot("edge.png") + "key h\n" + Shot("mirrored.png"));
    Model m;
    PaintAll(m, {{44, 10}, {45, 10}, {46, 10}, {47, 10}, {44, 11}}, 15);
    m.hot_y = 1;
    EXPECT_TRUE(Shows(edge, "edge.png", m));
    m.Paint(44, 11, 0);
    m.Paint(47, 11, 15);
    m.hot_x = 47;
    m.DrawPreview();
    EXPECT_TRUE(Shows(edge, "mirrored.png", m));
}

TEST(EditorToolsTest, WithASmallHeapUndoQuietlyDoesNothing) {
    const auto run = RunEditor(
        Drag({{5, 5}, {9, 5}}) + "key Right\nkey Ctrl+z\nkey Ctrl+z\n" + "key Ctrl+y\n" + kPark, {},
        {"--heap-kb", "64"});
    Model m;
    for (int c = 5; c <= 9; ++c) m.Paint(c, 5, 15);
    m.hot_x = 1;
    EXPECT_TRUE(Shows(run, "out.png", m));
    EXPECT_EQ(run.err, "");
}

}  // namespace
