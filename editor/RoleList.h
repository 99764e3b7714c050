// The s key: the roles of a pointer theme (formats/Roles.h) in a list, each
// with its Czech name, its CSS name and whether a file for it is in the
// current directory (drawn: in any format F3 opens, found by the rule of the
// conversion's theme directories) or not (missing). Choosing a role (Enter,
// the confirm button, or a click on the selected row) loads a drawn role's
// file as F3 does or starts an empty drawing for a missing one; F2 then
// saves under the role's own name (its .KUR, or .ANI for an animation). Esc or the cancel
// button leaves everything as it was. Either way of replacing the drawing is
// one change of the history.
#pragma once

namespace editor {

void ChooseRole();

}  // namespace editor
