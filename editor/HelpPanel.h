// The static help panel on the right of the editor screen (x 490..560,
// y 10..270) and the name box in the bottom-right corner (x 552..639,
// y 451..479). Both are drawn once at start-up and never again.
#pragma once

namespace editor {

void DrawHelpPanel();

}  // namespace editor
