// The hosts the Toolbox can run on, tried in order, as SDL tries its video drivers.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"

namespace toolbox {

// The first host that opens; null with the last one's reason when none does.
std::unique_ptr<Host> openHost(std::string& cause);

}  // namespace toolbox
