#include "gui/action_state.h"

namespace gui {

ActionsState Actions;

int32_t ImagePrepare(int32_t place, int32_t options) {
    return Actions.answers.Prepare(place, options);
}

} // namespace gui
