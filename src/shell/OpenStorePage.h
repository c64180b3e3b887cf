// The one way any link opens a store address.
#pragma once
#include <string>

#include "app/component.h"

namespace lumi {

// Plays the Button clip at volume 1 at the caller's position, then opens the address (in developer
// mode the address is logged instead); returns at once. Nothing reports whether the page opened.
void OpenStorePage(const Component& caller, const std::string& address);

}  // namespace lumi
