#pragma once
// A step's question or notice as the platform's message box takes it, and
// the box's answer as the step reads it; the same for both programs but
// for the icon of an OK / Cancel question, which each names.

#include "platform/prompt.h"
#include "steps/step_port.h"

#include <cstdint>

namespace steps {

inline uint32_t MessageBoxFlags(MessageStyle style, uint32_t okCancelIcon) {
    switch (style) {
    case MessageStyle::Error:
        return platform::MB_OK | platform::MB_ICONERROR;
    case MessageStyle::Warning:
        return platform::MB_OK | platform::MB_ICONWARNING;
    case MessageStyle::Plain:
        return platform::MB_OK;
    case MessageStyle::OkCancel:
        return platform::MB_OKCANCEL | okCancelIcon;
    case MessageStyle::YesNo:
        return platform::MB_YESNO | platform::MB_ICONWARNING;
    case MessageStyle::YesNoDefaultNo:
        return platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2;
    }
    return platform::MB_OK | platform::MB_ICONERROR;
}

inline MessageAnswer MessageAnswerOf(int id) {
    switch (id) {
    case platform::IDOK:
        return MessageAnswer::Ok;
    case platform::IDCANCEL:
        return MessageAnswer::Cancel;
    case platform::IDYES:
        return MessageAnswer::Yes;
    case platform::IDNO:
        return MessageAnswer::No;
    default:
        return MessageAnswer::None;
    }
}

} // namespace steps
