// The s key: the roles of a pointer theme (formats/Roles.h) in a list, each
// with its Czech name, its CSS name and whether its file is in the current
// directory (drawn) or not (missing). Choosing a role (Enter, the confirm
// button, or a click on the selected row) makes the role's file in the
// current directory the cursor file: a drawn role is loaded, a missing one
// starts an empty drawing that F2 saves under that name. Esc or the cancel
// button leaves everything as it was. Either way of replacing the drawing is
// one change of the history.
#pragma once

namespace editor {

void ChooseRole();

}  // namespace editor
