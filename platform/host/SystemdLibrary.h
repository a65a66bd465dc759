// libsystemd's bus client, loaded only when the environment names a session bus.
#pragma once

#include <systemd/sd-bus.h>

#include "core/SharedLibrary.h"

// Names the sd-bus calls once, as a list that applies a macro F to each; SystemdFunctions hands it
// to TOOLBOX_TABLE_OF, and ScreenSaverInhibit calls them through SystemdLibrary.
#define TOOLBOX_SYSTEMD_FUNCTIONS(F)                                                                     \
    F(sd_bus_open_user) F(sd_bus_close_unref) F(sd_bus_get_fd) F(sd_bus_get_events) F(sd_bus_process)    \
    F(sd_bus_flush) F(sd_bus_call_async) F(sd_bus_send) F(sd_bus_message_new_method_call)                \
    F(sd_bus_message_unref) F(sd_bus_message_set_auto_start) F(sd_bus_message_set_expect_reply)          \
    F(sd_bus_message_append) F(sd_bus_message_read) F(sd_bus_message_is_method_error)

namespace toolbox {

struct SystemdFunctions {
    // The name with its ABI number, which a runtime install provides; plain libsystemd.so usually
    // comes with development packages.
    static constexpr const char* kSoname = "libsystemd.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_SYSTEMD_FUNCTIONS)
};
using SystemdLibrary = LoadedLibrary<SystemdFunctions>;

}  // namespace toolbox
