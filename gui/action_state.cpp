#include "gui/action_state.h"

#include "core/program_image.h"

namespace gui {

ActionsState Actions;

int32_t ImagePrepare(int32_t place, int32_t options) {
    return core::ProgramImagePrepare(place, Actions.answers.serialOverCode ? 0 : options);
}

} // namespace gui
